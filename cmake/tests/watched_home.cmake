# The home the tests are given (see marlix_watch_home): STEP=make empties it
# before the tests, STEP=check after them fails with what they left in it.
# cmake -DHOME_FOLDER=<folder> -DSTEP=make|check -P watched_home.cmake
if(STEP STREQUAL "make")
  file(REMOVE_RECURSE ${HOME_FOLDER})
  file(MAKE_DIRECTORY ${HOME_FOLDER})
elseif(STEP STREQUAL "check")
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE ${HOME_FOLDER} ${HOME_FOLDER}/* ${HOME_FOLDER}/.*)
  if(left)
    list(JOIN left "\n  " shown)
    message(FATAL_ERROR "the tests wrote into the home they were given (${HOME_FOLDER}):\n  ${shown}")
  endif()
else()
  message(FATAL_ERROR "STEP must be make or check")
endif()
