// The font files of this build, carried inside the tool so that `varnok52 export` writes exactly
// the files the package installs, whatever is installed beside it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace font_files {

struct FontFile {
  std::string_view format;       // as `export --format` names it
  std::string_view description;  // what it is, in the help
  bool binary = false;           // would show as control bytes on a terminal
  std::span<const std::uint8_t> bytes;
};

// Every format, BDF first; defined by a source the build generates from the files themselves
// (the list of formats in tools/CMakeLists.txt).
extern const std::span<const FontFile> FontFiles;

}  // namespace font_files
