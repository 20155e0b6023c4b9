#include "tools/picture/text_layout.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "font/glyph_font.h"

namespace picture {
namespace {

// The span walk's sink that only measures: one past the rightmost pixel at x >= 0.
struct RightEdge {
  int edge = 0;
  static constexpr void SetColour(std::int16_t /*value*/) {}
  constexpr void Run(std::int16_t /*x1*/, std::int16_t x2, std::int16_t /*y*/) {
    edge = std::max(edge, x2 + 1);
  }
};

}  // namespace

CharacterSteps::CharacterSteps(std::int16_t spacing) {
  for (int c = 0; c < 256; ++c) {
    const char character = static_cast<char>(c);
    RightEdge ink;
    steps_[static_cast<std::size_t>(c)] = {WalkGlyphText({&character, 1}, 0, 0, 15, spacing, ink),
                                           ink.edge};
  }
}

int LineExtent(std::string_view line, std::int16_t x, std::int16_t spacing) {
  const CharacterSteps steps(spacing);
  LineMeasure measure(steps, x);
  measure.Add(line);
  return static_cast<int>(std::min<long long>(measure.extent(), std::numeric_limits<int>::max()));
}

LineWrapper::LineWrapper(std::optional<int> width, std::int16_t x, std::int16_t spacing, Emit emit)
    : steps_(spacing),
      width_(width),
      x_(x),
      emit_(std::move(emit)),
      rawMeasure_(Fresh()),
      currentMeasure_(Fresh()),
      trial_(Fresh()) {}

bool LineWrapper::Add(std::string_view piece) {
  for (const char c : piece) {
    if (whole_) {
      LineMeasure grown = rawMeasure_;
      grown.Add(c);
      if (!width_ || Fits(grown)) {
        if (raw_.size() >= MaxLineBytes) return false;
        raw_ += c;
        rawMeasure_ = grown;
        continue;
      }
      // It no longer fits as it is: wrapped from its start.
      whole_ = false;
      for (const char held : std::exchange(raw_, {})) Feed(held);
    }
    Feed(c);
    if (current_.size() + word_.size() > MaxLineBytes) return false;
  }
  return true;
}

void LineWrapper::Feed(char c) {
  if (c == ' ') {
    if (inWord_) FinishWord();
    ++gap_;
    return;
  }
  if (!inWord_) {
    inWord_ = true;
    joining_ = true;
    trial_ = currentMeasure_;
    for (std::size_t i = 0; i < gap_; ++i) trial_.Add(' ');
  }
  if (!joining_) {
    Break(c);
    return;
  }
  LineMeasure grown = trial_;
  grown.Add(c);
  if (Fits(grown)) {
    trial_ = grown;
    word_ += c;
    return;
  }
  // The word does not fit after the line being made: it starts a line of its own.
  joining_ = false;
  const char first = word_.empty() ? c : word_[0];
  if (hasWord_) {
    EmitLine(current_, currentMeasure_.extent());  // the spaces at the break go
    current_.clear();
    currentMeasure_ = Fresh();
  } else {
    // The first line's leading spaces stay where they leave room for a character.
    LineMeasure leading = Fresh();
    for (std::size_t i = 0; i < gap_; ++i) leading.Add(' ');
    LineMeasure withFirst = leading;
    withFirst.Add(first);
    if (Fits(withFirst)) {
      current_.assign(gap_, ' ');
      currentMeasure_ = leading;
    }
  }
  gap_ = 0;
  for (const char held : std::exchange(word_, {})) Break(held);
  Break(c);
}

// The next character of a word on lines of its own: as many as fit, at least one to a line.
void LineWrapper::Break(char c) {
  LineMeasure grown = currentMeasure_;
  grown.Add(c);
  if (!current_.empty() && !Fits(grown)) {
    EmitLine(current_, currentMeasure_.extent());
    current_.clear();
    grown = Fresh();
    grown.Add(c);
  }
  current_ += c;
  currentMeasure_ = grown;
}

void LineWrapper::FinishWord() {
  inWord_ = false;
  if (joining_) {
    current_.append(gap_, ' ').append(word_);
    currentMeasure_ = trial_;
    word_.clear();
  }
  hasWord_ = true;
  gap_ = 0;
}

void LineWrapper::End() {
  if (whole_) {
    EmitLine(raw_, rawMeasure_.extent());
  } else {
    if (inWord_) FinishWord();
    if (hasWord_) {
      EmitLine(current_, currentMeasure_.extent());
    } else if (emitted_ == 0) {
      EmitLine({}, 0);
    }
  }
  emitted_ = 0;
  whole_ = true;
  raw_.clear();
  rawMeasure_ = Fresh();
  current_.clear();
  currentMeasure_ = Fresh();
  hasWord_ = false;
  gap_ = 0;
  inWord_ = false;
  joining_ = false;
  word_.clear();
}

void LineWrapper::EmitLine(std::string_view line, long long extent) {
  ++emitted_;
  emit_(line, extent);
}

long long AlignShift(Align align, long long width, long long extent) {
  const long long room = std::max(0LL, width - extent);
  return align == Align::Right ? room : align == Align::Centre ? room / 2 : 0;
}

}  // namespace picture
