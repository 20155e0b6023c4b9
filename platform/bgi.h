// The graphics library operations the program draws with, and its built-in display driver.
#pragma once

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
