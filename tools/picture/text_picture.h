// Text drawn with the font on a canvas of its own: what `varnok52 render` writes and shows, and
// what the web page's font playground draws. Nothing here needs a terminal, a file or libpng.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "font/glyph_font.h"
#include "platform/result.h"
#include "platform/vga/vga.h"
#include "tools/picture/text_layout.h"

namespace picture {

// The largest canvas text is drawn on, in either direction, and the most pixels a scaled picture
// may hold (as many as the largest canvas). Text art written a line at a time has no height
// limit, only this width.
inline constexpr int MaxCanvasSide = 8192;
inline constexpr long long MaxPicturePixels = static_cast<long long>(MaxCanvasSide) * MaxCanvasSide;
inline constexpr int MaxScale = 16;

// The most bytes of text a picture (or text art written as a whole, to a file) keeps while it is
// read; text art written to standard output keeps a line at a time.
inline constexpr std::size_t MaxKeptBytes = std::size_t{16} << 20;

struct Point16 {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

struct CanvasSize {
  int width = 0;
  int height = 0;
};

enum class Palette {
  Grey,  // the demo's grey ramp
  Vga,   // the mode's standard colours
};

struct TextOptions {
  ColourCode colour = 15;
  std::int16_t spacing = DefaultSpacing;
  // Rows between one line's last glyph row and the next's first.
  std::int16_t lineGap = DefaultLineGap;
  Point16 at;                      // pen of the first line's first glyph
  std::optional<CanvasSize> size;  // none: just holding the text
  Palette palette = Palette::Grey;
  // Replace colour 15 and colour 0; in the grey ramp each grey lies as far from the background
  // towards the ink as it lies from black towards white.
  std::optional<vga::Rgb8> ink;
  std::optional<vga::Rgb8> background;
  bool transparentBackground = false;  // colour index 0 lets what lies behind show
  int scale = 1;                       // 1..MaxScale: each pixel becomes scale x scale
  std::optional<int> width;            // columns of the canvas to wrap the lines to; none: no wrap
  Align align = Align::Left;           // within `width`, else the canvas's, else the widest line's
};

struct TextPicture {
  vga::Framebuffer canvas;  // colour indices as drawn, one per canvas pixel (not scaled)
  int scale = 1;
  vga::ScreenPalette palette;  // the colours shown for indices 0..15, ink applied
  bool transparentBackground = false;
  // No colour was asked for: on a terminal, colour 15 is its own foreground over its own
  // background; files keep the palette.
  bool terminalColours = false;
};

// Whether the options can make a picture at all, before any text is read: the scale in range and
// a given canvas not too large once scaled. Else false with `error` set to one line.
bool CheckPictureOptions(const TextOptions& options, std::string& error);

// The colours shown once the demo's grey ramp is loaded over the standard ones (Palette::Grey).
vga::ScreenPalette GreyScreenPalette();

// The colours shown for indices 0..15 with these options.
vga::ScreenPalette PictureColours(const TextOptions& options);

// The top row of line `index` (from 0) of the laid out text: each 15 + lineGap rows below the
// one before, in wide arithmetic.
long long LineTop(const TextOptions& options, long long index);

// Text laid out as it comes, a piece at a time: cut into lines at each '\n' ("\r\n" ends a line
// as "\n" does), each wrapped to options.width, and each of the resulting lines that reaches the
// canvas's rows handed to `laid` with its number and the columns it covers (LineMeasure). Once no
// later line can reach the canvas, the rest is only read. Memory: one line.
class TextLayout {
 public:
  // False stops the layout; whoever returns it says why.
  using Laid = std::function<bool(std::string_view line, long long index, long long extent)>;

  struct Rules {
    bool dropFinalNewline = false;  // a '\n' at the very end starts no line (as standard input)
    // Without a width or a canvas size, a line is refused as soon as it grows wider than the
    // largest canvas.
    bool limitWidth = true;
  };

  TextLayout(const TextOptions& options, Rules rules, std::string& error, Laid laid);

  // False, with the error set, once a line holds more than MaxLineBytes or `laid` stops.
  bool Add(std::string_view piece);
  bool End();
  // No later line can reach the canvas: the rest is only read.
  bool pastCanvas() const { return pastCanvas_; }

 private:
  bool Take(std::string_view piece);
  bool EndLine();
  bool Reaches(long long index) const;

