#include "os/url_launcher.hpp"
#include "base/glib_ptr.hpp"

namespace tws::os {

using tws::glib::GErrorSlot;
using tws::glib::GObjectPtr;

Status launch_default_handler(const std::string& uri) {
    GErrorSlot error;
    // Launches the handler's .desktop entry with the URI as one argument; the
    // launched program is not waited for.
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.out())) {
        return Ok{};
    }
    return Error{error.message()};
}

}  // namespace tws::os
