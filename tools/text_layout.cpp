#include "tools/text_layout.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "font/glyph_font.h"

namespace tools {
namespace {

// The spaces and words of one line of text, in order: [start, end) of each word.
struct Word {
  std::size_t start;
  std::size_t end;
};

std::vector<Word> Words(std::string_view line) {
  std::vector<Word> words;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(line.find(' ', i), line.size());
    words.push_back({i, end});
    i = end;
  }
  return words;
}

void WrapLine(std::string_view line, int width, std::int16_t x, std::int16_t spacing,
              std::vector<std::string>& lines) {
  const auto fits = [&](const std::string& part) { return LineExtent(part, x, spacing) <= width; };
  if (fits(std::string(line))) {
    lines.emplace_back(line);  // as it is, trailing spaces and all
    return;
  }
  const std::size_t before = lines.size();
  std::string current;
  bool hasWord = false;
  std::size_t previousEnd = 0;
  for (const Word& word : Words(line)) {
    const std::string gap(line.substr(previousEnd, word.start - previousEnd));
    std::string rest(line.substr(word.start, word.end - word.start));
    previousEnd = word.end;
    if (fits(current + gap + rest)) {
      current += gap + rest;
      hasWord = true;
      continue;
    }
    if (hasWord) {
      lines.push_back(current);  // the spaces at the break go
      current.clear();
    } else if (fits(gap + rest.substr(0, 1))) {
      current = gap;  // the first line's leading spaces stay where they leave room
    }
    // A word too wide for a line of its own: as many characters as fit, at least one.
    while (!fits(current + rest)) {
      std::size_t take = 1;
      while (take < rest.size() && fits(current + rest.substr(0, take + 1))) ++take;
      lines.push_back(current + rest.substr(0, take));
      current.clear();
      rest.erase(0, take);
    }
    current += rest;
    hasWord = !current.empty();
  }
  if (hasWord) {
    lines.push_back(current);
  } else if (lines.size() == before) {
    lines.emplace_back(line);  // spaces only, or nothing: one line as it is
  }
}

}  // namespace

int LineExtent(std::string_view line, std::int16_t x, std::int16_t spacing) {
  // Wide enough for any line that fits in memory, however long.
  long long pen = x;
  long long extent = 0;
  for (const char c : line) {
    if (const auto glyph = GlyphIndex(static_cast<unsigned char>(c))) {
      extent = std::max(extent, pen + GlyphRunTable[*glyph].rightmost + 1);
    }
    pen += CharacterAdvance(static_cast<unsigned char>(c), spacing);
    extent = std::max(extent, pen);
  }
  return static_cast<int>(std::min<long long>(extent, std::numeric_limits<int>::max()));
}

std::string WrapText(std::string_view text, int width, std::int16_t x, std::int16_t spacing) {
  std::string wrapped;
  std::vector<std::string> lines;  // one line of the text's, wrapped
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.clear();
    WrapLine(text.substr(start, end - start), width, x, spacing, lines);
    for (const std::string& line : lines) {
      if (start > 0 || &line != &lines.front()) wrapped += '\n';
      wrapped += line;
    }
    if (end == text.size()) return wrapped;
    start = end + 1;
  }
}

}  // namespace tools
