# Link-time and profile-guided optimisation of the engine (tovrin_lib and the tovrin program).
# Neither changes what the search does: every build gives the same benchmark node count.

if(TOVRIN_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT lto_supported OUTPUT lto_message LANGUAGES CXX)
  if(NOT lto_supported)
    message(FATAL_ERROR "TOVRIN_LTO: this compiler cannot link-time optimise: ${lto_message}")
  endif()
  set_property(TARGET tovrin_lib tovrin PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  # GCC's link-time compile runs one job per core by default; a machine shared with other work
  # holds it to CMAKE_BUILD_PARALLEL_LEVEL jobs, as the compiles are (the last -flto wins).
  if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL} AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(tovrin PRIVATE -flto=$ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  endif()
endif()

if((TOVRIN_PGO OR TOVRIN_PGO_GENERATE) AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "TOVRIN_PGO needs GCC: its profile files are GCC's")
endif()
if(TOVRIN_PGO AND TOVRIN_SANITIZE)
  message(FATAL_ERROR "TOVRIN_PGO is for the optimised engine, not for a sanitizer build")
endif()

# GCC names a profile file after the absolute path of its object file. The instrumented engine
# and the profiled one are built in different folders, so both strip their own build folder from
# that path: the object CMakeFiles/tovrin_lib.dir/src/eval/eval.cpp.o then finds the profile its
# instrumented twin wrote.
if(TOVRIN_PGO_GENERATE)
  foreach(target tovrin_lib tovrin)
    target_compile_options(${target} PRIVATE -fprofile-generate=${TOVRIN_PGO_GENERATE}
                           -fprofile-prefix-path=${CMAKE_BINARY_DIR})
    target_link_options(${target} PRIVATE -fprofile-generate=${TOVRIN_PGO_GENERATE})
  endforeach()
elseif(TOVRIN_PGO)
  set(pgo_dir ${CMAKE_BINARY_DIR}/pgo)
  set(pgo_profile ${pgo_dir}/profile)
  set(pgo_stamp ${pgo_dir}/trained.stamp)
  file(MAKE_DIRECTORY ${pgo_dir})
  if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    set(pgo_jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  else()
    cmake_host_system_information(RESULT pgo_jobs QUERY NUMBER_OF_LOGICAL_CORES)
  endif()
  # The instrumented twin is the same program: same compiler or cross toolchain, same prober.
  set(pgo_twin_options "")
  foreach(variable CMAKE_TOOLCHAIN_FILE FATHOM_INCLUDE_DIR FATHOM_LIBRARY TOVRIN_PEXT)
    if(${variable})
      list(APPEND pgo_twin_options -D${variable}=${${variable}})
    endif()
  endforeach()
  # A cross-compiled engine is trained where it runs: under the toolchain's emulator (Wine for
  # Windows, qemu-user for arm64), which reads and writes the build machine's files, so the
  # profile lands where the profiled build looks for it.
  set(pgo_run ${CMAKE_CROSSCOMPILING_EMULATOR})
  file(GLOB_RECURSE pgo_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h)
  set(pgo_sources ${TOVRIN_SOURCES} ${CMAKE_SOURCE_DIR}/src/main.cpp)
  # The training: the benchmark (search and evaluation in middlegames and endgames) and perft
  # (move generation, make and unmake). A new profile replaces the old one whole.
  add_custom_command(
    OUTPUT ${pgo_stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${pgo_profile}
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${pgo_dir}/build
            -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
            -DTOVRIN_NATIVE=${TOVRIN_NATIVE} -DTOVRIN_MARCH=${TOVRIN_MARCH} -DTOVRIN_LTO=${TOVRIN_LTO}
            -DTOVRIN_BUILD_TESTS=OFF ${pgo_twin_options}
            -DTOVRIN_PGO=OFF -DTOVRIN_PGO_GENERATE=${pgo_profile}
    # The sub-build cannot share the outer make's job slots: it gets its own, one per core.
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MAKELEVEL
            ${CMAKE_COMMAND} --build ${pgo_dir}/build --target tovrin --parallel ${pgo_jobs}
    COMMAND ${pgo_run} ${pgo_dir}/build/tovrin${CMAKE_EXECUTABLE_SUFFIX} -benchmark 64 1 depth 10
    COMMAND ${pgo_run} ${pgo_dir}/build/tovrin${CMAKE_EXECUTABLE_SUFFIX} -perft 5
    COMMAND ${CMAKE_COMMAND} -E touch ${pgo_stamp}
    DEPENDS ${pgo_sources} ${pgo_headers} ${CMAKE_SOURCE_DIR}/CMakeLists.txt
            ${CMAKE_CURRENT_LIST_FILE}
    WORKING_DIRECTORY ${pgo_dir}
    COMMENT "Profile-guided build: training the instrumented engine on the benchmark and perft"
    VERBATIM)
  add_custom_target(tovrin_pgo_training DEPENDS ${pgo_stamp})
  add_dependencies(tovrin_lib tovrin_pgo_training)
  set_source_files_properties(${pgo_sources} PROPERTIES OBJECT_DEPENDS ${pgo_stamp})
  # -fprofile-partial-training: code the training never ran (Chess960, tablebases, the protocols)
  # is still optimised for speed, not for size.
  foreach(target tovrin_lib tovrin)
    target_compile_options(${target} PRIVATE -fprofile-use=${pgo_profile}
                           -fprofile-prefix-path=${CMAKE_BINARY_DIR} -fprofile-partial-training
                           -Wno-missing-profile)
  endforeach()
endif()
