#include "tools/text_picture.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "display/display.h"
#include "platform/printable.h"
#include "tools/canvas.h"
#include "tools/text_layout.h"

namespace tools {
namespace {

// Calls visit(line, top) for each line of the text, cut at each '\n', with its top row: each line
// 15 + lineGap rows below the one before, in 16-bit arithmetic. Nothing is held, however many
// lines there are.
template <typename Visit>
void ForEachLine(std::string_view text, const TextOptions& options, Visit visit) {
  std::int16_t top = options.at.y;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start),
          top);
    if (end == std::string_view::npos) return;
    start = end + 1;
    top = NextLineTop(top, options.lineGap);
  }
}

// The span walk's sink that only measures: one past the rightmost pixel at x >= 0.
struct RightEdge {
  int edge = 0;
  static constexpr void SetColour(std::int16_t /*value*/) {}
  constexpr void Run(std::int16_t /*x1*/, std::int16_t x2, std::int16_t /*y*/) {
    edge = std::max(edge, x2 + 1);
  }
};

}  // namespace

CanvasSize TextExtent(std::string_view text, const TextOptions& options) {
  constexpr long long Most = std::numeric_limits<int>::max();
  long long width = 1;
  long long height = GlyphRows;
  long long top = options.at.y;
  ForEachLine(text, options, [&](std::string_view line, std::int16_t /*top*/) {
    width = std::max<long long>(width, LineExtent(line, options.at.x, options.spacing));
    height = std::max(height, top + GlyphRows);
    top += GlyphRows + options.lineGap;
  });
  return {static_cast<int>(std::min(Most, width)), static_cast<int>(std::min(Most, height))};
}

namespace {

// The smallest canvas from 0,0 that holds every line's pixels and box (15 rows from its top, to
// its final pen), at least 1x15. The lines share their pen x, and the columns a line covers do
// not depend on its row.
platform::Result<CanvasSize> FittedCanvas(std::string_view text, const TextOptions& options) {
  RightEdge ink;
  int width = 1;
  int height = GlyphRows;
  ForEachLine(text, options, [&](std::string_view line, std::int16_t top) {
    const std::int16_t pen =
        WalkGlyphText(line, options.at.x, 0, options.colour, options.spacing, ink);
    width = std::max<int>(width, pen);
    height = std::max(height, top + GlyphRows);
  });
  width = std::max(width, ink.edge);
  if (width > MaxCanvasSide || height > MaxCanvasSide) {
    // Past the 16-bit pen's reach the walk wraps; the message gives the size really needed.
    const CanvasSize need = TextExtent(text, options);
    width = std::max(width, need.width);
    height = std::max(height, need.height);
    return platform::Error{"the text needs a canvas of " + std::to_string(width) + "x" +
                           std::to_string(height) + ", more than " + std::to_string(MaxCanvasSide) +
                           "x" + std::to_string(MaxCanvasSide) + " (give --size to clip it)"};
  }
  return CanvasSize{width, height};
}

// The shown colours with the ink in place of colour 15 and the background in place of colour 0.
// The grey ramp's greys are fractions of the way from black to white, and stay those fractions of
// the way from the background to the ink.
vga::ScreenPalette WithColours(vga::ScreenPalette palette, const TextOptions& options) {
  const vga::Rgb8 ink = options.ink.value_or(palette[15]);
  const vga::Rgb8 background = options.background.value_or(palette[0]);
  if (options.palette == Palette::Vga) {
    palette[15] = ink;
    palette[0] = background;
    return palette;
  }
  const auto between = [](std::uint8_t from, std::uint8_t to, std::uint8_t grey) {
    return static_cast<std::uint8_t>(from + ((to - from) * grey + (to >= from ? 127 : -127)) / 255);
  };
  for (vga::Rgb8& colour : palette) {
    const std::uint8_t grey = colour.red;
    colour = {between(background.red, ink.red, grey), between(background.green, ink.green, grey),
              between(background.blue, ink.blue, grey)};
  }
  return palette;
}

}  // namespace

vga::ScreenPalette GreyScreenPalette() {
  vga::ScreenPalette palette = vga::StandardScreenPalette();
  for (int step = 0; step < GlyphRows; ++step) {
    const std::uint8_t level = GreyRamp(step);
    palette[static_cast<std::size_t>(GreyRampColour(step))] =
        vga::ShownColour({level, level, level});
  }
  return palette;
}

std::int16_t NextLineTop(std::int16_t top, std::int16_t lineGap) {
  return static_cast<std::int16_t>(top + GlyphRows + lineGap);
}

platform::Result<TextPicture> DrawTextPicture(std::string_view text, const TextOptions& options) {
  if (options.scale < 1 || options.scale > MaxScale) {
    return platform::Error{"the scale must be 1 to " + std::to_string(MaxScale) + ", got " +
                           std::to_string(options.scale)};
  }
  platform::Result<CanvasSize> size =
      options.size ? platform::Result<CanvasSize>(*options.size) : FittedCanvas(text, options);
  if (!size) return platform::Error{size.error()};
  const long long scaledPixels =
      static_cast<long long>(size->width) * size->height * options.scale * options.scale;
  if (scaledPixels > MaxPicturePixels) {
    return platform::Error{"the picture at scale " + std::to_string(options.scale) + " would be " +
                           std::to_string(size->width * options.scale) + "x" +
                           std::to_string(size->height * options.scale) + ", more pixels than " +
                           std::to_string(MaxCanvasSide) + "x" + std::to_string(MaxCanvasSide)};
  }

  Canvas canvas(size->width, size->height);
  ForEachLine(text, options, [&](std::string_view line, std::int16_t top) {
    WalkGlyphText(line, options.at.x, top, options.colour, options.spacing, canvas);
  });
  TextPicture picture;
  picture.canvas = std::move(canvas).TakePixels();
  picture.scale = options.scale;
  picture.palette =
      options.palette == Palette::Grey ? GreyScreenPalette() : vga::StandardScreenPalette();
  picture.palette = WithColours(picture.palette, options);
  picture.transparentBackground = options.transparentBackground;
  return picture;
}

vga::Framebuffer ScaledPixels(const TextPicture& picture) {
  const vga::Framebuffer& canvas = picture.canvas;
  const int scale = picture.scale;
  vga::Framebuffer scaled;
  scaled.width = canvas.width * scale;
  scaled.height = canvas.height * scale;
  scaled.pixels.reserve(static_cast<std::size_t>(scaled.width) * scaled.height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(scaled.width));
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(x) * scale, scale,
                  vga::PixelAt(canvas, x, y));
    }
    for (int copy = 0; copy < scale; ++copy) {
      scaled.pixels.insert(scaled.pixels.end(), row.begin(), row.end());
    }
  }
  return scaled;
}

std::vector<std::string> CharactersWithoutGlyph(std::string_view text) {
  // One bit per code point and then one per byte that is no UTF-8, so each character is looked
  // up in constant time however many distinct ones the text has.
  constexpr std::size_t CodePoints = 0x110000;
  std::vector<bool> seen(CodePoints + 256);
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = text::Utf8Length(text.substr(i));
    std::size_t slot = CodePoints + byte;
    if (length > 0) {
      slot = byte & (0x7Fu >> length);
      for (std::size_t k = 1; k < length; ++k) {
        slot = slot << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
      }
    }
    const std::string_view character = text.substr(i, std::max<std::size_t>(1, length));
    i += character.size();
    if (byte == ' ' || byte == '\n' || GlyphIndex(byte) || seen[slot]) continue;
    seen[slot] = true;
    missing.emplace_back(character);
  }
  return missing;
}

}  // namespace tools
