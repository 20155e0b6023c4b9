// varnok52-bdf: writes the font as BDF at build time, before the varnok52 tool exists, since
// that tool carries the font files made from it.
// Usage: varnok52-bdf VERSION FILE
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/output_file.h"
#include "tools/bdf_font.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: varnok52-bdf VERSION FILE\n");
    return 2;
  }
  const std::string font = tools::BdfFont(argv[1]);
  const platform::Result<> written = output::WriteFileWhole(
      argv[2], std::span(reinterpret_cast<const std::uint8_t*>(font.data()), font.size()));
  if (!written) {
    std::fprintf(stderr, "varnok52-bdf: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
