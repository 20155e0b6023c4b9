#include "platform/devices/terminal/sixel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string>
#include <vector>

#include "platform/devices/terminal/sequences.h"

namespace terminal {
namespace {

constexpr int Colours = static_cast<int>(std::tuple_size_v<vga::ScreenPalette>);

// The sixels of one band of the image, split by colour: for each colour and column, the rows
// (bit 0 the top one) whose pixel has that colour.
class Band {
 public:
  explicit Band(int width) : width_(width), bits_(static_cast<std::size_t>(width) * Colours) {}

  // The band of `rows` rows from row `top` of the framebuffer.
  void Read(const vga::Framebuffer& framebuffer, int top, int rows) {
    std::fill(bits_.begin(), bits_.end(), 0);
    pixels_.fill(0);
    end_.fill(0);
    const auto width = static_cast<std::size_t>(width_);
    for (int row = 0; row < rows; ++row) {
      const std::uint8_t* pixel = &framebuffer.pixels[static_cast<std::size_t>(top + row) * width];
      const auto bit = static_cast<std::uint8_t>(1 << row);
      // Run by run of one colour: most of a picture is long runs.
      for (std::size_t x = 0; x < width;) {
        const std::uint8_t c = pixel[x];
        std::size_t next = x + 1;
        while (next < width && pixel[next] == c) ++next;
        std::uint8_t* line = &bits_[c * width];
        for (std::size_t i = x; i < next; ++i) line[i] |= bit;
        pixels_[c] += static_cast<int>(next - x);
        end_[c] = std::max(end_[c], static_cast<int>(next));
        x = next;
      }
    }
  }

  // Pixels of colour `c` left out, as if the band had none.
  void Drop(int c) {
    pixels_[static_cast<std::size_t>(c)] = 0;
    end_[static_cast<std::size_t>(c)] = 0;
  }

  std::span<const std::uint8_t> Line(int c) const {
    return {bits_.data() + static_cast<std::size_t>(c) * width_, static_cast<std::size_t>(width_)};
  }
  // How many pixels have colour `c`.
  int Pixels(int c) const { return pixels_[static_cast<std::size_t>(c)]; }
  // One past the last column holding colour `c`; 0 where none does.
  int End(int c) const { return end_[static_cast<std::size_t>(c)]; }

