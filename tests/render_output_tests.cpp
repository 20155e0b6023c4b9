// `varnok52 render` as a banner tool: text from arguments or standard input, lines, scale and
// every output format, each read back to pixels and compared with what the headless renderer
// draws for the same DrawGlyphText calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "display/display.h"
#include "font/glyph_font.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/library.h"
#include "platform/png/png_file.h"
#include "platform/vga/vga.h"
#include "tests/support/process.h"

namespace {

using Colour = std::optional<vga::Rgb8>;  // none: the terminal's or page's own background

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  vga::ScreenPalette palette;

  std::uint8_t At(int x, int y) const {
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
  }
};

// One line as the reference draws it: its text, its pen and one past the last column it covers
// (its ink or final pen, whichever lies further right).
struct ReferenceLine {
  std::string text{};
  int x = 0;
  int reach = 0;
};

// What the demo's own drawing gives: the display set up as the demo sets it, its grey ramp
// (unless `vga`), one DrawGlyphText per line 15 + gap rows apart, on a canvas `margin` larger
// than the picture is meant to be, so that pixels outside it show.
Picture Reference(const std::vector<ReferenceLine>& lines, ColourCode colour, int gap, bool vga,
                  int width, int height, int margin) {
  bgi::UseHeadlessCanvas(width + margin, height + margin);
  InitDisplay();
  if (!vga) LoadGreyRamp();
  int top = 0;
  for (const ReferenceLine& line : lines) {
    // Lines past the canvas are not drawn at all.
    if (top < height)
      DrawGlyphText(line.text, static_cast<std::int16_t>(line.x), static_cast<std::int16_t>(top),
                    colour, 1);
    top += 15 + gap;
  }
  Picture picture;
  const vga::Framebuffer& screen = vga::TheAdapter.framebuffer;
  picture.width = screen.width;
  picture.height = screen.height;
  picture.indices = screen.pixels;
  picture.palette = vga::CurrentScreenPalette(vga::TheAdapter);
  CloseGraph();
  return picture;
}

// The top-left width x height of `picture`, each pixel scale x scale.
Picture CropAndScale(const Picture& picture, int width, int height, int scale) {
  Picture out;
  out.width = width * scale;
  out.height = height * scale;
  out.palette = picture.palette;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.indices.push_back(picture.At(x / scale, y / scale));
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The characters of a UTF-8 line.
std::vector<std::string> Characters(const std::string& line) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    characters.push_back(line.substr(i, length));
    i += length;
  }
  return characters;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the last line has no newline";
  return lines;
}

// One cell's two pixels as `decode` gives them for its character and colours.
struct Halves {
  Colour upper;
  Colour lower;
};

// Text art back to pixels: cell (c, l) holds pixels (c, 2l) and (c, 2l + 1). Cells left out at
// a line's end are blank.
std::vector<Colour> DecodeCells(const std::vector<std::vector<Halves>>& cells, int width,
                                int height) {
  std::vector<Colour> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (cells.size() != static_cast<std::size_t>((height + 1) / 2)) {
    ADD_FAILURE() << cells.size() << " lines of cells for " << height << " rows";
    return pixels;
  }
  for (std::size_t l = 0; l < cells.size(); ++l) {
    EXPECT_LE(cells[l].size(), static_cast<std::size_t>(width)) << "line " << l;
    for (std::size_t c = 0; c < cells[l].size() && c < static_cast<std::size_t>(width); ++c) {
      const std::size_t y = 2 * l;
      pixels[y * static_cast<std::size_t>(width) + c] = cells[l][c].upper;
      if (y + 1 < static_cast<std::size_t>(height)) {
        pixels[(y + 1) * static_cast<std::size_t>(width) + c] = cells[l][c].lower;
      }
    }
  }
  return pixels;
}

// txt: ink (white here) where a block covers the pixel, nothing elsewhere.
std::vector<Colour> DecodeTxt(const std::string& text, int width, int height) {
  const vga::Rgb8 ink{255, 255, 255};
  std::vector<std::vector<Halves>> cells;
  for (const std::string& line : SplitLines(text)) {
    EXPECT_FALSE(line.ends_with(' ')) << "trailing space";
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << "colour code in txt";
    std::vector<Halves>& row = cells.emplace_back();
    for (const std::string& c : Characters(line)) {
      if (c == " ")
        row.push_back({});
      else if (c == "\u2580")
        row.push_back({ink, {}});
      else if (c == "\u2584")
        row.push_back({{}, ink});
      else if (c == "\u2588")
        row.push_back({ink, ink});
      else
        ADD_FAILURE() << "unexpected character in txt: " << c;
    }
  }
  return DecodeCells(cells, width, height);
}

