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
  std::string error;
  auto png = png::EncodePalettePng(ScaledPixels(picture), picture.palette, error,
                                   picture.transparentBackground);
  if (!png) throw Failure(error);
  return std::move(*png);
}

}  // namespace

Format ParseFormat(const std::string& text) {
  if (text == "png") return Format::Png;
  if (text == "txt") return Format::Txt;
  if (text == "ansi") return Format::Ansi;
  if (text == "svg") return Format::Svg;
  throw UsageError("--format: expected png, txt, ansi or svg, got " + Quoted(text));
}

PictureOutput::PictureOutput(const std::optional<std::string>& output, std::optional<Format> format)
    : output_(output), format_(format) {
  if (output_ && output_->empty()) throw UsageError("-o: expected a file name");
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
    std::string error;
    if (!terminal::ShowPictureInTerminal(picture.canvas, picture.palette, mode,
                                         picture.transparentBackground,
                                         {.bannerScale = picture.scale}, error)) {
      throw Failure(error);
    }
    return;
  }
  const Format chosen = format_.value_or(output_ ? Format::Png : Format::Txt);
  WriteOutput(output_.value_or("-"), Encoded(picture, chosen));
}

}  // namespace tools
