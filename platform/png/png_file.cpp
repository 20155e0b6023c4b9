#include "platform/png/png_file.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace png {
namespace {

// Release libpng's structures and the file whatever way the caller leaves.
struct WriteGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteGuard() { png_destroy_write_struct(&png, &info); }
};

struct ReadGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadGuard() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Where libpng's writer puts the file, and whether it ran out of memory doing so.
struct Written {
  std::vector<std::uint8_t> bytes;
  bool outOfMemory = false;
};

// libpng's errors end in a longjmp back to EncodePng: only C frames and this one (with nothing
// left alive in it) lie between.
void Append(png_structp png, png_bytep data, std::size_t size) {
  Written& written = *static_cast<Written*>(png_get_io_ptr(png));
  try {
    written.bytes.insert(written.bytes.end(), data, data + size);
  } catch (const std::bad_alloc&) {
    written.outOfMemory = true;
  }
  if (written.outOfMemory) png_error(png, "out of memory");
}

void Flush(png_structp /*png*/) {}

// libpng's error pointer is the string that keeps why it stopped.
[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// How a picture is stored: the value written for each colour index (its palette entry or its
// grey sample), at what depth, and the palette, if the file has one.
struct Storage {
  std::array<std::uint8_t, 16> valueOf{};
  std::vector<png_color> palette;  // empty: greyscale
  bool usesBackground = false;
  int bitDepth = 1;
};

// What one step of a grey sample is worth at `depth` bits: 255 at 1, 85 at 2, 17 at 4.
int GreyStep(int depth) {
  return 255 / ((1 << depth) - 1);
}

// The fewest bits of greyscale, up to `most`, that hold every used colour exactly; 0 if none do.
int GreyDepth(const std::array<bool, 16>& used, const vga::ScreenPalette& palette, int most) {
  for (int depth = 1; depth <= most; depth *= 2) {
    bool exact = true;
    for (std::size_t c = 0; c < used.size(); ++c) {
      const vga::Rgb8& colour = palette[c];
      exact = exact && (!used[c] || (colour.red == colour.green && colour.red == colour.blue &&
                                     colour.red % GreyStep(depth) == 0));
    }
    if (exact) return depth;
  }
  return 0;
}

Storage StorageOf(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                  bool transparentBackground) {
  std::array<bool, 16> used{};
  for (const std::uint8_t pixel : framebuffer.pixels) used[pixel & 0x0F] = true;
  Storage storage;
  storage.usesBackground = used[0];
  const auto count = std::count(used.begin(), used.end(), true);
  const int paletteDepth = count <= 2 ? 1 : count <= 4 ? 2 : 4;
  const int greyDepth = GreyDepth(used, palette, paletteDepth);
  // A greyscale tRNS makes every pixel of colour 0's grey transparent, not colour 0 alone.
  bool sharesBackground = false;
  for (std::size_t c = 1; c < used.size(); ++c) {
    sharesBackground = sharesBackground || (used[c] && palette[c] == palette[0]);
  }
  if (greyDepth > 0 && !(transparentBackground && storage.usesBackground && sharesBackground)) {
    storage.bitDepth = greyDepth;
    for (std::size_t c = 0; c < used.size(); ++c) {
      storage.valueOf[c] = static_cast<std::uint8_t>(palette[c].red / GreyStep(greyDepth));
    }
    return storage;
  }
  storage.bitDepth = paletteDepth;
  for (std::size_t c = 0; c < used.size(); ++c) {
    if (!used[c]) continue;
    storage.valueOf[c] = static_cast<std::uint8_t>(storage.palette.size());
    storage.palette.push_back({palette[c].red, palette[c].green, palette[c].blue});
  }
  return storage;
}

// One row of the picture, each pixel `scale` times, packed at the storage's bit depth.
void PackRow(const vga::Framebuffer& framebuffer, int y, int scale, const Storage& storage,
             std::vector<png_byte>& row) {
  const int depth = storage.bitDepth;
  const auto* pixel = framebuffer.pixels.data() + static_cast<std::size_t>(y) * framebuffer.width;
  unsigned pending = 0;
  int bits = 0;
  std::size_t at = 0;
  for (int x = 0; x < framebuffer.width; ++x) {
    const unsigned value = storage.valueOf[pixel[x] & 0x0F];
    for (int copy = 0; copy < scale; ++copy) {
      pending = (pending << depth) | value;
      bits += depth;
      if (bits == 8) {
        row[at++] = static_cast<png_byte>(pending);
        pending = 0;
        bits = 0;
      }
    }
  }
  if (bits > 0) row[at] = static_cast<png_byte>(pending << (8 - bits));
}

}  // namespace

