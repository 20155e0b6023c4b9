/*
 * Draws short labels in a fixed 5-column bitmap face through BGI line calls. DrawPlainText looks
 * each character up in a constant table, splits its rows into runs of inked cells and draws each
 * run as one horizontal line. PlainTextWidth counts with the same advance, so a caller can place a
 * label before drawing it. The BGI drawing colour stays changed afterwards.
 */
#include "tools/plain_face.h"

#include <array>
#include <cstdint>

#include "platform/bgi.h"

namespace tools {
namespace {

constexpr int PlainColumns = 5;
constexpr int PlainAdvance = PlainColumns + 1;

struct PlainGlyph {
  char character;
  // Drawing indexes each row up to PlainColumns without a length check, so every string must be at
  // least that long.
  std::array<std::string_view, PlainRows> rows;  // '#' inked
};

// Capitals I, J, M, Q, U, W and Z and all lower case have no entry. Keep the count equal to the
// entries: a larger one would add glyphs with empty rows.
constexpr std::array<PlainGlyph, 30> PlainGlyphs = {{
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
}};

// The match is exact, so 'a' does not find 'A'. A space is found, as a glyph without ink.
const PlainGlyph* Find(char c) {
  for (const PlainGlyph& glyph : PlainGlyphs) {
    if (glyph.character == c) return &glyph;
  }
  return nullptr;
}

std::int16_t Coordinate(int value) {
  return static_cast<std::int16_t>(value);
}

}  // namespace

// The gap after the last character is left off: three characters take 3 * 6 - 1 = 17 columns.
// Empty text is handled apart, as the formula would give -1.
int PlainTextWidth(std::string_view text) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * PlainAdvance - 1;
}

void DrawPlainText(std::string_view text, int x, int y, ColourCode colour) {
  SetColor(colour);
  for (const char c : text) {
    if (const PlainGlyph* glyph = Find(c)) {
      for (int row = 0; row < PlainRows; ++row) {
        const std::string_view line = glyph->rows[static_cast<std::size_t>(row)];
        // No step in the loop header: the body moves past one blank cell or a whole run.
        for (int column = 0; column < PlainColumns;) {
          if (line[static_cast<std::size_t>(column)] != '#') {
            ++column;
            continue;
          }
          int end = column;
          while (end + 1 < PlainColumns && line[static_cast<std::size_t>(end + 1)] == '#') ++end;
          Line(Coordinate(x + column), Coordinate(y + row), Coordinate(x + end),
               Coordinate(y + row));
          column = end + 1;
        }
      }
    }
    // Outside the lookup, so a character without a glyph leaves a blank cell and the width still
    // agrees with PlainTextWidth.
    x += PlainAdvance;
  }
}

}  // namespace tools
