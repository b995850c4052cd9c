// The secret a client must show to change the log: fresh each run, from the system's random
// source, written in the URL-safe base64 alphabet so it goes into an address as it is.
#pragma once

#include <optional>
#include <string>

/// Random bytes behind every secret: 192 bits, well past guessing over a loopback connection.
inline constexpr std::size_t SECRET_BYTES = 24;

/// A new secret; none when the system gave no random bytes, and then the server must not start.
std::optional<std::string> make_secret();

/// Fills `bytes` from the system's random source; false when it could not.
bool system_random(unsigned char* bytes, std::size_t count);

/// Compares in a time that does not depend on where the two first differ.
bool same_secret(std::string_view shown, std::string_view secret);