// ansi: the characters of txt in SGR 38;2 (front) and 48;2 (back) colours; SGR 0 resets both,
// SGR 49 the back to the terminal's own.
std::vector<Colour> DecodeAnsi(const std::string& text, int width, int height) {
  std::vector<std::vector<Halves>> cells;
  for (const std::string& line : SplitLines(text)) {
    EXPECT_TRUE(line.ends_with("\x1b[0m")) << "no reset at the line's end";
    std::vector<Halves>& row = cells.emplace_back();
    Colour front;
    Colour back;
    for (std::size_t i = 0; i < line.size();) {
      const std::string rest = line.substr(i);
      // A select-graphic-rendition code: ESC [, digits and semicolons, m.
      if (rest.starts_with("\x1b[")) {
        const std::size_t end = rest.find_first_not_of("0123456789;", 2);
        if (end == std::string::npos || rest[end] != 'm') {
          ADD_FAILURE() << "unexpected sequence " << rest.substr(1, 12);
          return {};
        }
        std::vector<int> p;
        std::stringstream params(rest.substr(2, end - 2));
        for (std::string part; std::getline(params, part, ';');) p.push_back(std::stoi(part));
        for (std::size_t k = 0; k < p.size(); ++k) {
          if (p[k] == 0) {
            front.reset();
            back.reset();
          } else if (p[k] == 49) {
            back.reset();
          } else if (k + 4 < p.size() && (p[k] == 38 || p[k] == 48) && p[k + 1] == 2) {
            const vga::Rgb8 colour{static_cast<std::uint8_t>(p[k + 2]),
                                   static_cast<std::uint8_t>(p[k + 3]),
                                   static_cast<std::uint8_t>(p[k + 4])};
            (p[k] == 38 ? front : back) = colour;
            k += 4;
          } else {
            ADD_FAILURE() << "unexpected code " << rest.substr(1, end);
          }
        }
        i += end + 1;
        continue;
      }
      const std::string c = Characters(rest)[0];
      i += c.size();
      if (c == " ")
        row.push_back({back, back});
      else if (c == "\u2580")
        row.push_back({front, back});
      else if (c == "\u2584")
        row.push_back({back, front});
      else if (c == "\u2588")
        row.push_back({front, front});
      else
        ADD_FAILURE() << "unexpected character in ansi: " << c;
    }
  }
  return DecodeCells(cells, width, height);
}

struct SvgPicture {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;
  std::size_t rectangles = 0;
};

// svg: its rectangles filled in on a grid of the size it declares.
SvgPicture DecodeSvg(const std::string& text) {
  SvgPicture svg;
  // Fields are read by the exact shape the format promises; anything else fails the parse.
  const std::string root =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
      "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">%n";
  const std::size_t start = text.find("<svg ");
  int viewWidth = 0;
  int viewHeight = 0;
  int consumed = 0;
  if (start == std::string::npos ||
      std::sscanf(text.c_str() + start, root.c_str(), &svg.width, &svg.height, &viewWidth,
                  &viewHeight, &consumed) != 4 ||
      consumed == 0) {
    ADD_FAILURE() << "no svg element: " << text.substr(0, 200);
    return svg;
  }
  EXPECT_EQ(viewWidth, svg.width);
  EXPECT_EQ(viewHeight, svg.height);
  svg.pixels.resize(static_cast<std::size_t>(svg.width) * static_cast<std::size_t>(svg.height));
  for (std::size_t at = text.find("<rect "); at != std::string::npos;
       at = text.find("<rect ", at + 1)) {
    int x0 = 0;
    int y0 = 0;
    int w = 0;
    int h = 0;
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    int length = 0;
    const int fields =
        std::sscanf(text.c_str() + at,
                    "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%2x%2x%2x\"/>%n",
                    &x0, &y0, &w, &h, &red, &green, &blue, &length);
    if (fields != 7 || length == 0) {
      ADD_FAILURE() << "unexpected rectangle: " << text.substr(at, 80);
      return svg;
    }
    ++svg.rectangles;
    const vga::Rgb8 colour{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                           static_cast<std::uint8_t>(blue)};
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        if (x >= svg.width || y >= svg.height) {
          ADD_FAILURE() << "rectangle outside the picture";
          return svg;
        }
        svg.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(svg.width) +
                   static_cast<std::size_t>(x)] = colour;
      }
    }
  }
  return svg;
}

// The expected colour of each pixel: none for colour index 0 when the background is
// transparent; for txt, white for any index but 0.
std::vector<Colour> Shown(const Picture& picture, bool transparent, bool inkOnly) {
  std::vector<Colour> shown;
  for (const std::uint8_t index : picture.indices) {
    if (inkOnly)
      shown.push_back(index == 0 ? Colour{} : Colour{vga::Rgb8{255, 255, 255}});
    else if (index == 0 && transparent)
      shown.push_back({});
    else
      shown.push_back(picture.palette[index]);
  }
  return shown;
}

