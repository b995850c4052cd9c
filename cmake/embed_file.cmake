# Turns one file into a C++ source that holds it as a string_view constant, so that the program
# carries the file and reads nothing from disk for it while it runs:
#   cmake -DINPUT=FILE -DOUTPUT=SOURCE -DNAME=CONSTANT -DHEADER=INCLUDE -P embed_file.cmake
# Every byte is written as an escape, so the constant is the file's bytes whatever they are,
# whichever compiler builds it.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
set(lines "")
set(at 0)
while(at LESS digits)
  string(SUBSTRING "${hex}" ${at} 64 piece)
  string(REGEX REPLACE "(..)" "\\\\x\\1" piece "${piece}")
  string(APPEND lines "    \"${piece}\"\n")
  math(EXPR at "${at} + 64")
endwhile()
if(size EQUAL 0)
  set(lines "    \"\"\n")
endif()
cmake_path(GET INPUT FILENAME name)
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "// Made at build time from ${name} by cmake/embed_file.cmake: change that file, not this one.
#include \"${HEADER}\"

const std::string_view ${NAME}{
${lines}    , ${size}};
" @ONLY)
