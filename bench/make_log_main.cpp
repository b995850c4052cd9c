// Writes a synthetic score.txt of N matches to standard output: make_log N > score.txt
#include <cstdio>
#include <cstdlib>

#include "bench/make_log.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_log MATCHES > score.txt\n");
    return 2;
  }
  const std::string log = make_log(std::atoll(argv[1]));
  return std::fwrite(log.data(), 1, log.size(), stdout) == log.size() ? 0 : 1;
}