 private:
  int width_;
  std::vector<std::uint8_t> bits_;  // colour by colour, a line of `width_` sixels each
  std::array<int, Colours> pixels_{};
  std::array<int, Colours> end_{};
};

// Work space for one colour's line, kept across lines so that no line allocates.
struct LineSpace {
  std::vector<int> cost;   // bytes of the cheapest encoding of the first n columns
  std::vector<int> start;  // where that encoding's last piece starts
  std::vector<int> pieces;
};

// Appends `count` copies of the sixel `bits`, as a repeat when that is shorter.
void AppendRun(std::string& out, int count, int bits) {
  const char sixel = static_cast<char>('?' + bits);
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// One colour's line across the band, as few bytes as its sixels allow. Layers drawn later paint
// over this one, so a column may set more rows than the colour's own: any row except those an
// earlier layer has painted (`painted`), which must keep their colour. A stretch of columns can
// then be one repeat of the union of its rows wherever that union avoids the painted rows; the
// cheapest split into such repeats and single sixels is found column by column, knowing that the
// cheapest encoding of a prefix never gets shorter as the prefix grows, so each repeat length's
// digit count only needs its longest stretch.
void AppendLine(std::string& out, std::span<const std::uint8_t> own,
                std::span<const std::uint8_t> painted, int end, LineSpace& space) {
  const auto union_ = [&](int from, int to) {
    int bits = 0;
    for (int x = from; x < to; ++x) bits |= own[static_cast<std::size_t>(x)];
    return bits;
  };
  if (std::all_of(painted.begin(), painted.begin() + end, [](std::uint8_t b) { return b == 0; })) {
    AppendRun(out, end, union_(0, end));  // nothing to keep: one repeat
    return;
  }
  space.cost.assign(static_cast<std::size_t>(end) + 1, 0);
  space.start.assign(static_cast<std::size_t>(end) + 1, 0);
  // Per row: the last column so far where the colour has it and where an earlier layer has it.
  // A colour and an earlier layer never share a pixel, so a row set in one column moves the first
  // start a repeat may have past the other's last column of that row.
  std::array<int, SixelBandHeight> lastOwn;
  std::array<int, SixelBandHeight> lastPainted;
  lastOwn.fill(-1);
  lastPainted.fill(-1);
  int first = 0;  // the first column a repeat ending at x may start at
  for (int x = 0; x < end; ++x) {
    const auto column = static_cast<std::size_t>(x);
    for (unsigned rows = own[column]; rows != 0; rows &= rows - 1) {
      const auto row = static_cast<std::size_t>(std::countr_zero(rows));
      lastOwn[row] = x;
      first = std::max(first, lastPainted[row] + 1);
    }
    for (unsigned rows = painted[column]; rows != 0; rows &= rows - 1) {
      const auto row = static_cast<std::size_t>(std::countr_zero(rows));
      lastPainted[row] = x;
      first = std::max(first, lastOwn[row] + 1);
    }
    const int e = x + 1;
    int best = space.cost[column] + 1;  // a sixel of its own
    int bestStart = x;
    for (int digits = 1, shortest = 4, longest = 9; shortest <= e - first;
         ++digits, shortest = longest + 1, longest = longest * 10 + 9) {
      const int start = std::max(first, e - longest);
      const int cost = space.cost[static_cast<std::size_t>(start)] + 2 + digits;
      if (cost < best) {
        best = cost;
        bestStart = start;
      }
    }
    space.cost[static_cast<std::size_t>(e)] = best;
    space.start[static_cast<std::size_t>(e)] = bestStart;
  }
  space.pieces.clear();
  for (int e = end; e > 0; e = space.start[static_cast<std::size_t>(e)]) space.pieces.push_back(e);
  int from = 0;
  for (auto piece = space.pieces.rbegin(); piece != space.pieces.rend(); ++piece) {
    AppendRun(out, *piece - from, union_(from, *piece));
    from = *piece;
  }
}

// The band's colours painted in `order`, each over what the earlier ones left.
void AppendBand(std::string& out, const Band& band, std::span<const int> order,
                std::vector<std::uint8_t>& painted, LineSpace& space) {
  bool first = true;
  for (const int colour : order) {
    if (!first) out += '$';
    first = false;
    out += '#';
    out += std::to_string(colour);
    const std::span<const std::uint8_t> own = band.Line(colour);
    AppendLine(out, own, painted, band.End(colour), space);
    for (std::size_t x = 0; x < static_cast<std::size_t>(band.End(colour)); ++x) {
      painted[x] |= own[x];
    }
  }
}

}  // namespace

int SixelPercent(std::uint8_t level) {
  return (level * 100 + 127) / 255;
}

std::string SixelImage(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                       bool transparentBackground) {
  const int width = framebuffer.width;
  const int height = framebuffer.height;
  // Two orders of painting, the shorter kept for each band: the commonest colour first (in one
  // repeat, as a fill) and the rest drawn over it; or the brightest first, so that in the
  // demo's shaded letters each darker colour may cover the brighter ones' rows.
  std::array<int, Colours> brightest;
  for (int c = 0; c < Colours; ++c) brightest[static_cast<std::size_t>(c)] = c;
  const auto brightness = [&](int c) {
    const vga::Rgb8& colour = palette[static_cast<std::size_t>(c)];
    return colour.red + colour.green + colour.blue;
  };
  std::stable_sort(brightest.begin(), brightest.end(),
                   [&](int a, int b) { return brightness(a) > brightness(b); });

  Band band(width);
  std::vector<std::uint8_t> painted(static_cast<std::size_t>(width));
  LineSpace space;
  std::array<std::string, 2> tried;
  std::array<std::vector<int>, 2> orders;
  std::array<bool, Colours> used{};
  std::string bands;
  for (int top = 0; top < height; top += SixelBandHeight) {
    band.Read(framebuffer, top, std::min(SixelBandHeight, height - top));
    if (transparentBackground) band.Drop(0);
    orders[1].clear();
    for (const int c : brightest) {
      if (band.Pixels(c) > 0) orders[1].push_back(c);
      used[static_cast<std::size_t>(c)] |= band.Pixels(c) > 0;
    }
    orders[0] = orders[1];
    std::stable_sort(orders[0].begin(), orders[0].end(),
                     [&](int a, int b) { return band.Pixels(a) > band.Pixels(b); });
    const int tries = orders[0] == orders[1] ? 1 : 2;
    for (int i = 0; i < tries; ++i) {
      tried[i].clear();
      // The transparent pixels count as painted: no layer may touch them.
      if (transparentBackground) {
        const std::span<const std::uint8_t> clear = band.Line(0);
        std::copy(clear.begin(), clear.end(), painted.begin());
      } else {
        std::fill(painted.begin(), painted.end(), 0);
      }
      AppendBand(tried[i], band, orders[i], painted, space);
    }
    // Bands are separated by graphics newlines; none after the last, which could scroll.
    if (top > 0) bands += '-';
    bands += tried[tries == 2 && tried[1].size() < tried[0].size() ? 1 : 0];
  }

  // Transparent background (P2=1): pixels never painted show the terminal's. Every pixel is
  // painted by its colour, except those of colour index 0 with `transparentBackground`. Only
  // the colours the image has get a register.
  std::string out = std::string(sequences::DeviceControlString) + "0;1;0q\"1;1;" +
                    std::to_string(width) + ";" + std::to_string(height);
  for (int c = 0; c < Colours; ++c) {
    if (!used[static_cast<std::size_t>(c)]) continue;
    const vga::Rgb8& colour = palette[static_cast<std::size_t>(c)];
    out += "#" + std::to_string(c) + ";2;" + std::to_string(SixelPercent(colour.red)) + ";" +
           std::to_string(SixelPercent(colour.green)) + ";" +
           std::to_string(SixelPercent(colour.blue));
  }
  out += bands;
  out += sequences::StringTerminator;
  return out;
}

}  // namespace terminal
