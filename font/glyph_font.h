// The VARNOK52 glyph font and its text renderer.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// Colour argument of DrawGlyphText: 0..255 flat, 1000..1255 top-down ramp,
// 2000..2255 bottom-up ramp, anything else keeps the current colour.
using ColourCode = std::int16_t;

inline constexpr int GlyphRows = 15;
inline constexpr std::int16_t SpaceAdvance = 10;
// The renderer's defaults, which the font files follow too: one pixel between glyphs, and five
// rows between one line's last glyph row and the next's first (lines 20 rows apart).
inline constexpr std::int16_t DefaultSpacing = 1;
inline constexpr std::int16_t DefaultLineGap = 5;

// One glyph per letter A..Z (case ignored), then the digits 0..9. Each string lists, per row,
// one or two runs as letter pairs (a = offset 0), a comma after every row, then the advance.
inline constexpr std::array<std::string_view, 36> GlyphTable = {
    "hh,hh,gi,gi,fj,fj,ek,ek,dl,dl,cm,cm,bn,bn,ao,q",
    "af,ah,ai,ai,ai,ai,ah,aj,ak,al,al,al,al,ak,ai,n",
    "fk,dm,cl,bk,bj,ai,ah,ag,ah,ai,bj,bk,cl,dm,fk,o",
    "ag,ai,aj,ak,ak,al,al,al,al,al,ak,ak,aj,ai,ag,n",
    "ah,ag,af,ae,ad,ac,ab,aade,ab,ac,ad,ae,af,ag,ah,k",
    "ah,ag,af,ae,ad,ac,ab,aade,aa,aa,aa,aa,aa,aa,aa,k",
    "fk,dm,cl,bk,bj,ai,ah,ag,am,am,bm,bm,cm,dm,fk,o",
    "aaii,aaii,abhi,abhi,acgi,acgi,adfi,ai,adfi,acgi,acgi,abhi,abhi,aaii,aaii,l",
    "cc,cc,cc,cc,cc,cc,cc,cc,cc,cc,cc,cc,cc,cc,cc,e",
    "ii,ii,ii,ii,ii,ii,ii,hi,gi,fi,ei,dh,ch,bg,ae,k",
    "aaii,aahi,aagi,aafi,aaei,aadi,aaci,ai,aaci,aadi,aaei,aafi,aagi,aahi,aaii,l",
    "aa,aa,aa,aa,aa,aa,aa,aa,ab,ac,ad,ae,af,ag,ah,j",
    "aaoo,aaoo,abno,abno,acmo,acmo,adlo,adlo,aeko,aeko,afjo,afjo,agio,agio,ao,r",
    "aaii,aaii,abii,abii,acii,acii,adii,adii,aeii,aeii,afii,afii,agii,agii,ai,l",
    "fj,dl,cm,bn,bn,ao,ao,ao,ao,ao,bn,bn,cm,dl,fj,q",
    "ae,ag,ah,ah,ah,ag,ae,aa,aa,aa,aa,aa,aa,aa,aa,j",
    "fj,dl,cm,bn,bn,ao,ao,ao,ao,ao,bn,bn,cm,dlmn,fjno,q",
    "ae,ag,ah,ah,ah,ag,ae,aa,ab,ac,ad,ae,af,ag,ah,j",
    "cf,bg,ah,ag,af,be,cd,de,ef,dg,ch,bh,ah,bg,cf,j",
    "ao,cm,ek,gi,hh,hh,hh,hh,hh,hh,hh,hh,hh,hh,hh,q",
    "ao,ao,ao,ao,ao,ao,ao,ao,ao,ao,bn,bn,cm,dl,fj,q",
    "ao,bn,bn,cm,cm,dl,dl,ek,ek,fj,fj,gi,gi,hh,hh,q",
    "aq,bp,bp,bp,co,co,co,dhjn,dhjn,dhjn,egkm,egkm,egkm,ffll,ffll,s",
    "ai,bh,bh,cg,cg,df,df,ee,df,df,cg,cg,bh,bh,ai,k",
    "ak,ak,bj,bj,ci,ci,dh,dh,eg,eg,ff,ff,ff,ff,ff,m",
    "ah,hh,gh,gh,fh,fh,eh,eh,dh,dh,ch,ch,bh,bh,ah,j",
    "eg,ci,bj,bj,ak,ak,ak,ak,ak,ak,ak,bj,bj,ci,eg,m",
    "cc,cc,bc,bc,ac,ac,cc,cc,cc,cc,cc,cc,cc,cc,cc,e",
    "dg,bi,aj,bk,ck,dj,ei,fh,gg,ff,ee,dd,cc,bb,ak,m",
    "dg,bi,aj,bk,ck,dk,ej,fi,ej,dk,ck,bk,aj,bi,dg,m",
    "gg,gg,fg,fg,eg,eg,dg,dg,cg,cg,bg,bg,ah,gg,gg,j",
    "ak,aa,aa,aa,aaeg,aaci,aj,aj,ak,ak,ak,bj,bj,ci,eg,m",
    "gg,ff,ee,dd,cceg,bi,bj,aj,ak,ak,ak,bj,bj,ci,eg,m",
    "ak,cj,ej,gi,ii,hh,hh,gg,gg,ff,ff,ee,ee,dd,dd,m",
    "eg,ci,bj,bj,ak,ak,bj,ci,bj,ak,ak,bj,bj,ci,eg,m",
    "eg,ci,bj,bj,ak,ak,ak,bk,bj,cj,egii,hh,gg,ff,ee,m",
};

