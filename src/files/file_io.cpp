#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zelo::files {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the error of the close itself.
  int close_now() {
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

Result<void> write_all(int fd, std::string_view contents) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return Error(os_error_text(errno));
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return {};
}

Result<void> write_flush_close(FileDescriptor& file, std::string_view contents) {
  if (auto written = write_all(file.get(), contents); !written) return written;
  while (::fsync(file.get()) != 0) {
    if (errno != EINTR) return Error(os_error_text(errno));
  }
  if (int error = file.close_now(); error != 0) return Error(os_error_text(error));
  return {};
}

// Makes the rename itself durable; a folder that cannot be flushed (some file
// systems refuse) does not undo a rename that has already happened.
void flush_directory(const std::filesystem::path& directory) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Error(os_error_text(errno));
  flush_directory(to.parent_path());
  return {};
}

}  // namespace

std::string os_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not be `buffer`.
  const char* message = ::strerror_r(error_number, buffer, sizeof buffer);
  std::string text(message);
  text += " (os error ";
  text += std::to_string(error_number);
  text += ")";
  return text;
}

std::string os_error_text(const std::error_code& code) {
  if (code.category() == std::system_category() || code.category() == std::generic_category()) {
    return os_error_text(code.value());
  }
  return code.message();
}

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error(os_error_text(errno));
  FileDescriptor file(fd);
  std::string contents;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    ssize_t got = ::read(file.get(), chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error(os_error_text(errno));
    }
    if (got == 0) break;
    contents.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return contents;
}

Result<void> replace_file(const std::filesystem::path& target,
                          const std::filesystem::path& temporary, std::string_view contents) {
  // Where the file system allows it, the bytes go to a file without a name,
  // which gets the temporary name only once it is complete: a crash while
  // writing leaves nothing behind.
  const std::filesystem::path folder = temporary.parent_path();
  int unnamed = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (unnamed >= 0) {
    FileDescriptor file(unnamed);
    if (auto written = write_all(file.get(), contents); !written) return written;
    while (::fsync(file.get()) != 0) {
      if (errno != EINTR) return Error(os_error_text(errno));
    }
    // A temporary file left by an older version or a crash is replaced.
    (void)::unlink(temporary.c_str());
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return Error(os_error_text(errno));
    }
    if (int error = file.close_now(); error != 0) {
      ::unlink(temporary.c_str());
      return Error(os_error_text(error));
    }
  } else {
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Error(os_error_text(errno));
    FileDescriptor file(fd);
    if (auto written = write_flush_close(file, contents); !written) {
      ::unlink(temporary.c_str());
      return written;
    }
  }
  auto renamed = rename_over(temporary, target);
  if (!renamed) ::unlink(temporary.c_str());
  return renamed;
}

Result<void> replace_file_via_unique_temporary(const std::filesystem::path& target,
                                               std::string_view contents) {
  std::filesystem::path pattern = target;
  pattern += ".XXXXXX";
  std::string name = pattern.native();
  int fd = ::mkstemp(name.data());
  if (fd < 0) return Error(os_error_text(errno));
  // mkstemp creates the file readable by its owner only: a file that is
  // replaced keeps its permissions, a new one is an ordinary document.
  struct stat existing;
  mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  (void)::fchmod(fd, mode);
  FileDescriptor file(fd);
  std::filesystem::path temporary(name);
  auto done = write_flush_close(file, contents);
  if (done) done = rename_over(temporary, target);
  if (!done) ::unlink(temporary.c_str());
  return done;
}

Result<std::filesystem::path> move_aside_unreadable(const std::filesystem::path& path) {
  std::filesystem::path aside;
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    aside = path;
    if (attempt > 1) aside += "." + std::to_string(attempt);
    aside += ".unreadable";
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(aside, error))) break;
  }
  if (::rename(path.c_str(), aside.c_str()) != 0) return Error(os_error_text(errno));
  flush_directory(path.parent_path());
  return aside;
}

}  // namespace zelo::files
