// The floor for `varnok52 screenshot`: a program that only writes a 640x480 palette PNG with
// libpng. It reads the palette (48 bytes) and the colour indices from a raw file first.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: minimal_png_writer RAW OUT.png\n");
    return 2;
  }
  std::vector<unsigned char> raw(48 + 640 * 480);
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr || std::fread(raw.data(), 1, raw.size(), in) != raw.size()) return 1;
  std::fclose(in);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 640;
  image.height = 480;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  const bool written =
      png_image_write_to_file(&image, argv[2], 0, raw.data() + 48, 640, raw.data()) != 0;
  png_image_free(&image);
  return written ? 0 : 1;
}
