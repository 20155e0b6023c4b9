#include "tools/picture/text_picture.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "display/display.h"
#include "platform/os/printable.h"
#include "tools/picture/canvas.h"

namespace picture {
namespace {

constexpr long long Most16 = std::numeric_limits<std::int16_t>::max();

std::string TooWide() {
  return "the text needs a canvas more than " + std::to_string(MaxCanvasSide) +
         " columns wide (give --size to clip it)";
}

std::string TooTall() {
  return "the text needs a canvas more than " + std::to_string(MaxCanvasSide) +
         " rows high (give --size to clip it)";
}

bool ScaledFits(CanvasSize size, int scale, std::string& error) {
  const long long scaledPixels = static_cast<long long>(size.width) * size.height * scale * scale;
  if (scaledPixels <= MaxPicturePixels) return true;
  error = "the picture at scale " + std::to_string(scale) + " would be " +
          std::to_string(static_cast<long long>(size.width) * scale) + "x" +
          std::to_string(static_cast<long long>(size.height) * scale) + ", more pixels than " +
          std::to_string(MaxCanvasSide) + "x" + std::to_string(MaxCanvasSide);
  return false;
}

// The shown colours with the ink in place of colour 15 and the background in place of colour 0.
// The grey ramp's greys are fractions of the way from black to white, and stay those fractions of
// the way from the background to the ink.
vga::ScreenPalette WithColours(vga::ScreenPalette palette, const TextOptions& options) {
  const vga::Rgb8 ink = options.ink.value_or(palette[15]);
  const vga::Rgb8 background = options.background.value_or(palette[0]);
  if (options.palette == Palette::Vga) {
    palette[15] = ink;
    palette[0] = background;
    return palette;
  }
  const auto between = [](std::uint8_t from, std::uint8_t to, std::uint8_t grey) {
    return static_cast<std::uint8_t>(from + ((to - from) * grey + (to >= from ? 127 : -127)) / 255);
  };
  for (vga::Rgb8& colour : palette) {
    const std::uint8_t grey = colour.red;
    colour = {between(background.red, ink.red, grey), between(background.green, ink.green, grey),
              between(background.blue, ink.blue, grey)};
  }
  return palette;
}

}  // namespace

bool CheckPictureOptions(const TextOptions& options, std::string& error) {
  if (options.scale < 1 || options.scale > MaxScale) {
    error = "the scale must be 1 to " + std::to_string(MaxScale) + ", got " +
            std::to_string(options.scale);
    return false;
  }
  return !options.size || ScaledFits(*options.size, options.scale, error);
}

vga::ScreenPalette GreyScreenPalette() {
  vga::ScreenPalette palette = vga::StandardScreenPalette();
  for (int step = 0; step < GlyphRows; ++step) {
    const std::uint8_t level = GreyRamp(step);
    palette[static_cast<std::size_t>(GreyRampColour(step))] =
        vga::ShownColour({level, level, level});
  }
  return palette;
}

vga::ScreenPalette PictureColours(const TextOptions& options) {
  return WithColours(
      options.palette == Palette::Grey ? GreyScreenPalette() : vga::StandardScreenPalette(),
      options);
}

long long LineTop(const TextOptions& options, long long index) {
  return options.at.y + index * (GlyphRows + options.lineGap);
}

TextLayout::TextLayout(const TextOptions& options, Rules rules, std::string& error, Laid laid)
    : options_(options),
      rules_(rules),
      error_(error),
      laid_(std::move(laid)),
      wrapper_(options.width, options.at.x, options.spacing,
               [this](std::string_view line, long long extent) {
                 if (failed_ || pastCanvas_) return;
                 const long long index = next_++;
                 if (Reaches(index)) {
                   failed_ = !laid_(line, index, extent);
                   return;
                 }
                 // Lines move on in one direction: past the canvas they never come back.
                 const long long step = GlyphRows + options_.lineGap;
                 const long long top = LineTop(options_, index);
                 pastCanvas_ = step == 0 || (step > 0) == (top + GlyphRows > 0);
               }) {}

bool TextLayout::Reaches(long long index) const {
  const long long top = LineTop(options_, index);
  return top + GlyphRows > 0 && (!options_.size || top < options_.size->height);
}

bool TextLayout::Take(std::string_view piece) {
  if (piece.empty()) return true;
  lineBroken_ = false;
  if (!wrapper_.Add(piece)) {
    error_ = "a line of the text is longer than " + std::to_string(MaxLineBytes) +
             " bytes, the most a line may hold";
    return false;
  }
  // Unwrapped and unclipped, a line that reaches the canvas's rows is too wide as soon as it grows
  // past the largest canvas; one above them is dropped whatever its width.
  if (rules_.limitWidth && !options_.width && !options_.size && Reaches(next_) &&
      wrapper_.extent() > MaxCanvasSide) {
    error_ = TooWide();
    return false;
  }
  return !failed_;
}

bool TextLayout::EndLine() {
  wrapper_.End();
  return !failed_;
}

bool TextLayout::Add(std::string_view piece) {
  if (failed_) return false;
  if (pastCanvas_) return true;  // read, and dropped
  if (std::exchange(carriageReturn_, false) && !piece.starts_with('\n') && !Take("\r")) {
    return false;
  }
  for (std::size_t start = 0; start < piece.size();) {
    const std::size_t end = piece.find('\n', start);
    std::string_view line = piece.substr(start, end == piece.npos ? piece.npos : end - start);
    if (line.ends_with('\r')) {
      // "\r\n" ends a line as "\n" does; a '\r' at the end of the piece waits for the next byte.
      line.remove_suffix(1);
      carriageReturn_ = end == piece.npos;
    }
    if (!Take(line)) return false;
    if (end == piece.npos) break;
    if (!EndLine()) return false;
    if (pastCanvas_) return true;
    lineBroken_ = true;
    start = end + 1;
  }
  return true;
}

bool TextLayout::End() {
  if (failed_) return false;
  if (std::exchange(carriageReturn_, false) && !Take("\r")) return false;
  if (pastCanvas_ || (lineBroken_ && rules_.dropFinalNewline)) return true;
  return EndLine();
}

PlacedLine Place(const TextOptions& options, long long widest, std::string_view text,
                 long long index, long long extent) {
  const long long width = options.width  ? *options.width
                          : options.size ? options.size->width
                                         : widest;
  const long long shift = AlignShift(options.align, width, extent);
  const long long pen = options.at.x + shift;
  return {text, static_cast<std::int16_t>(std::min(pen, Most16)), LineTop(options, index),
          extent + shift, pen <= Most16};
}

KeptLines::KeptLines(const TextOptions& options, bool picture, std::string& error)
    : options_(options), picture_(picture), error_(error) {}

bool KeptLines::Add(std::string_view line, long long index, long long extent) {
  if (text_.size() + line.size() + (lines_.size() + 1) * sizeof(Line) > MaxKeptBytes) {
    error_ = "the text is more than " + std::to_string(MaxKeptBytes) +
             " bytes, the most a picture or a file of text art keeps (--format txt or ansi to "
             "standard output takes any length)";
    return false;
  }
  if (picture_ && !options_.size) {
    // Placed within its own width where the alignment needs the widest line: it cannot then
    // reach further than that line.
    const PlacedLine placed = Place(options_, extent, line, index, extent);
    if (placed.reach > MaxCanvasSide) {
      error_ = TooWide();
      return false;
    }
    if (placed.top + GlyphRows > MaxCanvasSide) {
      error_ = TooTall();
      return false;
    }
  }
  text_.append(line);
  lines_.push_back({text_.size(), index, extent});
  widest_ = std::max(widest_, extent);
  return true;
}

void KeptLines::ForEach(const std::function<void(const PlacedLine&)>& visit) const {
  std::size_t begin = 0;
  for (const Line& line : lines_) {
    const std::string_view text = std::string_view(text_).substr(begin, line.end - begin);
    visit(Place(options_, widest_, text, line.index, line.extent));
    begin = line.end;
  }
}

std::optional<TextPicture> KeptLines::Draw() const {
  CanvasSize size = options_.size.value_or(CanvasSize{1, GlyphRows});
  if (!options_.size) {
    ForEach([&](const PlacedLine& line) {
      size.width = std::max<int>(size.width, static_cast<int>(line.reach));
      size.height = std::max<int>(size.height, static_cast<int>(line.top + GlyphRows));
    });
  }
  if (!ScaledFits(size, options_.scale, error_)) return std::nullopt;
  // Every line kept reaches the canvas's rows, so its top lies within 16 bits.
  Canvas canvas(size.width, size.height);
  ForEach([&](const PlacedLine& line) {
    if (!line.drawable) return;
    WalkGlyphText(line.text, line.x, static_cast<std::int16_t>(line.top), options_.colour,
                  options_.spacing, canvas);
  });
  TextPicture picture;
  picture.canvas = std::move(canvas).TakePixels();
  picture.scale = options_.scale;
  picture.palette = PictureColours(options_);
  picture.transparentBackground = options_.transparentBackground;
  return picture;
}

namespace {

// The span walk's sink for the rows a RowStream holds: the canvas's drawing rules.
struct HeldRows {
  vga::Framebuffer& rows;
  std::uint8_t& colour;
  void SetColour(std::int16_t value) { colour = static_cast<std::uint8_t>(value & 0xFF); }
  void Run(std::int16_t x1, std::int16_t x2, std::int16_t y) {
    vga::FillSpan(rows, x1, x2, y, colour);
  }
};

}  // namespace

RowStream::RowStream(const TextOptions& options, std::string& error, Row row)
    : options_(options), error_(error), row_(std::move(row)), step_(GlyphRows + options.lineGap) {}

bool RowStream::Line(const PlacedLine& line) {
  int width = 0;
  if (options_.size) {
    width = options_.size->width;
  } else {
    // Lines that move up or stay in place can draw on every row until the last: all are held.
    if (line.reach > MaxCanvasSide) {
      error_ = TooWide();
      return false;
    }
    if (step_ <= 0 && line.top + GlyphRows > MaxCanvasSide) {
      error_ = TooTall();
      return false;
    }
    width = std::max(1, static_cast<int>(line.reach));
  }
  const long long bottom = line.top + GlyphRows;
  Hold(line.top, bottom, width);
  if (step_ > 0) Hand(line.top);  // no later line reaches above this one's top
  height_ = std::max(height_, bottom);
  lastWidth_ = width;
  if (line.drawable) {
    HeldRows sink{held_, colour_};
    WalkGlyphText(line.text, line.x, static_cast<std::int16_t>(line.top - first_), options_.colour,
                  options_.spacing, sink);
  }
  // The next line starts `step_` rows lower: the rows above it are done (the gap's rows wait for
  // the line below them, whose width they take).
  if (step_ > 0) Hand(line.top + std::min<long long>(step_, GlyphRows));
  return true;
}

void RowStream::End() {
  const long long height = options_.size ? options_.size->height : height_;
  Hold(height, height, lastWidth_);
  Hand(height);
}

// Rows up to `end` held (new ones `width` wide), and those from `from` at least `width` wide.
void RowStream::Hold(long long from, long long end, int width) {
  if (options_.size) end = std::min<long long>(end, options_.size->height);
  if (width > held_.width) {
    vga::Framebuffer wider;
    vga::ResetFramebuffer(wider, width, held_.height);
    for (int y = 0; y < held_.height; ++y) {
      std::copy_n(held_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * held_.width, held_.width,
                  wider.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    held_ = std::move(wider);
  }
  const long long rows = end - first_;
  if (rows > held_.height) {
    held_.pixels.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(held_.width));
    held_.height = static_cast<int>(rows);
    widths_.resize(static_cast<std::size_t>(rows), width);
  }
  for (long long y = std::max(from, first_); y < end; ++y) {
    int& rowWidth = widths_[static_cast<std::size_t>(y - first_)];
    rowWidth = std::max(rowWidth, width);
  }
}

// The rows above `end` handed on and let go.
void RowStream::Hand(long long end) {
  const long long count = std::min<long long>(end - first_, held_.height);
  if (count <= 0) return;
  for (long long y = 0; y < count; ++y) {
    const auto start = static_cast<std::size_t>(y) * static_cast<std::size_t>(held_.width);
    row_(std::span<const std::uint8_t>(held_.pixels)
             .subspan(start, static_cast<std::size_t>(widths_[static_cast<std::size_t>(y)])));
  }
  held_.pixels.erase(held_.pixels.begin(),
                     held_.pixels.begin() + static_cast<std::ptrdiff_t>(count) * held_.width);
  widths_.erase(widths_.begin(), widths_.begin() + static_cast<std::ptrdiff_t>(count));
  held_.height -= static_cast<int>(count);
  first_ += count;
}

platform::Result<TextPicture> DrawTextPicture(std::string_view text, const TextOptions& options) {
  std::string error;
  if (!CheckPictureOptions(options, error)) return platform::Error{error};
  KeptLines kept(options, /*picture=*/true, error);
  TextLayout layout(options, {}, error,
                    [&](std::string_view line, long long index, long long extent) {
                      return kept.Add(line, index, extent);
                    });
  if (!layout.Add(text) || !layout.End()) return platform::Error{error};
  std::optional<TextPicture> picture = kept.Draw();
  if (!picture) return platform::Error{error};
  return std::move(*picture);
}

CanvasSize TextExtent(std::string_view text, const TextOptions& options) {
  constexpr long long Most = std::numeric_limits<int>::max();
  long long width = 1;
  long long height = GlyphRows;
  std::string ignored;  // a line too long to lay out ends the count
  TextLayout layout(options, {.limitWidth = false}, ignored,
                    [&](std::string_view line, long long index, long long extent) {
                      const PlacedLine placed = Place(options, extent, line, index, extent);
                      width = std::max(width, placed.reach);
                      height = std::max(height, placed.top + GlyphRows);
                      return true;
                    });
  if (layout.Add(text)) layout.End();
  return {static_cast<int>(std::min(Most, width)), static_cast<int>(std::min(Most, height))};
}

vga::Framebuffer ScaledPixels(const TextPicture& picture) {
  const vga::Framebuffer& canvas = picture.canvas;
  const int scale = picture.scale;
  vga::Framebuffer scaled;
  scaled.width = canvas.width * scale;
  scaled.height = canvas.height * scale;
  scaled.pixels.reserve(static_cast<std::size_t>(scaled.width) * scaled.height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(scaled.width));
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(x) * scale, scale,
                  vga::PixelAt(canvas, x, y));
    }
    for (int copy = 0; copy < scale; ++copy) {
      scaled.pixels.insert(scaled.pixels.end(), row.begin(), row.end());
    }
  }
  return scaled;
}

