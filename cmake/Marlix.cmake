# Helpers shared by every subsystem's CMakeLists.txt.
#
# A subsystem library holds every .cpp below its folder except those under a
# tests/ or fuzz/ folder (and under the subfolders named by EXCLUDE, which hold
# libraries of their own); its tests are every .cpp under any tests/ folder
# below it, linked into one GoogleTest program named <name>_tests.

function(marlix_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # Folders below this one: the checkout's own path may hold any name.
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(.*/)?(tests|fuzz|tools)/")
  # Subfolders that hold a library of their own.
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Test programs: marlix_tests(<name> [LIBRARY <lib>] [DEPS ...]) builds
# <name>_tests from every .cpp under a tests/ folder below the current folder,
# leaving out subfolders that have a CMakeLists.txt of their own (they declare
# their own test program, so one half-finished layer does not stop another's tests).
function(marlix_tests name)
  cmake_parse_arguments(ARG "" "LIBRARY" "DEPS" ${ARGN})
  if(NOT ARG_LIBRARY)
    set(ARG_LIBRARY ${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources INCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(.*/)?tests/")
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${own_lists})
    get_filename_component(sub ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${sub}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBRARY} ${ARG_DEPS} GTest::gtest GTest::gmock marlix_test_main)
  target_compile_definitions(${name}_tests PRIVATE
    MARLIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MARLIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # CTest names a parameterised case by the name its instantiation gives it
  # (every INSTANTIATE_TEST_SUITE_P has a name generator), never by the printed
  # parameter, whose bytes may hold pointers that differ from run to run.
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES LABELS "${name}" ENVIRONMENT "HOME=${MARLIX_WATCHED_HOME}" FIXTURES_REQUIRED watched_home)
endfunction()

# Every test is given as its home an empty folder of the build tree, which
# the suite must leave as it found it: each test program makes a home of its
# own (testing/test_world.h), and the watched one shows whatever escapes
# that. The test suite_left_home_alone runs after all the others and names
# what they left there.
set(MARLIX_WATCHED_HOME ${PROJECT_BINARY_DIR}/watched-home)
function(marlix_watch_home)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "HOME=${MARLIX_WATCHED_HOME}")
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION
               XDG_CONFIG_HOME=unset: XDG_DATA_HOME=unset: XDG_CACHE_HOME=unset: XDG_STATE_HOME=unset:)
  set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED watched_home)
endfunction()

# A test that is not a GoogleTest program of ours (a test program with a
# main of its own, a shell or python script): it runs in the world a test
# program makes for itself, through marlix-test-world.
# marlix_world_test(NAME name COMMAND command [args...] [WORKING_DIRECTORY dir])
function(marlix_world_test)
  cmake_parse_arguments(ARG "" "NAME;WORKING_DIRECTORY" "COMMAND" ${ARGN})
  set(where)
  if(ARG_WORKING_DIRECTORY)
    set(where WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${ARG_NAME} COMMAND $<TARGET_FILE:marlix-test-world> ${ARG_COMMAND} ${where})
  marlix_watch_home(${ARG_NAME})
endfunction()

# How long `make test` runs each fuzz target; a longer run by hand:
# make fuzz FUZZ_SECONDS=600.
set(MARLIX_FUZZ_SECONDS 45 CACHE STRING "Seconds each fuzz target runs under ctest")

# A libFuzzer target over one parser; built only with MARLIX_FUZZ in a clang tree.
# MAX_LEN is the longest input tried (16384 bytes unless given): deep nesting
# and long texts need more than libFuzzer's default of 4096.
function(marlix_fuzzer name source)
  cmake_parse_arguments(ARG "" "MAX_LEN" "DEPS" ${ARGN})
  if(NOT MARLIX_FUZZ)
    return()
  endif()
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 16384)
  endif()
  add_executable(${name} ${source})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY MARLIX_FUZZERS ${name})
  # CI runs each target for a bounded time, starting from its seed folder when
  # it has one. An input that fails is written to ${name}_found in the build
  # tree, to be added to the seed folder once the fault is mended.
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}_seeds)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
  file(MAKE_DIRECTORY ${work} ${found})
  set(seeds)
  if(EXISTS ${corpus})
    set(seeds ${corpus})
  endif()
  # In the world of a test program: a target that reaches the device root
  # (the page's) writes into a run folder, not the home of whoever runs it.
  add_test(NAME ${name} COMMAND $<TARGET_FILE:marlix-test-world> $<TARGET_FILE:${name}>
                                -max_total_time=${MARLIX_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                                -max_len=${ARG_MAX_LEN} -artifact_prefix=${found}/ ${work} ${seeds})
  math(EXPR limit "${MARLIX_FUZZ_SECONDS} + 120")
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${limit})
  marlix_watch_home(${name})
endfunction()

# A benchmark program: run by `make bench`, never by ctest.
function(marlix_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY MARLIX_BENCHES ${name})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt of its
# own (protocol layers, loading parts, ... with their own test programs).
function(marlix_add_subfolders)
  file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${lists})
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# Links the program or benchmark `target` optimised across files where the
# build does so, with the linker that reads the compiler's intermediate form
# (lld does not), and so that it starts sooner. As it starts, the loader
# binds some seven thousand symbols, most of them the libraries' own calls
# into the C++ and C libraries, and looks for each in the libraries one
# after the other, in the order the program names them: the allocator (which
# must come before the C library, and whose operator new must come before
# the C++ library's) and the C++ library are named first. The program's own
# relocations are packed, so that the loader reads a few kilobytes of them
# instead of half a megabyte (ld.bfd 2.38 and glibc 2.36 on).
function(marlix_optimise_link target)
  if(MARLIX_LINK_OPTIMISED)
    target_link_options(${target} PRIVATE -flto=auto -fuse-ld=bfd -Wl,-z,pack-relative-relocs
                        "SHELL:-Wl,--push-state,--no-as-needed ${MIMALLOC_LIBRARY} -lstdc++ -Wl,--pop-state")
  endif()
endfunction()
