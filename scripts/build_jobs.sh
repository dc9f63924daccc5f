#!/usr/bin/env bash
# Prints how many compile jobs a build script runs: CMAKE_BUILD_PARALLEL_LEVEL when it is set
# (CMake's own variable, so that a machine shared with other work can hold the builds to a few
# cores), else one per core.
echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