namespace {

// The slots of GlyphlessCharacters' set: a code point, or past them a byte that is no UTF-8.
constexpr std::size_t CodePoints = 0x110000;

// The bytes a sequence with this lead byte takes, 1 for any other byte.
std::size_t SequenceLength(unsigned char lead) {
  return lead >= 0xC2 && lead <= 0xDF   ? 2
         : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                        : 1;
}

}  // namespace

void GlyphlessCharacters::Add(std::string_view piece) {
  std::string joined;
  if (!carried_.empty()) {
    joined = std::exchange(carried_, {}).append(piece);
    piece = joined;
  }
  // A sequence cut off at the piece's end waits for the rest, and so does a '\r' that a '\n'
  // may follow (the two end a line).
  if (piece.ends_with('\r')) {
    carried_ = "\r";
    piece.remove_suffix(1);
  }
  for (std::size_t back = 1; carried_.empty() && back <= 3 && back <= piece.size(); ++back) {
    const auto lead = static_cast<unsigned char>(piece[piece.size() - back]);
    if (lead < 0xC0) continue;
    if (SequenceLength(lead) > back) {
      carried_ = piece.substr(piece.size() - back);
      piece.remove_suffix(back);
    }
    break;
  }
  Scan(piece);
}

std::vector<std::string> GlyphlessCharacters::End() {
  Scan(std::exchange(carried_, {}));
  return std::move(missing_);
}

void GlyphlessCharacters::Scan(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = os::Utf8Length(text.substr(i));
    std::size_t slot = CodePoints + byte;
    if (length > 0) {
      slot = byte & (0x7Fu >> length);
      for (std::size_t k = 1; k < length; ++k) {
        slot = slot << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
      }
    }
    const std::string_view character = text.substr(i, std::max<std::size_t>(1, length));
    i += character.size();
    const bool lineEnd = byte == '\n' || (byte == '\r' && text.substr(i).starts_with('\n'));
    if (byte == ' ' || lineEnd || GlyphIndex(byte) || !seen_.insert(slot).second) continue;
    missing_.emplace_back(character);
  }
}

std::vector<std::string> CharactersWithoutGlyph(std::string_view text) {
  GlyphlessCharacters characters;
  characters.Add(text);
  return characters.End();
}

}  // namespace picture
