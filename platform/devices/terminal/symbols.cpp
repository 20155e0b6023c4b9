#include "platform/devices/terminal/symbols.h"

#include <chafa.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/devices/terminal/sequences.h"

namespace terminal {
namespace {

// Chafa's objects are reference counted; these drop our reference on every way out.
struct ConfigUnref {
  void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
};
struct SymbolMapUnref {
  void operator()(ChafaSymbolMap* map) const { chafa_symbol_map_unref(map); }
};
struct CanvasUnref {
  void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // red, green, blue per pixel, top row first
};

// The screen in its colours, each `factor` x `factor` block averaged into one pixel. Chafa looks
// at no more than a few pixels per cell anyway, and large canvases stay cheap this way.
RgbImage ReducedRgb(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                    int factor) {
  RgbImage image;
  image.width = std::max(1, framebuffer.width / factor);
  image.height = std::max(1, framebuffer.height / factor);
  image.bytes.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  std::uint8_t* out = image.bytes.data();
  std::vector<int> sums(static_cast<std::size_t>(image.width) * 3);
  for (int y = 0; y < image.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int dy = 0; dy < factor && y * factor + dy < framebuffer.height; ++dy) {
      for (int x = 0; x < image.width * factor && x < framebuffer.width; ++x) {
        const vga::Rgb8& colour = palette[vga::PixelAt(framebuffer, x, y * factor + dy)];
        int* sum = &sums[static_cast<std::size_t>(x / factor) * 3];
        sum[0] += colour.red;
        sum[1] += colour.green;
        sum[2] += colour.blue;
      }
    }
    const int area = factor * factor;
    for (const int sum : sums) *out++ = static_cast<std::uint8_t>(sum / area);
  }
  return image;
}

constexpr gunichar FullBlock = 0x2588;

void AppendUtf8(std::string& out, gunichar c) {
  char bytes[6];
  const int length = g_unichar_to_utf8(c, bytes);
  out.append(bytes, static_cast<std::size_t>(length));
}

// "38;2;r;g;b" or "38;5;n" (48 for the background).
void AppendColour(std::string& out, int base, int colour, ColourDepth depth) {
  out += std::to_string(base);
  if (depth == ColourDepth::Direct) {
    out += ";2;" + std::to_string((colour >> 16) & 0xFF) + ";" +
           std::to_string((colour >> 8) & 0xFF) + ";" + std::to_string(colour & 0xFF);
  } else {
    out += ";5;" + std::to_string(colour);
  }
}

}  // namespace

std::string SymbolPicture(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                          int columns, int rows, ColourDepth depth) {
  std::unique_ptr<ChafaSymbolMap, SymbolMapUnref> symbols(chafa_symbol_map_new());
  chafa_symbol_map_add_by_tags(
      symbols.get(),
      static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SEXTANT |
                                   CHAFA_SYMBOL_TAG_SPACE));
  std::unique_ptr<ChafaCanvasConfig, ConfigUnref> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), columns, rows);
  // The 240 colours whose values are fixed; the first 16 are the terminal's own choice.
  chafa_canvas_config_set_canvas_mode(config.get(), depth == ColourDepth::Direct
                                                        ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                        : CHAFA_CANVAS_MODE_INDEXED_240);
  chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
  chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config.get(), FALSE);
  std::unique_ptr<ChafaCanvas, CanvasUnref> canvas(chafa_canvas_new(config.get()));

  const int factor =
      std::max(1, std::min(framebuffer.width / (8 * columns), framebuffer.height / (8 * rows)));
  const RgbImage image = ReducedRgb(framebuffer, palette, factor);
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, image.bytes.data(), image.width,
                               image.height, image.width * 3);

  std::string out;
  out.reserve(static_cast<std::size_t>(columns) * rows * 8);
  for (int y = 0; y < rows; ++y) {
    int foreground = -1;
    int background = -1;
    for (int x = 0; x < columns; ++x) {
      int fg = 0;
      int bg = 0;
      chafa_canvas_get_raw_colors_at(canvas.get(), x, y, &fg, &bg);
      const gunichar symbol = chafa_canvas_get_char_at(canvas.get(), x, y);
      // A blank cell shows only its background, a full block only its foreground: the other
      // colour stays as it is.
      const bool needsForeground = symbol != ' ' && fg != foreground;
      const bool needsBackground = symbol != FullBlock && bg != background;
      if (needsForeground || needsBackground) {
        std::string parameters;
        if (needsForeground) {
          AppendColour(parameters, 38, fg, depth);
          foreground = fg;
        }
        if (needsBackground) {
          if (needsForeground) parameters += ';';
          AppendColour(parameters, 48, bg, depth);
          background = bg;
        }
        out += sequences::SelectGraphicRendition(parameters);
      }
      AppendUtf8(out, symbol);
    }
    out += sequences::ResetAttributes;
    out += "\r\n";
  }
  return out;
}

}  // namespace terminal
