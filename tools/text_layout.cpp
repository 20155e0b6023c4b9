#include "tools/text_layout.h"

#include <algorithm>
#include <limits>

#include "font/glyph_font.h"

namespace tools {
namespace {

// A line measured as it grows, a character at a time: its pen and how far it reaches.
class Measure {
 public:
  Measure(std::int16_t x, std::int16_t spacing) : pen_(x), spacing_(spacing) {}

  void Add(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (const auto glyph = GlyphIndex(byte)) {
      extent_ = std::max(extent_, pen_ + GlyphRunTable[*glyph].rightmost + 1);
    }
    pen_ += CharacterAdvance(byte, spacing_);
    extent_ = std::max(extent_, pen_);
  }
  void Add(std::string_view text) {
    for (const char c : text) Add(c);
  }
  // Wide enough for any line that fits in memory, however long.
  long long extent() const { return extent_; }

 private:
  long long pen_;
  long long extent_ = 0;
  std::int16_t spacing_;
};

// Wraps one line of the text (no '\n' in it) onto the end of `wrapped`, a '\n' between the lines
// it makes.
class LineWrapper {
 public:
  LineWrapper(int width, std::int16_t x, std::int16_t spacing, std::string& wrapped)
      : width_(width), x_(x), spacing_(spacing), wrapped_(wrapped) {}

  void Wrap(std::string_view line) {
    if (Fits(line)) {
      Emit(line);  // as it is, trailing spaces and all
      return;
    }
    const std::size_t before = emitted_;
    std::string current;
    bool hasWord = false;
    std::size_t previousEnd = 0;
    for (std::size_t start = line.find_first_not_of(' '); start != std::string_view::npos;
         start = line.find_first_not_of(' ', previousEnd)) {
      const std::size_t end = std::min(line.find(' ', start), line.size());
      const std::string_view gap = line.substr(previousEnd, start - previousEnd);
      std::string_view rest = line.substr(start, end - start);
      previousEnd = end;
      if (Fits(current, gap, rest)) {
        current.append(gap).append(rest);
        hasWord = true;
        continue;
      }
      if (hasWord) {
        Emit(current);  // the spaces at the break go
        current.clear();
      } else if (Fits(gap, rest.substr(0, 1))) {
        current = gap;  // the first line's leading spaces stay where they leave room
      }
      // A word too wide for a line of its own: as many characters as fit, at least one.
      for (std::size_t take; (take = FittingPrefix(current, rest)) < rest.size();) {
        current.append(rest.substr(0, take));
        Emit(current);
        current.clear();
        rest.remove_prefix(take);
      }
      current.append(rest);
      hasWord = !current.empty();
    }
    if (hasWord) {
      Emit(current);
    } else if (emitted_ == before) {
      Emit(line);  // spaces only, or nothing: one line as it is
    }
  }

 private:
  bool Fits(std::string_view a, std::string_view b = {}, std::string_view c = {}) const {
    Measure measure(x_, spacing_);
    measure.Add(a);
    measure.Add(b);
    measure.Add(c);
    return measure.extent() <= width_;
  }

  // How many of `rest`'s first characters fit after `current`: at least one, all of it when it
  // fits whole.
  std::size_t FittingPrefix(std::string_view current, std::string_view rest) const {
    Measure measure(x_, spacing_);
    measure.Add(current);
    std::size_t take = 0;
    while (take < rest.size()) {
      measure.Add(rest[take]);
      if (measure.extent() > width_) break;
      ++take;
    }
    return std::max<std::size_t>(take, 1);
  }

  void Emit(std::string_view line) {
    if (emitted_++ > 0) wrapped_ += '\n';
    wrapped_.append(line);
  }

  int width_;
  std::int16_t x_;
  std::int16_t spacing_;
  std::string& wrapped_;
  std::size_t emitted_ = 0;
};

}  // namespace

int LineExtent(std::string_view line, std::int16_t x, std::int16_t spacing) {
  Measure measure(x, spacing);
  measure.Add(line);
  return static_cast<int>(std::min<long long>(measure.extent(), std::numeric_limits<int>::max()));
}

std::string WrapText(std::string_view text, int width, std::int16_t x, std::int16_t spacing) {
  std::string wrapped;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (start > 0) wrapped += '\n';
    LineWrapper(width, x, spacing, wrapped).Wrap(text.substr(start, end - start));
    if (end == text.size()) return wrapped;
    start = end + 1;
  }
}

}  // namespace tools
