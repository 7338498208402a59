#include "app_impl.hpp"
#include "bootstrap.hpp"
#include "glib_ptr.hpp"

#include "shell/message.hpp"

#include <libsoup/soup.h>

#include <atomic>
#include <utility>

namespace shell {

using gtk::WindowState;

namespace {

std::string label_script(const std::string& label) {
    return "Object.defineProperty(window, '__shellWindow', { value: " + to_json_text(Json(label)) + " });";
}

std::string page_uri(const App::Impl& app, const std::string& page) {
    return app.origin + (page.starts_with('/') ? page : "/" + page);
}

bool is_own_page(const App::Impl& app, const char* uri) {
    if (uri == nullptr) {
        return false;
    }
    const std::string_view text(uri);
    return text.starts_with(app.origin) && text.size() > app.origin.size() && text[app.origin.size()] == '/';
}

// ---- main-loop tasks -------------------------------------------------------

struct PostedTask {
    std::weak_ptr<bool> alive;
    std::function<void()> task;
};

gboolean run_posted(gpointer data) {
    auto* posted = static_cast<PostedTask*>(data);
    if (!posted->alive.expired()) {
        posted->task();
    }
    return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<PostedTask*>(data); }

// ---- asset serving ---------------------------------------------------------

void finish_with(WebKitURISchemeRequest* request, std::string body, const char* type, int status,
                 const std::string* policy) {
    GBytes* bytes = g_bytes_new_take(g_memdup2(body.data(), body.size()), body.size());
    auto stream = gtk::adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    auto response =
        gtk::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type);
    if (policy != nullptr) {
        soup_message_headers_append(headers, "Content-Security-Policy", policy->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto& app = *static_cast<App::Impl*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const Asset* asset = is_own_page(app, uri) && path != nullptr ? app.config.assets.find(path) : nullptr;
    if (asset == nullptr) {
        finish_with(request, "not found", "text/plain", 404, nullptr);
        return;
    }
    auto bytes = decompress(*asset);
    if (!bytes) {
        finish_with(request, "damaged asset", "text/plain", 500, nullptr);
        return;
    }
    const std::string type(content_type(asset->path));
    if (is_html(asset->path)) {
        const std::string policy = policy_text(app.config.policy, asset->script_hashes, app.shell_script_hashes);
        finish_with(request, std::move(*bytes), (type + "; charset=utf-8").c_str(), 200, &policy);
    } else {
        finish_with(request, std::move(*bytes), type.c_str(), 200, nullptr);
    }
}

// ---- calls from the page ---------------------------------------------------

using ReplyPtr = gtk::OwnedPtr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using ContextPtr = gtk::GObjectPtr<JSCContext>;

struct ReplyHandles {
    ReplyPtr reply;
    ContextPtr context;
};

gboolean end_unanswered(gpointer data) {
    const std::unique_ptr<ReplyHandles> handles(static_cast<ReplyHandles*>(data));
    webkit_script_message_reply_return_error_message(handles->reply.get(), "the call ended without an answer");
    return G_SOURCE_REMOVE;
}

// The page's pending promise. Answered once, on the main loop, where its
// WebKit references are dropped too: the last owner of a responder may be a
// pool thread.
struct PendingReply {
    ReplyPtr reply;
    ContextPtr context;
    std::atomic<bool> answered{false};

    PendingReply() = default;
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        if (reply) {  // never answered: the page's promise must not wait forever
            auto* handles = new ReplyHandles{std::move(reply), std::move(context)};
            g_main_context_invoke(nullptr, end_unanswered, handles);
        }
    }
};

void send_reply(PendingReply& pending, const Answer& answer) {
    Json envelope;
    envelope["ok"] = answer.ok;
    if (answer.ok) {
        envelope["value"] = answer.value;
    } else {
        envelope["error"] = answer.error;
    }
    auto value = gtk::adopt(jsc_value_new_string(pending.context.get(), to_json_text(envelope).c_str()));
    webkit_script_message_reply_return_value(pending.reply.get(), value.get());
    value.reset();
    pending.reply.reset();
    pending.context.reset();
}

Responder make_responder(App::Impl& app, WebKitScriptMessageReply* reply, JSCValue* message) {
    auto pending = std::make_shared<PendingReply>();
    pending->reply.reset(webkit_script_message_reply_ref(reply));
    pending->context.reset(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))));
    App* owner = app.owner;
    return [pending, owner](Answer answer) {
        if (pending->answered.exchange(true)) {
            return;
        }
        owner->post([pending, answer = std::move(answer)] { send_reply(*pending, answer); });
    };
}

