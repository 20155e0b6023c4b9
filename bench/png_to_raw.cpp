// Turns a palette PNG into what minimal_png_writer reads: 48 palette bytes, then the indices.
#include <cstdio>
#include <string>

#include "platform/png/png_file.h"

// Loads and checks the whole image before opening the output, so an unreadable PNG or a wrong
// palette leaves an existing raw file untouched.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_to_raw IN.png OUT.raw\n");
    return 2;
  }
  const auto image = png::ReadPng(argv[1]);
  if (!image) {
    std::fprintf(stderr, "png_to_raw: %s\n", image.error().c_str());
    return 1;
  }
  // Sixteen colours at three bytes each fill exactly 48 bytes; another count would shift the
  // indices behind them.
  if (image->palette.size() != 16) {
    std::fprintf(stderr, "png_to_raw: %s has %zu colours, not 16\n", argv[1],
                 image->palette.size());
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  for (const vga::Rgb8& colour : image->palette) {
    std::fputc(colour.red, out);
    std::fputc(colour.green, out);
    std::fputc(colour.blue, out);
  }
  std::fwrite(image->indices.data(), 1, image->indices.size(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
