/*
 * Writes a TextPicture as plain text art, coloured text art or SVG, handing each piece to a sink
 * as soon as it is ready. Both kinds of text art walk the same cells, made by scaling the picture
 * and pairing its pixel rows, and differ in what they print for a cell. SVG works on the unscaled
 * canvas and multiplies the coordinates instead. Throughout, colour index 0 is the background and
 * every other index is ink, whatever colours the palette gives them.
 */
#include "tools/text_formats.h"

#include <cstdio>
#include <optional>

#include "platform/devices/terminal/cell_writer.h"

namespace tools {
namespace {

// The two pixels of one character cell: colour indices, the lower one absent below the picture.
struct Cell {
  std::uint8_t upper = 0;
  std::optional<std::uint8_t> lower;
};

// Calls `visit(row, cells)` for each line of cells of the scaled picture, top first.
template <typename Visit>
void ForEachCellLine(const TextPicture& picture, Visit visit) {
  // The scaled picture is held whole; only the output goes out in pieces.
  const vga::Framebuffer pixels = ScaledPixels(picture);
  // One buffer is refilled for every line, so a visitor must not keep a reference to it.
  std::vector<Cell> cells(static_cast<std::size_t>(pixels.width));
  // An odd height leaves the last line without lower pixels: 15 rows make 8 lines, the eighth
  // holding row 14 alone.
  for (int y = 0; y < pixels.height; y += 2) {
    for (int x = 0; x < pixels.width; ++x) {
      Cell& cell = cells[static_cast<std::size_t>(x)];
      cell.upper = vga::PixelAt(pixels, x, y);
      cell.lower =
          y + 1 < pixels.height ? std::optional(vga::PixelAt(pixels, x, y + 1)) : std::nullopt;
    }
    visit(cells);
  }
}

// Goes by index and not by colour, so ink painted in the background's colour is still ink. A pixel
// below the picture is not.
bool IsInk(std::optional<std::uint8_t> index) {
  return index && *index != 0;
}

std::string Hex(vga::Rgb8 colour) {
  // Exactly "#", six digits and the terminating null: 255, 128, 0 gives "#ff8000".
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return hex;
}

}  // namespace

void WriteTextArt(const TextPicture& picture, const TextSink& write) {
  ForEachCellLine(picture, [&](const std::vector<Cell>& cells) {
    std::string line;
    // Counted in bytes because a block character takes three in UTF-8: a space, "▀" and a space
    // make 5 bytes, of which 4 are kept.
    std::size_t kept = 0;  // bytes up to the last non-space
    for (const Cell& cell : cells) {
      const bool upper = IsInk(cell.upper);
      const bool lower = IsInk(cell.lower);
      line += terminal::HalfBlock(upper, lower);
      if (upper || lower) kept = line.size();
    }
    // A line without ink shrinks to nothing but still gets its newline, which keeps the rows below
    // in place.
    line.resize(kept);
    write(line += "\n");
  });
}

void WriteAnsiArt(const TextPicture& picture, const TextSink& write) {
  // The colour a pixel shows, or none where the terminal's own background is to show.
  const auto shown = [&](std::optional<std::uint8_t> index) -> std::optional<int> {
    if (!index || (*index == 0 && picture.transparentBackground)) return std::nullopt;
    const vga::Rgb8 colour = picture.palette[*index];
    // Packed as 0xRRGGBB, so 255, 128, 0 becomes 0xFF8000.
    return colour.red << 16 | colour.green << 8 | colour.blue;
  };
  terminal::CellWriter writer(terminal::ColourDepth::Direct, /*trimBlanks=*/true);
  ForEachCellLine(picture, [&](const std::vector<Cell>& cells) {
    for (const Cell& cell : cells) {
      const bool upper = IsInk(cell.upper);
      const bool lower = IsInk(cell.lower);
      // Compares the colours shown, not the indices: two inks that look the same make one full
      // block and need no colour behind it.
      if (upper && lower && shown(cell.upper) == shown(cell.lower)) {
        writer.Cell(terminal::HalfBlock(true, true), shown(cell.upper), std::nullopt);
      } else if (upper) {
        writer.Cell(terminal::HalfBlock(true, false), shown(cell.upper), shown(cell.lower));
      } else if (lower) {
        // The lower half is drawn in front here, so the two colours change places.
        writer.Cell(terminal::HalfBlock(false, true), shown(cell.lower), shown(cell.upper));
      } else {
        // Neither pixel is ink, so an opaque background has to come from the colour behind a
        // space.
        writer.Cell(terminal::HalfBlock(false, false), std::nullopt, shown(cell.upper));
      }
    }
    writer.EndRow("\n");
    write(writer.TakeRows());
  });
}

// Cuts each canvas row into runs of one colour and writes a rectangle for each; runs never span
// rows.
void WriteSvg(const TextPicture& picture, const TextSink& write) {
  const vga::Framebuffer& canvas = picture.canvas;
  const int scale = picture.scale;
  const std::string width = std::to_string(canvas.width * scale);
  const std::string height = std::to_string(canvas.height * scale);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < canvas.height; ++y) {
    // Sends what the previous round built: the header first, then each row. The last row leaves
    // with the closing tag after the loop.
    write(svg);  // a row at a time
    svg.clear();
    for (int x = 0; x < canvas.width;) {
      const std::uint8_t index = vga::PixelAt(canvas, x, y);
      const vga::Rgb8 colour = picture.palette[index];
      int end = x + 1;
      // Neighbours join when their palette colours match, even under different indices: three such
      // pixels at scale 2 make one rectangle 6 wide. Background and ink stay apart even in the
      // same colour, because the background may have to be left out.
      while (end < canvas.width && picture.palette[vga::PixelAt(canvas, end, y)] == colour &&
             (vga::PixelAt(canvas, end, y) == 0) == (index == 0)) {
        ++end;
      }
      if (index != 0 || !picture.transparentBackground) {
        svg += "<rect x=\"" + std::to_string(x * scale) + "\" y=\"" + std::to_string(y * scale) +
               "\" width=\"" + std::to_string((end - x) * scale) + "\" height=\"" +
               std::to_string(scale) + "\" fill=\"" + Hex(colour) + "\"/>\n";
      }
      // `end` is at least x + 1, so the loop always moves on.
      x = end;
    }
  }
  write(svg += "</svg>\n");
}

std::string TextArt(const TextPicture& picture) {
  std::string art;
  // Pieces are only views, valid during the call, so they are copied onto the string at once.
  WriteTextArt(picture, [&](std::string_view piece) { art += piece; });
  return art;
}

std::string Svg(const TextPicture& picture) {
  std::string svg;
  WriteSvg(picture, [&](std::string_view piece) { svg += piece; });
  return svg;
}

}  // namespace tools
