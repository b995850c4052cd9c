/*
 * Gives each test its own temporary folder, deleted with the Scratch object, and reads and writes
 * whole files as unconverted bytes.
 */
#include "tests/scratch.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

fs::path make_scratch_folder(const fs::path& base) {
  std::string pattern = (base / "matchup-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards holds
  // the new folder's name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Scratch::~Scratch() {
  // A test may have taken permissions away to make the log unwritable.
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  // The loop visits only what lies below path_, yet removing its entries needs write permission on
  // path_ itself.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}
