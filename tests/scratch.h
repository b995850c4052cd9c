// Scratch folders and whole-file reads and writes, for every test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

/// A new empty folder under `base` (the system's temporary folder by default).
std::filesystem::path make_scratch_folder(
    const std::filesystem::path& base = std::filesystem::temp_directory_path());

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

/// A fresh folder, removed again at the end of the test.
class Scratch {
 public:
  Scratch() : path_(make_scratch_folder()) {}
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path log_path() const { return path_ / "score.txt"; }
  void write_log(std::string_view bytes) const { write_file(log_path(), bytes); }
  std::string read_log() const { return read_file(log_path()); }

 private:
  std::filesystem::path path_;
};
