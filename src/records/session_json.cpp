/*
 * Reads a session text through two field tables and writes it back with hand-written writers.
 * Reading goes from the session's table through its two tab lists down to the tab table, which
 * fills one record per element; writing walks the same shape. The keys are spelled out on both
 * sides, so a change to one must be matched in the other or saved files no longer load.
 */
#include "records/session_json.h"

#include "json/record_reader.h"

namespace zelo::records {

namespace {

using json::Presence;
using json::TextReader;

// `zoom` alone is marked defaulted, and the record starts it at 1.0; the other three keys are
// required.
constexpr json::RecordSchema<SessionTab, 4> kSessionTab{
    "struct SessionTab",
    "struct SessionTab with 4 elements",
    {{
        {"id", Presence::required, +[](TextReader& in, SessionTab& r) { return in.read_string(r.id); }, nullptr},
        {"url", Presence::required, +[](TextReader& in, SessionTab& r) { return in.read_string(r.url); }, nullptr},
        {"title", Presence::required, +[](TextReader& in, SessionTab& r) { return in.read_string(r.title); },
         nullptr},
        {"zoom", Presence::defaulted, +[](TextReader& in, SessionTab& r) { return in.read_f64(r.zoom); }, nullptr},
    }}};

// Serves both `tabs` and `recentlyClosed`, so the elements of both lists obey the same rules.
bool read_session_tabs(TextReader& in, std::vector<SessionTab>& out) {
  return json::read_list_text(in, out, read_session_tab);
}

// The version number is only read here; `load_session` compares it with 1 and sets the file aside
// on any other value.
constexpr json::RecordSchema<PersistedSession, 4> kPersistedSession{
    "struct PersistedSession",
    "struct PersistedSession with 4 elements",
    {{
        {"version", Presence::required,
         +[](TextReader& in, PersistedSession& r) { return in.read_u32(r.version); }, nullptr},
        {"tabs", Presence::required, +[](TextReader& in, PersistedSession& r) { return read_session_tabs(in, r.tabs); },
         nullptr},
        {"activeTabId", Presence::required,
         +[](TextReader& in, PersistedSession& r) { return in.read_string(r.active_tab_id); }, nullptr},
        {"recentlyClosed", Presence::defaulted,
         +[](TextReader& in, PersistedSession& r) { return read_session_tabs(in, r.recently_closed); }, nullptr},
    }}};

}  // namespace

bool read_session_tab(TextReader& in, SessionTab& out) { return json::read_record_text(in, kSessionTab, out); }

Result<PersistedSession> read_persisted_session(std::string_view text) {
  return json::read_record_from_text(text, kPersistedSession);
}

void write_session_tab_json(json::Writer& out, const SessionTab& tab) {
  out.begin_object();
  out.key("id");
  out.string(tab.id);
  out.key("url");
  out.string(tab.url);
  out.key("title");
  out.string(tab.title);
  out.key("zoom");
  out.f64(tab.zoom);
  out.end_object();
}

void write_persisted_session_json(json::Writer& out, const PersistedSession& session) {
  out.begin_object();
  out.key("version");
  out.unsigned_integer(session.version);
  out.key("tabs");
  out.begin_array();
  for (const SessionTab& tab : session.tabs) write_session_tab_json(out, tab);
  out.end_array();
  out.key("activeTabId");
  out.string(session.active_tab_id);
  out.key("recentlyClosed");
  out.begin_array();
  for (const SessionTab& tab : session.recently_closed) write_session_tab_json(out, tab);
  out.end_array();
  out.end_object();
}

std::string write_persisted_session_json(const PersistedSession& session) {
  std::string text;
  // The writer fills `text` through the reference it is given, so `text` has to be declared before
  // it.
  json::Writer out(text, json::Writer::Layout::pretty);
  write_persisted_session_json(out, session);
  return text;
}

}  // namespace zelo::records
