// The app's own scheme: WebKit asks, shell/scheme.hpp answers, and the answer
// goes back as a response with its headers.

#include "app_impl.hpp"

#include "shell/scheme.hpp"

#include <libsoup/soup.h>

namespace shell::gtk {

namespace {

// Serves the app's pages from memory over its custom URI scheme. register_scheme installs
// serve_asset on the web context; for each request it gathers the app's origin, assets, policy and
// script hashes, lets answer_scheme_request decide the answer, and passes that to finish_with,
// which turns it into a WebKit response.
void finish_with(WebKitURISchemeRequest* request, const SchemeResponse& answer) {
    // g_bytes_new copies the body, so the stream can still be read after the answer is gone.
    const tws::glib::GBytesPtr bytes(g_bytes_new(answer.body.data(), answer.body.size()));
    const auto stream = tws::glib::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    const auto response =
        tws::glib::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    // The policy header is sent only when the answer carries one.
    if (answer.security_policy) {
        soup_message_headers_append(headers, "Content-Security-Policy", answer.security_policy->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto& app = *static_cast<const App::Impl*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const SchemeSite site{app.origin, &app.config.assets, app.config.policy, app.shell_script_hashes};
    // A null URI or path becomes an empty string, since a C++ string cannot be built from null.
    finish_with(request, answer_scheme_request(site, uri != nullptr ? uri : "", path != nullptr ? path : ""));
}

}  // namespace

void register_scheme(App::Impl& app) {
    const char* scheme = app.config.scheme.c_str();
    // The app is passed as a bare pointer with no destroy callback, which holds because an App
    // lives until the process ends.
    webkit_web_context_register_uri_scheme(app.context.get(), scheme, serve_asset, &app, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(app.context.get());
    // Secure keeps the scheme's pages from being treated as insecure content; CORS-enabled lets
    // cross-origin requests to the scheme be made under the CORS rules.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

}  // namespace shell::gtk
