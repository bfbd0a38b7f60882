#pragma once

// Shared fixtures of the database and session tests: a temporary folder per
// test and the sqlite3 shell as an independent reader of what the store wrote.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "browser_state/database/connection.h"
#include "poison.h"
#include "records/bookmark.h"
#include "test_files.h"

namespace zelo::testing_support {

// A tree as readable text, one node per line, for comparisons that print well.
inline std::string describe(const std::vector<records::BookmarkNode>& nodes, bool with_ids = true) {
  std::string out;
  struct Frame {
    const std::vector<records::BookmarkNode>* nodes;
    std::size_t next;
  };
  std::vector<Frame> stack{{&nodes, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.nodes->size()) {
      stack.pop_back();
      continue;
    }
    const auto& node = (*top.nodes)[top.next++];
    out.append(2 * (stack.size() - 1), ' ');
    if (const auto* folder = node.folder()) {
      out += "folder " + (with_ids ? folder->id + " " : "") + "[" + folder->title + "]\n";
      stack.push_back({&folder->children, 0});
    } else {
      const auto* b = node.bookmark();
      out += "bookmark " + (with_ids ? b->id + " " : "") + "[" + b->title + "] " + b->url;
      if (b->description) out += " desc=[" + *b->description + "]";
      if (b->favicon) out += " icon=[" + *b->favicon + "]";
      out += "\n";
    }
  }
  return out;
}

inline void write_file(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

inline bool have_sqlite3_shell() { return std::system("sqlite3 -version >/dev/null 2>&1") == 0; }

inline std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs one statement through the sqlite3 shell and returns its output
// (columns separated by "|", one row per line).
inline std::string sqlite3_shell(const std::filesystem::path& database, const std::string& sql) {
  std::string command = "sqlite3 -batch " + shell_quote(database.string()) + " " + shell_quote(sql) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "<popen failed>";
  std::string output;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

#define REQUIRE_SQLITE3_SHELL()                                               \
  do {                                                                        \
    if (!::zelo::testing_support::have_sqlite3_shell())                       \
      GTEST_SKIP() << "the sqlite3 shell is not installed (package sqlite3)"; \
  } while (false)

// A database freshly opened in its own temporary folder.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = database::open_browser_database(path());
    ASSERT_TRUE(opened.ok()) << opened.message();
    connection_.emplace(std::move(opened).value());
  }
  std::filesystem::path path() const { return dir_ / "browser.sqlite"; }
  database::Connection& db() { return *connection_; }
  std::string shell(const std::string& sql) { return sqlite3_shell(path(), sql); }
  // Runs test set-up SQL (several statements allowed) on our connection.
  void exec(const std::string& sql) {
    char* error = nullptr;
    int code = sqlite3_exec(db().handle(), sql.c_str(), nullptr, nullptr, &error);
    std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    ASSERT_EQ(code, SQLITE_OK) << message;
  }

  TempDir dir_;
  std::optional<database::Connection> connection_;
};

}  // namespace zelo::testing_support
