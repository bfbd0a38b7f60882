// What a webview lets through: navigations, responses and new windows,
// decided by where the webview belongs and by its hooks.

#define G_LOG_DOMAIN "zelo-shell"

#include "shell/app_origin.h"
#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

// The documents a page builds its frames from without the network.
bool is_frame_document_url(std::string_view url) {
  return url == "about:blank" || url == "about:srcdoc" || url.starts_with("data:") ||
         url.starts_with("blob:");
}

}  // namespace

gboolean GtkWebviewImpl::on_decide_policy(WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return ui_ ? FALSE : on_response_policy(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string url = target != nullptr ? target : "";

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    if (!ui_ && hooks_.new_window) hooks_.new_window(url);
    return TRUE;
  }
  if (app_content_only_) {
    // The trusted UI and popups never leave the application's own content:
    // links, dropped files and dropped links are refused here.
    if (is_app_content_url(url)) {
      webkit_policy_decision_use(decision);
    } else {
      g_debug("navigation of %s to another origin refused", label_.c_str());
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  // WebKitGTK asks this question alike for the top frame and for frames
  // inside the page, without saying which one navigates. The documents that
  // pages build frames from go on to the engine: a top-level data: or blob:
  // document is checked once its response names it the main resource, a
  // top-level about: document holds nothing but what its opener wrote.
  if (!is_frame_document_url(url) && hooks_.navigation && !hooks_.navigation(url)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  webkit_policy_decision_use(decision);
  return TRUE;
}

gboolean GtkWebviewImpl::on_response_policy(WebKitResponsePolicyDecision* decision) {
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision) || !hooks_.navigation) {
    return FALSE;
  }
  const char* target = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  if (hooks_.navigation(target != nullptr ? target : "")) return FALSE;
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

void GtkWebviewImpl::on_window_requested(WebKitNavigationAction* action) {
  if (ui_ || !hooks_.new_window) return;
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  hooks_.new_window(target != nullptr ? target : "");
}

}  // namespace zelo::shell::gtk
