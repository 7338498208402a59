// Window creation from the window table, and the end of a window.

#include "app_impl.hpp"
#include "bootstrap.hpp"

#include <optional>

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
    window.outbox->view = nullptr;
    send_next_script(window.outbox);
    const std::string label = window.config.label;
    app.windows.erase(label);  // frees `window`
    if (app.windows.empty() && app.running) {
        gtk_main_quit();
    }
}

tws::glib::GObjectPtr<WebKitUserContentManager> content_manager(const WindowConfig& config) {
    auto content = tws::glib::adopt(webkit_user_content_manager_new());
    for (const std::string& script : {std::string(bootstrap_script), label_script(config.label)}) {
        const tws::glib::OwnedPtr<WebKitUserScript, webkit_user_script_unref> user_script(
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content.get(), user_script.get());
    }
    return content;
}

WebKitWebView* make_view(const App::Impl& app, const WindowConfig& config) {
    const auto content = content_manager(config);
    const auto settings = tws::glib::adopt(webkit_settings_new());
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
    // Without a compositor nothing blends an ARGB window with what lies
    // behind it, and its clear pixels show black: there the window stays
    // opaque, on the view's own white background.
    GdkScreen* screen = gtk_widget_get_screen(toplevel);
    if (config.transparent && gdk_screen_is_composited(screen) != FALSE) {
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

// Resizing a frameless window from its edges: a thin band along the view's
// border is taken from the page and starts the toolkit's resize drag.
constexpr int edge_band = 5;      // px along each side
constexpr int corner_reach = 16;  // px from a corner that still resize diagonally

std::optional<GdkWindowEdge> edge_at(double x, double y, int width, int height) {
    const bool left = x < edge_band;
    const bool right = x >= width - edge_band;
    const bool top = y < edge_band;
    const bool bottom = y >= height - edge_band;
    if (!left && !right && !top && !bottom) {
        return std::nullopt;
    }
    const bool near_left = x < corner_reach;
    const bool near_right = x >= width - corner_reach;
    const bool near_top = y < corner_reach;
    const bool near_bottom = y >= height - corner_reach;
    if ((top || left) && near_top && near_left) {
        return GDK_WINDOW_EDGE_NORTH_WEST;
    }
    if ((top || right) && near_top && near_right) {
        return GDK_WINDOW_EDGE_NORTH_EAST;
    }
    if ((bottom || left) && near_bottom && near_left) {
        return GDK_WINDOW_EDGE_SOUTH_WEST;
    }
    if ((bottom || right) && near_bottom && near_right) {
        return GDK_WINDOW_EDGE_SOUTH_EAST;
    }
    if (top) {
        return GDK_WINDOW_EDGE_NORTH;
    }
    if (bottom) {
        return GDK_WINDOW_EDGE_SOUTH;
    }
    return left ? GDK_WINDOW_EDGE_WEST : GDK_WINDOW_EDGE_EAST;
}

const char* cursor_name(GdkWindowEdge edge) {
    switch (edge) {
        case GDK_WINDOW_EDGE_NORTH_WEST:
            return "nw-resize";
        case GDK_WINDOW_EDGE_NORTH:
            return "n-resize";
        case GDK_WINDOW_EDGE_NORTH_EAST:
            return "ne-resize";
        case GDK_WINDOW_EDGE_WEST:
            return "w-resize";
        case GDK_WINDOW_EDGE_EAST:
            return "e-resize";
        case GDK_WINDOW_EDGE_SOUTH_WEST:
            return "sw-resize";
        case GDK_WINDOW_EDGE_SOUTH:
            return "s-resize";
        case GDK_WINDOW_EDGE_SOUTH_EAST:
            return "se-resize";
    }
    return "default";
}

// The edge under the pointer when the window may be resized from it now.
std::optional<GdkWindowEdge> resize_edge(const WindowState& window, double x, double y) {
    auto* toplevel = GTK_WINDOW(window.window);
    if (gtk_window_get_resizable(toplevel) == FALSE || gtk_window_is_maximized(toplevel) != FALSE) {
        return std::nullopt;
    }
    GtkWidget* view = GTK_WIDGET(window.view);
    return edge_at(x, y, gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view));
}

gboolean on_edge_press(GtkWidget* /*view*/, GdkEventButton* event, gpointer data) {
    const auto& window = *static_cast<WindowState*>(data);
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) {
        return FALSE;
    }
    const auto edge = resize_edge(window, event->x, event->y);
    if (!edge) {
        return FALSE;
    }
    gtk_window_begin_resize_drag(GTK_WINDOW(window.window), *edge, static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
}

// While the pointer is in the band the view gets no motion, so the page's
// own cursor, kept aside on entering, is still right on leaving it.
gboolean on_edge_motion(GtkWidget* view, GdkEventMotion* event, gpointer data) {
    auto& window = *static_cast<WindowState*>(data);
    GdkWindow* surface = gtk_widget_get_window(view);
    if (surface == nullptr) {
        return FALSE;
    }
    EdgeState& band = window.edge;
    const auto edge = (event->state & GDK_BUTTON1_MASK) != 0 ? std::nullopt : resize_edge(window, event->x, event->y);
    if (!edge) {
        if (band.in_band) {
            gdk_window_set_cursor(surface, band.page_cursor.get());
            band.page_cursor.reset();
            band.in_band = false;
        }
        return FALSE;
    }
    if (!band.in_band) {
        band.page_cursor = tws::glib::retain(gdk_window_get_cursor(surface));
        band.in_band = true;
    }
    const auto cursor = tws::glib::adopt(gdk_cursor_new_from_name(gdk_window_get_display(surface), cursor_name(*edge)));
    gdk_window_set_cursor(surface, cursor.get());
    return TRUE;
}

void connect_resize_edges(WindowState& window) {
    gtk_widget_add_events(GTK_WIDGET(window.view), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect(window.view, "button-press-event", G_CALLBACK(on_edge_press), &window);
    g_signal_connect(window.view, "motion-notify-event", G_CALLBACK(on_edge_motion), &window);
}

// Transparent, off the taskbar and the pager, taking neither focus nor
// clicks (an empty input shape lets them through to what lies below); and
// back to a plain window.
void set_unseen(WindowState& window, bool unseen) {
    auto* toplevel = GTK_WINDOW(window.window);
    // The compositor's opacity of the X window, not the toolkit's own
    // (which, for a window with an alpha channel, would paint its content
    // transparent): the page draws as it will be seen, and the compositor
    // leaves it out until then.
    gtk_widget_realize(window.window);
    gdk_window_set_opacity(gtk_widget_get_window(window.window), unseen ? 0.0 : 1.0);
    gtk_window_set_skip_taskbar_hint(toplevel, unseen ? TRUE : FALSE);
    gtk_window_set_skip_pager_hint(toplevel, unseen ? TRUE : FALSE);
    gtk_window_set_accept_focus(toplevel, unseen ? FALSE : TRUE);
    if (unseen) {
        const tws::glib::OwnedPtr<cairo_region_t, cairo_region_destroy> nowhere(cairo_region_create());
        gtk_widget_input_shape_combine_region(window.window, nowhere.get());
    } else {
        gtk_widget_input_shape_combine_region(window.window, nullptr);
    }
    window.unseen = unseen;
}

}  // namespace

void reveal(WindowState& window) {
    if (window.unseen) {
        set_unseen(window, false);
    }
    gtk_widget_show(window.window);
    gtk_window_present(GTK_WINDOW(window.window));
}

std::string label_script(const std::string& label) {
    return "Object.defineProperty(window, '__shellWindow', { value: " + tws::to_json_text(Json(label)) + " });";
}

Status create_window(App::Impl& app, const WindowConfig& config) {
    auto state = std::make_unique<WindowState>();
    WindowState& window = *state;
    window.app = &app;
    window.config = config;
    window.view = make_view(app, config);
    window.outbox->view = window.view;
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
    if (!config.decorations) {
        connect_resize_edges(window);
    }

    app.windows.emplace(config.label, std::move(state));
    webkit_web_view_load_uri(window.view, page_uri(app, config.page).c_str());
    gtk_widget_show(GTK_WIDGET(window.view));
    if (config.visible) {
        gtk_widget_show(window.window);
    }
    return Ok{};
}

}  // namespace shell::gtk

namespace shell {

bool App::has_window(std::string_view label) const { return m_impl->windows.contains(label); }

Status App::show_window(std::string_view label) {
    const auto it = m_impl->windows.find(label);
    if (it == m_impl->windows.end()) {
        return Error{"no window " + std::string(label), ErrorCondition::not_found};
    }
    reveal(*it->second);
    return Ok{};
}

Status App::draw_unseen(std::string_view label) {
    const auto it = m_impl->windows.find(label);
    if (it == m_impl->windows.end()) {
        return Error{"no window " + std::string(label), ErrorCondition::not_found};
    }
    gtk::WindowState& window = *it->second;
    if (gtk_widget_get_visible(window.window) != FALSE ||
        gdk_screen_is_composited(gtk_widget_get_screen(window.window)) == FALSE) {
        return Ok{};
    }
    gtk::set_unseen(window, true);
    gtk_widget_show(window.window);
    return Ok{};
}

Status App::close_window(std::string_view label) {
    const auto it = m_impl->windows.find(label);
    if (it == m_impl->windows.end()) {
        return Error{"no window " + std::string(label), ErrorCondition::not_found};
    }
    gtk_widget_destroy(it->second->window);
    return Ok{};
}

}  // namespace shell
