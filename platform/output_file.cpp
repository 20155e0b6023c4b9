/*
 * Puts a byte buffer at a path, either by building a new file and renaming it into place or by
 * writing into what is already there. WriteFileWhole chooses the route from what stat reports;
 * both routes send the bytes through WriteAll. Failures travel as errno until Failure turns them
 * into one line of text, so errno has to be read before a later call can change it.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_descriptor.h"

namespace output {
namespace {

std::string Failure(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::strerror(error);
}

// "a/b.png" gives "a", "/b.png" gives "/" and "b.png" gives ".". The temporary file goes here
// because rename cannot cross file systems.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteToExisting(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string& error) {
  // Without O_CREAT, a target that vanished since the stat is an error, not a new file.
  os::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (file.get() < 0 || !WriteAll(file.get(), bytes) || !file.Close()) {
    error = Failure(path, errno);
    return false;
  }
  return true;
}

bool ReplaceAtomically(const std::string& target, const std::string& shownPath,
                       std::span<const std::uint8_t> bytes, std::string& error) {
  std::string temporary = FolderOf(target) + "/.varnok52-XXXXXX";
  // mkostemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  os::FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
  if (file.get() < 0) {
    error = Failure(shownPath, errno);
    return false;
  }
  temporary = name.data();

  // The umask can be read only by setting it, so it is put straight back. mkostemp creates the
  // file private to its owner; the fchmod below gives it an ordinary new file's mode, 0644 under a
  // mask of 022.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const bool written = ::fchmod(file.get(), 0666 & ~mask) == 0 && WriteAll(file.get(), bytes) &&
                       ::fsync(file.get()) == 0;
  // Kept now because Close may change errno. The rename runs only after a successful close and
  // write.
  const int writeError = errno;
  if (!file.Close() || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = Failure(shownPath, written ? errno : writeError);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool WriteFileWhole(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& error) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) return WriteToExisting(path, bytes, error);
    // Replace the file a symbolic link points at, not the link.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
      return ReplaceAtomically(resolved, path, bytes, error);
    }
  }
  // Reached for a new file, or when the path could not be examined or resolved; a missing folder
  // then shows up as a failure of mkostemp.
  return ReplaceAtomically(path, path, bytes, error);
}

}  // namespace output
