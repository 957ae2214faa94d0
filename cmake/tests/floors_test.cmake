cmake_minimum_required(VERSION 3.25)
# The floor rules on a made-up graph: a loop on one floor, a link and an
# include that reach a floor above, and what stays allowed.
# CTest runs it as floors_rules.
include(${CMAKE_CURRENT_LIST_DIR}/../floors_rules.cmake)

set(MARLIX_FLOORS "low" "left right" "top")
set(MARLIX_LIBRARY_FOLDERS "low=low" "mid=left" "right=right" "top=top")

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}:\n  got      '${actual}'\n  expected '${expected}'")
  endif()
endfunction()

# Sound: same-floor use one way, downward links, no loop.
set(_deps_low)
set(_deps_left low right)
set(_deps_right low)
set(_deps_top left)
marlix_check_links("low;left;right;top" problems)
expect("a sound graph" "${problems}" "")
marlix_library_of(mid/right/x.h library)
expect("a path belongs to the library of its top-level folder" "${library}" "left")
marlix_library_of(middle/x.h library)
expect("a folder whose name begins as a library's" "${library}" "")
marlix_library_of(tools/x.h library)
expect("a folder outside every library" "${library}" "")
marlix_check_include(top/a.cpp top low/x.h problem)
expect("an include two floors down" "${problem}" "")

# A loop between two libraries of one floor.
set(_deps_right low left)
marlix_check_links("left;right" problems)
expect("a loop" "${problems}"
       "left depends on itself through a loop of libraries;right depends on itself through a loop of libraries")

# A link and an include that reach up.
set(_deps_right low)
set(_deps_low top)
marlix_check_links("low" problems)
expect("an upward link" "${problems}" "low links top, a library on a floor above it;low depends on itself through a loop of libraries")
set(_deps_low)
marlix_check_include(low/a.cpp low mid/y.h problem)
expect("an upward include" "${problem}" "low/a.cpp (low) includes mid/y.h of left, which low does not stand on")
marlix_check_include(right/b.cpp right mid/y.h problem)
expect("an include of a same-floor library not linked" "${problem}"
       "right/b.cpp (right) includes mid/y.h of left, which right does not stand on")
