// The graphics library operations the program draws with, and its built-in display driver.
#pragma once

#include <algorithm>
#include <cstdint>

// Driver and mode numbers InitGraph understands: VGA 640x480 with 16 colours.
inline constexpr std::int16_t VGA = 9;
inline constexpr std::int16_t VGAHi = 2;

// The EGAVGA display driver image, linked into the program so no driver file is needed.
extern const std::uint8_t EgaVgaDriver[];

// Makes `driver` the driver InitGraph uses. Returns its driver number when the image is sound,
// a negative error code when its header is damaged.
std::int16_t RegisterBGIdriver(const void* driver);

// Enters graphics mode `graphMode` of `graphDriver` on the first device that opens, with a blank
// screen, the standard palette and current colour 15. On failure graphDriver receives a negative
// error code and the library stays out of graphics mode; nothing else reports it.
void InitGraph(std::int16_t& graphDriver, std::int16_t& graphMode, const char* pathToDriver);

// Sets the current drawing colour; the low byte is kept and drawn by its low four bits.
// Outside graphics mode: the library's error message and exit status 1.
void SetColor(std::int16_t colour);

// Draws a line in the current colour, both ends included, clipped to the screen.
// Outside graphics mode: the library's error message and exit status 1.
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// Leaves graphics mode and returns the device to the text mode it had before InitGraph.
void CloseGraph();

namespace bgi {

// SetColor and Line for a caller that draws many horizontal runs in one go (the glyph font's
// text), doing exactly what those calls do in the same order: the graphics-mode guard is met at
// the first of them, as that call's would be, and not again, since nothing in between can leave
// graphics mode; a run the caller knows to lie inside the screen is drawn without clipping.
class Lines {
 public:
  void SetColor(std::int16_t colour) {
    if (pixels_ == nullptr) Begin();
    colour_ = static_cast<std::uint8_t>(colour & 0xFF);
    *current_ = colour_;
  }
  // Line(x1, y, x2, y) with x1 <= x2.
  void Line(std::int16_t x1, std::int16_t x2, std::int16_t y) {
    if (pixels_ == nullptr) Begin();
    if (y < 0 || y >= height_) return;
    const int first = std::max<int>(x1, 0);
    const int last = std::min<int>(x2, width_ - 1);
    if (first <= last) Fill(first, last, y);
  }
  // The same for a run with 0 <= x1 <= x2 < Width() and 0 <= y < Height().
  void LineInside(int x1, int x2, int y) {
    if (pixels_ == nullptr) Begin();
    Fill(x1, x2, y);
  }
  // The screen's size, for telling what lies inside it: meets the guard too.
  int Width() {
    if (pixels_ == nullptr) Begin();
    return width_;
  }
  int Height() {
    if (pixels_ == nullptr) Begin();
    return height_;
  }

 private:
  void Begin();  // the guard, then the screen and the current colour
  void Fill(int x1, int x2, int y) {
    std::uint8_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * width_;
    std::fill(row + x1, row + x2 + 1, static_cast<std::uint8_t>(colour_ & 0x0F));
  }

  std::uint8_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::uint8_t colour_ = 0;
  std::uint8_t* current_ = nullptr;  // the library's current colour, kept as SetColor keeps it
};

}  // namespace bgi