// Index into GlyphTable for a character, or nothing when it has no glyph.
// Only ASCII letters and digits have one; bytes 128..255 are never letters here.
constexpr std::optional<std::size_t> GlyphIndex(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<std::size_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<std::size_t>(c - 'a');
  if (c >= '0' && c <= '9') return static_cast<std::size_t>(26 + (c - '0'));
  return std::nullopt;
}

// How a ColourCode colours a glyph's rows: the value set for the top row and the change from one
// row to the next, or nothing for codes outside the three ranges (the current colour stays).
struct RowColours {
  std::int16_t top = 0;
  std::int16_t step = 0;
};
constexpr std::optional<RowColours> RowColoursOf(ColourCode code) {
  if (code >= 0 && code <= 255) return RowColours{code, 0};
  if (code >= 1000 && code <= 1255) return RowColours{static_cast<std::int16_t>(code - 1000), 1};
  if (code >= 2000 && code <= 2255) {
    return RowColours{static_cast<std::int16_t>(code - 2000 + 14), -1};
  }
  return std::nullopt;
}

// The characters the font draws or spaces by: the space, the digits, the letters of both cases,
// in ascending code point order.
inline constexpr auto FontCharacters = [] {
  constexpr int count = 1 + 10 + 26 + 26;
  std::array<unsigned char, count> characters{};
  std::size_t n = 0;
  for (int c = 0; c < 128; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ' || GlyphIndex(byte)) characters[n++] = byte;
  }
  return characters;
}();

// The colour value set for glyph row `row` (0 = top). Ramp values above 255 (up to 269) are
// passed on as they are.
constexpr std::int16_t RowColour(const RowColours& colours, int row) {
  return static_cast<std::int16_t>(colours.top + colours.step * row);
}

// The glyph's advance in pixels, before any letter spacing.
constexpr std::int16_t GlyphAdvance(std::string_view glyph) {
  return static_cast<std::int16_t>(glyph.back() - 'a');
}

// How far DrawGlyphText moves its pen for one character: a glyph's advance plus `spacing`, 10 for
// a space (which gets no spacing), nothing for a character without a glyph.
constexpr int CharacterAdvance(unsigned char c, std::int16_t spacing) {
  if (c == ' ') return SpaceAdvance;
  if (const auto glyph = GlyphIndex(c)) return GlyphAdvance(GlyphTable[*glyph]) + spacing;
  return 0;
}

// What the span walk hands its steps to. SetColour(value) comes at the start of every glyph row
// whose code lies in one of the three ranges, with the row's value (up to 269), even where it
// repeats the row before; Run(x1, x2, y) is one run of pixels x1..x2 inclusive (x1 <= x2) on row
// y, to be drawn in the colour last set.
template <typename Sink>
concept GlyphSink = requires(Sink& sink, std::int16_t value) {
  sink.SetColour(value);
  sink.Run(value, value, value);
};

// A sink that also tells its bounds (Width(), Height()) and takes a run known to lie inside them
// without clipping it (RunInside(x1, x2, y), same meaning as Run): the walk hands it every run of
// a glyph that lies wholly inside that way. Asked at each glyph, just before its first step.
template <typename Sink>
concept BoundedGlyphSink = GlyphSink<Sink> && requires(Sink& sink, int value) {
  { sink.Width() } -> std::convertible_to<int>;
  { sink.Height() } -> std::convertible_to<int>;
  sink.RunInside(value, value, value);
};