  const TextOptions& options_;
  Rules rules_;
  std::string& error_;
  Laid laid_;
  LineWrapper wrapper_;
  long long next_ = 0;       // the number of the next line made
  bool failed_ = false;      // `laid` stopped
  bool pastCanvas_ = false;  // no later line can reach the canvas
  bool carriageReturn_ =
      false;                 // a '\r' held back until the next byte shows whether it ends a line
  bool lineBroken_ = false;  // the last byte taken was a '\n'
};

// Where a laid out line is drawn: its pen, its top row and one past the last column it covers.
struct PlacedLine {
  std::string_view text;
  std::int16_t x = 0;
  long long top = 0;
  long long reach = 0;
  bool drawable = true;  // false where the aligned pen lies past the 16-bit range
};

// Places laid out lines within the alignment's width: options.width, else the canvas's, else
// `widest`.
PlacedLine Place(const TextOptions& options, long long widest, std::string_view text,
                 long long index, long long extent);

// The lines of a text kept as they are laid out, to be placed and drawn once all is read. A
// picture (`picture`) is refused the moment its fitted canvas would pass MaxCanvasSide; anything
// is refused past MaxKeptBytes.
class KeptLines {
 public:
  KeptLines(const TextOptions& options, bool picture, std::string& error);

  bool Add(std::string_view line, long long index, long long extent);
  // Calls visit(PlacedLine) for each line in order.
  void ForEach(const std::function<void(const PlacedLine&)>& visit) const;
  // The picture of the lines; nothing, with the error set, when the scaled picture would hold
  // more than MaxPicturePixels.
  std::optional<TextPicture> Draw() const;

 private:
  struct Line {
    std::size_t end = 0;  // in text_
    long long index = 0;
    long long extent = 0;
  };
  const TextOptions& options_;
  bool picture_;
  std::string& error_;
  std::string text_;
  std::vector<Line> lines_;
  long long widest_ = 0;
  CanvasSize fitted_{1, GlyphRows};
};

// A canvas drawn a placed line at a time whose rows go to `row`, top first, as soon as no later
// line can reach them: text art of any height in the memory of a line. With options.size the
// canvas is that size; else each row is as wide as the widest line drawn on it (rows between
// lines as the line below them) and the canvas ends 15 rows below the lowest line's top. A line
// wider than MaxCanvasSide is refused, as is a canvas that has to be held whole (lines that move
// up or stay in place) taller than that.
class RowStream {
 public:
  using Row = std::function<void(std::span<const std::uint8_t> pixels)>;

  RowStream(const TextOptions& options, std::string& error, Row row);

  bool Line(const PlacedLine& line);
  void End();

 private:
  void Hold(long long from, long long end, int width);
  void Hand(long long end);

  const TextOptions& options_;
  std::string& error_;
  Row row_;
  long long step_;
  long long first_ = 0;      // the canvas row of the first row held
  vga::Framebuffer held_;    // the rows held, as wide as the widest of them
  std::vector<int> widths_;  // of each row held
  std::uint8_t colour_ = 15;
  long long height_ = GlyphRows;  // of a fitted canvas so far
  int lastWidth_ = 1;
};

// Draws `text` on a canvas of its own (picture::Canvas), never the demo's screen: laid out as
// TextLayout lays it out, each line placed (Place) and drawn as the span walk DrawGlyphText takes.
// An error of one line when the fitted canvas or the scaled picture would be too large or the
// scale is out of range.
platform::Result<TextPicture> DrawTextPicture(std::string_view text, const TextOptions& options);

// The canvas from 0,0 that DrawTextPicture fits to the text, worked out in wide arithmetic so
// that it is the real need also where that is too large to draw: every line's ink and box (15
// rows from its top, to its final pen), at least 1x15.
CanvasSize TextExtent(std::string_view text, const TextOptions& options);

// The picture with every canvas pixel repeated scale x scale times.
vga::Framebuffer ScaledPixels(const TextPicture& picture);

// The characters of a text the font draws nothing for (spaces and line breaks move the pen and
// are not among them), each once in order of first appearance: a UTF-8 sequence as one
// character, any other byte on its own. The text may come in pieces, split anywhere.
class GlyphlessCharacters {
 public:
  void Add(std::string_view piece);
  // The characters, once the whole text is added.
  std::vector<std::string> End();

 private:
  void Scan(std::string_view text);

  // The characters found so far: few in any text, so a set rather than a table of every code
  // point (139 KB to clear for each text the page draws as it is typed).
  std::unordered_set<std::size_t> seen_;
  std::vector<std::string> missing_;
  std::string carried_;  // the start of a UTF-8 sequence that the next piece may complete
};

// GlyphlessCharacters of a whole text.
std::vector<std::string> CharactersWithoutGlyph(std::string_view text);

}  // namespace picture
