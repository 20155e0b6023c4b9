#include "tools/picture_output.h"

#include <unistd.h>

#include <vector>

#include "platform/devices/terminal/terminal.h"
#include "platform/png/palette_png.h"
#include "tools/command_line.h"
#include "tools/text_formats.h"

namespace tools {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Encoded(const TextPicture& picture, Format format) {
  switch (format) {
    case Format::Txt:
      return Bytes(TextArt(picture));
    case Format::Ansi:
      return Bytes(AnsiArt(picture));
    case Format::Svg:
      return Bytes(Svg(picture));
    case Format::Png:
      break;
  }
  return Succeeded(
      png::EncodePalettePng(ScaledPixels(picture), picture.palette, picture.transparentBackground));
}

}  // namespace

ValueKind<Format> PictureFormatValue() {
  return ChoiceValue<Format>(
      {{"png", Format::Png}, {"txt", Format::Txt}, {"ansi", Format::Ansi}, {"svg", Format::Svg}});
}

PictureOutput::PictureOutput(const std::optional<std::string>& output, std::optional<Format> format)
    : output_(output), format_(format) {
  // A PNG is never sent to a terminal.
  const bool toTerminal = !output_ && isatty(STDOUT_FILENO);
  if (toTerminal && format_ == Format::Png) {
    throw UsageError("--format png: standard output is a terminal (give -o FILE)");
  }
  shownOnTerminal_ = toTerminal && !format_;
}

void PictureOutput::Write(const TextPicture& picture,
                          std::optional<terminal::TerminalMode> mode) const {
  if (shownOnTerminal_) {
    Succeeded(terminal::ShowPictureInTerminal(picture.canvas, picture.palette, mode,
                                              picture.transparentBackground,
                                              {.bannerScale = picture.scale}));
    return;
  }
  const Format chosen = format_.value_or(output_ ? Format::Png : Format::Txt);
  WriteOutput(output_.value_or("-"), Encoded(picture, chosen));
}

}  // namespace tools
