// The floor for `varnok52 screenshot`: a program that only writes a 640x480 palette PNG with
// libpng, through the same steps the tool takes to replace a file safely (an unnamed file in the
// target's folder with the old file's owner and mode, written and flushed to disk, linked under a
// temporary name and renamed over the target). It reads the palette (48 bytes) and the colour
// indices from a raw file first.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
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
  // Encoded once, into a buffer of the largest size such an image can take.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<unsigned char> png(size);
  const bool encoded =
      png_image_write_to_memory(&image, png.data(), &size, 0, raw.data() + 48, 640, raw.data());
  png_image_free(&image);
  if (!encoded) return 1;

  const std::string target = argv[2];
  const std::size_t slash = target.find_last_of('/');
  const std::string folderName = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  const int folder = open(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const int file = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, exists ? 0600 : 0666);
  if (folder < 0 || file < 0) return 1;
  if (exists && (fchown(file, old.st_uid, old.st_gid) != 0 || fchmod(file, old.st_mode) != 0)) {
    return 1;
  }
  if (write(file, png.data(), size) != static_cast<ssize_t>(size) || fsync(file) != 0) return 1;
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  const char* temporary = ".minimal-png-writer";
  if (linkat(AT_FDCWD, self.c_str(), folder, temporary, AT_SYMLINK_FOLLOW) != 0 ||
      renameat(folder, temporary, folder, name.c_str()) != 0) {
    return 1;
  }
  return close(file) == 0 && close(folder) == 0 ? 0 : 1;
}
