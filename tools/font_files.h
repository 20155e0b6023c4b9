// The font files of this build, carried inside the tool so that `varnok52 export` writes exactly
// the files the package installs, whatever is installed beside it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tools {

struct FontFile {
  // bdf, pcf, otb, ttf, woff2, flf (FIGfont), tlf (toilet font): also the file name's extension
  std::string_view format;
  std::span<const std::uint8_t> bytes;
};

// Every format, BDF first; defined by a source the build generates from the files themselves.
extern const std::array<FontFile, 7> FontFiles;

}  // namespace tools
