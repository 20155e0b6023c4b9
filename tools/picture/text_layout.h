// Text laid out in lines no wider than a width, measured as the font draws it: what `render`
// wraps and aligns before drawing. Nothing native, so the web page lays text out the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace picture {

// The most bytes one line of text may hold while it is laid out, wrapped or not.
inline constexpr std::size_t MaxLineBytes = std::size_t{1} << 20;

// How the span walk moves over each byte at a spacing: its pen's step and one past the rightmost
// column its ink covers from the pen (0 without ink), each read off the walk itself.
class CharacterSteps {
 public:
  explicit CharacterSteps(std::int16_t spacing);

  int advance(unsigned char c) const { return steps_[c].advance; }
  int edge(unsigned char c) const { return steps_[c].edge; }

 private:
  struct Step {
    int advance = 0;
    int edge = 0;
  };
  std::array<Step, 256> steps_{};
};

// A line measured as it grows: the columns it covers on a canvas from 0 when its pen starts at
// `x`, up to its final pen or its rightmost ink, whichever lies further right. The pen adds up in
// wide arithmetic, so that a line of any length measures what it needs.
class LineMeasure {
 public:
  LineMeasure(const CharacterSteps& steps, std::int16_t x) : steps_(&steps), pen_(x) {}

  void Add(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (const int edge = steps_->edge(byte)) extent_ = std::max(extent_, pen_ + edge);
    pen_ += steps_->advance(byte);
    extent_ = std::max(extent_, pen_);
  }
  void Add(std::string_view text) {
    for (const char c : text) Add(c);
  }
  long long extent() const { return extent_; }

 private:
  const CharacterSteps* steps_;
  long long pen_;
  long long extent_ = 0;
};

// LineMeasure of a whole line, at most the largest int.
int LineExtent(std::string_view line, std::int16_t x, std::int16_t spacing);

// Cuts lines of text, each handed over in pieces, into lines no wider than `width` columns
// (LineMeasure), each handed to `emit` as soon as it is complete: at the last space that keeps it
// within, the spaces there dropped. A word that alone is wider breaks between its characters, at
// least one to a line. A line that fits is handed on as it is, trailing spaces and all, and so is
// every line without a width; one of spaces only that does not fit becomes an empty line.
// Memory: the line being made, never the whole line of text.
class LineWrapper {
 public:
  // Each line made, with how far it reaches (LineMeasure).
  using Emit = std::function<void(std::string_view line, long long extent)>;

  LineWrapper(std::optional<int> width, std::int16_t x, std::int16_t spacing, Emit emit);

  // The next piece of the current line (no '\n' in it). False, with the rest not taken, once the
  // line being made would hold more than MaxLineBytes.
  bool Add(std::string_view piece);
  // Ends the current line; the next piece starts a new one.
  void End();
  // How far the line being made reaches, while it is kept whole (without a width: always).
  long long extent() const { return rawMeasure_.extent(); }

 private:
  void Feed(char c);
  void FinishWord();
  void Break(char c);
  void EmitLine(std::string_view line, long long extent);
  bool Fits(const LineMeasure& measure) const { return measure.extent() <= *width_; }
  LineMeasure Fresh() const { return {steps_, x_}; }

  CharacterSteps steps_;
  std::optional<int> width_;
  std::int16_t x_;
  Emit emit_;
  std::size_t emitted_ = 0;  // lines made of the current line of text
  // While the line of text fits it is kept whole.
  bool whole_ = true;
  std::string raw_;
  LineMeasure rawMeasure_;
  // Once it does not: the line being made, the spaces after its last word, the word being read.
  std::string current_;
  LineMeasure currentMeasure_;
  bool hasWord_ = false;
  std::size_t gap_ = 0;
  bool inWord_ = false;
  bool joining_ = false;  // the word may still join the line being made; it is held in `word_`
  std::string word_;
  LineMeasure trial_;  // the line being made with the gap and the word so far
};

// Where a line sits within `width` columns.
enum class Align { Left, Centre, Right };

// How far right a line covering `extent` columns moves to sit at `align` within `width`: none
// where it does not fit.
long long AlignShift(Align align, long long width, long long extent);

}  // namespace picture
