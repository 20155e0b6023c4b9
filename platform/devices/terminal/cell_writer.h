// Character cells in colour as a terminal takes them: the colour changes each cell needs and no
// more, shared by the terminal display and the text art the tool writes. Nothing native: the
// web build links it with the text formats, though it writes no text art.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/devices/terminal/capabilities.h"
#include "platform/vga/vga.h"

namespace terminal {

// A colour as the terminal is told it: 0xRRGGBB in 24-bit colour, else an index of the
// 256-colour palette (of its first 16 colours with ColourDepth::Indexed16).
using TerminalColour = int;

struct Colour {
  double red = 0;
  double green = 0;
  double blue = 0;
};

// The index of the colour in `palette` (at most 256 long) nearest to `colour`, the lowest such
// index on a tie.
std::uint8_t NearestIndex(std::span<const vga::Rgb8> palette, const Colour& colour);

// `colour` at `depth`: itself, the nearest of the 256-colour palette's 240 fixed colours, or the
// nearest of the 16 as the VGA's text mode shows them.
TerminalColour TerminalColourOf(const Colour& colour, ColourDepth depth);

// " ", "▀", "▄" or "█": the half blocks that ink the upper and the lower half of a cell.
std::string_view HalfBlock(bool upper, bool lower);

class CellWriter {
 public:
  // `trimBlanks`: a row ends at its last cell that shows anything (text art); else every cell
  // is written.
  CellWriter(ColourDepth depth, bool trimBlanks);

  // One cell: `symbol` inked in `foreground` over `background` (none: the terminal's own, SGR
  // 39 and 49). A blank takes no foreground and a full block no background.
  void Cell(std::string_view symbol, std::optional<TerminalColour> foreground,
            std::optional<TerminalColour> background);

  // Ends the row with the attributes reset, then `lineEnd`; the next row starts from the
  // terminal's defaults.
  void EndRow(std::string_view lineEnd);

  std::string& bytes() { return out_; }

  // The rows ended so far, handed over; the writer goes on from nothing. Only between rows.
  std::string TakeRows();

 private:
  ColourDepth depth_;
  bool trimBlanks_;
  std::string out_;
  std::size_t kept_ = 0;                      // bytes up to the row's last cell that shows anything
  std::optional<TerminalColour> foreground_;  // none: the terminal's own
  std::optional<TerminalColour> background_;
};

}  // namespace terminal
