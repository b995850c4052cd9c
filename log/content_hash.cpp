/*
 * Hashes a file's bytes in order, however they are split into calls. hash_file_bytes feeds whole
 * stripes to the lanes and holds the remainder until later bytes complete it. hash_value folds
 * lanes and remainder into one number without changing the state, so hashing can go on afterwards.
 * hash_prefix drives the same path from a file.
 */
#include "log/content_hash.h"

#include <algorithm>
#include <cstring>

// Four lanes take 32-byte stripes, each lane one word, so that the multiplications of a stripe
// run side by side: about as fast as the file comes from the page cache.

namespace {

// Must stay odd: only then can the multiplication be undone modulo 2^64, so no two states merge.
constexpr std::uint64_t MULTIPLIER = 0x9e3779b97f4a7c15;
constexpr std::size_t STRIPE = 32;

std::uint64_t mixed(std::uint64_t lane, std::uint64_t word) {
  lane = (lane ^ word) * MULTIPLIER;
  // Multiplying carries changes upward only; the shift brings them back to the low bits.
  return lane ^ (lane >> 29);
}

void hash_stripe(ContentHash& hash, const char* stripe) {
  for (std::size_t i = 0; i < hash.lanes.size(); ++i) {
    std::uint64_t word;
    std::memcpy(&word, stripe + i * sizeof word, sizeof word);
    hash.lanes[i] = mixed(hash.lanes[i], word);
  }
}

}  // namespace

void hash_file_bytes(ContentHash& hash, std::int64_t offset, std::string_view bytes) {
  // With length 100, offset 90 and 30 bytes, the first 10 are known and 20 are added. A gap or
  // nothing new leaves the hash untouched.
  const std::int64_t known = hash.length - offset;
  if (known < 0 || static_cast<std::uint64_t>(known) >= bytes.size()) return;
  bytes.remove_prefix(static_cast<std::size_t>(known));
  hash.length += static_cast<std::int64_t>(bytes.size());
  if (hash.held_size > 0) {
    const std::size_t taken = std::min(STRIPE - hash.held_size, bytes.size());
    std::memcpy(hash.held.data() + hash.held_size, bytes.data(), taken);
    hash.held_size += taken;
    bytes.remove_prefix(taken);
    if (hash.held_size < STRIPE) return;
    hash_stripe(hash, hash.held.data());
    hash.held_size = 0;
  }
  for (; bytes.size() >= STRIPE; bytes.remove_prefix(STRIPE)) hash_stripe(hash, bytes.data());
  std::memcpy(hash.held.data(), bytes.data(), bytes.size());
  hash.held_size = bytes.size();
}

std::uint64_t hash_value(const ContentHash& hash) {
  // The length tells a short tail from one that really ends in zeros, since the remainder is
  // zero-padded below.
  std::uint64_t value = mixed(0, static_cast<std::uint64_t>(hash.length));
  for (std::uint64_t lane : hash.lanes) value = mixed(value, lane);
  std::array<char, STRIPE> rest{};
  // Bytes past held_size may be left from an earlier stripe, so they are not copied.
  std::memcpy(rest.data(), hash.held.data(), hash.held_size);
  for (std::size_t i = 0; i < STRIPE; i += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, rest.data() + i, sizeof word);
    value = mixed(value, word);
  }
  return value;
}

LogStatus hash_prefix(FileHandle file, std::int64_t length, std::span<char> block,
                      ContentHash& hash) {
  while (hash.length < length) {
    const auto want =
        static_cast<std::size_t>(std::min<std::int64_t>(std::ssize(block), length - hash.length));
    const LogResult<std::int64_t> read = file_read_at(file, hash.length, block.first(want));
    if (!read) return read.status;
    if (*read == 0) break;
    hash_file_bytes(hash, hash.length, {block.data(), static_cast<std::size_t>(*read)});
  }
  return LOG_OK;
}
