#pragma once
// Owning handles for GLib and GObject resources, so no other file frees them
// by hand.

#include <gio/gio.h>
#include <glib.h>

#include <memory>
#include <string>

namespace tws::os {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// For the GError** out-parameter of GLib calls:
//   GErrorSlot error; g_file_trash(file, nullptr, error.out());
class GErrorSlot {
public:
    GError** out() { return &m_error; }
    [[nodiscard]] explicit operator bool() const { return m_error != nullptr; }
    [[nodiscard]] std::string message() const { return m_error ? m_error->message : std::string(); }
    ~GErrorSlot() {
        if (m_error) g_error_free(m_error);
    }
    GErrorSlot() = default;
    GErrorSlot(const GErrorSlot&) = delete;
    GErrorSlot& operator=(const GErrorSlot&) = delete;

private:
    GError* m_error = nullptr;
};

}  // namespace tws::os
