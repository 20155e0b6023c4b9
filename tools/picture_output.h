// Where a command's picture goes: with -o, a PNG file or standard output; without, the terminal.
#pragma once

#include <optional>
#include <string>

namespace tools {

// Before anything is drawn: a UsageError when `output` names no file or a terminal, or when there
// is none and standard output is no terminal to show the picture on.
void CheckPictureOutput(const std::optional<std::string>& output);

// The canvas as it is now, through its current palette, as a palette PNG to `output`, or shown in
// the terminal when there is none. Throws Failure.
void PresentCanvas(const std::optional<std::string>& output);

}  // namespace tools
