#pragma once

// File-system helpers shared by every writer of the browser's own files.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/result.h"

namespace zelo::files {

// The operating system's description of an error, the way the UI shows it:
// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);
std::string os_error_text(const std::error_code& code);

// Reads a whole file as bytes, or the operating system's error text.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// A whole regular file, read within a size limit.
struct RegularFileRead {
  enum class Outcome { kRead, kNotRegular, kTooLarge };
  Outcome outcome = Outcome::kRead;
  std::string contents;  // the file's bytes, when read
};

// Reads the file at `path` when it is a regular file (also behind symbolic
// links) of at most `limit` bytes; anything else (a folder, a device, a named
// pipe) is neither waited for nor read. The operating system's error text
// when the file cannot be opened or read.
Result<RegularFileRead> read_regular_file(const std::filesystem::path& path, std::size_t limit);

// Replaces `target` by `contents` so that a crash never leaves a torn file:
// the bytes are written and flushed to disk, get the name `temporary` once
// complete (a file of that name is replaced), and the temporary file is then
// renamed over the target; the directory entry is flushed too. Where the
// file system has unnamed temporary files (O_TMPFILE) a crash while writing
// leaves no file behind; elsewhere `temporary` is written directly. On
// failure the target is unchanged and the temporary file is removed.
Result<void> replace_file(const std::filesystem::path& target,
                          const std::filesystem::path& temporary, std::string_view contents);

// The same for files the user names, where a fixed temporary name could
// collide with a file of theirs: the bytes go to an unnamed file in the
// target's folder, which becomes the target itself when there is none yet,
// else gets a fresh unique name ("<target>.zelo-" and six letters or digits)
// only to be renamed over the target at once. Where the file system has no
// unnamed files, that uniquely named file is written directly. A replaced
// file keeps its permissions; the temporary file is removed on failure, and
// after a successful write so are the temporary files of this target that a
// writer killed before its rename left (`remove_stray_temporaries`).
Result<void> replace_file_via_unique_temporary(const std::filesystem::path& target,
                                               std::string_view contents);

// Removes the regular files beside `target` named as its unique temporary
// files ("<target>.zelo-" and six letters or digits): complete copies that a
// writer killed between naming and renaming them left. A file the user named
// otherwise, such as "<target>.backup", and the target itself are never
// touched; failures are ignored.
void remove_stray_temporaries(const std::filesystem::path& target);

// The same for every file of the browser's own `folder` (not its
// subfolders): each regular file named as a temporary file of either writer,
// "<name>.tmp" or "<name>.zelo-XXXXXX".
void remove_stray_temporaries_in(const std::filesystem::path& folder);

// Moves a file that could not be used out of the way before it is rewritten,
// to the first free sibling among "<name>.unreadable", "<name>.2.unreadable",
// ... so that what it held is kept for the user. Returns the new path, or the
// error text when the move failed.
Result<std::filesystem::path> move_aside_unreadable(const std::filesystem::path& path);

}  // namespace zelo::files
