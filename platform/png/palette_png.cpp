#include "platform/png/palette_png.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace png {
namespace {

// Releases libpng's structures whatever way the caller leaves.
struct ImageGuard {
  png_image& image;
  ~ImageGuard() { png_image_free(&image); }
};

}  // namespace

platform::Result<std::vector<std::uint8_t>> EncodePalettePng(const vga::Framebuffer& framebuffer,
                                                             const vga::ScreenPalette& palette,
                                                             bool transparentBackground) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(framebuffer.width);
  image.height = static_cast<png_uint_32>(framebuffer.height);
  // libpng writes tRNS for the colour-map entries whose alpha is below 255.
  image.format = transparentBackground ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());
  ImageGuard guard{image};

  std::vector<png_byte> colormap;
  for (std::size_t c = 0; c < palette.size(); ++c) {
    const vga::Rgb8& colour = palette[c];
    colormap.insert(colormap.end(), {colour.red, colour.green, colour.blue});
    if (transparentBackground) colormap.push_back(c == 0 ? 0 : 255);
  }

  // One pass into a buffer of libpng's worst-case size: a size query first would compress twice.
  std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = bytes.size();
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, framebuffer.pixels.data(),
                                 framebuffer.width, colormap.data())) {
    return platform::Error{std::string("cannot encode PNG: ") + image.message};
  }
  bytes.resize(size);
  return bytes;
}

platform::Result<PalettePngImage> ReadPalettePng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ImageGuard guard{image};
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return platform::Error{"cannot read " + path + ": " + image.message};
  }
  if ((image.format & PNG_FORMAT_FLAG_COLORMAP) == 0) {
    return platform::Error{path + " is not a palette PNG"};
  }
  const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = hasAlpha ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGB_COLORMAP;
  const png_uint_32 channels = hasAlpha ? 4 : 3;
  PalettePngImage result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.indices.resize(PNG_IMAGE_SIZE(image));
  std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.indices.data(), 0, colormap.data())) {
    return platform::Error{"cannot read " + path + ": " + image.message};
  }
  for (png_uint_32 i = 0; i < image.colormap_entries; ++i) {
    const png_byte* entry = &colormap[channels * i];
    result.palette.push_back({entry[0], entry[1], entry[2]});
    result.alpha.push_back(hasAlpha ? entry[3] : 255);
  }
  return result;
}

}  // namespace png
