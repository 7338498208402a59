// Window control for the page: the operations act on the calling window.

#include "app_impl.hpp"

#include "shell/message.hpp"

#include <cmath>

namespace shell::gtk {

namespace {

GdkRectangle work_area(GtkWidget* window) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    GdkMonitor* monitor = gdk_window != nullptr ? gdk_display_get_monitor_at_window(display, gdk_window)
                                                : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    GdkRectangle area{0, 0, 0, 0};
    if (monitor != nullptr) {
        gdk_monitor_get_workarea(monitor, &area);
    }
    return area;
}

// A resize takes effect only when the X server confirms it, so a centre
// right after set_size would use the old size: the requested one is kept
// until a configure event reports it.
struct PendingSize {
    int width;
    int height;
};
constexpr const char* pending_size_key = "shell-pending-size";

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer /*data*/) {
    const auto* pending = static_cast<PendingSize*>(g_object_get_data(G_OBJECT(widget), pending_size_key));
    if (pending != nullptr && pending->width == event->width && pending->height == event->height) {
        g_object_set_data(G_OBJECT(widget), pending_size_key, nullptr);
    }
    return FALSE;
}

void resize(GtkWindow* window, int width, int height) {
    GObject* object = G_OBJECT(window);
    if (g_object_get_data(object, "shell-configure-watched") == nullptr) {
        g_object_set_data(object, "shell-configure-watched", GINT_TO_POINTER(1));
        g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), nullptr);
    }
    auto* pending = g_new(PendingSize, 1);
    *pending = PendingSize{width, height};
    g_object_set_data_full(object, pending_size_key, pending, g_free);
    gtk_window_resize(window, width, height);
}

void center(GtkWindow* window) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    if (const auto* pending = static_cast<PendingSize*>(g_object_get_data(G_OBJECT(window), pending_size_key))) {
        width = pending->width;
        height = pending->height;
    }
    const GdkRectangle area = work_area(GTK_WIDGET(window));
    gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

bool read_size(ArgumentReader& reader, int& width, int& height) {
    double w = 0;
    double h = 0;
    if (!reader.number("width", w) || !reader.number("height", h)) {
        return false;
    }
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(h));
    return width > 0 && height > 0;
}

// The window's size limits, kept on the widget for its lifetime; -1 is none.
GdkGeometry& limits_of(GtkWidget* toplevel) {
    auto* limits = static_cast<GdkGeometry*>(g_object_get_data(G_OBJECT(toplevel), "shell-limits"));
    if (limits == nullptr) {
        limits = g_new0(GdkGeometry, 1);
        limits->min_width = limits->min_height = -1;
        limits->max_width = limits->max_height = -1;
        g_object_set_data_full(G_OBJECT(toplevel), "shell-limits", limits, g_free);
    }
    return *limits;
}

// set_min_size / set_max_size take {"size": {"width", "height"} | null}.
Answer set_limit(WindowState& state, const std::string& operation, const Json& args) {
    ArgumentReader reader(args, operation);
    const Json* size = nullptr;
    reader.object_or_null("size", size);
    if (!reader.finish()) {
        return Answer::failure(reader.error());
    }
    int width = -1;
    int height = -1;
    if (size != nullptr && !size->is_null()) {
        ArgumentReader size_reader(*size, operation);
        if (!read_size(size_reader, width, height) || !size_reader.finish()) {
            return Answer::failure(size_reader.error().empty() ? "invalid size" : size_reader.error());
        }
    }
    GtkWidget* toplevel = state.window;
    GdkGeometry& limits = limits_of(toplevel);
    if (operation == "window:set_min_size") {
        limits.min_width = width;
        limits.min_height = height;
    } else {
        limits.max_width = width;
        limits.max_height = height;
    }
    int hints = 0;
    if (limits.min_width > 0) {
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (limits.max_width > 0) {
        hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(GTK_WINDOW(toplevel), nullptr, &limits, static_cast<GdkWindowHints>(hints));
    return Answer::success();
}

Answer set_flag(WindowState& state, const std::string& operation, const Json& args) {
    ArgumentReader reader(args, operation);
    bool value = false;
    reader.boolean("value", value);
    if (!reader.finish()) {
        return Answer::failure(reader.error());
    }
    auto* window = GTK_WINDOW(state.window);
    if (operation == "window:set_resizable") {
        if (value) {
            gtk_widget_set_size_request(GTK_WIDGET(state.view), -1, -1);
        }
        gtk_window_set_resizable(window, value ? TRUE : FALSE);
    } else {
        gtk_window_set_keep_above(window, value ? TRUE : FALSE);
    }
    return Answer::success();
}

Answer start_dragging(WindowState& state) {
    GdkDisplay* display = gtk_widget_get_display(state.window);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(state.window), 1, x, y, gtk_get_current_event_time());
    return Answer::success();
}

}  // namespace

Answer run_window_operation(WindowState& state, const std::string& operation, const Json& args) {
    if (operation == "window:set_min_size" || operation == "window:set_max_size") {
        return set_limit(state, operation, args);
    }
    if (operation == "window:set_resizable" || operation == "window:set_always_on_top") {
        return set_flag(state, operation, args);
    }
    ArgumentReader reader(args, operation);
    auto* window = GTK_WINDOW(state.window);
    if (operation == "window:set_size") {
        int width = 0;
        int height = 0;
        if (!read_size(reader, width, height) || !reader.finish()) {
            return Answer::failure(reader.error().empty() ? "invalid size" : reader.error());
        }
        if (!gtk_window_get_resizable(window)) {
            gtk_widget_set_size_request(GTK_WIDGET(state.view), width, height);
        }
        resize(window, width, height);
        return Answer::success();
    }
    if (!reader.finish()) {
        return Answer::failure(reader.error());
    }
    if (operation == "window:minimize") {
        gtk_window_iconify(window);
    } else if (operation == "window:toggle_maximize") {
        if (gtk_window_is_maximized(window)) {
            gtk_window_unmaximize(window);
        } else {
            gtk_window_maximize(window);
        }
    } else if (operation == "window:show") {
        gtk_widget_show(state.window);
        gtk_window_present(window);
    } else if (operation == "window:center") {
        center(window);
    } else if (operation == "window:start_dragging") {
        return start_dragging(state);
    } else if (operation == "window:is_maximized") {
        return Answer::success(gtk_window_is_maximized(window) != FALSE);
    } else if (operation == "window:is_visible") {
        return Answer::success(gtk_widget_get_visible(state.window) != FALSE);
    } else if (operation == "window:is_decorated") {
        return Answer::success(gtk_window_get_decorated(window) != FALSE);
    } else if (operation == "window:is_resizable") {
        return Answer::success(gtk_window_get_resizable(window) != FALSE);
    } else if (operation == "window:inner_size") {
        const int width = gtk_widget_get_allocated_width(GTK_WIDGET(state.view));
        const int height = gtk_widget_get_allocated_height(GTK_WIDGET(state.view));
        return Answer::success(Json{{"width", width}, {"height", height}});
    } else if (operation == "window:outer_position") {
        int x = 0;
        int y = 0;
        gtk_window_get_position(window, &x, &y);
        return Answer::success(Json{{"x", x}, {"y", y}});
    } else if (operation == "window:scale_factor") {
        return Answer::success(gtk_widget_get_scale_factor(state.window));
    } else if (operation == "window:title") {
        const char* title = gtk_window_get_title(window);
        return Answer::success(title != nullptr ? title : "");
    } else {
        return Answer::failure("unknown operation `" + operation + "`");
    }
    return Answer::success();
}

}  // namespace shell::gtk