Answer run_event_operation(WindowState& window, const std::string& operation, const Json& args) {
    ArgumentReader reader(args, operation);
    std::string event;
    reader.string("event", event);
    if (!reader.finish()) {
        return Answer::failure(reader.error());
    }
    if (operation == "event:listen") {
        window.listened.insert(event);
    } else {
        window.listened.erase(event);
    }
    return Answer::success();
}

Answer run_app_operation(const App::Impl& app, const std::string& operation, const Json& args) {
    ArgumentReader reader(args, operation);
    if (!reader.finish()) {
        return Answer::failure(reader.error());
    }
    if (operation == "app:name") {
        return Answer::success(app.config.title);
    }
    if (operation == "app:version") {
        return Answer::success(app.config.version);
    }
    return Answer::success(app.config.identifier);
}

void run_service(App::Impl& app, WindowState& window, const CallMessage& call, const Responder& respond) {
    const std::string& operation = call.name;
    if (!app.config.permissions.allows(window.config.label, operation)) {
        respond(Answer::failure(permission_error_text(window.config.label, operation)));
        return;
    }
    const auto service_of = operation.substr(0, operation.find(':'));
    const auto unknown = [&] { return Answer::failure("unknown operation `" + operation + "`"); };
    if (service_of == "event" && (operation == "event:listen" || operation == "event:unlisten")) {
        respond(run_event_operation(window, operation, call.args));
    } else if (service_of == "app" &&
               (operation == "app:name" || operation == "app:version" || operation == "app:identifier")) {
        respond(run_app_operation(app, operation, call.args));
    } else if (service_of == "dialog" && app.services.contains(Service::dialog)) {
        bool answered_later = false;
        Answer answer = gtk::run_dialog_operation(app, window, operation, call.args, respond, answered_later);
        if (!answered_later) {
            respond(std::move(answer));
        }
    } else if (service_of == "fs" && app.services.contains(Service::file_system)) {
        respond(gtk::run_file_operation(app, operation, call.args));
    } else if (service_of == "path") {
        respond(gtk::run_path_operation(operation, call.args));
    } else if (service_of == "window") {
        // The operation may close the window: answer first.
        const std::string label = window.config.label;
        if (operation == "window:close") {
            // Not from inside the view's own message handler: the view goes with it.
            respond(Answer::success());
            App* owner = app.owner;
            owner->schedule(std::chrono::milliseconds(0), [owner, label] { owner->close_window(label); });
        } else {
            respond(gtk::run_window_operation(window, operation, call.args));
        }
    } else {
        respond(unknown());
    }
}

gboolean on_script_message(WebKitUserContentManager* /*manager*/, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto& window = *static_cast<WindowState*>(data);
    App::Impl& app = *window.app;
    const Responder respond = make_responder(app, reply, message);
    // Only the application's own pages may call in.
    if (!is_own_page(app, webkit_web_view_get_uri(window.view))) {
        respond(Answer::failure("calls are accepted only from the application's own pages"));
        return TRUE;
    }
    if (!jsc_value_is_string(message)) {
        respond(Answer::failure("invalid message: not a string"));
        return TRUE;
    }
    const gtk::GCharPtr text(jsc_value_to_string(message));
    auto parsed = parse_call_message(text.get());
    if (auto* refused = std::get_if<std::string>(&parsed)) {
        respond(Answer::failure(std::move(*refused)));
        return TRUE;
    }
    auto& call = std::get<CallMessage>(parsed);
    if (call.kind == CallMessage::Kind::service) {
        run_service(app, window, call, respond);
        return TRUE;
    }
    if (!app.command_handler) {
        respond(Answer::failure("command " + call.name + " not found"));
        return TRUE;
    }
    app.command_handler(Invocation{window.config.label, call.id, std::move(call.name), std::move(call.args)}, respond);
    return TRUE;
}