// Horizontal runs of one shown colour at scale 1: what the SVG should have one rectangle for.
std::size_t Runs(const Picture& picture, bool transparent) {
  const std::vector<Colour> shown = Shown(picture, transparent, false);
  std::size_t runs = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * picture.width + x);
      if (shown[i] && (x == 0 || shown[i - 1] != shown[i])) ++runs;
    }
  }
  return runs;
}

struct OutputCase {
  const char* name = "";
  std::vector<std::string> options{};
  std::vector<std::string> operands{};  // none: the text comes on standard input
  std::string input{};
  std::vector<ReferenceLine> lines{};  // what the reference draws
  ColourCode colour = 15;
  int gap = 5;
  int scale = 1;
  bool vga = false;
  bool transparent = false;
  int width = 0;  // of the canvas, before scaling
  int height = 0;
  bool sized = false;  // given by --size, so that text art's rows are all as wide
};

// Pens and extents by the font's figures: H 11, I 4, A 16, B 12, C 13, D 13, W 18, L 9, E 10,
// O 16, R 12, T 16 columns of advance plus the spacing of 1, a space 10.
std::vector<OutputCase> OutputCases() {
  const std::string helloWorld = "HELLO\nWORLD\n";
  const std::vector<ReferenceLine> helloWorldLines = {{"HELLO", 0, 60}, {"WORLD", 0, 70}};
  const std::vector<ReferenceLine> abcd = {{"A", 0, 17}, {"BC", 0, 29}, {"D", 0, 14}};
  std::string manyLines;
  for (int i = 0; i < 3300; ++i) manyLines += "W\n";
  return {
      {.name = "several arguments, never wrapped",
       .options = {"--width", "0"},
       .operands = {"HI", "THERE"},
       .lines = {{"HI THERE", 0, 88}},
       .width = 88,
       .height = 15},
      {.name = "wrapped at a space, 80 columns",
       .options = {"--width", "80"},
       .operands = {"HI", "THERE"},
       .lines = {{"HI", 0, 17}, {"THERE", 0, 61}},
       .width = 61,
       .height = 35},
      {.name = "standard input",
       .input = helloWorld,
       .lines = helloWorldLines,
       .width = 70,
       .height = 35},
      {.name = "standard input, scale 2",
       .options = {"--scale", "2", "--width", "0"},
       .input = helloWorld,
       .lines = helloWorldLines,
       .scale = 2,
       .width = 70,
       .height = 35},
      {.name = "three lines", .operands = {"A\nBC\nD"}, .lines = abcd, .width = 29, .height = 55},
      {.name = "ramp, gap 0",
       .options = {"--line-gap", "0", "--colour", "1001"},
       .operands = {"A\nBC\nD"},
       .lines = abcd,
       .colour = 1001,
       .gap = 0,
       .width = 29,
       .height = 45},
      {.name = "gap 1, vga",
       .options = {"--line-gap", "1", "--palette", "vga", "--colour", "2001"},
       .input = "A\nBC\nD",
       .lines = abcd,
       .colour = 2001,
       .gap = 1,
       .vga = true,
       .width = 29,
       .height = 47},
      {.name = "negative gap, lines overlap",
       .options = {"--line-gap", "-10", "--colour", "1000"},
       .operands = {"A\nBC\nD"},
       .lines = abcd,
       .colour = 1000,
       .gap = -10,
       .width = 29,
       .height = 25},
      {.name = "scale 2, transparent",
       .options = {"--scale", "2", "--width", "0", "--background", "transparent", "--colour",
                   "1001"},
       .operands = {"HELLO\nWORLD"},
       .lines = helloWorldLines,
       .colour = 1001,
       .scale = 2,
       .transparent = true,
       .width = 70,
       .height = 35},
      {.name = "two colours, transparent",
       .options = {"--background", "transparent"},
       .operands = {"HI"},
       .lines = {{"HI", 0, 17}},
       .transparent = true,
       .width = 17,
       .height = 15},
      {.name = "scale 16",
       .options = {"--scale", "16", "--width", "0"},
       .operands = {"A\nBC\nD"},
       .lines = abcd,
       .scale = 16,
       .width = 29,
       .height = 55},
      {.name = "empty line",
       .operands = {"A\n\nD"},
       .lines = {{"A", 0, 17}, {"", 0, 0}, {"D", 0, 14}},
       .width = 17,
       .height = 55},
      // Alignment within the width: the line moved right as far as it still fits, or half that.
      {.name = "right in 100 columns",
       .options = {"--width", "100", "--align", "right"},
       .operands = {"HI"},
       .lines = {{"HI", 83, 100}},
       .width = 100,
       .height = 15},
      {.name = "centre in 100 columns",
       .options = {"--width", "100", "--align", "centre"},
       .operands = {"HI"},
       .lines = {{"HI", 41, 58}},
       .width = 58,
       .height = 15},
      {.name = "center, wrapped, scale 2: the width in the picture's columns",
       .options = {"--width", "160", "--align", "center", "--scale", "2"},
       .input = "HELLO WORLD\n",
       .lines = {{"HELLO", 10, 70}, {"WORLD", 5, 75}},
       .scale = 2,
       .width = 75,
       .height = 35},
      {.name = "right without a width: within the widest line",
       .options = {"--width", "0", "--align", "right"},
       .input = "A\nBC\nD\n",
       .lines = {{"A", 12, 29}, {"BC", 0, 29}, {"D", 15, 29}},
       .width = 29,
       .height = 55},
      {.name = "centre within the canvas of --size",
       .options = {"--width", "0", "--align", "centre", "--size", "50x40"},
       .operands = {"A\nBC"},
       .lines = {{"A", 16, 33}, {"BC", 10, 39}},
       .width = 50,
       .height = 40,
       .sized = true},
      // 3,300 lines would reach row 65,995: those below the canvas are not drawn, none comes back
      // at the top.
      {.name = "lines below the canvas",
       .options = {"--size", "30x64"},
       .input = manyLines,
       .lines = std::vector<ReferenceLine>(3300, ReferenceLine{"W", 0, 19}),
       .width = 30,
       .height = 64,
       .sized = true},
  };
}

