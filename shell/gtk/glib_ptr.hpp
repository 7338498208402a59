#pragma once
// GLib and GObject ownership in one place: nothing else in the shell frees
// these by hand.

#include <glib-object.h>

#include <memory>
#include <string>

namespace shell::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes ownership of a returned reference.
template <typename T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

// A reference released with the type's own function: boxed and other
// non-GObject types (WebKitScriptMessageReply, GBytes, ...) must not reach
// g_object_unref.
template <typename T, void (*Release)(T*)>
struct ReleaseWith {
    void operator()(T* object) const {
        if (object != nullptr) {
            Release(object);
        }
    }
};
template <typename T, void (*Release)(T*)>
using OwnedPtr = std::unique_ptr<T, ReleaseWith<T, Release>>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GStrvFree {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;

// Collects a GError out-parameter and turns it into text.
class ErrorSlot {
public:
    GError** out() { return &m_raw; }
    [[nodiscard]] bool failed() const { return m_raw != nullptr; }
    [[nodiscard]] std::string text() const { return m_raw != nullptr ? m_raw->message : std::string(); }
    ~ErrorSlot() {
        if (m_raw != nullptr) {
            g_error_free(m_raw);
        }
    }
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;

private:
    GError* m_raw = nullptr;
};

}  // namespace shell::gtk
