#pragma once

// Where a download goes: the file name taken from its URL, made safe, and a
// free path for it in the download folder.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace zelo::browser {

// The name used when a URL gives none.
inline constexpr std::string_view kDefaultDownloadName = "download";
// The longest file name, in bytes, that Linux file systems accept.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// While it downloads, the engine writes to the chosen name with this suffix
// and renames the file when it is complete.
inline constexpr std::string_view kEngineTemporarySuffix = ".wkdownload";
// The longest name a download is given: its temporary name must fit too.
inline constexpr std::size_t kMaxDownloadNameBytes = kMaxFileNameBytes - kEngineTemporarySuffix.size();

// Every character that is not an ASCII letter, an ASCII digit, "-", "." or
// "_" becomes "_": one per Unicode character (an ill-formed UTF-8 sequence
// counts as one character), so the result is ASCII with as many characters
// as the text had.
std::string sanitize_download_file_name(std::string_view text);

// The file name of a download: the last path segment of the URL as the URL
// writes it (percent escapes kept), sanitised, without dots at either end,
// shortened to `kMaxDownloadNameBytes` (its extension kept where it fits);
// "download" when
// the URL does not parse, has no path segments or nothing is left.
std::string download_file_name(std::string_view url_text);

// The folder joined with the name when nothing is at that path (a dangling
// link counts as something) and no other download uses it; otherwise the
// first free "<stem> (n).<extension>" (or "<stem> (n)") for n = 1, 2, ...,
// the stem shortened where the numbered name would pass
// `kMaxDownloadNameBytes`.
std::filesystem::path unique_download_path(const std::filesystem::path& folder,
                                           std::string_view file_name,
                                           std::span<const std::filesystem::path> other_paths);

}  // namespace zelo::browser
