#include "platform/devices/terminal/cell_writer.h"

#include <array>

#include "platform/devices/terminal/sequences.h"

namespace terminal {
namespace {

constexpr std::string_view Blank = " ";
constexpr std::string_view FullBlock = "\u2588";

// "38;2;r;g;b" or "38;5;n" (48 for the background), or the terminal's own background.
void AppendColour(std::string& out, int base, std::optional<TerminalColour> colour,
                  ColourDepth depth) {
  if (!colour) {
    out += sequences::DefaultBackground;
    return;
  }
  out += std::to_string(base);
  if (depth == ColourDepth::Direct) {
    out += ";2;" + std::to_string((*colour >> 16) & 0xFF) + ";" +
           std::to_string((*colour >> 8) & 0xFF) + ";" + std::to_string(*colour & 0xFF);
  } else {
    out += ";5;" + std::to_string(*colour);
  }
}

}  // namespace

std::string_view HalfBlock(bool upper, bool lower) {
  static constexpr std::array<std::string_view, 4> Halves = {Blank, "\u2580", "\u2584", FullBlock};
  return Halves[(upper ? 1 : 0) | (lower ? 2 : 0)];
}

CellWriter::CellWriter(ColourDepth depth, bool trimBlanks)
    : depth_(depth), trimBlanks_(trimBlanks) {}

void CellWriter::Cell(std::string_view symbol, std::optional<TerminalColour> foreground,
                      std::optional<TerminalColour> background) {
  const bool inks = symbol != Blank;
  const bool needsForeground = inks && foreground && foreground != foreground_;
  const bool needsBackground = symbol != FullBlock && background != background_;
  if (needsForeground || needsBackground) {
    std::string parameters;
    if (needsForeground) {
      AppendColour(parameters, 38, foreground, depth_);
      foreground_ = foreground;
    }
    if (needsBackground) {
      if (needsForeground) parameters += ';';
      AppendColour(parameters, 48, background, depth_);
      background_ = background;
    }
    out_ += sequences::SelectGraphicRendition(parameters);
  }
  out_ += symbol;
  if (!trimBlanks_ || inks || background_) kept_ = out_.size();
}

void CellWriter::EndRow(std::string_view lineEnd) {
  out_.resize(kept_);
  out_ += sequences::ResetAttributes;
  out_ += lineEnd;
  kept_ = out_.size();
  foreground_.reset();
  background_.reset();
}

std::string CellWriter::TakeRows() {
  std::string rows = std::move(out_);
  out_.clear();
  kept_ = 0;
  return rows;
}

}  // namespace terminal