// Text art streamed without a canvas size: each row as wide as the widest line drawn on it, rows
// between lines as the line below them; pixels past a row's end are no part of the picture.
std::vector<Colour> StreamedRows(std::vector<Colour> shown, const OutputCase& c) {
  if (c.sized) return shown;
  const int width = c.width * c.scale;
  for (int y = 0; y < c.height; ++y) {
    int rowWidth = 0;  // none: no line is drawn on the row
    int below = 1;
    for (std::size_t k = c.lines.size(); k-- > 0;) {
      const int top = static_cast<int>(k) * (15 + c.gap);
      const int reach = std::max(1, c.lines[k].reach);
      if (top <= y && y < top + 15) rowWidth = std::max(rowWidth, reach);
      if (top > y) below = reach;
    }
    if (rowWidth == 0) rowWidth = below;
    for (int sy = y * c.scale; sy < (y + 1) * c.scale; ++sy) {
      for (int x = rowWidth * c.scale; x < width; ++x) {
        shown[static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x)]
            .reset();
      }
    }
  }
  return shown;
}

// What the PNG of `picture` holds, from the format's rule: the colours in use in the order of
// their colour indices, each pixel the entry of its colour, colour 0 alone transparent (when
// asked for), at the fewest bits per pixel that hold the entries. Unless the greys of some
// greyscale depth no deeper than that hold every colour in use: then greyscale (colour type 0)
// at the shallowest such depth, each pixel its grey's level, the entries all that depth's grey
// levels, and colour 0's level the transparent one, as long as no other colour shares it.
struct StoredPng {
  std::vector<std::uint8_t> entries;
  std::vector<vga::Rgb8> palette;
  std::vector<std::uint8_t> alpha;
  int bitDepth = 0;
  int colourType = 3;
};

StoredPng Stored(const Picture& picture, bool transparent) {
  std::vector<int> entryOf(16, -1);
  for (const std::uint8_t index : picture.indices) entryOf[index] = 0;
  StoredPng stored;
  std::vector<vga::Rgb8> used;
  for (std::size_t c = 0; c < entryOf.size(); ++c) {
    if (entryOf[c] < 0) continue;
    entryOf[c] = static_cast<int>(stored.palette.size());
    stored.palette.push_back(picture.palette[c]);
    stored.alpha.push_back(transparent && c == 0 ? 0 : 255);
    used.push_back(picture.palette[c]);
  }
  const std::size_t count = stored.palette.size();
  stored.bitDepth = count <= 2 ? 1 : count <= 4 ? 2 : 4;
  const bool backgroundShared = transparent && entryOf[0] == 0 &&
                                std::count(used.begin(), used.end(), picture.palette[0]) > 1;
  for (const int depth : {1, 2, 4}) {
    if (depth > stored.bitDepth || backgroundShared) break;
    std::vector<vga::Rgb8> greys;
    for (int level = 0; level < (1 << depth); ++level) {
      const auto grey = static_cast<std::uint8_t>(level * 255 / ((1 << depth) - 1));
      greys.push_back({grey, grey, grey});
    }
    const auto levelOf = [&](const vga::Rgb8& colour) {
      return static_cast<int>(std::find(greys.begin(), greys.end(), colour) - greys.begin());
    };
    if (!std::all_of(used.begin(), used.end(),
                     [&](const vga::Rgb8& colour) { return levelOf(colour) < (1 << depth); })) {
      continue;
    }
    for (std::size_t c = 0; c < entryOf.size(); ++c) {
      if (entryOf[c] >= 0) entryOf[c] = levelOf(picture.palette[c]);
    }
    stored.palette = greys;
    stored.alpha.assign(greys.size(), 255);
    if (transparent && entryOf[0] >= 0) stored.alpha[static_cast<std::size_t>(entryOf[0])] = 0;
    stored.bitDepth = depth;
    stored.colourType = 0;
    break;
  }
  for (const std::uint8_t index : picture.indices) {
    stored.entries.push_back(static_cast<std::uint8_t>(entryOf[index]));
  }
  return stored;
}

