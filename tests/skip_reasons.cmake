# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): lists why each skipped test was skipped,
# from the files the tests left in SKIP_REASONS (tests/skip_reasons.cpp, tests/skip.sh).
file(GLOB reasons "${SKIP_REASONS}/*.txt")
if(NOT reasons)
  return()
endif()
list(SORT reasons)
set(text "Why tests were skipped:\n")
foreach(reason IN LISTS reasons)
  file(READ "${reason}" line)
  string(APPEND text "  ${line}")
endforeach()
# To standard output, which ctest shows, as plain text.
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo_append "${text}")
