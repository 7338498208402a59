// File drags over a window go to the page as events ("shell://drag-drop")
// instead of reaching WebKit, which would navigate to a dropped file.
//
// GTK 3 sends drag-leave just before drag-drop, so a leave is reported from
// an idle callback that a following drop cancels.

#include "app_impl.hpp"

namespace shell::gtk {

namespace {

// Four GTK signal handlers turn one drag into "enter", "over", "leave" and "drop" reports, sharing
// the state in window.drop. The first motion marks the drag active and requests the URI list; its
// arrival reports "enter" with the paths, and later motions report "over" without them. A drop
// requests the list again with dropping set, so the same receiver reports "drop" and clears the
// state. Motion and drop both call off a leave that is still waiting.
constexpr const char* drag_drop_event = "shell://drag-drop";

// Interned atoms are unique per name, so comparing pointers is enough to find the type among the
// offered targets.
bool carries_files(GdkDragContext* context) {
    const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
    for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next) {
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list) {
            return true;
        }
    }
    return false;
}

// With null paths the payload has no "paths" key at all; an empty array means a list arrived but
// named no local file.
void report(WindowState& window, const char* type, const Json* paths) {
    Json payload;
    payload["type"] = type;
    if (paths != nullptr) {
        payload["paths"] = *paths;
    }
    deliver_event(window, drag_drop_event, payload, std::nullopt);
}

void cancel_pending_leave(WindowState& window) {
    if (window.drop.pending_leave != 0) {
        g_source_remove(window.drop.pending_leave);
        // Zero means no leave is waiting, so a source id is never removed twice.
        window.drop.pending_leave = 0;
    }
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint /*x*/, gint /*y*/, guint time, gpointer data) {
    auto& window = *static_cast<WindowState*>(data);
    if (!carries_files(context)) {
        return FALSE;  // drags inside the page stay WebKit's
    }
    cancel_pending_leave(window);
    if (!window.drop.active) {
        // Set before the request, because the data handler ignores data while no drag is active.
        window.drop.active = true;
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
    } else {
        report(window, "over", nullptr);
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

gboolean report_leave(gpointer data) {
    auto& window = *static_cast<WindowState*>(data);
    // Clears pending_leave as well: returning G_SOURCE_REMOVE ends this source, and its id must
    // not be removed later.
    window.drop = DropState{};
    report(window, "leave", nullptr);
    return G_SOURCE_REMOVE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext* /*context*/, guint /*time*/, gpointer data) {
    auto& window = *static_cast<WindowState*>(data);
    if (!window.drop.active) {
        return;
    }
    // A void signal has no return value to claim it with, so the emission is stopped by name to
    // keep it from the view's own handler.
    g_signal_stop_emission_by_name(widget, "drag-leave");
    cancel_pending_leave(window);
    window.drop.pending_leave = g_idle_add(report_leave, &window);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint /*x*/, gint /*y*/, guint time, gpointer data) {
    auto& window = *static_cast<WindowState*>(data);
    if (!carries_files(context)) {
        return FALSE;
    }
    cancel_pending_leave(window);
    window.drop.active = true;
    window.drop.dropping = true;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint /*x*/, gint /*y*/,
                           GtkSelectionData* selection, guint /*info*/, guint time, gpointer data) {
    auto& window = *static_cast<WindowState*>(data);
    if (!window.drop.active) {
        return;
    }
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    Json paths = Json::array();
    const tws::glib::GStrvPtr uris(gtk_selection_data_get_uris(selection));
    for (gchar** uri = uris.get(); uri != nullptr && *uri != nullptr; ++uri) {
        const tws::glib::GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
        if (path) {
            paths.push_back(path.get());
        }
    }
    if (window.drop.dropping) {
        window.drop = DropState{};
        // Success is TRUE and delete is FALSE: the source must keep its files.
        gtk_drag_finish(context, TRUE, FALSE, time);
        report(window, "drop", &paths);
    } else {
        report(window, "enter", &paths);
    }
}

}  // namespace

void connect_file_drops(WindowState& window) {
    g_signal_connect(window.view, "drag-motion", G_CALLBACK(on_drag_motion), &window);
    g_signal_connect(window.view, "drag-leave", G_CALLBACK(on_drag_leave), &window);
    g_signal_connect(window.view, "drag-drop", G_CALLBACK(on_drag_drop), &window);
    g_signal_connect(window.view, "drag-data-received", G_CALLBACK(on_drag_data_received), &window);
}

}  // namespace shell::gtk
