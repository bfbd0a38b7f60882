#pragma once

// JSON form of `session.json`: read from its text, written pretty.

#include <string>
#include <string_view>

#include "base/result.h"
#include "json/text_reader.h"
#include "json/writer.h"
#include "records/session.h"

namespace zelo::records {

// The whole file text in; the session or the reading error (with position).
Result<PersistedSession> read_persisted_session(std::string_view text);
// One element of `tabs` or `recentlyClosed`, at the reader's place.
bool read_session_tab(json::TextReader& in, SessionTab& out);

void write_session_tab_json(json::Writer& out, const SessionTab& tab);
void write_persisted_session_json(json::Writer& out, const PersistedSession& session);
// The whole file text in the pretty layout, without a final line break.
std::string write_persisted_session_json(const PersistedSession& session);

}  // namespace zelo::records
