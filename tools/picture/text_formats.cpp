/*
 * Turns an indexed picture into half-block text or SVG and passes it to a sink in pieces. For text
 * art, rows are repeated for the scale and held until a second arrives; the pair becomes one line
 * in an output buffer. The buffer goes to the sink when large, when asked for, or at the end, so
 * the closing call must follow the last row. SVG bypasses this: it scans canvas rows for runs and
 * scales only the coordinates.
 */
#include "tools/picture/text_formats.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/devices/terminal/cell_writer.h"

namespace picture {
namespace {

std::string Hex(vga::Rgb8 colour) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return hex;
}

void WriteArt(const TextPicture& picture, std::optional<terminal::ColourDepth> colour,
              const TextSink& write) {
  ArtWriter art(colour, picture.palette, picture.transparentBackground, picture.scale, write);
  const vga::Framebuffer& canvas = picture.canvas;
  for (int y = 0; y < canvas.height; ++y) {
    art.Row(std::span<const std::uint8_t>(canvas.pixels)
                .subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width),
                         static_cast<std::size_t>(canvas.width)));
  }
  art.End();
}

}  // namespace

ArtWriter::ArtWriter(std::optional<terminal::ColourDepth> colour, const vga::ScreenPalette& palette,
                     bool transparentBackground, int scale, TextSink write)
    : colour_(colour),
      transparentBackground_(transparentBackground),
      scale_(scale),
      write_(std::move(write)) {
  for (std::size_t index = 0; index < shown_.size(); ++index) {
    const vga::Rgb8 rgb = palette[index];
    // An entry left empty lets the terminal's own background show. Plain text never reads this
    // table, so the fallback depth has no effect there.
    if (index != 0 || !transparentBackground_) {
      shown_[index] =
          terminal::TerminalColourOf({double(rgb.red), double(rgb.green), double(rgb.blue)},
                                     colour_.value_or(terminal::ColourDepth::Direct));
    }
  }
}

void ArtWriter::Row(std::span<const std::uint8_t> pixels) {
  if (scale_ > 1) {
    scaled_.clear();
    for (const std::uint8_t pixel : pixels) scaled_.insert(scaled_.end(), scale_, pixel);
    pixels = scaled_;
  }
  // Pairs can straddle picture rows: at scale 3, rows A and B make the lines A over A, A over B,
  // and B over B.
  for (int copy = 0; copy < scale_; ++copy) {
    if (hasUpper_) {
      Line(upper_, pixels);
      hasUpper_ = false;
    } else {
      upper_.assign(pixels.begin(), pixels.end());
      hasUpper_ = true;
    }
  }
}

void ArtWriter::End() {
  // An odd total of scaled rows leaves one without a partner. Clearing the flag keeps a second
  // call from writing it again.
  if (std::exchange(hasUpper_, false)) Line(upper_, std::nullopt);
  Hand();
}

void ArtWriter::Hand() {
  if (out_.empty()) return;
  write_(out_);
  out_.clear();
}

