// The VARNOK52 glyph font and its text renderer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Colour argument of DrawGlyphText: 0..255 flat, 1000..1255 top-down ramp,
// 2000..2255 bottom-up ramp, anything else keeps the current colour.
using ColourCode = std::int16_t;

inline constexpr int GlyphRows = 15;
inline constexpr std::int16_t SpaceAdvance = 10;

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

// The colour value set for glyph row `row` (0 = top), or nothing for codes outside the three
// ranges. Ramp values above 255 (up to 269) are passed on as they are.
constexpr std::optional<std::int16_t> RowColour(ColourCode code, int row) {
  if (code >= 0 && code <= 255) return code;
  if (code >= 1000 && code <= 1255) return static_cast<std::int16_t>(code - 1000 + row);
  if (code >= 2000 && code <= 2255) return static_cast<std::int16_t>(code - 2000 + 14 - row);
  return std::nullopt;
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

// How far DrawGlyphText moves its pen over `text`, in the pen's 16-bit arithmetic: the pen ends
// at x + TextAdvance(text, spacing), wrapped to 16 bits.
constexpr std::int16_t TextAdvance(std::string_view text, std::int16_t spacing) {
  int advance = 0;
  for (const char c : text) {
    advance = static_cast<std::int16_t>(advance +
                                        CharacterAdvance(static_cast<unsigned char>(c), spacing));
  }
  return static_cast<std::int16_t>(advance);
}

// Draws `text` with its first glyph's left edge at pen `x` and its top row at `y`, through
// SetColor and Line only. Spaces move the pen 10; other characters without a glyph are skipped.
// Pen and coordinates are 16-bit signed and wrap like the original's integers.
void DrawGlyphText(std::string_view text, std::int16_t x, std::int16_t y, ColourCode colourCode,
                   std::int16_t spacing);
