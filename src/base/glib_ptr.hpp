#pragma once
// GLib ownership for the shell and the engine's Linux services: every owned GLib
// reference lives in one of these handles, released with its type's own
// function. GObjects go through g_object_unref; boxed and other non-GObject
// types (WebKitScriptMessageReply, GBytes, GMainContext, ...) name their
// release function, since g_object_unref on them is an error.

#include <gio/gio.h>
#include <glib-object.h>

#include <memory>
#include <string>

namespace tws::glib {

// A reference released with `Release`.
template <typename T, auto Release>
struct ReleaseWith {
    void operator()(T* object) const {
        if (object != nullptr) {
            Release(object);
        }
    }
};
template <typename T, auto Release>
using OwnedPtr = std::unique_ptr<T, ReleaseWith<T, Release>>;

// A GObject (or GObject-derived) reference.
template <typename T>
void unref_object(T* object) {
    g_object_unref(object);
}
template <typename T>
using GObjectPtr = OwnedPtr<T, unref_object<T>>;

// Takes ownership of a returned GObject reference.
template <typename T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

// Adds a reference to a borrowed GObject and owns it.
template <typename T>
GObjectPtr<T> retain(T* object) {
    return GObjectPtr<T>(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

using GErrorPtr = OwnedPtr<GError, g_error_free>;
using GCharPtr = OwnedPtr<gchar, g_free>;
using GStrvPtr = OwnedPtr<gchar*, g_strfreev>;
using GBytesPtr = OwnedPtr<GBytes, g_bytes_unref>;
using GMainContextPtr = OwnedPtr<GMainContext, g_main_context_unref>;
using GMainLoopPtr = OwnedPtr<GMainLoop, g_main_loop_unref>;
using GSourcePtr = OwnedPtr<GSource, g_source_unref>;

// A list of strings that owns both the list and the strings.
inline void free_string_list(GSList* list) { g_slist_free_full(list, g_free); }
using GStringListPtr = OwnedPtr<GSList, free_string_list>;

// For the GError** out-parameter of GLib calls:
//   GErrorSlot error; g_file_trash(file, nullptr, error.out());
//   if (error) { ... error.message() ... }
class GErrorSlot {
public:
    GErrorSlot() = default;
    GErrorSlot(const GErrorSlot&) = delete;
    GErrorSlot& operator=(const GErrorSlot&) = delete;
    ~GErrorSlot() { const GErrorPtr owned(m_error); }

    GError** out() { return &m_error; }
    // True when the call reported an error.
    [[nodiscard]] explicit operator bool() const { return m_error != nullptr; }
    [[nodiscard]] std::string message() const { return m_error != nullptr ? m_error->message : std::string(); }

private:
    GError* m_error = nullptr;
};

}  // namespace tws::glib
