// Window control for the page: the operations act on the calling window.

#include "app_impl.hpp"

#include "shell/message.hpp"

#include <cmath>

namespace shell::gtk {

namespace {

// Carries out the window operations a page can call, each on the window the call came from.
// add_window_operations registers them: those without arguments come from a table of functions,
// while the sizing and flag operations parse their JSON first and return an error before touching
// the window. Some state lives on the GTK widget as object data, namely the size still awaiting
// confirmation and the size limits, so it is freed with the widget.
GdkRectangle work_area(GtkWidget* window) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    // Until the window is realized it has no GdkWindow to locate, so the primary monitor stands
    // in, and the first monitor if none is primary.
    GdkMonitor* monitor = gdk_window != nullptr ? gdk_display_get_monitor_at_window(display, gdk_window)
                                                : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    // Stays all zero when no monitor exists; center then works around the origin, placing an 800
    // px wide window at x = (0 - 800) / 2 = -400.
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
    // Both dimensions must match. Configure events also arrive for moves and for earlier resizes,
    // and those must not discard the size still awaited.
    if (pending != nullptr && pending->width == event->width && pending->height == event->height) {
        // Storing null runs the g_free registered in resize, so pending is dangling from here on.
        g_object_set_data(G_OBJECT(widget), pending_size_key, nullptr);
    }
    // FALSE lets the other handlers of the event, GTK's own included, run as well.
    return FALSE;
}

void resize(GtkWindow* window, int width, int height) {
    GObject* object = G_OBJECT(window);
    // The mark on the widget makes the handler connect once, however often the window is resized.
    if (g_object_get_data(object, "shell-configure-watched") == nullptr) {
        g_object_set_data(object, "shell-configure-watched", GINT_TO_POINTER(1));
        g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), nullptr);
    }
    auto* pending = g_new(PendingSize, 1);
    *pending = PendingSize{width, height};
    // Replacing the entry frees the previous one, so after two quick resizes only the latest size
    // counts.
    g_object_set_data_full(object, pending_size_key, pending, g_free);
    gtk_window_resize(window, width, height);
}

void center(GtkWindow* window) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    // A pending size wins over the reported one, so set_size followed at once by center uses the
    // new dimensions.
    if (const auto* pending = static_cast<PendingSize*>(g_object_get_data(G_OBJECT(window), pending_size_key))) {
        width = pending->width;
        height = pending->height;
    }
    const GdkRectangle area = work_area(GTK_WIDGET(window));
    // For example, a work area of 1920x1040 at (0, 27) and an 800x600 window give x = 560 and y =
    // 27 + 220 = 247. A window larger than the area gets a negative offset and overhangs both
    // sides equally.
    gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

// Reads {"width", "height"} and nothing else, both positive.
Status read_size(ArgumentReader& reader, int& width, int& height) {
    double w = 0;
    double h = 0;
    reader.number("width", w);
    reader.number("height", h);
    // Reading errors are collected by the reader and surface here, so w and h are used only after
    // this check.
    if (auto read = reader.finish(); !read) {
        return read;
    }
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(h));
    // Checked after rounding: 0.4 becomes 0 and is refused, while 0.5 becomes 1 and passes. The
    // outputs are already written on this failure, so callers must not use them.
    if (width <= 0 || height <= 0) {
        return Error{"invalid size", ErrorCondition::invalid_arguments};
    }
    return Ok{};
}

// The window's size limits, kept on the widget for its lifetime; -1 is none.
GdkGeometry& limits_of(GtkWidget* toplevel) {
    auto* limits = static_cast<GdkGeometry*>(g_object_get_data(G_OBJECT(toplevel), "shell-limits"));
    if (limits == nullptr) {
        // Allocated with GLib because g_free releases it along with the widget. The entry is never
        // replaced, so the returned reference stays valid as long as the widget does.
        limits = g_new0(GdkGeometry, 1);
        limits->min_width = limits->min_height = -1;
        limits->max_width = limits->max_height = -1;
        g_object_set_data_full(G_OBJECT(toplevel), "shell-limits", limits, g_free);
    }
    return *limits;
}