TEST(RenderOutputTest, EveryFormatReadsBackToTheRenderersPixels) {
  constexpr int Margin = 40;
  for (const OutputCase& c : OutputCases()) {
    const Picture drawn = Reference(c.lines, c.colour, c.gap, c.vga, c.width, c.height, Margin);
    // The fitted canvas holds everything drawn.
    for (int y = 0; y < drawn.height; ++y) {
      for (int x = 0; x < drawn.width; ++x) {
        if (!c.sized && (x >= c.width || y >= c.height)) {
          ASSERT_EQ(drawn.At(x, y), 0) << c.name << ": pixel " << x << "," << y << " outside";
        }
      }
    }
    const Picture unscaled = CropAndScale(drawn, c.width, c.height, 1);
    const Picture expected = CropAndScale(drawn, c.width, c.height, c.scale);

    for (const std::string format : {"png", "txt", "ansi", "svg", ""}) {
      const std::string label = std::string(c.name) + ", format " + format;
      test::TemporaryDirectory directory;
      const std::string path = directory.path() + "/out";
      std::vector<std::string> args = {"render"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      if (!format.empty()) args.insert(args.end(), {"--format", format});
      if (format == "ansi") args.insert(args.end(), {"--colours", "24bit"});
      if (format == "png") args.insert(args.end(), {"-o", path});
      if (!c.operands.empty()) args.push_back("--");
      args.insert(args.end(), c.operands.begin(), c.operands.end());
      const test::ProcessResult result =
          c.operands.empty() ? test::RunToolWithInput(args, c.input) : test::RunTool(args);
      ASSERT_EQ(result.exitStatus, 0) << label << ": " << result.err;
      EXPECT_EQ(result.err, "") << label;

      if (format == "png") {
        EXPECT_EQ(result.out, "") << label;
        const auto png = png::ReadPng(path);
        ASSERT_TRUE(png) << label << ": " << png.error();
        ASSERT_EQ(png->width, expected.width) << label;
        ASSERT_EQ(png->height, expected.height) << label;
        const StoredPng stored = Stored(expected, c.transparent);
        EXPECT_EQ(png->indices, stored.entries) << label;
        EXPECT_EQ(png->palette, stored.palette) << label;
        EXPECT_EQ(png->alpha, stored.alpha) << label;
        const std::string file = ReadFile(path);
        EXPECT_EQ(file[24], stored.bitDepth) << label << ": bits per pixel";
        EXPECT_EQ(file[25], stored.colourType) << label << ": colour type";
        // Transparency only when asked for; else no tRNS at all.
        const bool hasTransparency = file.find("tRNS") != std::string::npos;
        EXPECT_EQ(hasTransparency, c.transparent) << label;
      } else if (format == "svg") {
        const SvgPicture svg = DecodeSvg(result.out);
        ASSERT_EQ(svg.width, expected.width) << label;
        ASSERT_EQ(svg.height, expected.height) << label;
        EXPECT_EQ(svg.pixels, Shown(expected, c.transparent, false)) << label;
        EXPECT_EQ(svg.rectangles, Runs(unscaled, c.transparent)) << label;
      } else if (format == "ansi") {
        EXPECT_EQ(DecodeAnsi(result.out, expected.width, expected.height),
                  StreamedRows(Shown(expected, c.transparent, false), c))
            << label;
        if (c.transparent) {
          const std::string black = "48;2;" + std::to_string(expected.palette[0].red) + ";" +
                                    std::to_string(expected.palette[0].green) + ";" +
                                    std::to_string(expected.palette[0].blue) + "m";
          EXPECT_EQ(result.out.find(black), std::string::npos) << label << ": background code";
        }
      } else {
        // txt, named or the default for a pipe.
        EXPECT_EQ(DecodeTxt(result.out, expected.width, expected.height),
                  Shown(expected, false, true))
            << label;
      }
    }
  }
}

// Runs render with -o FILE and reads the PNG back.
png::IndexedImage RenderPng(std::vector<std::string> args, std::string* err = nullptr) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/out.png";
  args.insert(args.begin(), {"render", "-o", path});
  const test::ProcessResult result = test::RunTool(args);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  if (err) *err = result.err;
  const auto png = png::ReadPng(path);
  EXPECT_TRUE(png) << png.error();
  return png ? *png : png::IndexedImage{};
}

