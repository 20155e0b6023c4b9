// The font playground's way into the text renderer, compiled to WebAssembly: the page hands over
// the text and the options and reads the picture back from the module's memory. The drawing is
// `render`'s own (tools/text_picture), so the page shows and saves what the tool writes.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/picture/text_formats.h"
#include "tools/picture/text_layout.h"
#include "tools/picture/text_picture.h"

namespace {

// A canvas of the page as the module last answered it: the picture's colour indices and the
// same picture as RGBA, so that a drawing that changes a few glyphs converts and hands over only
// the pixels that changed (a keystroke changes a line's worth; the whole picture is megabytes).
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::array<std::array<std::uint8_t, 4>, 16> colours{};
  // Width and height, then the changed rectangle (left, top, width, height), all 32-bit, then
  // red, green, blue and alpha per pixel, top row first.
  std::vector<std::uint8_t> answer;
};

constexpr std::size_t AnswerHeader = 6 * sizeof(std::uint32_t);

struct Rectangle {
  int left = 0;
  int top = 0;
  int right = 0;  // past the last column that changed
  int bottom = 0;
};

// Where `indices` differs from what `frame` holds (of the same size); empty when nowhere.
Rectangle Changed(const Frame& frame, const std::vector<std::uint8_t>& indices) {
  const auto width = static_cast<std::size_t>(frame.width);
  const auto row = [&](const std::vector<std::uint8_t>& pixels, int y) {
    return pixels.data() + static_cast<std::size_t>(y) * width;
  };
  const auto same = [&](int y) {
    return std::memcmp(row(indices, y), row(frame.indices, y), width) == 0;
  };
  Rectangle changed;
  while (changed.top < frame.height && same(changed.top)) ++changed.top;
  if (changed.top == frame.height) return {};
  changed.bottom = frame.height;
  while (same(changed.bottom - 1)) --changed.bottom;
  changed.left = frame.width;
  for (int y = changed.top; y < changed.bottom; ++y) {
    const std::uint8_t* now = row(indices, y);
    const std::uint8_t* before = row(frame.indices, y);
    int x = 0;
    while (x < changed.left && now[x] == before[x]) ++x;
    changed.left = x;
    x = frame.width;
    while (x > changed.right && now[x - 1] == before[x - 1]) --x;
    changed.right = x;
  }
  return changed;
}

// `picture` into `frame`, converting only what changed since the frame's last picture (all of it
// when the size or the colours changed); answers the frame's layout above, which the page's
// canvas takes straight from this memory.
const std::uint8_t* RgbaAnswer(const picture::TextPicture& picture, Frame& frame) {
  std::array<std::array<std::uint8_t, 4>, 16> colours{};
  for (std::size_t c = 0; c < colours.size(); ++c) {
    const vga::Rgb8& colour = picture.palette[c];
    const bool clear = c == 0 && picture.transparentBackground;
    colours[c] = {colour.red, colour.green, colour.blue,
                  static_cast<std::uint8_t>(clear ? 0 : 255)};
  }
  const std::vector<std::uint8_t>& indices = picture.canvas.pixels;
  const int width = picture.canvas.width;
  const int height = picture.canvas.height;
  Rectangle changed{0, 0, width, height};
  if (width == frame.width && height == frame.height && colours == frame.colours) {
    changed = Changed(frame, indices);
  } else {
    frame.width = width;
    frame.height = height;
    frame.colours = colours;
    frame.indices.resize(indices.size());
    // Resized without clearing: every pixel is written below.
    frame.answer.resize(AnswerHeader + 4 * indices.size());
  }
  const std::array<std::uint32_t, 6> header{
      static_cast<std::uint32_t>(width),
      static_cast<std::uint32_t>(height),
      static_cast<std::uint32_t>(changed.left),
      static_cast<std::uint32_t>(changed.top),
      static_cast<std::uint32_t>(changed.right - changed.left),
      static_cast<std::uint32_t>(changed.bottom - changed.top)};
  std::memcpy(frame.answer.data(), header.data(), sizeof header);  // wasm is little-endian
  for (int y = changed.top; y < changed.bottom; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * width + changed.left;
    const std::size_t count = static_cast<std::size_t>(changed.right - changed.left);
    std::memcpy(frame.indices.data() + start, indices.data() + start, count);
    std::uint8_t* pixel = frame.answer.data() + AnswerHeader + 4 * start;
    for (std::size_t i = start; i < start + count; ++i) {
      std::memcpy(pixel, colours[indices[i]].data(), 4);
      pixel += 4;
    }
  }
  return frame.answer.data();
}