// set_min_size / set_max_size take {"size": {"width", "height"} | null}.
Reply set_limit(WindowState& state, const std::string& operation, const Json& args) {
    ArgumentReader reader(args, operation);
    const Json* size = nullptr;
    reader.object_or_null("size", size);
    if (auto read = reader.finish(); !read) {
        return read.error();
    }
    // A null size leaves both at -1, which clears this limit and keeps the other one.
    int width = -1;
    int height = -1;
    if (size != nullptr && !size->is_null()) {
        ArgumentReader size_reader(*size, operation);
        if (auto read = read_size(size_reader, width, height); !read) {
            return read.error();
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
    // Each call replaces the window's earlier hints, so both limits are stated again. With a
    // minimum of 400x300 and the maximum cleared, only GDK_HINT_MIN_SIZE is set and the -1 values
    // are ignored.
    int hints = 0;
    // Testing the width is enough: read_size accepts only two positive numbers, and otherwise both
    // are -1.
    if (limits.min_width > 0) {
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (limits.max_width > 0) {
        hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(GTK_WINDOW(toplevel), nullptr, &limits, static_cast<GdkWindowHints>(hints));
    return Json(nullptr);
}

// The operation name picks the property; a name other than set_resizable means keep-above, so a
// third flag needs its own branch here.
Reply set_flag(WindowState& state, const std::string& operation, const Json& args) {
    ArgumentReader reader(args, operation);
    bool value = false;
    reader.boolean("value", value);
    if (auto read = reader.finish(); !read) {
        return read.error();
    }
    auto* window = GTK_WINDOW(state.window);
    if (operation == "window:set_resizable") {
        // A fixed window holds its size through a size request on the view. Left in place, that
        // request would act as a minimum and keep the user from shrinking the window.
        if (value) {
            gtk_widget_set_size_request(GTK_WIDGET(state.view), -1, -1);
        }
        gtk_window_set_resizable(window, value ? TRUE : FALSE);
    } else {
        gtk_window_set_keep_above(window, value ? TRUE : FALSE);
    }
    return Json(nullptr);
}

// The call comes from the page without a button event, so the pointer's root position is queried
// and button 1 is assumed. The window manager then carries out the move.
void start_dragging(WindowState& state) {
    GdkDisplay* display = gtk_widget_get_display(state.window);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(state.window), 1, x, y, gtk_get_current_event_time());
}

Reply set_size(WindowState& state, const Json& args) {
    ArgumentReader reader(args, "window:set_size");
    int width = 0;
    int height = 0;
    if (auto read = read_size(reader, width, height); !read) {
        return read.error();
    }
    auto* window = GTK_WINDOW(state.window);
    // A window that is not resizable follows its content's size request, so gtk_window_resize
    // alone would not change it. The resize below still records the pending size for center.
    if (!gtk_window_get_resizable(window)) {
        gtk_widget_set_size_request(GTK_WIDGET(state.view), width, height);
    }
    resize(window, width, height);
    return Json(nullptr);
}

// Operations that take no arguments and act on or describe the window.
using WindowAction = Json (*)(WindowState&);

// The lambdas capture nothing, which is what lets them convert to the plain function pointers
// stored here.
const std::pair<const char*, WindowAction> plain_operations[] = {
    {"window:minimize",
     [](WindowState& state) {
         gtk_window_iconify(GTK_WINDOW(state.window));
         return Json(nullptr);
     }},
    {"window:toggle_maximize",
     [](WindowState& state) {
         auto* window = GTK_WINDOW(state.window);
         if (gtk_window_is_maximized(window)) {
             gtk_window_unmaximize(window);
         } else {
             gtk_window_maximize(window);
         }
         return Json(nullptr);
     }},
    {"window:show",
     [](WindowState& state) {
         // Also ends the unseen state, if set, before showing and presenting the window.
         reveal(state);
         return Json(nullptr);
     }},
    {"window:center",
     [](WindowState& state) {
         center(GTK_WINDOW(state.window));
         return Json(nullptr);
     }},
    {"window:start_dragging",
     [](WindowState& state) {
         start_dragging(state);
         return Json(nullptr);
     }},
    {"window:is_maximized",
     [](WindowState& state) { return Json(gtk_window_is_maximized(GTK_WINDOW(state.window)) != FALSE); }},
    {"window:is_visible",
     [](WindowState& state) { return Json(gtk_widget_get_visible(state.window) != FALSE && !state.unseen); }},
    {"window:is_decorated",
     [](WindowState& state) { return Json(gtk_window_get_decorated(GTK_WINDOW(state.window)) != FALSE); }},
    {"window:is_resizable",
     [](WindowState& state) { return Json(gtk_window_get_resizable(GTK_WINDOW(state.window)) != FALSE); }},
    {"window:inner_size",
     [](WindowState& state) {
         // Measures the view rather than the toplevel, so decorations are not counted. The values
         // are GTK's logical pixels, to be multiplied by the scale factor for device pixels.
         const int width = gtk_widget_get_allocated_width(GTK_WIDGET(state.view));
         const int height = gtk_widget_get_allocated_height(GTK_WIDGET(state.view));
         return Json{{"width", width}, {"height", height}};
     }},
    {"window:outer_position",
     [](WindowState& state) {
         int x = 0;
         int y = 0;
         gtk_window_get_position(GTK_WINDOW(state.window), &x, &y);
         return Json{{"x", x}, {"y", y}};
     }},
    {"window:scale_factor", [](WindowState& state) { return Json(gtk_widget_get_scale_factor(state.window)); }},
    {"window:title",
     [](WindowState& state) {
         const char* title = gtk_window_get_title(GTK_WINDOW(state.window));
         // GTK reports null for a window without a title; the page gets an empty string.
         return Json(title != nullptr ? title : "");
     }},
};

}  // namespace

void add_window_operations(Operations& table) {
    for (const auto& [name, action] : plain_operations) {
        const std::string operation = name;
        // Each handler keeps its own copy of the name and function pointer, since it outlives this
        // loop. No field is read before finish(), so the wrapper does the argument check for every
        // plain operation.
        table.add_immediate(operation, [operation, action = action](CallContext& call, const Json& args) -> Reply {
            ArgumentReader reader(args, operation);
            if (auto read = reader.finish(); !read) {
                return read.error();
            }
            return action(call.window);
        });
    }
    for (const char* name : {"window:set_min_size", "window:set_max_size"}) {
        const std::string operation = name;
        table.add_immediate(operation, [operation](CallContext& call, const Json& args) {
            return set_limit(call.window, operation, args);
        });
    }
    for (const char* name : {"window:set_resizable", "window:set_always_on_top"}) {
        const std::string operation = name;
        table.add_immediate(operation, [operation](CallContext& call, const Json& args) {
            return set_flag(call.window, operation, args);
        });
    }
    table.add_immediate("window:set_size",
                        [](CallContext& call, const Json& args) { return set_size(call.window, args); });
    table.add("window:close", [](CallContext& call, const Json& /*args*/, const Responder& respond) {
        // Answered first, and closed from the main loop rather than inside
        // the view's own message handler: the view goes with the window.
        respond(Json(nullptr));
        // The task carries the label rather than the window, which may be gone by the time it
        // runs; close_window then answers not_found, and that result is dropped.
        post_to_main_loop(
            [app = &call.app, label = call.window.config.label] { (void)app->owner->close_window(label); },
            std::chrono::milliseconds(0));
    });
}

}  // namespace shell::gtk