// ---- navigation ------------------------------------------------------------

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    const auto& app = *static_cast<const App::Impl*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (!is_own_page(app, uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

GtkWidget* on_create_view(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/, gpointer /*data*/) {
    return nullptr;  // no new windows: links go out through the system's handler
}

void on_window_destroyed(GtkWidget* /*widget*/, gpointer data) {
    auto& window = *static_cast<WindowState*>(data);
    App::Impl& app = *window.app;
    if (window.drop.pending_leave != 0) {
        g_source_remove(window.drop.pending_leave);
    }
    // The view and its content manager may outlive this moment (WebKit keeps
    // references while the web process winds down); nothing of theirs may
    // call back into the freed state.
    g_signal_handlers_disconnect_by_data(window.view, &window);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(window.view), &window);
    const std::string label = window.config.label;
    app.windows.erase(label);  // frees `window`
    if (app.windows.empty() && app.running) {
        gtk_main_quit();
    }
}

// ---- automation ------------------------------------------------------------

GtkWidget* on_automation_create_view(WebKitAutomationSession* /*session*/, gpointer data) {
    auto& app = *static_cast<App::Impl*>(data);
    const auto it = app.windows.find(app.config.automation_window);
    return it == app.windows.end() ? nullptr : GTK_WIDGET(it->second->view);
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session, gpointer data) {
    auto& app = *static_cast<App::Impl*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, app.config.title.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

// ---- windows ---------------------------------------------------------------

std::optional<std::string> create_window(App::Impl& app, const WindowConfig& config) {
    auto state = std::make_unique<WindowState>();
    state->app = &app;
    state->config = config;
    WindowState& window = *state;

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    for (const std::string& script : {std::string(gtk::bootstrap_script), label_script(config.label)}) {
        WebKitUserScript* user_script =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, user_script);
        webkit_user_script_unref(user_script);
    }
    const std::string signal = "script-message-with-reply-received::" + std::string(gtk::message_handler_name);
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), &window);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, std::string(gtk::message_handler_name).c_str(), nullptr)) {
        g_object_unref(content);
        return "cannot register the message handler of window " + config.label;
    }

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, app.config.developer_tools ? TRUE : FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.context, "user-content-manager",
                                              content, "settings", settings, "is-controlled-by-automation",
                                              app.config.automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    window.view = view;

    GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    window.window = toplevel;
    gtk_window_set_title(GTK_WINDOW(toplevel), config.title.empty() ? config.label.c_str() : config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(toplevel), config.width, config.height);
    if (!config.resizable) {
        // A window that cannot be resized takes its size from its content.
        gtk_widget_set_size_request(GTK_WIDGET(view), config.width, config.height);
    }
    gtk_window_set_resizable(GTK_WINDOW(toplevel), config.resizable ? TRUE : FALSE);
    gtk_window_set_decorated(GTK_WINDOW(toplevel), config.decorations ? TRUE : FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(toplevel), config.always_on_top ? TRUE : FALSE);
    if (config.centered) {
        gtk_window_set_position(GTK_WINDOW(toplevel), GTK_WIN_POS_CENTER);
    }
    if (config.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(toplevel);
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(toplevel, visual);
        }
        gtk_widget_set_app_paintable(toplevel, TRUE);
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(toplevel), GTK_WIDGET(view));

    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
    g_signal_connect(view, "create", G_CALLBACK(on_create_view), &app);
    g_signal_connect(toplevel, "destroy", G_CALLBACK(on_window_destroyed), &window);
    if (app.services.contains(Service::dialog)) {
        gtk::connect_script_dialogs(window);
    }
    if (config.file_drop) {
        gtk::connect_file_drops(window);
    }

    app.windows.emplace(config.label, std::move(state));
    webkit_web_view_load_uri(view, page_uri(app, config.page).c_str());
    gtk_widget_show(GTK_WIDGET(view));
    if (config.visible) {
        gtk_widget_show(toplevel);
    }
    return std::nullopt;
}

}  // namespace

