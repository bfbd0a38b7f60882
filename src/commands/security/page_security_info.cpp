/*
 * Collects the security facts of one website tab by running a script in its webview and checking
 * the result against the engine. The request first passes the caller and tab test, then the
 * script's answer is unwrapped and parsed in a callback. `done` receives either the finished
 * record or the first error met on the way.
 */
#include "commands/security/page_security_info.h"

#include <utility>

#include "browser_state/scripts/script_result.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "json/text_reader.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {

// Permission queries settle only after this expression has returned, so the first run in a
// document reports 'unknown' and later runs report the cached state. The pending flag keeps a
// second run from querying again meanwhile, and the change listener keeps the cache current.
std::string_view security_info_script() {
  return R"js((() => {
  const cache = window.__zeloSecurityPermissionState || (window.__zeloSecurityPermissionState = {});
  const permissions = [['geolocation', 'location'], ['camera', 'camera'], ['microphone', 'microphone']];
  for (const [name, key] of permissions) {
    const pending = key + 'Pending';
    if (cache[key] !== undefined || cache[pending]) continue;
    cache[pending] = true;
    try {
      navigator.permissions.query({ name }).then((status) => {
        cache[key] = status.state;
        status.addEventListener('change', () => { cache[key] = status.state; });
        cache[pending] = false;
      }, () => {
        cache[key] = 'unsupported';
        cache[pending] = false;
      });
    } catch (error) {
      cache[key] = 'unsupported';
      cache[pending] = false;
    }
  }
  const playingAudio = Array.from(document.querySelectorAll('audio,video')).some(
    (media) => !media.paused && !media.ended && !media.muted && media.volume > 0);
  return JSON.stringify({
    origin: location.origin,
    secureHttps: location.protocol === 'https:' && window.isSecureContext,
    location: cache.location || 'unknown',
    camera: cache.camera || 'unknown',
    microphone: cache.microphone || 'unknown',
    playingAudio,
  });
})())js";
}

void get_page_security_info(shell::Application& app, const std::string& caller,
                            const browser::BrowserState& state, const std::string& tab_id,
                            std::function<void(Result<records::PageSecurityInfo>)> done) {
  auto webview = browser::ensure_ui_tab(app, state, caller, tab_id,
                                       "Security information is only available to the trusted browser UI");
  if (!webview) {
    done(webview.error());
    return;
  }
  browser::request_script_result(
      app, *webview, std::string(security_info_script()), shell::ScriptWorld::kIsolated,
      browser::ResultWait::kUntilAnswered,
      [webview = *webview, done = std::move(done)](Result<std::string> answer) {
        if (!answer) return done(std::move(answer).error());
        // The script returns JSON text and the answer is that string encoded as JSON once more, so
        // it is decoded to plain text first and then parsed as a record.
        auto text = json::read_whole_string(*answer);
        if (!text) return done(std::move(text).error());
        auto info = records::read_page_security_info_from_text(*text);
        if (!info) return done(std::move(info).error());
        // This can only lower the flag: an https page with a certificate error ends as not secure,
        // while an http page stays false whatever the TLS state.
        if (webview->tls_state() != shell::TlsState::kTrusted) info->secure_https = false;
        done(std::move(info));
      });
}

}  // namespace zelo::commands
