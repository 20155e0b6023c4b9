#include "platform/os/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/os/file_descriptor.h"
#include "platform/os/signal_handlers.h"
#include "platform/os/signals_held.h"

namespace os {
namespace {

constexpr int SymbolicLinkLimit = 40;  // as the kernel's own path walk
constexpr int NameAttempts = 100;

platform::Error Failure(const std::string& name, int error) {
  return {"cannot write " + name + ": " + std::strerror(error)};
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<int> DescriptorNumber(std::string_view text) {
  int fd = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9' || fd > (INT_MAX - 9) / 10) return std::nullopt;
    fd = fd * 10 + (digit - '0');
  }
  // The kernel's own rule: no sign, no leading zero.
  if (text.empty() || std::to_string(fd) != text) return std::nullopt;
  return fd;
}

// The descriptor a name like /dev/stdout stands for, which must be written as it is: opening the
// name anew would lose an append, replacing it would replace whatever the shell opened, and
// following its link would reach a name that may be gone ("f (deleted)", "pipe:[…]"). Any
// spelling counts: a name in a folder that leads to this process's descriptor folder
// (/dev/fd, /proc/self/fd, /proc/thread-self/fd, with any extra slashes or links on the way).
std::optional<int> DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdin") return STDIN_FILENO;
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  const std::optional<int> fd = DescriptorNumber(NameOf(path));
  if (!fd) return std::nullopt;
  std::array<char, PATH_MAX> folder{};
  if (::realpath(FolderOf(path).c_str(), folder.data()) == nullptr) return std::nullopt;
  const std::string process = "/proc/" + std::to_string(::getpid());
  const std::string_view found(folder.data());
  if (found == process + "/fd") return fd;
  if (found == process + "/task/" + std::to_string(::gettid()) + "/fd") return fd;
  return std::nullopt;
}

// The kernel's protected_symlinks rule, which it cannot apply to links followed here: a link in a
// sticky world-writable folder (/tmp) is followed only by its owner or when the folder's owner
// owns it, so nobody can aim someone else's write where they like. Off only where the machine
// says so.
bool MayFollow(const std::string& link, const struct stat& status) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return true;  // the write reports it
  const mode_t shared = S_ISVTX | S_IWOTH;
  if ((folder.st_mode & shared) != shared) return true;
  if (status.st_uid == ::geteuid() || status.st_uid == folder.st_uid) return true;
  std::ifstream setting("/proc/sys/fs/protected_symlinks");
  int enforced = 1;
  setting >> enforced;
  return enforced == 0;
}

// Where the output goes after following symbolic links at the end of the path, as open() does.
struct Target {
  std::string path;
  std::optional<int> descriptor;
};

int Resolve(std::string path, Target& target) {
  for (int links = 0; links <= SymbolicLinkLimit; ++links) {
    target.descriptor = DescriptorNamed(path);
    struct stat status {};
    if (target.descriptor || ::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      target.path = path;  // what is missing or unreadable here, the write itself reports
      return 0;
    }
    if (!MayFollow(path, status)) return EACCES;
    std::array<char, PATH_MAX> text{};
    const ssize_t size = ::readlink(path.c_str(), text.data(), text.size());
    if (size < 0) return errno;
    if (static_cast<std::size_t>(size) == text.size()) return ENAMETOOLONG;
    const std::string destination(text.data(), static_cast<std::size_t>(size));
    path = destination.starts_with('/') ? destination : FolderOf(path) + "/" + destination;
  }
  return ELOOP;
}

// Ignores SIGXFSZ while alive, so a write past the file-size limit fails with EFBIG.
class FileSizeLimitFails {
 public:
  FileSizeLimitFails() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous_);
  }
  ~FileSizeLimitFails() { ::sigaction(SIGXFSZ, &previous_, nullptr); }
  FileSizeLimitFails(const FileSizeLimitFails&) = delete;
  FileSizeLimitFails& operator=(const FileSizeLimitFails&) = delete;

 private:
  struct sigaction previous_ {};
};

