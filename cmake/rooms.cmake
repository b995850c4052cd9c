# The rooms of the program, each a library that links only the rooms below it:
#   base <- log <- words <- stats <- forms <- serve <- app
# A room's headers are reachable only through the include folder of its own, which the build
# folder holds: rooms/<room>/<room> links to the room's sources, so `#include "log/score_file.h"`
# is found in rooms/log. A room's target has its own folder on its include path and passes it on
# to whatever links the room; the source tree itself is on no include path. So a room sees the
# headers of the rooms it links and of none above them, and an include that runs upwards fails
# the build where it is written.
#
# A room's own headers, which hold what its sources share and no other room may see, say so by
# requiring MATCHUP_INSIDE_<ROOM>: defined for the room's sources and its unit tests alone, so
# that an include of one from another room fails the build too, though the folder is reachable.

set(MATCHUP_ROOMS_DIR ${PROJECT_BINARY_DIR}/rooms)

# The include folder that makes `folder`'s headers reachable as "folder/name.h".
function(room_include_folder folder out)
  set(root ${MATCHUP_ROOMS_DIR}/${folder})
  get_filename_component(name ${folder} NAME)
  if(NOT IS_SYMLINK ${root}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${name} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# add_room(ROOM SOURCES...): the room's library, its sources named from the room's folder.
function(add_room room)
  room_include_folder(${room} root)
  add_library(${room} STATIC ${ARGN})
  target_include_directories(${room} PUBLIC ${root})
  string(TOUPPER ${room} inside)
  target_compile_definitions(${room} PRIVATE MATCHUP_INSIDE_${inside})
endfunction()

# add_room_tests(ROOM SOURCES...): the room's unit tests, ROOM_tests, linking that room alone
# (and the tests' own helpers, which the tests folder holds); part of `unit_tests`.
function(add_room_tests room)
  if(NOT MATCHUP_UNIT_TESTS)
    return()
  endif()
  add_executable(${room}_tests ${ARGN})
  target_link_libraries(${room}_tests PRIVATE ${room} test_support skip_reasons GTest::gtest_main)
  string(TOUPPER ${room} inside)
  target_compile_definitions(${room}_tests PRIVATE MATCHUP_INSIDE_${inside})
  gtest_discover_tests(${room}_tests DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "${MATCHUP_SKIP_ENVIRONMENT}")
  add_dependencies(unit_tests ${room}_tests)
endfunction()
