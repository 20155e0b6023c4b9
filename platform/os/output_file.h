// Output files written whole or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace os {

// Writes `bytes` where a shell's `>` would send them, whole or not at all; on any failure, one
// line ("cannot write PATH: REASON").
//  - /dev/stdin, /dev/stdout, /dev/stderr and any name of this process's descriptor N
//    (/dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, however spelt, or a link to one) are
//    the descriptor as it stands: written at its offset (appending if it appends), never
//    truncated or replaced.
//  - Symbolic links are followed to their target, which is created if missing, except where the
//    kernel's protected_symlinks rule forbids it (someone else's link in a sticky world-writable
//    folder not theirs).
//  - A regular file is replaced: a new file in the same folder with the old one's mode, ACL and
//    extended attributes (owner and group where permitted), flushed to disk, then renamed over it.
//    Where the file system allows, the new file has no name until it is complete, so a kill
//    leaves nothing (SIGKILL between naming and renaming it excepted); else it is
//    `.varnok52-XXXXXX`, removed when a signal ends the program.
//  - A file the user may not write is refused. A file with several hard links, in a folder the
//    user may not write, or with attributes a new file cannot be given, is written in place (its
//    names, owner and attributes stay; a kill while writing can leave it part-written), under an
//    advisory lock (flock) so that such writers take turns.
//  - Anything else that exists (a device, a pipe) is written to directly.
// A file-size limit fails the write ("File too large") instead of killing the program.
platform::Result<> WriteFileWhole(const std::string& path, std::span<const std::uint8_t> bytes);

// Takes one piece of the output; false once writing has failed (the rest is then not wanted).
using Piece = std::function<bool(std::string_view)>;
// Makes the whole output, handing it over piece by piece. It may be called more than once (a
// replacement that has to be written in place after all), giving the same output each time.
using Producer = std::function<void(const Piece& write)>;

// The same, with the output made while it is written, so that it is never held whole: a file
// replaced only once all of it is written, as above.
platform::Result<> WriteFileWhole(const std::string& path, const Producer& produce);

// Writes `bytes`, or the output `produce` makes, to standard output as it stands, never replacing
// it ("cannot write standard output: REASON").
platform::Result<> WriteStandardOutput(std::span<const std::uint8_t> bytes);
platform::Result<> WriteStandardOutput(const Producer& produce);

// True when what WriteFileWhole(path, …) writes would reach a terminal, whatever its name: a
// descriptor that is one (/dev/stdout on a terminal) or a terminal's device (/dev/tty, /dev/pts/N).
bool LeadsToTerminal(const std::string& path);

// The primitive under these, for the platform's own streams (the terminal's): all of `bytes` to
// an open descriptor, retrying short writes; false with errno set, as write(2). A file-size limit
// fails it with EFBIG rather than raising SIGXFSZ. A reader that has gone raises SIGPIPE as usual.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace os