void ArtWriter::Line(std::span<const std::uint8_t> upper,
                     std::optional<std::span<const std::uint8_t>> lower) {
  const std::size_t width = std::max(upper.size(), lower ? lower->size() : 0);
  const auto at = [](std::span<const std::uint8_t> row,
                     std::size_t x) -> std::optional<std::uint8_t> {
    return x < row.size() ? std::optional(row[x]) : std::nullopt;
  };
  if (!colour_) {
    const std::size_t start = out_.size();
    std::size_t kept = start;  // bytes up to the last non-space
    for (std::size_t x = 0; x < width; ++x) {
      const bool up = x < upper.size() && upper[x] != 0;
      const bool down = lower && x < lower->size() && (*lower)[x] != 0;
      out_ += terminal::HalfBlock(up, down);
      if (up || down) kept = out_.size();
    }
    // A block character takes three bytes and a space one: ink, blank, ink, blank adds 8 bytes,
    // cut to 7. A line without ink shrinks back to its start.
    out_.resize(kept);
    out_ += '\n';
    Flush();
    return;
  }
  const auto isInk = [](std::optional<std::uint8_t> index) { return index && *index != 0; };
  // None stands for the terminal's own background, whether the pixel lies outside the picture or
  // is index 0 on a transparent background.
  const auto shown = [&](std::optional<std::uint8_t> index) {
    return index ? shown_[*index & 0x0F] : std::nullopt;
  };
  terminal::CellWriter writer(*colour_, /*trimBlanks=*/true);
  for (std::size_t x = 0; x < width; ++x) {
    const std::optional<std::uint8_t> up = at(upper, x);
    const std::optional<std::uint8_t> down = lower ? at(*lower, x) : std::nullopt;
    // Compared as shown, not by index: two inks that become the same terminal colour make a full
    // block, while differing inks fall to the next case with the lower one as background.
    if (isInk(up) && isInk(down) && shown(up) == shown(down)) {
      writer.Cell(terminal::HalfBlock(true, true), shown(up), std::nullopt);
    } else if (isInk(up)) {
      writer.Cell(terminal::HalfBlock(true, false), shown(up), shown(down));
    } else if (isInk(down)) {
      writer.Cell(terminal::HalfBlock(false, true), shown(down), shown(up));
    } else if (shown(up) == shown(down)) {
      writer.Cell(terminal::HalfBlock(false, false), std::nullopt, shown(up));
    } else if (shown(up)) {
      // A background over none (below the picture, or past the end of a shorter row): half a
      // block of it, over the terminal's own.
      writer.Cell(terminal::HalfBlock(true, false), shown(up), std::nullopt);
    } else {
      writer.Cell(terminal::HalfBlock(false, true), shown(down), std::nullopt);
    }
  }
  writer.EndRow("\n");
  out_ += writer.TakeRows();
  Flush();
}

void ArtWriter::Flush() {
  // Handed on in large pieces: a write for each line would cost more than making it.
  if (out_.size() >= 65536) Hand();
}

void WriteTextArt(const TextPicture& picture, const TextSink& write) {
  WriteArt(picture, std::nullopt, write);
}

void WriteAnsiArt(const TextPicture& picture, terminal::ColourDepth depth, const TextSink& write) {
  WriteArt(picture, depth, write);
}

void WriteSvg(const TextPicture& picture, const TextSink& write) {
  const vga::Framebuffer& canvas = picture.canvas;
  const int scale = picture.scale;
  const std::string width = std::to_string(canvas.width * scale);
  const std::string height = std::to_string(canvas.height * scale);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < canvas.height; ++y) {
    // The first piece is the header alone; each later one holds the row before, and the last row
    // goes out with the closing tag.
    write(svg);  // a row at a time
    svg.clear();
    for (int x = 0; x < canvas.width;) {
      const std::uint8_t index = vga::PixelAt(canvas, x, y);
      const vga::Rgb8 colour = picture.palette[index];
      int end = x + 1;
      // Equal colour is not enough: ink that matches a transparent background must start its own
      // run, or it would be left out with it. With indices 0 0 15 15 all of one colour, the last
      // two then still get their rectangle.
      while (end < canvas.width && picture.palette[vga::PixelAt(canvas, end, y)] == colour &&
             (vga::PixelAt(canvas, end, y) == 0) == (index == 0)) {
        ++end;
      }
      if (index != 0 || !picture.transparentBackground) {
        svg += "<rect x=\"" + std::to_string(x * scale) + "\" y=\"" + std::to_string(y * scale) +
               "\" width=\"" + std::to_string((end - x) * scale) + "\" height=\"" +
               std::to_string(scale) + "\" fill=\"" + Hex(colour) + "\"/>\n";
      }
      x = end;
    }
  }
  write(svg += "</svg>\n");
}

std::string TextArt(const TextPicture& picture) {
  std::string art;
  WriteTextArt(picture, [&](std::string_view piece) { art += piece; });
  return art;
}

// The writer clears and refills its buffer between pieces, so the sink copies each piece before it
// returns.
std::string Svg(const TextPicture& picture) {
  std::string svg;
  WriteSvg(picture, [&](std::string_view piece) { svg += piece; });
  return svg;
}

}  // namespace picture