TEST(RenderOutputTest, CharactersWithoutGlyphAreNamedOnceUnlessQuiet) {
  struct Case {
    std::string text;
    std::string drawnAs;  // the same text with only what the font draws
    std::string notice;   // empty: none
  };
  const Case cases[] = {
      {"Hello, World! \xC3\xBCmlaut?", "Hello World mlaut",
       "no glyph for ',' '!' '\xC3\xBC' '?' (skipped)"},
      {"a,b,,c!", "abc", "no glyph for ',' '!' (skipped)"},
      {"1\t2\x01"
       "3\r",
       "123", "no glyph for '\\t' '\\x01' '\\r' (skipped)"},
      {"X\xFF\xC3Y", "XY", "no glyph for '\\xff' '\\xc3' (skipped)"},  // no UTF-8: bytes
      {"\xE2\x82\xAC"
       "5",
       "5", "no glyph for '\xE2\x82\xAC' (skipped)"},
      // C1 controls, DEL, ESC and a backslash are shown escaped, never sent to the terminal.
      {"A\xC2\x9B"
       "2J\x7F\x1B"
       "B\\\xC2\x85",
       "A2JB", "no glyph for '\\u009b' '\\x7f' '\\x1b' '\\\\' '\\u0085' (skipped)"},
      {"Plain Text 42", "Plain Text 42", ""},
      // A carriage return before a newline ends the line with it; alone it is a character.
      {"A\r\nB", "A\nB", ""},
      {"A\r\rB", "AB", "no glyph for '\\r' (skipped)"},
      // Characters that would reorder the line in a bidirectional terminal are named escaped.
      {"A\u202e\u2066B\u2028", "AB", "no glyph for '\\u202e' '\\u2066' '\\u2028' (skipped)"},
  };
  for (const Case& c : cases) {
    std::string err;
    const png::IndexedImage shown = RenderPng({"--", c.text}, &err);
    EXPECT_EQ(err, c.notice.empty() ? "" : "varnok52: " + c.notice + "\n") << c.drawnAs;
    std::string quietErr;
    const png::IndexedImage quiet = RenderPng({"--quiet", "--", c.text}, &quietErr);
    EXPECT_EQ(quietErr, "") << c.drawnAs;
    const png::IndexedImage plain = RenderPng({"--", c.drawnAs});
    EXPECT_EQ(shown.indices, plain.indices) << c.drawnAs;
    EXPECT_EQ(quiet.indices, plain.indices) << c.drawnAs;
  }
  // From standard input just the same, a newline being no character to name.
  const test::ProcessResult piped =
      test::RunToolWithInput({"render", "--format", "txt"}, "A.\nB.\n");
  EXPECT_EQ(piped.exitStatus, 0);
  EXPECT_EQ(piped.err, "varnok52: no glyph for '.' (skipped)\n");
  const test::ProcessResult crlf =
      test::RunToolWithInput({"render", "--format", "txt"}, "A\r\nB\r\n");
  EXPECT_EQ(crlf.err, "");
  EXPECT_EQ(crlf.out, test::RunToolWithInput({"render", "--format", "txt"}, "A\nB\n").out);
}

