/*
 * Encodes a 16-colour framebuffer as a palette PNG in memory, and reads such files back. For
 * encoding, ColoursUsed first fixes the palette and bit depth, PackRow then packs each row with
 * them, and libpng hands its compressed output to Append, which collects it in a Written. An error
 * in libpng's writer goes through Fail, which jumps back to the setjmp in EncodePalettePng.
 * Reading uses libpng's simplified interface instead, which reports failure by its return value
 * and needs no jump.
 */
#include "platform/png/palette_png.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace png {
namespace {

// Releases libpng's structures whatever way the caller leaves.
struct ImageGuard {
  png_image& image;
  ~ImageGuard() { png_image_free(&image); }
};

// Both pointers may still be null when this ends, which png_destroy_write_struct accepts, so it
// covers a failure between the two creations too.
struct WriteGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteGuard() { png_destroy_write_struct(&png, &info); }
};

// Where libpng's writer puts the file, and why it stopped when it did.
struct Written {
  std::vector<std::uint8_t> bytes;
  // Tells a failed allocation in Append from libpng's own errors, so that the caller gets
  // std::bad_alloc and not an Error.
  bool outOfMemory = false;
  std::string error;
};

Written& WrittenOf(png_structp png) {
  return *static_cast<Written*>(png_get_io_ptr(png));
}

// libpng's errors end in a longjmp back to EncodePalettePng: only C frames and this one (with
// nothing left alive in it) lie between.
void Append(png_structp png, png_bytep data, std::size_t size) {
  Written& written = WrittenOf(png);
  try {
    written.bytes.insert(written.bytes.end(), data, data + size);
  } catch (const std::bad_alloc&) {
    written.outOfMemory = true;
  }
  // Raised outside the catch block, because a longjmp out of a handler would skip the end of the
  // exception's handling.
  if (written.outOfMemory) png_error(png, "out of memory");
}

// The bytes are already in memory. libpng's default flush would take the io pointer for a FILE.
void Flush(png_structp /*png*/) {}

// libpng requires its error function not to return. The message is copied first, as its text may
// not outlast the jump.
[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  WrittenOf(png).error = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// The colours a picture uses: entry k of its PNG palette is the k-th colour index in use.
struct UsedColours {
  // Unused colours keep 0 here, which does no harm: PackRow looks up only colours that occur in
  // the picture.
  std::array<std::uint8_t, 16> entryOf{};
  std::vector<png_color> entries;
  bool usesBackground = false;
  int bitDepth = 1;  // the fewest bits per pixel that hold the entries
};

// A picture using colours 0, 7 and 12 gets entries 0, 1 and 2 in that order, and 2 bits per pixel
// for its three entries.
UsedColours ColoursUsed(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette) {
  std::array<bool, 16> used{};
  for (const std::uint8_t pixel : framebuffer.pixels) used[pixel & 0x0F] = true;
  UsedColours colours;
  for (std::size_t c = 0; c < used.size(); ++c) {
    if (!used[c]) continue;
    colours.entryOf[c] = static_cast<std::uint8_t>(colours.entries.size());
    colours.entries.push_back({palette[c].red, palette[c].green, palette[c].blue});
  }
  colours.usesBackground = used[0];
  const std::size_t count = colours.entries.size();
  // PNG has no 3-bit depth, so 5 to 16 entries take 4 bits.
  colours.bitDepth = count <= 2 ? 1 : count <= 4 ? 2 : 4;
  return colours;
}

// One row of the picture, each pixel `scale` times, packed at the colours' bit depth.
void PackRow(const vga::Framebuffer& framebuffer, int y, int scale, const UsedColours& colours,
             std::vector<png_byte>& row) {
  const int depth = colours.bitDepth;
  const auto* pixel = framebuffer.pixels.data() + static_cast<std::size_t>(y) * framebuffer.width;
  unsigned pending = 0;
  int bits = 0;
  std::size_t at = 0;
  for (int x = 0; x < framebuffer.width; ++x) {
    const unsigned entry = colours.entryOf[pixel[x] & 0x0F];
    for (int copy = 0; copy < scale; ++copy) {
      pending = (pending << depth) | entry;
      bits += depth;
      // The depth is 1, 2 or 4, so the count meets 8 exactly and no pixel straddles two bytes. The
      // leftmost pixel ends up in the highest bits, as PNG wants: entries 1, 2, 3, 0 at depth 2
      // make 0x6C.
      if (bits == 8) {
        row[at++] = static_cast<png_byte>(pending);
        pending = 0;
        bits = 0;
      }
    }
  }
  // Moves a partly filled last byte up to the high bits: entries 1, 2, 3 at depth 2 leave 0x1B in
  // 6 bits, stored as 0x6C.
  if (bits > 0) row[at] = static_cast<png_byte>(pending << (8 - bits));
}

}  // namespace

