# The project's libraries stand on floors, bottom up. A library may link and
# include the libraries of its own floor and of the floors below it, never one
# above; libraries of one floor may use each other as long as no loop forms.
# Each text is one floor, its libraries separated by spaces.
# Configuring fails when a link or an include breaks this.
set(MARLIX_FLOORS
  "platform marlix_resources"
  "base"
  "stack style markup wmlscript"
  "loading"
  "render"
  "forms"
  "controller"
  "shell")

# The top-level folder of each library. Folders not listed (tools/, bench/,
# testing/) hold programs and test support, which stand above every library.
set(MARLIX_LIBRARY_FOLDERS
  "platform=platform"
  "base=base"
  "stack=stack"
  "style=style"
  "markup=markup"
  "wmlscript=wmlscript"
  "loading=loading"
  "render=render"
  "forms=forms"
  "controller=controller"
  "shell=shell")

include(${CMAKE_CURRENT_LIST_DIR}/floors_rules.cmake)

# The direct project dependencies of every library that exists.
set(_libraries)
foreach(floor ${MARLIX_FLOORS})
  separate_arguments(members UNIX_COMMAND "${floor}")
  foreach(library ${members})
    if(NOT TARGET ${library})
      continue()
    endif()
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${library} LINK_LIBRARIES)
    endif()
    set(deps)
    foreach(link ${links})
      marlix_floor_of(${link} level)
      if(level GREATER_EQUAL 0)
        list(APPEND deps ${link})
      endif()
    endforeach()
    list(APPEND _libraries ${library})
    set(_deps_${library} ${deps})
  endforeach()
endforeach()

marlix_check_links("${_libraries}" problems)

# Every quoted include of a project header, in library sources, tests and fuzz targets.
foreach(entry ${MARLIX_LIBRARY_FOLDERS})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 folder)
  list(GET pair 1 owner)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      marlix_check_include(${relative} ${owner} ${header} problem)
      if(problem)
        list(APPEND problems "${problem}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The libraries' floors are broken:\n  ${text}")
endif()