// The named temporary file a signal that ends the program removes first.
int doomedFolder = -1;
std::array<char, 32> doomedName{};

void RemoveTemporaryAndEnd(int signalNumber) {
  ::unlinkat(doomedFolder, doomedName.data(), 0);
  os::EndBySignal(signalNumber);
}

// While alive, a signal that ends the program removes `name` in `folder` first. Made and
// destroyed while the ending signals are held, so no signal sees it half set up.
class RemovedOnSignal {
 public:
  RemovedOnSignal(int folder, const std::string& name) {
    doomedFolder = folder;
    name.copy(doomedName.data(), doomedName.size() - 1);
    const sigset_t held = os::HeldFatalSignals();
    for (const int signalNumber : os::FatalSignals()) {
      handlers_.Install(signalNumber, RemoveTemporaryAndEnd, held);
    }
  }
  ~RemovedOnSignal() {
    handlers_.Restore();
    doomedName.fill('\0');
  }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

 private:
  os::SignalHandlers handlers_;
};

// Another program's name is never taken: O_EXCL and linkat refuse it and a new name is drawn.
std::string TemporaryName() {
  static constexpr std::string_view Letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 6> noise{};
  if (::getentropy(noise.data(), noise.size()) != 0) noise.fill(0);
  std::string name = ".varnok52-";
  for (const unsigned char byte : noise) name += Letters[byte % Letters.size()];
  return name;
}

// Errors are errno values from here on, 0 for success; WriteFileWhole words them.
int CloseError(os::FileDescriptor& file) {
  return file.Close() ? 0 : errno;
}

// What is written: its size where known beforehand, and what makes it, piece by piece.
struct Content {
  std::optional<std::size_t> size;
  const Producer& produce;
};

// All of the content to `fd`; the number of bytes written goes to `written`.
int Emit(int fd, const Content& content, std::size_t* written = nullptr) {
  int error = 0;
  std::size_t total = 0;
  content.produce([&](std::string_view piece) {
    if (error != 0) return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(piece.data());
    if (!WriteAll(fd, {data, piece.size()})) {
      error = errno;
      return false;
    }
    total += piece.size();
    return true;
  });
  if (written != nullptr) *written = total;
  return error;
}

int WriteToExisting(const std::string& path, const Content& content) {
  os::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return errno;
  if (const int error = Emit(file.get(), content)) return error;
  return CloseError(file);
}

