// The file layer's steps that are the same on every platform, built on the calls of
// file-posix.cpp and file-win32.cpp.
#include "log/file.h"

LogStatus replace_file(const char* path, ReplaceRule rule, std::string_view bytes) {
  OutputFile out;
  if (!output_file_open(path, rule, out)) return out.status;
  output_file_write(out, bytes);
  return output_file_commit(out);
}
