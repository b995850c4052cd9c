# What the tests share, made before the rooms, whose unit tests link it (add_room_tests).
find_package(GTest)
set(MATCHUP_UNIT_TESTS ${GTest_FOUND})
if(NOT GTest_FOUND)
  return()
endif()
include(GoogleTest)

# Every room's unit tests, built at once.
add_custom_target(unit_tests)

# Scratch folders, whole-file reads and writes, Shift_JIS conversion; the helpers of the tests
# are reachable as "tests/name.h", and each includes only the rooms it needs.
room_include_folder(tests tests_root)
add_library(test_support STATIC tests/scratch.cpp tests/shift_jis.cpp)
target_include_directories(test_support PUBLIC ${tests_root})

# Why each skipped test was skipped, listed after the tests run: each test leaves its reason in
# this folder, emptied before the tests start.
set(skip_reasons "${CMAKE_BINARY_DIR}/skip-reasons")
file(WRITE "${CMAKE_BINARY_DIR}/CTestCustom.cmake"
     "set(CTEST_CUSTOM_PRE_TEST \"\\\"${CMAKE_COMMAND}\\\" -E rm -rf \\\"${skip_reasons}\\\"\")\n"
     "set(CTEST_CUSTOM_POST_TEST \"\\\"${CMAKE_COMMAND}\\\" \\\"-DSKIP_REASONS=${skip_reasons}\\\" "
     "-P \\\"${CMAKE_CURRENT_SOURCE_DIR}/tests/skip_reasons.cmake\\\"\")\n")
# The listener that writes the reasons, linked whole into every GoogleTest program (an object
# library, which no linker leaves out for being unreferenced).
add_library(skip_reasons OBJECT tests/skip_reasons.cpp)
target_link_libraries(skip_reasons PRIVATE GTest::gtest)
set(MATCHUP_SKIP_ENVIRONMENT "MATCHUP_SKIP_REASONS=${skip_reasons}")
