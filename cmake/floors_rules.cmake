# The rules behind floors.cmake, apart so that a test can run them on a made-up
# graph. They read MARLIX_FLOORS, MARLIX_LIBRARY_FOLDERS (each library's
# top-level folder, as "folder=library") and, for each library L, the list
# _deps_L of the project libraries it links directly.

# The floor number of a library (0 at the bottom), -1 for anything else.
function(marlix_floor_of library out)
  set(level 0)
  foreach(floor ${MARLIX_FLOORS})
    string(REPLACE " " "|" members "${floor}")
    if(library MATCHES "^(${members})$")
      set(${out} ${level} PARENT_SCOPE)
      return()
    endif()
    math(EXPR level "${level} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# The library whose top-level folder holds a path, or "" outside every library.
function(marlix_library_of path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  set(library "")
  foreach(entry ${MARLIX_LIBRARY_FOLDERS})
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 folder)
    if(folder STREQUAL top)
      list(GET pair 1 library)
    endif()
  endforeach()
  set(${out} "${library}" PARENT_SCOPE)
endfunction()

# Every library a library stands on, directly or through others.
function(marlix_closure library out)
  set(seen)
  set(todo ${_deps_${library}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND todo ${_deps_${next}})
    endif()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# Links that reach a floor above, and libraries that reach themselves.
function(marlix_check_links libraries out)
  set(problems)
  foreach(library ${libraries})
    marlix_floor_of(${library} level)
    foreach(dep ${_deps_${library}})
      marlix_floor_of(${dep} depLevel)
      if(depLevel GREATER level)
        list(APPEND problems "${library} links ${dep}, a library on a floor above it")
      endif()
    endforeach()
    marlix_closure(${library} closure)
    if(library IN_LIST closure)
      list(APPEND problems "${library} depends on itself through a loop of libraries")
    endif()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# A problem text when a file of `owner` includes a header of a library that
# `owner` does not stand on; "" otherwise.
function(marlix_check_include file owner header out)
  set(${out} "" PARENT_SCOPE)
  marlix_library_of(${header} library)
  if(library STREQUAL "" OR library STREQUAL owner)
    return()
  endif()
  marlix_closure(${owner} closure)
  if(NOT library IN_LIST closure)
    set(${out} "${file} (${owner}) includes ${header} of ${library}, which ${owner} does not stand on" PARENT_SCOPE)
  endif()
endfunction()
