#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace zelo::files {
namespace {

// The temporary names of a target's writers: "<name>.tmp" for the browser's
// own files, "<name>.zelo-XXXXXX" (six letters or digits) for files the user
// names.
constexpr std::string_view kFixedTemporarySuffix = ".tmp";
constexpr std::string_view kUniqueTemporaryMark = ".zelo-";
constexpr std::size_t kUniqueLetters = 6;
constexpr std::string_view kLettersAndDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Whether `file_name` is some file's name followed by `suffix`, the unique
// temporary suffix (".zelo-XXXXXX") of the writer of files the user names.
bool has_unique_temporary_suffix(std::string_view file_name) {
  const std::size_t tail = kUniqueTemporaryMark.size() + kUniqueLetters;
  if (file_name.size() <= tail) return false;
  const std::string_view suffix = file_name.substr(file_name.size() - tail);
  return suffix.starts_with(kUniqueTemporaryMark) &&
         suffix.find_first_not_of(kLettersAndDigits, kUniqueTemporaryMark.size()) == std::string_view::npos;
}

// Whether `file_name` is some file's name followed by ".tmp", the temporary
// name of the writer of the browser's own files.
bool has_fixed_temporary_suffix(std::string_view file_name) {
  return file_name.size() > kFixedTemporarySuffix.size() && file_name.ends_with(kFixedTemporarySuffix);
}

// Removes the regular files among `folder`'s entries whose names `matches`;
// symbolic links, folders and everything else stay.
template <typename Matches>
void remove_regular_files_named(const std::filesystem::path& folder, Matches matches) {
  std::error_code error;
  std::vector<std::filesystem::path> found;
  for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error), end;
       !error && entry != end; entry.increment(error)) {
    if (!matches(entry->path().filename().native())) continue;
    std::error_code type_error;
    if (entry->symlink_status(type_error).type() == std::filesystem::file_type::regular) {
      found.push_back(entry->path());
    }
  }
  for (const auto& path : found) (void)::unlink(path.c_str());
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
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

// Writes `contents` to a new file without a name in `folder` and flushes it
// to disk, with exactly `permissions` when given (else 0644 narrowed by the
// umask). Nothing when the file system has no unnamed files: the caller then
// writes a named temporary file instead.
Result<std::optional<FileDescriptor>> write_unnamed_file(const std::filesystem::path& folder,
                                                         std::string_view contents,
                                                         std::optional<mode_t> permissions) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
      return std::optional<FileDescriptor>();
    }
    return Error(os_error_text(errno));
  }
  FileDescriptor file(fd);
  if (permissions) (void)::fchmod(file.get(), *permissions);
  if (auto written = write_all(file.get(), contents); !written) return std::move(written).error();
  while (::fsync(file.get()) != 0) {
    if (errno != EINTR) return Error(os_error_text(errno));
  }
  return std::optional<FileDescriptor>(std::move(file));
}

