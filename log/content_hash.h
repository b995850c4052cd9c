// A running hash of a file's leading bytes, so that bytes read once can be told unchanged later
// without being kept: the followers of the log and of the facts file compare a file with what
// they took in this way.
//
// Not for anything an adversary chooses: a change of one 8-byte word always changes the value
// (every step is a bijection of the state), and changes of several collide by chance alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "log/file.h"

struct ContentHash {
  std::array<std::uint64_t, 4> lanes = {0x243f6a8885a308d3, 0x13198a2e03707344, 0xa4093822299f31d0,
                                        0x082efa98ec4e6c89};
  std::array<char, 32> held{};  ///< bytes short of a whole stripe, hashed once it is whole
  std::size_t held_size = 0;
  std::int64_t length = 0;  ///< the file's bytes from its start up to here are hashed
};

/// Adds the bytes `bytes`, which hold the file from `offset` on, as far as they reach past
/// `hash.length`; `offset` must be at most `hash.length`, so that no byte is left out.
void hash_file_bytes(ContentHash& hash, std::int64_t offset, std::string_view bytes);

/// The value of everything hashed so far, its length included.
std::uint64_t hash_value(const ContentHash& hash);

/// Adds the bytes of the file `file` from `hash.length` up to `length`, read through `block`;
/// at the file's end it stops short, `hash.length` telling how far it came. A failure when they
/// cannot be read.
LogStatus hash_prefix(FileHandle file, std::int64_t length, std::span<char> block,
                      ContentHash& hash);