// Colours as CSS spells them. Ink and background take colours 15 and 0; the grey ramp's greys
// lie as far from the background towards the ink as they lie from black towards white.
TEST(RenderOutputTest, InkAndBackgroundTakeTheirColoursAndTheGreysLieBetween) {
  struct Case {
    std::vector<std::string> options;
    vga::Rgb8 ink;
    vga::Rgb8 background;
  };
  const Case cases[] = {
      {{"--ink", "#FF8000"}, {0xff, 0x80, 0x00}, {0, 0, 0}},
      {{"--ink", "ff8000", "--background", "opaque"}, {0xff, 0x80, 0x00}, {0, 0, 0}},
      {{"--ink", "#f80"}, {0xff, 0x88, 0x00}, {0, 0, 0}},
      {{"--ink", "Orange"}, {0xff, 0xa5, 0x00}, {0, 0, 0}},
      {{"--ink", "black", "--background", "white"}, {0, 0, 0}, {0xff, 0xff, 0xff}},
      {{"--background", "#123"}, {0xff, 0xff, 0xff}, {0x11, 0x22, 0x33}},
      {{"--ink", "rebeccapurple", "--background", "GRAY"}, {0x66, 0x33, 0x99}, {0x80, 0x80, 0x80}},
      {{"--ink", "lime", "--background", "1e90ff"}, {0x00, 0xff, 0x00}, {0x1e, 0x90, 0xff}},
  };
  for (const std::string palette : {"grey", "vga"}) {
    const png::IndexedImage plain = RenderPng({"--palette", palette, "--colour", "1001", "AB"});
    for (const Case& c : cases) {
      std::vector<std::string> args = {"--palette", palette, "--colour", "1001"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back("AB");
      const std::string shown = palette + " " + c.options.back();
      const png::IndexedImage coloured = RenderPng(args);
      EXPECT_EQ(coloured.indices, plain.indices) << shown;
      ASSERT_EQ(coloured.palette.size(), 16u);
      EXPECT_EQ(coloured.palette[15], c.ink) << shown;
      EXPECT_EQ(coloured.palette[0], c.background) << shown;
      for (std::size_t i = 1; i < 15; ++i) {
        if (palette == "vga") {
          EXPECT_EQ(coloured.palette[i], plain.palette[i]) << shown << " " << i;
          continue;
        }
        const double share = plain.palette[i].red / 255.0;
        const auto between = [&](std::uint8_t from, std::uint8_t to) {
          return from + (to - from) * share;
        };
        EXPECT_NEAR(coloured.palette[i].red, between(c.background.red, c.ink.red), 0.5) << shown;
        EXPECT_NEAR(coloured.palette[i].green, between(c.background.green, c.ink.green), 0.5)
            << shown;
        EXPECT_NEAR(coloured.palette[i].blue, between(c.background.blue, c.ink.blue), 0.5) << shown;
      }
    }
  }
  // The text formats paint the same colours, the background included.
  const test::ProcessResult ansi =
      test::RunTool({"render", "--format", "ansi", "--colours", "24bit", "--ink", "#ff8000",
                     "--background", "navy", "I"});
  EXPECT_NE(ansi.out.find("38;2;255;128;0"), std::string::npos);
  EXPECT_NE(ansi.out.find("48;2;0;0;128"), std::string::npos);
  const test::ProcessResult svg =
      test::RunTool({"render", "--format", "svg", "--ink", "red", "--background", "white", "I"});
  EXPECT_NE(svg.out.find("fill=\"#ff0000\""), std::string::npos);
  EXPECT_NE(svg.out.find("fill=\"#ffffff\""), std::string::npos);
}

// -o's file name says the format, unless --format does; a name without an extension is a PNG.
TEST(RenderOutputTest, TheOutputFileNameChoosesTheFormat) {
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string starts;  // the file's first bytes
  };
  const Case cases[] = {
      {"out.png", {}, "\x89PNG"},
      {"out.svg", {}, "<?xml"},
      {"OUT.SVG", {}, "<?xml"},
      {"out.txt", {}, "  \xE2\x96\x88"},  // the I's full block
      {"out.ans", {}, "\x1b["},
      {"out", {}, "\x89PNG"},
      {".hidden", {}, "\x89PNG"},
      {"out.jpg", {"--format", "svg"}, "<?xml"},
      {"out.svg", {"--format", "txt"}, "  \xE2\x96\x88"},
  };
  for (const Case& c : cases) {
    test::TemporaryDirectory directory;
    const std::string path = directory.path() + "/" + c.name;
    std::vector<std::string> args = {"render", "-o", path};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("I");
    const test::ProcessResult result = test::RunTool(args);
    EXPECT_EQ(result.exitStatus, 0) << c.name << ": " << result.err;
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(bytes.substr(0, c.starts.size()), c.starts) << c.name;
  }
}

// ansi into a pipe in the colours the environment's terminal shows: never 24-bit inside GNU
// screen (STY, or TERM screen* outside tmux), whatever COLORTERM says; --colours chooses. The
// ink is the VGA's red (colour 4): in 16 colours SGR 31, in 256 the cube's 124 (175,0,0).
TEST(RenderOutputTest, AnsiColoursFollowTheEnvironment) {
  const struct {
    std::vector<std::string> environment;
    std::vector<std::string> options;
    std::string ink;
  } cases[] = {
      {{"COLORTERM=truecolor", "TERM=xterm-256color"}, {}, "\x1b[38;2;170;0;0m"},
      {{"COLORTERM=", "TERM=xterm-256color"}, {}, "\x1b[38;5;124m"},
      {{"COLORTERM=truecolor", "TERM=xterm-256color", "STY=1.pts-0.host"}, {}, "\x1b[38;5;124m"},
      {{"COLORTERM=truecolor", "TERM=screen.xterm-256color"}, {}, "\x1b[38;5;124m"},
      {{"COLORTERM=truecolor", "TERM=screen", "TMUX=/tmp/tmux-0/default,1,0"},
       {},
       "\x1b[38;2;170;0;0m"},
      {{"COLORTERM=truecolor", "STY=1.pts-0.host"}, {"--colours", "24bit"}, "\x1b[38;2;170;0;0m"},
      {{"COLORTERM=truecolor"}, {"--colours", "256"}, "\x1b[38;5;124m"},
      {{"COLORTERM=truecolor"}, {"--colors", "16"}, "\x1b[31m"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "STY", "-u", "TMUX"};
    argv.insert(argv.end(), c.environment.begin(), c.environment.end());
    argv.insert(argv.end(), {test::ToolPath(), "render", "--format", "ansi", "--palette", "vga",
                             "--colour", "4"});
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back("I");
    const test::ProcessResult result = test::RunProcess(argv);
    const std::string label = c.environment.back() + (c.options.empty() ? "" : " " + c.options[1]);
    ASSERT_EQ(result.exitStatus, 0) << label << ": " << result.err;
    EXPECT_NE(result.out.find(c.ink), std::string::npos) << label << ": " << result.out;
  }
}