// A glyph string read once: each row's one or two runs as pen offsets, and the advance.
struct GlyphRuns {
  struct Row {
    std::uint8_t count = 0;                 // 1 or 2
    std::array<std::uint8_t, 4> offsets{};  // first, last of run 1, then of run 2
  };
  std::array<Row, GlyphRows> rows{};
  std::uint8_t rightmost = 0;  // the largest offset any run reaches
  std::int16_t advance = 0;
};

// Reads a glyph string as the renderer does: a row's first pair, then a second one wherever the
// character after the first pair is not a comma, then the comma; the advance letter last.
constexpr GlyphRuns ReadGlyph(std::string_view glyph) {
  GlyphRuns runs;
  std::size_t k = 0;
  for (GlyphRuns::Row& row : runs.rows) {
    for (std::size_t i = 0; i < 4; i += 2) {
      row.offsets[i] = static_cast<std::uint8_t>(glyph[k] - 'a');
      row.offsets[i + 1] = static_cast<std::uint8_t>(glyph[k + 1] - 'a');
      runs.rightmost = std::max(runs.rightmost, row.offsets[i + 1]);
      ++row.count;
      k += 2;
      // Only the character after the first pair tells whether a second run follows.
      if (glyph[k] == ',') break;
    }
    k += 1;
  }
  runs.advance = GlyphAdvance(glyph);
  return runs;
}

// GlyphTable read once, at compile time, in its order.
inline constexpr std::array<GlyphRuns, GlyphTable.size()> GlyphRunTable = [] {
  std::array<GlyphRuns, GlyphTable.size()> table{};
  for (std::size_t i = 0; i < GlyphTable.size(); ++i) table[i] = ReadGlyph(GlyphTable[i]);
  return table;
}();

// The span walk: every step DrawGlyphText takes over `text`, in its order, handed to `sink`, and
// the pen after the text. Pen and row coordinates are 16-bit signed and wrap like the original's
// integers. A run that would reach past the 16-bit range is not handed on: it lies off every
// screen, and wrapped its ends would cross and fill the row between them.
template <GlyphSink Sink>
constexpr std::int16_t WalkGlyphText(std::string_view text, std::int16_t x, std::int16_t y,
                                     ColourCode colourCode, std::int16_t spacing, Sink& sink) {
  const std::optional<RowColours> colours = RowColoursOf(colourCode);
  std::int16_t pen = x;
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    // Spaces and characters without a glyph draw nothing; only the pen's step tells them apart.
    if (const auto glyphIndex = GlyphIndex(byte)) {
      const GlyphRuns& glyph = GlyphRunTable[*glyphIndex];
      const auto eachRow = [&](const auto& run) {
        for (int r = 0; r < GlyphRows; ++r) {
          const auto row = static_cast<std::int16_t>(y + r);
          if (colours) sink.SetColour(RowColour(*colours, r));
          const GlyphRuns::Row& runs = glyph.rows[static_cast<std::size_t>(r)];
          run(runs.offsets[0], runs.offsets[1], row);
          if (runs.count == 2) run(runs.offsets[2], runs.offsets[3], row);
        }
      };
      bool drawn = false;
      if constexpr (BoundedGlyphSink<Sink>) {
        if (pen >= 0 && y >= 0 && pen + glyph.rightmost < sink.Width() &&
            y + GlyphRows <= sink.Height()) {
          eachRow([&](std::uint8_t first, std::uint8_t last, std::int16_t row) {
            sink.RunInside(pen + first, pen + last, row);
          });
          drawn = true;
        }
      }
      if (!drawn) {  // Runs start at the pen or right of it: only their right ends can leave the
                     // 16-bit
        // range, and none does unless the glyph's rightmost one does.
        const bool allInRange = pen + glyph.rightmost <= std::numeric_limits<std::int16_t>::max();
        eachRow([&](std::uint8_t first, std::uint8_t last, std::int16_t row) {
          if (!allInRange && pen + last > std::numeric_limits<std::int16_t>::max()) return;
          sink.Run(static_cast<std::int16_t>(pen + first), static_cast<std::int16_t>(pen + last),
                   row);
        });
      }
      pen = static_cast<std::int16_t>(pen + glyph.advance + spacing);
      continue;
    }
    pen = static_cast<std::int16_t>(pen + CharacterAdvance(byte, spacing));
  }
  return pen;
}

// Draws `text` with its first glyph's left edge at pen `x` and its top row at `y`: the span walk
// with each colour handed to SetColor and each run to Line, and nothing else called. Spaces move
// the pen 10; other characters without a glyph are skipped.
void DrawGlyphText(std::string_view text, std::int16_t x, std::int16_t y, ColourCode colourCode,
                   std::int16_t spacing);
