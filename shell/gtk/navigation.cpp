// The view stays on the app's own pages: other navigations and new windows
// are refused (links go out through the system's handler instead).

#include "app_impl.hpp"

namespace shell::gtk {

namespace {

// Keeps the view on pages that is_own_page accepts, and ends the current page's validity when
// another load begins. connect_navigation attaches the handlers with the WindowState as their
// data, so they must be disconnected before that state is freed. The policy handler returns TRUE
// once it has refused a decision itself; FALSE leaves own pages and response decisions to WebKit's
// default handling.
gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    const auto& window = *static_cast<const WindowState*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (!window.app->is_own_page(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

void on_load_changed(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_STARTED) {
        end_page(*static_cast<WindowState*>(data));
    }
}

// Null tells WebKit that no view was made, so a page's request for a new one yields nothing.
GtkWidget* on_create_view(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/, gpointer /*data*/) {
    return nullptr;
}

}  // namespace

void connect_navigation(WindowState& window) {
    g_signal_connect(window.view, "decide-policy", G_CALLBACK(on_decide_policy), &window);
    g_signal_connect(window.view, "create", G_CALLBACK(on_create_view), &window);
    g_signal_connect(window.view, "load-changed", G_CALLBACK(on_load_changed), &window);
}

// Invocations share ownership of the flag of the page that made them. It is set before being
// replaced: the old page's calls see true, while calls from the next page start with a fresh
// false.
void end_page(WindowState& window) {
    window.page_gone->store(true);
    window.page_gone = std::make_shared<std::atomic<bool>>(false);
}

}  // namespace shell::gtk
