// Writes a synthetic score.txt of N matches to standard output: make_log N > score.txt; with
// --facts, the facts file that dates every line of it: make_log N --facts > score.meta.txt
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/make_log.h"

int main(int argc, char** argv) {
  const bool facts = argc == 3 && std::string_view(argv[2]) == "--facts";
  if (argc != 2 && !facts) {
    std::fprintf(stderr, "usage: make_log MATCHES [--facts] > score.txt\n");
    return 2;
  }
  const std::string log = make_log(std::atoll(argv[1]));
  const std::string out = facts ? make_facts(log) : log;
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
