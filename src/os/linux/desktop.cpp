/*
 * Opens a file with its default application or shows it in a file manager, through GIO. Both ways
 * start by turning the path into a URI, which is what the launcher and the D-Bus call take.
 * Showing asks the file manager on the session bus first and falls back to launching the parent
 * folder.
 */
#include "os/desktop.hpp"
#include "base/glib_ptr.hpp"

namespace tws::os {

using tws::glib::adopt;
using tws::glib::GCharPtr;
using tws::glib::GErrorSlot;

namespace {

// The file URI as GIO writes it: every byte that needs escaping is escaped.
std::string file_uri(GFile* file) {
    const GCharPtr uri(g_file_get_uri(file));
    return uri ? std::string(uri.get()) : std::string();
}

Status launch_default(const std::string& uri) {
    GErrorSlot error;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.out())) return Ok{};
    return Error{error.message()};
}

// How long a file manager may take to start and answer.
constexpr int file_manager_timeout_ms = 10000;

// Blocks the calling thread until the answer or the timeout; a missing bus, an error and a timeout
// all give false.
bool ask_file_manager(const std::string& uri) {
    GErrorSlot error;
    auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) return false;
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&items, "s", uri.c_str());
    // g_variant_new uses up the builder and the call takes the floating tuple, so just the reply
    // is released here.
    GVariant* reply =
        g_dbus_connection_call_sync(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                    "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""),
                                    nullptr, G_DBUS_CALL_FLAGS_NONE, file_manager_timeout_ms, nullptr, error.out());
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
}

}  // namespace

Status open_with_default_application(const std::string& path) {
    const auto file = adopt(g_file_new_for_path(path.c_str()));
    return launch_default(file_uri(file.get()));
}

Status show_in_folder(const std::string& path) {
    const auto file = adopt(g_file_new_for_path(path.c_str()));
    if (ask_file_manager(file_uri(file.get()))) return Ok{};
    const auto folder = adopt(g_file_get_parent(file.get()));
    // The root folder "/" has no parent.
    if (!folder) return Error{"the file has no folder"};
    return launch_default(file_uri(folder.get()));
}

}  // namespace tws::os
