#include "os/trash.hpp"

#include "core/path_text.hpp"
#include "shell/glib_ptr.hpp"

namespace tws::os {

using shell::glib::GErrorSlot;
using shell::glib::GObjectPtr;

Status move_to_trash(const std::string& path) {
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GErrorSlot error;
    // g_file_trash never falls back to deleting: without a usable trash
    // folder it fails with G_IO_ERROR_NOT_SUPPORTED.
    if (g_file_trash(file.get(), nullptr, error.out())) {
        return Ok{};
    }
    std::string message = error.message();
    const std::string text = path_text(path);
    if (message.find(text) == std::string::npos) {
        message += ": " + text;
    }
    return Error{std::move(message)};
}

}  // namespace tws::os
