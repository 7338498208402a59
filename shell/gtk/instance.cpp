// One instance per user, through GtkApplication on the D-Bus session bus: the
// first start owns the application's name there; a later start hands what it
// was asked to open to the first (GApplication's "open", or "activate" with
// nothing to open) and ends. The first keeps its own GTK main loop:
// the GtkApplication only receives those calls, which D-Bus delivers on the
// default main context that the loop runs.

#include "app_impl.hpp"

#include <utility>

namespace shell::gtk {

namespace {

OpenedTargets targets_of(GFile** files, gint count) {
    OpenedTargets targets;
    for (gint i = 0; i < count; ++i) {
        const tws::glib::GCharPtr path(g_file_get_path(files[i]));
        if (path) {
            targets.paths.emplace_back(path.get());
        } else {
            const tws::glib::GCharPtr name(g_file_get_parse_name(files[i]));
            targets.others.emplace_back(name.get());
        }
    }
    return targets;
}

void present_visible_windows(App::Impl& app) {
    for (auto& [label, window] : app.windows) {
        if (gtk_widget_get_visible(window->window) != FALSE) {
            gtk_window_present(GTK_WINDOW(window->window));
        }
    }
}

void on_open(GApplication* /*application*/, GFile** files, gint count, gchar* /*hint*/, gpointer data) {
    auto& app = *static_cast<App::Impl*>(data);
    present_visible_windows(app);
    if (app.open_handler) {
        app.open_handler(targets_of(files, count));
    }
}

void on_activate(GApplication* /*application*/, gpointer data) {
    present_visible_windows(*static_cast<App::Impl*>(data));
}

// The start's arguments as GIO files: paths relative to this process's
// working folder, URIs as they are. An empty argument names nothing.
std::vector<tws::glib::GObjectPtr<GFile>> files_of(const std::vector<std::string>& arguments, OpenedTargets& unnamed) {
    std::vector<tws::glib::GObjectPtr<GFile>> files;
    for (const std::string& argument : arguments) {
        if (argument.empty()) {
            unnamed.others.emplace_back();
        } else {
            files.push_back(tws::glib::adopt(g_file_new_for_commandline_arg(argument.c_str())));
        }
    }
    return files;
}

std::vector<GFile*> borrowed(const std::vector<tws::glib::GObjectPtr<GFile>>& owned) {
    std::vector<GFile*> files;
    files.reserve(owned.size());
    for (const auto& file : owned) {
        files.push_back(file.get());
    }
    return files;
}

}  // namespace

Expected<bool> claim_instance(App::Impl& app, const std::vector<std::string>& open) {
    if (g_application_id_is_valid(app.config.identifier.c_str()) == FALSE) {
        return Error{"not an application identifier: " + app.config.identifier, ErrorCondition::other};
    }
    auto instance = tws::glib::adopt(gtk_application_new(app.config.identifier.c_str(), G_APPLICATION_HANDLES_OPEN));
    g_signal_connect(instance.get(), "open", G_CALLBACK(on_open), &app);
    g_signal_connect(instance.get(), "activate", G_CALLBACK(on_activate), &app);
    tws::glib::GErrorSlot error;
    if (g_application_register(G_APPLICATION(instance.get()), nullptr, error.out()) == FALSE) {
        return false;  // no session bus: this start runs on its own
    }
    if (g_application_get_is_remote(G_APPLICATION(instance.get())) == FALSE) {
        app.instance = std::move(instance);
        return false;
    }
    if (app.config.automation) {
        return false;  // a driven start must get a window of its own
    }
    OpenedTargets unnamed;
    const std::vector<tws::glib::GObjectPtr<GFile>> owned = files_of(open, unnamed);
    std::vector<GFile*> files = borrowed(owned);
    if (files.empty()) {
        g_application_activate(G_APPLICATION(instance.get()));
    } else {
        g_application_open(G_APPLICATION(instance.get()), files.data(), static_cast<gint>(files.size()), "");
    }
    // The calls are only queued: they must reach the bus before the process ends.
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(instance.get())); bus != nullptr) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    return true;
}

void open_start_targets(App::Impl& app) {
    if (app.start_targets.empty()) {
        return;
    }
    post_to_main_loop(
        [&app] {
            OpenedTargets unnamed;
            const std::vector<tws::glib::GObjectPtr<GFile>> owned =
                files_of(std::exchange(app.start_targets, {}), unnamed);
            std::vector<GFile*> files = borrowed(owned);
            OpenedTargets named = targets_of(files.data(), static_cast<gint>(files.size()));
            named.others.insert(named.others.end(), unnamed.others.begin(), unnamed.others.end());
            if (app.open_handler) {
                app.open_handler(std::move(named));
            }
        },
        std::chrono::milliseconds(0));
}

}  // namespace shell::gtk

namespace shell {

void App::on_open(std::function<void(OpenedTargets)> handler) { m_impl->open_handler = std::move(handler); }

}  // namespace shell
