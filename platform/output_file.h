// Output files written whole or not at all.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace output {

// Writes `bytes` to `path`. A regular file (or a new one) is replaced atomically: a temporary file
// in the same folder, flushed to disk, then renamed over the target, so a failure leaves the old
// file or none. A target that exists and is not a regular file (a device, a pipe) is written to
// directly and never replaced. False, with `error` set to one line, on any failure.
bool WriteFileWhole(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& error);

// Writes all of `bytes` to an open descriptor, retrying short writes.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace output