// The last drawing and the last answers handed to the page (valid until the next call).
struct Playground {
  std::optional<picture::TextPicture> picture;
  picture::CanvasSize need;          // the canvas the last text needs, drawn or not
  std::vector<std::uint8_t> answer;  // IndexedAnswer's
  std::array<Frame, 2> frames;       // the picture's canvas, and the glyphs' and headings'
  std::string text;                  // the last text drawn
  std::string svg;
  std::string skipped;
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
// index per pixel, top row first: what the page's PNG writer takes.
const std::uint8_t* IndexedAnswer(const vga::Framebuffer& pixels,
                                  const vga::ScreenPalette& palette) {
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

// The largest scale up to MaxScale whose picture of `need` holds no more than MaxPicturePixels
// (0 when even scale 1 does not).
int LargestScale(picture::CanvasSize need) {
  const long long pixels = static_cast<long long>(need.width) * need.height;
  int scale = picture::MaxScale;
  while (scale > 0 && pixels * scale * scale > picture::MaxPicturePixels) --scale;
  return scale;
}

}  // namespace

extern "C" {

// Draws `length` bytes of UTF-8 `text` at scale 1 as `varnok52 render` does with these options
// (palette 0 grey, 1 vga; ink as 0xRRGGBB; transparent 1 for a transparent background; width the
// columns to wrap at, 0 for none; align 0 left, 1 centre, 2 right) and answers the picture in
// frame `frame`'s RGBA layout (0 the picture's canvas, 1 any other), or null when it is too large
// (PlaygroundNeed tells by how much). Every value must already lie in its range: 16-bit for
// colour, spacing and line gap.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* PlaygroundDraw(const char* text, int length, int colour,
                                                        int spacing, int lineGap, int palette,
                                                        int ink, int transparent, int width,
                                                        int align, int frame) {
  picture::TextOptions options;
  options.colour = static_cast<ColourCode>(colour);
  options.spacing = static_cast<std::int16_t>(spacing);
  options.lineGap = static_cast<std::int16_t>(lineGap);
  options.palette = palette == 1 ? picture::Palette::Vga : picture::Palette::Grey;
  options.ink = vga::Rgb8{static_cast<std::uint8_t>(ink >> 16), static_cast<std::uint8_t>(ink >> 8),
                          static_cast<std::uint8_t>(ink)};
  options.transparentBackground = transparent == 1;
  if (width > 0) options.width = width;
  Playground& playground = ThePlayground();
  options.align = align == 2   ? picture::Align::Right
                  : align == 1 ? picture::Align::Centre
                               : picture::Align::Left;
  playground.text.assign(text, static_cast<std::size_t>(length));
  // Without the tool's words: the page words its own from PlaygroundNeed.
  platform::Result<picture::TextPicture> picture =
      picture::DrawTextPicture(playground.text, options);
  playground.picture.reset();
  if (!picture) {
    playground.need = picture::TextExtent(playground.text, options);
    return nullptr;
  }
  playground.picture = std::move(*picture);
  playground.need = {playground.picture->canvas.width, playground.picture->canvas.height};
  return RgbaAnswer(*playground.picture, playground.frames[frame == 0 ? 0 : 1]);
}

// The canvas the last text needs and the limits, as 32-bit numbers: width, height, the most
// pixels on a side, the largest scale there is and the largest at which the last text fits.
EMSCRIPTEN_KEEPALIVE const std::int32_t* PlaygroundNeed() {
  static std::int32_t need[5];
  const Playground& playground = ThePlayground();
  need[0] = playground.need.width;
  need[1] = playground.need.height;
  need[2] = picture::MaxCanvasSide;
  need[3] = picture::MaxScale;
  need[4] = LargestScale(playground.need);
  return need;
}

// The characters of the last text the font has no glyph for, each once, one a line.
EMSCRIPTEN_KEEPALIVE const char* PlaygroundSkipped() {
  Playground& playground = ThePlayground();
  playground.skipped.clear();
  for (const std::string& character : picture::CharactersWithoutGlyph(playground.text)) {
    playground.skipped += character + '\n';
  }
  return playground.skipped.c_str();
}

// The last drawing at `scale` (1 to PlaygroundNeed's largest) as `varnok52 render --format svg`
// writes it, or null.
EMSCRIPTEN_KEEPALIVE const char* PlaygroundSvg(int scale) {
  Playground& playground = ThePlayground();
  if (!playground.picture) return nullptr;
  playground.picture->scale = scale;
  playground.svg = picture::Svg(*playground.picture);
  return playground.svg.c_str();
}

// The last drawing at `scale` as the PNG holds it, in IndexedAnswer's layout, or null.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* PlaygroundScaled(int scale) {
  Playground& playground = ThePlayground();
  if (!playground.picture) return nullptr;
  playground.picture->scale = scale;
  return IndexedAnswer(picture::ScaledPixels(*playground.picture), playground.picture->palette);
}

}  // extern "C"