namespace gtk {

void deliver_event(WindowState& window, const std::string& event, const Json& payload,
                   std::optional<std::uint64_t> call_id) {
    if (!window.listened.contains(event)) {
        return;
    }
    Json envelope;
    envelope["event"] = event;
    envelope["payload"] = payload;
    envelope["callId"] = call_id ? Json(*call_id) : Json(nullptr);
    const std::string script = "window.__shell && window.__shell.dispatch(" + to_json_text(envelope) + ");";
    // A page that is gone or busy loses the event; nobody waits for delivery.
    webkit_web_view_evaluate_javascript(window.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

}  // namespace gtk

// ---- App -------------------------------------------------------------------

App::App(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) { m_impl->owner = this; }

App::~App() {
    *m_impl->alive = false;
    m_impl->alive.reset();
    for (auto& [label, window] : m_impl->windows) {
        g_signal_handlers_disconnect_by_data(window->window, window.get());
    }
    m_impl->windows.clear();
    if (m_impl->context != nullptr) {
        g_object_unref(m_impl->context);
    }
}

std::unique_ptr<App> App::create(AppConfig config, std::string& error) {
    // The window class that desktop files match (StartupWMClass).
    g_set_prgname(config.identifier.c_str());
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        error = "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->config = std::move(config);
    impl->origin = impl->config.scheme + "://localhost";
    // Opened again at every write, so a home folder made later still counts.
    impl->scope.set_home(g_get_home_dir());
    if (!impl->config.icon_name.empty()) {
        gtk_window_set_default_icon_name(impl->config.icon_name.c_str());
    }
    impl->shell_script_hashes.push_back(script_hash_source(gtk::bootstrap_script));
    for (const WindowConfig& window : impl->config.windows) {
        impl->shell_script_hashes.push_back(script_hash_source(label_script(window.label)));
    }

    // Nothing is stored between runs: no cache, no cookies, no local storage on disk.
    impl->context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(impl->context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    const char* scheme = impl->config.scheme.c_str();
    webkit_web_context_register_uri_scheme(impl->context, scheme, serve_asset, impl.get(), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl->context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    if (impl->config.automation) {
        webkit_web_context_set_automation_allowed(impl->context, TRUE);
        g_signal_connect(impl->context, "automation-started", G_CALLBACK(on_automation_started), impl.get());
    }
    return std::unique_ptr<App>(new App(std::move(impl)));
}

void App::register_service(Service service) { m_impl->services.insert(service); }

bool App::manage_erased(std::type_index type, std::shared_ptr<void> state) {
    return m_impl->states.emplace(type, std::move(state)).second;
}

std::shared_ptr<void> App::state_erased(std::type_index type) const {
    const auto it = m_impl->states.find(type);
    return it == m_impl->states.end() ? nullptr : it->second;
}

void App::on_command(std::function<void(Invocation, Responder)> handler) {
    m_impl->command_handler = std::move(handler);
}

void App::on_setup(std::function<std::optional<std::string>(App&)> hook) { m_impl->setup_hook = std::move(hook); }

std::optional<std::string> App::run() {
    for (const WindowConfig& config : m_impl->config.windows) {
        if (auto error = create_window(*m_impl, config)) {
            return error;
        }
    }
    if (m_impl->setup_hook) {
        if (auto error = m_impl->setup_hook(*this)) {
            return error;
        }
    }
    if (m_impl->windows.empty()) {
        return std::nullopt;
    }
    m_impl->running = true;
    gtk_main();
    m_impl->running = false;
    return std::nullopt;
}

bool App::has_window(std::string_view label) const { return m_impl->windows.contains(label); }

bool App::show_window(std::string_view label) {
    const auto it = m_impl->windows.find(label);
    if (it == m_impl->windows.end()) {
        return false;
    }
    gtk_widget_show(it->second->window);
    gtk_window_present(GTK_WINDOW(it->second->window));
    return true;
}

bool App::close_window(std::string_view label) {
    const auto it = m_impl->windows.find(label);
    if (it == m_impl->windows.end()) {
        return false;
    }
    gtk_widget_destroy(it->second->window);
    return true;
}

void App::emit(std::string event, Json payload, std::optional<std::uint64_t> call_id) {
    post([impl = m_impl.get(), event = std::move(event), payload = std::move(payload), call_id] {
        for (auto& [label, window] : impl->windows) {
            gtk::deliver_event(*window, event, payload, call_id);
        }
    });
}

void App::post(std::function<void()> task) {
    auto* posted = new PostedTask{m_impl->alive, std::move(task)};
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted, posted, free_posted);
}

void App::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    auto* posted = new PostedTask{m_impl->alive, std::move(task)};
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_posted, posted, free_posted);
}

ThreadPool& App::pool() { return m_impl->pool; }

}  // namespace shell