platform::Result<std::vector<std::uint8_t>> EncodePalettePng(const vga::Framebuffer& framebuffer,
                                                             const vga::ScreenPalette& palette,
                                                             bool transparentBackground,
                                                             int scale) {
  const UsedColours colours = ColoursUsed(framebuffer, palette);
  const auto width = static_cast<png_uint_32>(framebuffer.width * scale);
  const auto height = static_cast<png_uint_32>(framebuffer.height * scale);
  // Rounded up to whole bytes: 3 pixels at 4 bits are 12 bits, so 2 bytes. PackRow relies on this
  // size and does not check it.
  std::vector<png_byte> row((static_cast<std::size_t>(width) * colours.bitDepth + 7) / 8);
  Written written;
  WriteGuard writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &written, Fail, IgnoreWarning);
  if (writer.png == nullptr) throw std::bad_alloc();
  writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) throw std::bad_alloc();
  // Fail lands here with 1. Objects that need destroying are declared above this point, so a jump
  // skips no destructor; keep it so when adding locals.
  if (setjmp(png_jmpbuf(writer.png)) != 0) {
    if (written.outOfMemory) throw std::bad_alloc();
    return platform::Error{"cannot encode PNG: " + written.error};
  }
  // Has to precede the calls below, since Append and Fail both find the Written through the io
  // pointer set here.
  png_set_write_fn(writer.png, &written, Append, Flush);
  png_set_IHDR(writer.png, writer.info, width, height, colours.bitDepth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(writer.png, writer.info, colours.entries.data(),
               static_cast<int>(colours.entries.size()));
  // Colour 0, when used, is entry 0: a tRNS of one alpha makes it alone transparent.
  png_byte clear = 0;
  // If colour 0 is not in use, entry 0 belongs to another colour, which must stay opaque.
  if (transparentBackground && colours.usesBackground) {
    png_set_tRNS(writer.png, writer.info, &clear, 1, nullptr);
  }
  png_write_info(writer.png, writer.info);
  for (int y = 0; y < framebuffer.height; ++y) {
    PackRow(framebuffer, y, scale, colours, row);
    for (int copy = 0; copy < scale; ++copy) png_write_row(writer.png, row.data());
  }
  png_write_end(writer.png, nullptr);
  return std::move(written.bytes);
}

platform::Result<PalettePngImage> ReadPalettePng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Matters most for the return on a file without a palette, where libpng still holds its read
  // state.
  ImageGuard guard{image};
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return platform::Error{"cannot read " + path + ": " + image.message};
  }
  if ((image.format & PNG_FORMAT_FLAG_COLORMAP) == 0) {
    return platform::Error{path + " is not a palette PNG"};
  }
  const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Fixes the colormap's byte order as red, green, blue and perhaps alpha. It must be set before
  // the size macros below, which compute from it; with a colormap format each pixel takes one
  // byte, whatever the file's bit depth.
  image.format = hasAlpha ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGB_COLORMAP;
  const png_uint_32 channels = hasAlpha ? 4 : 3;
  PalettePngImage result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.indices.resize(PNG_IMAGE_SIZE(image));
  std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
  // A stride of 0 means rows packed without gaps, matching the size of the indices.
  if (!png_image_finish_read(&image, nullptr, result.indices.data(), 0, colormap.data())) {
    return platform::Error{"cannot read " + path + ": " + image.message};
  }
  for (png_uint_32 i = 0; i < image.colormap_entries; ++i) {
    // Entries lie 3 or 4 bytes apart: with alpha, entry 2 starts at byte 8. The fourth byte exists
    // only with alpha.
    const png_byte* entry = &colormap[channels * i];
    result.palette.push_back({entry[0], entry[1], entry[2]});
    result.alpha.push_back(hasAlpha ? entry[3] : 255);
  }
  return result;
}

}  // namespace png
