// The compile job count of the build scripts: CMAKE_BUILD_PARALLEL_LEVEL when set, else one
// job per core. scripts/build.sh, and so the release, reads it from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "process_runner.h"

namespace {

const std::string SourceDir = TOVRIN_SOURCE_DIR;

std::string output(const std::vector<std::string>& command) {
    TovrinTest::TempDir dir;
    const TovrinTest::ProcessResult r =
        TovrinTest::runProcess(command[0], std::vector<std::string>(command.begin() + 1, command.end()), "",
                               dir.path().string());
    EXPECT_TRUE(r.exitedWith(0)) << command[0] << r.err;
    return r.out;
}

}  // namespace

TEST(BuildJobsTest, ParallelLevelWhenSetElseOnePerCore) {
    const std::string script = SourceDir + "/scripts/build_jobs.sh";
    EXPECT_EQ(output({"env", "CMAKE_BUILD_PARALLEL_LEVEL=3", "bash", script}), "3\n");
    EXPECT_EQ(output({"env", "CMAKE_BUILD_PARALLEL_LEVEL=", "bash", script}), output({"nproc"}));
    EXPECT_EQ(output({"env", "-u", "CMAKE_BUILD_PARALLEL_LEVEL", "bash", script}), output({"nproc"}));
    // The release builds every engine through scripts/build.sh, which compiles with that count.
    const std::string build = TovrinTest::readWholeFile(SourceDir + "/scripts/build.sh");
    EXPECT_NE(build.find("-j\"$(bash scripts/build_jobs.sh)\""), std::string::npos);
    const std::string release = TovrinTest::readWholeFile(SourceDir + "/scripts/release.sh");
    EXPECT_NE(release.find("bash scripts/build.sh \"$way\""), std::string::npos);
}
