// Where a command's picture goes, the same for `render` and `sheet`: without -o a terminal shows
// it and anything else gets text art; -o FILE gets the format its extension names (.png, .txt,
// .ans, .svg), a PNG where it has none (- for standard output); --format chooses another form.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/devices/terminal/modes.h"
#include "platform/os/output_file.h"
#include "tools/cli/command_line.h"
#include "tools/picture/text_picture.h"

namespace commands {

// How a picture is written: a PNG, text art, text art in colour, SVG.
enum class Format { Png, Txt, Ansi, Svg };

// The --format option of a command whose picture goes where PictureOutput sends it; `what` names
// the picture in the help ("picture", "sheet").
cli::Option FormatOption(const std::string& what, std::function<void(Format)> store);

// The --colours option: how many colours the ansi text art and symbols on a terminal use.
cli::Option ColoursOption(std::function<void(terminal::ColourDepth)> store);

// Where the picture goes, checked before anything is drawn: a UsageError when a PNG would reach
// a terminal, whatever name leads there.
struct PictureOutput {
  // `colours`: as many as the terminal shows (as its environment tells, also for ansi into a
  // pipe or file) where not given.
  PictureOutput(const std::optional<std::string>& output, std::optional<Format> format,
                std::optional<terminal::ColourDepth> colours = std::nullopt);

  // Whether the picture is written to standard output, where a terminal's width applies.
  bool toStandardOutput() const { return !output_ || *output_ == "-"; }

  // The form of text art written, where the picture goes out as text art (not shown on a
  // terminal), else none.
  std::optional<Format> textArt() const;
  // The colours of ansi text art: --colours', else as many as the environment's terminal shows.
  terminal::ColourDepth ansiColours() const;

  // The columns a text is wrapped to unless told: the terminal's where the picture is shown on
  // one, 80 for text art (as figlet's), none for a PNG or an SVG.
  std::optional<int> defaultColumns() const;

  // Text art made while it is written, by `produce` (called once for standard output, maybe
  // twice for a file). Throws Failure.
  void WriteArt(const os::Producer& produce) const;

  // Writes or shows the picture (on a terminal in `mode` or its best, a picture pixel a column
  // wide and half a row tall at the picture's scale). Throws Failure.
  void Write(const picture::TextPicture& picture, std::optional<terminal::TerminalMode> mode) const;

 private:
  // The format written where the picture is not shown on a terminal: png with -o, else txt.
  Format chosen() const { return format_.value_or(output_ ? Format::Png : Format::Txt); }

  std::optional<std::string> output_;
  std::optional<Format> format_;
  std::optional<terminal::ColourDepth> colours_;
  bool shownOnTerminal_ = false;
};

}  // namespace commands
