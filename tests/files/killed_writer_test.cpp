// A writer killed while it writes leaves no file of its own behind: the
// bookmark export and the session save each run in a loop in a child
// process, which is stopped while it holds a half-written file open in the
// target's folder and then killed. The folder must then hold nothing but the
// target, complete.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser_state/database/bookmark_store.h"
#include "browser_state/browser_state.h"
#include "commands/bookmarks/bookmarks_commands.h"
#include "database_fixture.h"
#include "session/session_file.h"

namespace zelo {
namespace {

using testing_support::read_file;
using testing_support::TempDir;

// Runs `write` over and over in a child process until it is killed.
pid_t start_writer(const std::function<Result<void>()>& write) {
  pid_t child = ::fork();
  if (child != 0) return child;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (;;) {
    if (!write()) ::_exit(3);
  }
}

// Whether the child holds a file open in `folder` that is not yet complete
// in its place: shorter than `complete_size`, or written but not yet given a
// name (not flushed and linked in yet).
bool holds_unfinished_file(pid_t child, const std::filesystem::path& folder, off_t complete_size) {
  const std::string fds = "/proc/" + std::to_string(child) + "/fd";
  DIR* listing = ::opendir(fds.c_str());
  if (listing == nullptr) return false;
  bool unfinished = false;
  const std::string prefix = folder.string() + "/";
  while (dirent* entry = ::readdir(listing)) {
    const std::string link = fds + "/" + entry->d_name;
    char target[4096];
    ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0 || !std::string_view(target, static_cast<std::size_t>(length)).starts_with(prefix)) {
      continue;
    }
    struct stat status;
    if (::stat(link.c_str(), &status) == 0 && (status.st_size < complete_size || status.st_nlink == 0)) {
      unfinished = true;
    }
  }
  ::closedir(listing);
  return unfinished;
}

std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Whether files without a name can be made in `folder`; elsewhere a writer
// names its temporary file from the start, and a crash can leave it.
bool has_unnamed_files(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

struct KillOutcome {
  int mid_write = 0;  // kills that landed while the file was half written
  std::vector<std::string> faults;
};

// Starts the writer `rounds` times and kills each child while it holds an
// unfinished file; after
// every kill `folder` must hold at most `target`, with exactly `complete`.
// Every other round begins without the target.
KillOutcome kill_writers_mid_write(const std::function<Result<void>()>& write,
                                   const std::filesystem::path& folder, const std::string& target,
                                   const std::string& complete, int rounds) {
  KillOutcome outcome;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 1) std::filesystem::remove(folder / target);
    const pid_t child = start_writer(write);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool caught = false;
    while (!caught && std::chrono::steady_clock::now() < deadline) {
      const auto complete_size = static_cast<off_t>(complete.size());
      if (!holds_unfinished_file(child, folder, complete_size)) continue;
      ::kill(child, SIGSTOP);
      int status = 0;
      ::waitpid(child, &status, WUNTRACED);
      caught = holds_unfinished_file(child, folder, complete_size);
      if (!caught) ::kill(child, SIGCONT);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    if (!caught) continue;
    ++outcome.mid_write;
    for (const std::string& name : names_in(folder)) {
      if (name == target) continue;
      outcome.faults.push_back("round " + std::to_string(round) + ": stray " + name);
      std::filesystem::remove(folder / name);
    }
    if (std::filesystem::exists(folder / target) && read_file(folder / target) != complete) {
      outcome.faults.push_back("round " + std::to_string(round) + ": " + target + " is torn");
    }
  }
  return outcome;
}

constexpr int kRounds = 12;

TEST(KilledWriterTest, AnExportKilledMidWriteLeavesNoTemporaryFile) {
  TempDir data;
  TempDir documents;
  if (!has_unnamed_files(documents.path())) GTEST_SKIP() << "the temporary folder has no unnamed files";
  {
    // Large enough that a write takes a while: about 4 MB of bookmarks.
    auto opened = database::open_browser_database(data / "browser.sqlite");
    ASSERT_TRUE(opened.ok()) << opened.message();
    std::vector<records::BookmarkNode> nodes;
    for (int i = 0; i < 4000; ++i) {
      nodes.emplace_back(records::Bookmark{"b" + std::to_string(i), std::string(1000, static_cast<char>('a' + i % 26)),
                                           "https://example.com/" + std::to_string(i), std::nullopt,
                                           std::nullopt});
    }
    ASSERT_TRUE(database::replace_bookmark_tree(*opened, nodes).ok());
  }
  auto state = browser::BrowserState::create();
  auto opened = database::open_browser_database(data / "browser.sqlite");
  ASSERT_TRUE(opened.ok()) << opened.message();
  **state.database->lock() = std::move(opened).value();
  const std::string target = (documents / "bookmarks.html").string();
  ASSERT_TRUE(commands::export_bookmarks_html("main", state, target).ok());
  const std::string complete = read_file(target);

  KillOutcome outcome = kill_writers_mid_write(
      [&] { return commands::export_bookmarks_html("main", state, target); }, documents.path(),
      "bookmarks.html", complete, kRounds);
  EXPECT_GE(outcome.mid_write, kRounds / 2) << "the writer was rarely caught mid-write";
  EXPECT_EQ(outcome.faults, std::vector<std::string>{});
}

TEST(KilledWriterTest, ASessionSaveKilledMidWriteLeavesNoTemporaryFile) {
  TempDir data;
  if (!has_unnamed_files(data.path())) GTEST_SKIP() << "the temporary folder has no unnamed files";
  auto state = browser::BrowserState::create();
  **state.session_path->lock() = data / "session.json";
  {
    auto tabs = state.tabs->lock();
    for (int i = 0; i < 8000; ++i) {
      records::BrowserTab tab;
      tab.id = "tab-" + std::to_string(i + 1);
      tab.window_label = "main";
      tab.url = "https://example.com/" + std::to_string(i);
      tab.title = std::string(500, static_cast<char>('a' + i % 26));
      tab.active = i == 0;
      (*tabs)->push_back(std::move(tab));
    }
  }
  ASSERT_TRUE(session::save_session_now(state).ok());
  const std::string complete = read_file(data / "session.json");

  KillOutcome outcome = kill_writers_mid_write([&] { return session::save_session_now(state); },
                                               data.path(), "session.json", complete, kRounds);
  EXPECT_GE(outcome.mid_write, kRounds / 2) << "the writer was rarely caught mid-write";
  EXPECT_EQ(outcome.faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace zelo