// Gives the complete unnamed file the name `path`, which must be free; false
// with errno set when it cannot.
bool link_unnamed_file(const FileDescriptor& file, const std::filesystem::path& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(file.get());
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Puts the complete unnamed file in the place of `target`: linked in
// directly when there is no such file yet, else linked under a fresh sibling
// name ("<target>.XXXXXX") and renamed over the target at once, so that a
// name of ours exists only between those two calls.
Result<void> link_unnamed_file_over(const FileDescriptor& file, const std::filesystem::path& target) {
  if (link_unnamed_file(file, target)) {
    flush_directory(target.parent_path());
    return {};
  }
  if (errno != EEXIST) return Error(os_error_text(errno));
  std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temporary = target;
    std::string suffix(kUniqueTemporaryMark);
    for (std::size_t i = 0; i < kUniqueLetters; ++i) {
      suffix += kLettersAndDigits[random() % kLettersAndDigits.size()];
    }
    temporary += suffix;
    if (!link_unnamed_file(file, temporary)) {
      if (errno == EEXIST) continue;
      return Error(os_error_text(errno));
    }
    auto renamed = rename_over(temporary, target);
    if (!renamed) ::unlink(temporary.c_str());
    return renamed;
  }
  return Error(os_error_text(EEXIST));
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

namespace {

// Reads from `file` until its end; nothing (no error) once more than `limit`
// bytes came, which also stops a file that grows while it is read.
Result<std::optional<std::string>> read_to_end(const FileDescriptor& file,
                                               std::optional<std::size_t> limit) {
  std::string contents;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    ssize_t got = ::read(file.get(), chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error(os_error_text(errno));
    }
    if (got == 0) return std::optional<std::string>(std::move(contents));
    if (limit && contents.size() + static_cast<std::size_t>(got) > *limit) {
      return std::optional<std::string>();
    }
    contents.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error(os_error_text(errno));
  FileDescriptor file(fd);
  auto contents = read_to_end(file, std::nullopt);
  if (!contents) return std::move(contents).error();
  return std::move(**contents);
}

Result<RegularFileRead> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  using Outcome = RegularFileRead::Outcome;
  // Looked at before it is opened: opening a device may already do something.
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return Error(os_error_text(errno));
  if (!S_ISREG(status.st_mode)) return RegularFileRead{Outcome::kNotRegular, {}};
  // Without waiting, should the path have become a named pipe meanwhile.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Error(os_error_text(errno));
  FileDescriptor file(fd);
  if (::fstat(file.get(), &status) != 0) return Error(os_error_text(errno));
  if (!S_ISREG(status.st_mode)) return RegularFileRead{Outcome::kNotRegular, {}};
  if (static_cast<std::uintmax_t>(status.st_size) > limit) return RegularFileRead{Outcome::kTooLarge, {}};

  auto contents = read_to_end(file, limit);
  if (!contents) return std::move(contents).error();
  if (!*contents) return RegularFileRead{Outcome::kTooLarge, {}};
  return RegularFileRead{Outcome::kRead, std::move(**contents)};
}

Result<void> replace_file(const std::filesystem::path& target,
                          const std::filesystem::path& temporary, std::string_view contents) {
  auto unnamed = write_unnamed_file(temporary.parent_path(), contents, std::nullopt);
  if (!unnamed) return std::move(unnamed).error();
  if (std::optional<FileDescriptor>& complete = *unnamed) {
    // A temporary file left by an older version or a crash is replaced.
    (void)::unlink(temporary.c_str());
    if (!link_unnamed_file(*complete, temporary)) return Error(os_error_text(errno));
    if (int error = complete->close_now(); error != 0) {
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
  // A file that is replaced keeps its permissions; a new one is an ordinary
  // document.
  struct stat existing;
  const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  auto unnamed = write_unnamed_file(target.parent_path(), contents, mode);
  if (!unnamed) return std::move(unnamed).error();
  Result<void> done;
  if (*unnamed) {
    done = link_unnamed_file_over(**unnamed, target);
  } else {
    std::filesystem::path pattern = target;
    pattern += std::string(kUniqueTemporaryMark) + std::string(kUniqueLetters, 'X');
    std::string name = pattern.native();
    int fd = ::mkstemp(name.data());
    if (fd < 0) return Error(os_error_text(errno));
    // mkstemp creates the file readable by its owner only.
    (void)::fchmod(fd, mode);
    FileDescriptor file(fd);
    std::filesystem::path temporary(name);
    done = write_flush_close(file, contents);
    if (done) done = rename_over(temporary, target);
    if (!done) ::unlink(temporary.c_str());
  }
  if (done) remove_stray_temporaries(target);
  return done;
}

void remove_stray_temporaries(const std::filesystem::path& target) {
  const std::string target_name = target.filename().native();
  remove_regular_files_named(target.parent_path(), [&](const std::string& name) {
    return name.size() == target_name.size() + kUniqueTemporaryMark.size() + kUniqueLetters &&
           name.starts_with(target_name) && has_unique_temporary_suffix(name);
  });
}

void remove_stray_temporaries_in(const std::filesystem::path& folder) {
  remove_regular_files_named(folder, [](const std::string& name) {
    return has_fixed_temporary_suffix(name) || has_unique_temporary_suffix(name);
  });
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