// Overwrites the file itself, so every name, the owner and the attributes stay; not atomic, so
// writers that do this take turns by an advisory lock, held until the file is closed.
int WriteInPlace(const std::string& path, const Content& content) {
  os::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return errno;
  while (::flock(file.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  // Space reserved first, so that a full disk or a size limit fails before any byte changes. Made
  // while written, the output is made once more just to be measured: the producer gives the same
  // every time.
  std::size_t measured = 0;
  if (!content.size) {
    content.produce([&](std::string_view piece) {
      measured += piece.size();
      return true;
    });
  }
  const auto size = static_cast<off_t>(content.size.value_or(measured));
  if (size > 0 && ::fallocate(file.get(), 0, 0, size) != 0 && errno != EOPNOTSUPP) return errno;
  {
    // An interrupt waits until the file is whole.
    const os::SignalsHeld held(os::HeldFatalSignals());
    std::size_t written = 0;
    if (const int error = Emit(file.get(), content, &written)) return error;
    if (::ftruncate(file.get(), static_cast<off_t>(written)) != 0) return errno;
  }
  if (::fsync(file.get()) != 0) return errno;
  return CloseError(file);
}

// Not an errno value: the old file's extended attributes could not all be given to the new one.
constexpr int AttributesNotKept = -1;

// What a call of the listxattr/getxattr kind gives, asked for its size first, and again when it
// grew in between (ERANGE).
template <typename Call>
std::optional<std::vector<char>> SizedRead(const Call& call) {
  while (true) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return std::nullopt;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    const ssize_t read = call(bytes.data(), bytes.size());
    if (read >= 0) {
      bytes.resize(static_cast<std::size_t>(read));
      return bytes;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

using Attributes = std::vector<std::pair<std::string, std::vector<char>>>;

// Every extended attribute of the file at `path` that this user can see, name and value.
std::optional<Attributes> AttributesOf(const std::string& path) {
  const auto names = SizedRead(
      [&](char* buffer, std::size_t size) { return ::llistxattr(path.c_str(), buffer, size); });
  if (!names) return errno == ENOTSUP ? std::optional<Attributes>(Attributes{}) : std::nullopt;
  Attributes attributes;
  for (std::size_t at = 0; at < names->size();) {
    std::string name(names->data() + at);
    at += name.size() + 1;
    // Written contents drop file capabilities, as the kernel drops them on any write.
    if (name == "security.capability") continue;
    auto value = SizedRead([&](char* buffer, std::size_t size) {
      return ::lgetxattr(path.c_str(), name.c_str(), buffer, size);
    });
    if (!value) return std::nullopt;
    attributes.emplace_back(std::move(name), std::move(*value));
  }
  return attributes;
}

// The old file's extended attributes, its ACL (system.posix_acl_access) among them, on `fd`.
int CopyAttributes(const std::string& from, int fd) {
  const auto attributes = AttributesOf(from);
  if (!attributes) return AttributesNotKept;
  for (const auto& [name, value] : *attributes) {
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      return AttributesNotKept;
    }
  }
  return 0;
}

// The file a replacement stands in for: its name and what it was.
struct OldFile {
  const std::string& path;
  const struct stat& status;
};

// The new file's contents, metadata first so it is never more open than the old file was: owner,
// then the ACL (which sets the permission bits it covers), then the mode.
int Fill(int fd, const OldFile* old, const Content& content) {
  if (old != nullptr) {
    // Owner and group where permitted: anyone may keep their own, only root someone else's.
    if (::fchown(fd, old->status.st_uid, old->status.st_gid) != 0) {
      [[maybe_unused]] const int groupOnly =
          ::fchown(fd, static_cast<uid_t>(-1), old->status.st_gid);
    }
    if (const int error = CopyAttributes(old->path, fd)) return error;
    if (::fchmod(fd, old->status.st_mode & 07777) != 0) return errno;
  }
  if (const int error = Emit(fd, content)) return error;
  // A write the disk fails later (an I/O error, a quota on NFS) is reported here, while the old
  // file still stands, rather than after it was replaced by a broken one and the tool said
  // nothing; and a crash then cannot leave an empty file under the old name.
  return ::fsync(fd) != 0 ? errno : 0;
}

std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// An O_TMPFILE file has no name until linked, so nothing is left if the program dies first.
// linkat cannot replace a name: an existing target gets a temporary name that is renamed over it
// at once, with the ending signals held, so only SIGKILL between the two calls can leave it.
int FillAndLink(int folder, const std::string& name, os::FileDescriptor& file, const OldFile* old,
                const Content& content) {
  if (const int error = Fill(file.get(), old, content)) return error;
  const std::string self = DescriptorPath(file.get());
  const os::SignalsHeld held(os::HeldFatalSignals());
  if (old == nullptr) {
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return CloseError(file);
    }
    if (errno != EEXIST) return errno;
  }
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    const std::string temporary = TemporaryName();
    if (::linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
      const int error = errno;
      ::unlinkat(folder, temporary.c_str(), 0);
      return error;
    }
    return CloseError(file);
  }
  return EEXIST;
}

// Where O_TMPFILE is missing: `.varnok52-XXXXXX`, removed on failure and on the ending signals.
int FillAndRename(int folder, const std::string& name, const OldFile* old, const Content& content) {
  std::string temporary;
  int fd = -1;
  std::optional<RemovedOnSignal> removal;
  {
    const os::SignalsHeld held(os::HeldFatalSignals());
    for (int attempt = 0; attempt < NameAttempts && fd < 0; ++attempt) {
      temporary = TemporaryName();
      fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    old != nullptr ? 0600 : 0666);
      if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    removal.emplace(folder, temporary);
  }
  os::FileDescriptor file(fd);
  int error = 0;
  try {
    error = Fill(file.get(), old, content);
  } catch (...) {  // the content could not be made (out of memory): nothing is left
    ::unlinkat(folder, temporary.c_str(), 0);
    throw;
  }
  if (error == 0) error = CloseError(file);
  const os::SignalsHeld held(os::HeldFatalSignals());
  if (error == 0 && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) error = errno;
  if (error != 0) ::unlinkat(folder, temporary.c_str(), 0);
  removal.reset();
  return error;
}

// Replaces `path` (or creates it, when `old` is null) with a complete new file.
int Replace(const std::string& path, const OldFile* old, const Content& content) {
  const os::FileDescriptor folder(::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return errno;
  const std::string name = NameOf(path);
  // A new file gets 0666 less the umask from the kernel; a replacement starts private.
  const mode_t mode = old != nullptr ? 0600 : 0666;
  os::FileDescriptor unnamed(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  const bool unsupported = unnamed.get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR);
  int error = unnamed.get() < 0 && !unsupported ? errno : 0;
  if (unnamed.get() >= 0 && ::access(DescriptorPath(unnamed.get()).c_str(), F_OK) == 0) {
    error = FillAndLink(folder.get(), name, unnamed, old, content);
  } else if (error == 0) {
    if (unnamed.get() >= 0) unnamed.Close();  // no /proc to link it through
    error = FillAndRename(folder.get(), name, old, content);
  }
  // A file the user may write in a folder they may not, or whose attributes a new file cannot
  // be given, is written as the shell would: in place.
  if (old != nullptr && (error == EACCES || error == EPERM || error == AttributesNotKept)) {
    return WriteInPlace(path, content);
  }
  return error;
}

int Write(const std::string& path, const Content& content) {
  Target target;
  if (const int error = Resolve(path, target)) return error;
  if (target.descriptor) return Emit(*target.descriptor, content);
  if (NameOf(target.path).empty()) return EISDIR;
  struct stat status {};
  if (::stat(target.path.c_str(), &status) != 0) {
    return errno == ENOENT ? Replace(target.path, nullptr, content) : errno;
  }
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return WriteToExisting(target.path, content);
  if (::access(target.path.c_str(), W_OK) != 0) return errno;
  // Renaming would split the links: the other names would keep the old contents.
  if (status.st_nlink > 1) return WriteInPlace(target.path, content);
  const OldFile old{target.path, status};
  return Replace(target.path, &old, content);
}

}  // namespace

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  const FileSizeLimitFails limited;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool LeadsToTerminal(const std::string& path) {
  Target target;
  if (Resolve(path, target) != 0) return false;  // the write reports it
  if (target.descriptor) return ::isatty(*target.descriptor) == 1;
  struct stat status {};
  if (::stat(target.path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  const os::FileDescriptor device(
      ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  return device.get() >= 0 && ::isatty(device.get()) == 1;
}

platform::Result<> WriteFileWhole(const std::string& path, const Producer& produce) {
  const FileSizeLimitFails limited;
  if (const int problem = Write(path, {std::nullopt, produce})) return Failure(path, problem);
  return platform::Done{};
}

platform::Result<> WriteFileWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
  const Producer whole = [bytes](const Piece& write) {
    write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  };
  const FileSizeLimitFails limited;
  if (const int problem = Write(path, {bytes.size(), whole})) return Failure(path, problem);
  return platform::Done{};
}

platform::Result<> WriteStandardOutput(const Producer& produce) {
  bool failed = false;
  produce([&](std::string_view piece) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(piece.data());
    failed = failed || !WriteAll(STDOUT_FILENO, {data, piece.size()});
    return !failed;
  });
  if (failed) return Failure("standard output", errno);
  return platform::Done{};
}

platform::Result<> WriteStandardOutput(std::span<const std::uint8_t> bytes) {
  if (!WriteAll(STDOUT_FILENO, bytes)) return Failure("standard output", errno);
  return platform::Done{};
}

}  // namespace os