TEST(RenderOutputTest, ScreenshotDashWritesTheSamePngToStandardOutput) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/demo.png";
  const test::ProcessResult toFile = test::RunTool({"screenshot", path});
  const test::ProcessResult toOut = test::RunTool({"screenshot", "-"});
  ASSERT_EQ(toFile.exitStatus, 0) << toFile.err;
  ASSERT_EQ(toOut.exitStatus, 0) << toOut.err;
  EXPECT_EQ(toOut.out, ReadFile(path));
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"demo.png"});
}

// Text art into a pipe or a file wraps at 80 columns, as figlet's does; a PNG is not wrapped.
TEST(RenderOutputTest, TextArtWrapsAtEightyColumnsUnlessTold) {
  const test::ProcessResult eighty =
      test::RunTool({"render", "--width", "80", "--format", "txt", "HELLO", "WORLD"});
  const test::ProcessResult piped = test::RunTool({"render", "HELLO", "WORLD"});
  const test::ProcessResult unwrapped =
      test::RunTool({"render", "--width", "0", "--format", "txt", "HELLO", "WORLD"});
  EXPECT_EQ(piped.out, eighty.out);
  EXPECT_NE(piped.out, unwrapped.out);
  for (const std::string& line : SplitLines(piped.out)) EXPECT_LE(Characters(line).size(), 80u);
  std::size_t widest = 0;
  for (const std::string& line : SplitLines(unwrapped.out)) {
    widest = std::max(widest, Characters(line).size());
  }
  EXPECT_GT(widest, 80u);
  test::TemporaryDirectory directory;
  const std::string art = directory.path() + "/banner.txt";
  ASSERT_EQ(test::RunTool({"render", "--format", "txt", "-o", art, "HELLO", "WORLD"}).exitStatus,
            0);
  EXPECT_EQ(ReadFile(art), eighty.out);
  EXPECT_EQ(RenderPng({"HELLO", "WORLD"}).width, 140);
}

// A text of a megabyte streamed through a pipe is the model's lines, one after the other: each
// line of text its own 15 rows and 5 of gap, 10 lines of cells.
TEST(RenderOutputTest, AMegabyteStreamsLineByLine) {
  const std::vector<std::string> lines = {"THE QUICK BROWN", "FOX JUMPS OVER", "the lazy dog",
                                          "0123456789", "VARNOK52"};
  std::vector<std::string> model;
  for (const std::string& line : lines) {
    const Picture drawn = Reference({{line, 0, 0}}, 15, 5, false, 200, 20, 0);
    const std::vector<Colour> shown = Shown(drawn, false, true);
    for (int y = 0; y < 20; y += 2) {
      std::string cells;
      std::size_t kept = 0;
      for (int x = 0; x < 200; ++x) {
        const auto at = [&](int row) {
          return shown[static_cast<std::size_t>(row) * 200 + static_cast<std::size_t>(x)]
              .has_value();
        };
        cells += at(y) ? (at(y + 1) ? "\u2588" : "\u2580") : (at(y + 1) ? "\u2584" : " ");
        if (at(y) || at(y + 1)) kept = cells.size();
      }
      model.push_back(cells.substr(0, kept));
    }
  }
  std::string text;
  std::size_t count = 0;
  for (; text.size() < 1'000'000; ++count) text += lines[count % lines.size()] + "\n";
  const test::ProcessResult result =
      test::RunToolWithInput({"render", "--width", "200", "--format", "txt"}, text);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> got = SplitLines(result.out);
  // The last line of text ends 15 rows down: its gap is no part of the canvas.
  ASSERT_EQ(got.size(), count * 10 - 2);
  for (std::size_t i = 0; i < got.size(); ++i) {
    const std::size_t line = i / 10 % lines.size();
    ASSERT_EQ(got[i], model[line * 10 + i % 10]) << "line of cells " << i;
  }
}

TEST(RenderOutputTest, ThroughTheShellsPipesAndRedirections) {
  test::TemporaryDirectory directory;
  const std::string file = directory.path() + "/banner.txt";
  const std::string tool = "'" + test::ToolPath() + "'";
  // Into a pipe, text art without being asked; appended with >>, after what was there.
  const std::string script = "printf 'HELLO\\nWORLD\\n' | " + tool + " render | cat > '" + file +
                             "' && " + tool + " render --format txt THERE >> '" + file + "'";
  const test::ProcessResult shell = test::RunProcess({"/bin/sh", "-c", script});
  ASSERT_EQ(shell.exitStatus, 0) << shell.err;
  const test::ProcessResult first = test::RunTool({"render", "--format", "txt", "HELLO\nWORLD"});
  const test::ProcessResult second = test::RunTool({"render", "--format", "txt", "THERE"});
  EXPECT_EQ(ReadFile(file), first.out + second.out);
}

}  // namespace
