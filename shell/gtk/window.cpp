// Window creation from the window table, and the end of a window.

#include "app_impl.hpp"
#include "bootstrap.hpp"

namespace shell::gtk {

namespace {

std::string page_uri(const App::Impl& app, const std::string& page) {
    return app.origin + (page.starts_with('/') ? page : "/" + page);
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
    window.page_gone->store(true);
    const std::string label = window.config.label;
    app.windows.erase(label);  // frees `window`
    if (app.windows.empty() && app.running) {
        gtk_main_quit();
    }
}

glib::GObjectPtr<WebKitUserContentManager> content_manager(const WindowConfig& config) {
    auto content = glib::adopt(webkit_user_content_manager_new());
    for (const std::string& script : {std::string(bootstrap_script), label_script(config.label)}) {
        const glib::OwnedPtr<WebKitUserScript, webkit_user_script_unref> user_script(
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content.get(), user_script.get());
    }
    return content;
}

WebKitWebView* make_view(const App::Impl& app, const WindowConfig& config) {
    const auto content = content_manager(config);
    const auto settings = glib::adopt(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), app.config.developer_tools ? TRUE : FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
    // Floating: the window takes it.
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.context.get(), "user-content-manager",
                                        content.get(), "settings", settings.get(), "is-controlled-by-automation",
                                        app.config.automation ? TRUE : FALSE, nullptr));
}

GtkWidget* make_toplevel(const WindowConfig& config, WebKitWebView* view) {
    GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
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
    return toplevel;
}

}  // namespace

std::string label_script(const std::string& label) {
    return "Object.defineProperty(window, '__shellWindow', { value: " + to_json_text(Json(label)) + " });";
}

Status create_window(App::Impl& app, const WindowConfig& config) {
    auto state = std::make_unique<WindowState>();
    WindowState& window = *state;
    window.app = &app;
    window.config = config;
    window.view = make_view(app, config);
    window.window = make_toplevel(config, window.view);
    if (auto connected = connect_calls(window); !connected) {
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(window.view), &window);
        gtk_widget_destroy(window.window);
        return connected;
    }
    connect_navigation(window);
    g_signal_connect(window.window, "destroy", G_CALLBACK(on_window_destroyed), &window);
    if (app.operations.contains("dialog:message")) {  // the dialog service is registered
        connect_script_dialogs(window);
    }
    if (config.file_drop) {
        connect_file_drops(window);
    }

    app.windows.emplace(config.label, std::move(state));
    webkit_web_view_load_uri(window.view, page_uri(app, config.page).c_str());
    gtk_widget_show(GTK_WIDGET(window.view));
    if (config.visible) {
        gtk_widget_show(window.window);
    }
    return {};
}

}  // namespace shell::gtk

namespace shell {

bool App::has_window(std::string_view label) const { return m_impl->windows.contains(label); }

Status App::show_window(std::string_view label) {
    const auto it = m_impl->windows.find(label);
    if (it == m_impl->windows.end()) {
        return Error{ErrorCode::not_found, "no window " + std::string(label)};
    }
    gtk_widget_show(it->second->window);
    gtk_window_present(GTK_WINDOW(it->second->window));
    return {};
}

Status App::close_window(std::string_view label) {
    const auto it = m_impl->windows.find(label);
    if (it == m_impl->windows.end()) {
        return Error{ErrorCode::not_found, "no window " + std::string(label)};
    }
    gtk_widget_destroy(it->second->window);
    return {};
}

}  // namespace shell
