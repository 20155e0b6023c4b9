// varnok52-glyph-fonts: writes the fonts drawn straight from the glyphs at build time, before the
// varnok52 tool exists, since that tool carries every font file: the BDF (from which the build
// makes the PCF, OTB, TrueType and WOFF2), the FIGfont and the toilet font, and the ramps' colours
// for the colour font.
// Usage: varnok52-glyph-fonts VERSION BDF FLF TLF RAMPS
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/os/output_file.h"
#include "tools/font_files/bdf_font.h"
#include "tools/font_files/figlet_font.h"
#include "tools/font_files/ramp_palettes.h"

namespace {

bool Write(const char* path, const std::string& font) {
  const platform::Result<> written = os::WriteFileWhole(
      path, std::span(reinterpret_cast<const std::uint8_t*>(font.data()), font.size()));
  if (!written) std::fprintf(stderr, "varnok52-glyph-fonts: %s\n", written.error().c_str());
  return static_cast<bool>(written);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: varnok52-glyph-fonts VERSION BDF FLF TLF RAMPS\n");
    return 2;
  }
  const std::string version = argv[1];
  const bool written = Write(argv[2], font_files::BdfFont(version)) &&
                       Write(argv[3], font_files::FigletFont(version)) &&
                       Write(argv[4], font_files::ToiletFont(version)) &&
                       Write(argv[5], font_files::RampPalettes());
  return written ? 0 : 1;
}