platform::Result<std::vector<std::uint8_t>> EncodePng(const vga::Framebuffer& framebuffer,
                                                      const vga::ScreenPalette& palette,
                                                      bool transparentBackground, int scale) {
  const Storage storage = StorageOf(framebuffer, palette, transparentBackground);
  const bool grey = storage.palette.empty();
  const auto width = static_cast<png_uint_32>(framebuffer.width * scale);
  const auto height = static_cast<png_uint_32>(framebuffer.height * scale);
  std::vector<png_byte> row((static_cast<std::size_t>(width) * storage.bitDepth + 7) / 8);
  // Colour 0, when used, is palette entry 0, or a grey no other colour in use shares: a tRNS of
  // one alpha, or of that grey, makes it alone transparent.
  png_byte clear = 0;
  png_color_16 background{};
  background.gray = storage.valueOf[0];
  Written written;
  std::string error;
  WriteGuard writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, Fail, IgnoreWarning);
  if (writer.png == nullptr) throw std::bad_alloc();
  writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) throw std::bad_alloc();
  if (setjmp(png_jmpbuf(writer.png)) != 0) {
    if (written.outOfMemory) throw std::bad_alloc();
    return platform::Error{"cannot encode PNG: " + error};
  }
  png_set_write_fn(writer.png, &written, Append, Flush);
  png_set_IHDR(writer.png, writer.info, width, height, storage.bitDepth,
               grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!grey) {
    png_set_PLTE(writer.png, writer.info, storage.palette.data(),
                 static_cast<int>(storage.palette.size()));
  }
  if (transparentBackground && storage.usesBackground) {
    png_set_tRNS(writer.png, writer.info, grey ? nullptr : &clear, grey ? 0 : 1,
                 grey ? &background : nullptr);
  }
  png_write_info(writer.png, writer.info);
  for (int y = 0; y < framebuffer.height; ++y) {
    PackRow(framebuffer, y, scale, storage, row);
    for (int copy = 0; copy < scale; ++copy) png_write_row(writer.png, row.data());
  }
  png_write_end(writer.png, nullptr);
  return std::move(written.bytes);
}

platform::Result<IndexedImage> ReadPng(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) return platform::Error{"cannot read " + path + ": " + std::strerror(errno)};
  IndexedImage result;
  std::vector<png_bytep> rows;
  std::string error;
  ReadGuard reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, Fail, IgnoreWarning);
  if (reader.png == nullptr) throw std::bad_alloc();
  reader.info = png_create_info_struct(reader.png);
  if (reader.info == nullptr) throw std::bad_alloc();
  if (setjmp(png_jmpbuf(reader.png)) != 0) {
    return platform::Error{"cannot read " + path + ": " + error};
  }
  png_init_io(reader.png, file.get());
  png_read_info(reader.png, reader.info);
  const int depth = png_get_bit_depth(reader.png, reader.info);
  const int type = png_get_color_type(reader.png, reader.info);
  if ((type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_GRAY) || depth > 8) {
    return platform::Error{path + " is not a palette or greyscale PNG"};
  }
  png_bytep trans = nullptr;
  int transCount = 0;
  png_color_16p transGrey = nullptr;
  png_get_tRNS(reader.png, reader.info, &trans, &transCount, &transGrey);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(reader.png, reader.info, &colours, &count);
    for (int i = 0; i < count; ++i) {
      result.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
      result.alpha.push_back(i < transCount ? trans[i] : 255);
    }
  } else {
    const int levels = 1 << depth;
    for (int i = 0; i < levels; ++i) {
      const auto level = static_cast<std::uint8_t>(i * 255 / (levels - 1));
      result.palette.push_back({level, level, level});
      result.alpha.push_back(transGrey != nullptr && transGrey->gray == i ? 0 : 255);
    }
  }
  png_set_packing(reader.png);
  png_set_interlace_handling(reader.png);
  png_read_update_info(reader.png, reader.info);
  result.width = static_cast<int>(png_get_image_width(reader.png, reader.info));
  result.height = static_cast<int>(png_get_image_height(reader.png, reader.info));
  const auto width = static_cast<std::size_t>(result.width);
  result.indices.resize(width * static_cast<std::size_t>(result.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(result.height); ++y) {
    rows.push_back(&result.indices[y * width]);
  }
  png_read_image(reader.png, rows.data());
  png_read_end(reader.png, nullptr);
  return result;
}

}  // namespace png
