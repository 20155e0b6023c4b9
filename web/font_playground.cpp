// The font playground's way into the text renderer, compiled to WebAssembly: the page hands over
// the text and the options and reads the picture back from the module's memory. The drawing is
// `render`'s own (tools/text_picture), so the page shows and saves what the tool writes.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/text_formats.h"
#include "tools/text_picture.h"

namespace {

// The last drawing and the last answer handed to the page (valid until the next call).
struct Playground {
  std::optional<tools::TextPicture> picture;
  tools::CanvasSize need;  // the canvas the last text needs, drawn or not
  std::vector<std::uint8_t> answer;
  std::string svg;
};

Playground& ThePlayground() {
  static Playground playground;
  return playground;
}

void PutUint32(std::vector<std::uint8_t>& out, int value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
}

// Width and height (32-bit, little-endian), the 16 colours as red, green, blue, then one colour
// index per pixel, top row first.
const std::uint8_t* Answer(const vga::Framebuffer& pixels, const vga::ScreenPalette& palette) {
  std::vector<std::uint8_t>& out = ThePlayground().answer;
  out.clear();
  out.reserve(8 + 3 * palette.size() + pixels.pixels.size());
  PutUint32(out, pixels.width);
  PutUint32(out, pixels.height);
  for (const vga::Rgb8& colour : palette) {
    out.insert(out.end(), {colour.red, colour.green, colour.blue});
  }
  out.insert(out.end(), pixels.pixels.begin(), pixels.pixels.end());
  return out.data();
}

}  // namespace

extern "C" {

// Draws `length` bytes of UTF-8 `text` as `varnok52 render` does with these options (palette 0
// grey, 1 vga; ink as 0xRRGGBB; transparent 1 for a transparent background) and answers the
// picture at scale 1, or null when it is too large (PlaygroundNeed tells by how much). Every
// value must already lie in its range: 16-bit for colour, spacing and line gap, scale 1 to 16.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* PlaygroundDraw(const char* text, int length, int colour,
                                                        int spacing, int lineGap, int scale,
                                                        int palette, int ink, int transparent) {
  tools::TextOptions options;
  options.colour = static_cast<ColourCode>(colour);
  options.spacing = static_cast<std::int16_t>(spacing);
  options.lineGap = static_cast<std::int16_t>(lineGap);
  options.scale = scale;
  options.palette = palette == 1 ? tools::Palette::Vga : tools::Palette::Grey;
  options.ink = vga::Rgb8{static_cast<std::uint8_t>(ink >> 16), static_cast<std::uint8_t>(ink >> 8),
                          static_cast<std::uint8_t>(ink)};
  options.transparentBackground = transparent == 1;
  const std::string_view drawn(text, static_cast<std::size_t>(length));
  Playground& playground = ThePlayground();
  // Without the tool's words: the page words its own from PlaygroundNeed.
  platform::Result<tools::TextPicture> picture = tools::DrawTextPicture(drawn, options);
  playground.picture.reset();
  if (picture) playground.picture = std::move(*picture);
  playground.need = tools::TextExtent(drawn, options);
  if (!playground.picture) return nullptr;
  return Answer(playground.picture->canvas, playground.picture->palette);
}

// The canvas the last text needs and the largest there is, as 32-bit numbers: width, height, and
// the most pixels on a side (a scaled picture may hold as many pixels as the largest canvas).
EMSCRIPTEN_KEEPALIVE const std::int32_t* PlaygroundNeed() {
  static std::int32_t need[3];
  const Playground& playground = ThePlayground();
  need[0] = playground.need.width;
  need[1] = playground.need.height;
  need[2] = tools::MaxCanvasSide;
  return need;
}

// The last drawing as `varnok52 render --format svg` writes it, or null.
EMSCRIPTEN_KEEPALIVE const char* PlaygroundSvg() {
  Playground& playground = ThePlayground();
  if (!playground.picture) return nullptr;
  playground.svg = tools::Svg(*playground.picture);
  return playground.svg.c_str();
}

// The last drawing at its scale, as the PNG holds it, in PlaygroundDraw's layout.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* PlaygroundScaled() {
  const Playground& playground = ThePlayground();
  if (!playground.picture) return nullptr;
  return Answer(tools::ScaledPixels(*playground.picture), playground.picture->palette);
}

}  // extern "C"
