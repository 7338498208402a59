#include "os/icons.hpp"

#include "base/glib_ptr.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <future>
#include <thread>
#include <type_traits>

namespace tws::os {

namespace {

using tws::glib::GMainContextPtr;
using tws::glib::GMainLoopPtr;
using tws::glib::GObjectPtr;
using tws::glib::GSourcePtr;

// Without a display there is no screen theme, so the theme is made by hand
// with a fixed name (its hicolor fallback comes with it).
constexpr const char* theme_name = "Adwaita";

// GTK is loaded on the first icon request rather than linked: the command
// line and the scan would otherwise pay for relocating some seventy libraries
// at every start. In the desktop application GTK is loaded already and the
// same copy is found. Only the functions below are used.
struct GtkIconApi {
    GtkIconTheme* (*theme_new)() = nullptr;
    void (*set_custom_theme)(GtkIconTheme*, const gchar*) = nullptr;
    GtkIconInfo* (*lookup_by_gicon)(GtkIconTheme*, GIcon*, gint, GtkIconLookupFlags) = nullptr;
    GdkPixbuf* (*load_icon)(GtkIconInfo*, GError**) = nullptr;
    int (*n_channels)(const GdkPixbuf*) = nullptr;
    int (*bits_per_sample)(const GdkPixbuf*) = nullptr;
    int (*width)(const GdkPixbuf*) = nullptr;
    int (*height)(const GdkPixbuf*) = nullptr;
    int (*rowstride)(const GdkPixbuf*) = nullptr;
    const guint8* (*read_pixels)(const GdkPixbuf*) = nullptr;

    // nullptr when GTK cannot be loaded; then no icon is ever found.
    static const GtkIconApi* load() {
        void* library = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static GtkIconApi api;
        // dlsym on the library's handle also searches its dependencies (gdk-pixbuf).
        const auto bind = [library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        const bool complete =
            bind(api.theme_new, "gtk_icon_theme_new") &&
            bind(api.set_custom_theme, "gtk_icon_theme_set_custom_theme") &&
            bind(api.lookup_by_gicon, "gtk_icon_theme_lookup_by_gicon") &&
            bind(api.load_icon, "gtk_icon_info_load_icon") && bind(api.n_channels, "gdk_pixbuf_get_n_channels") &&
            bind(api.bits_per_sample, "gdk_pixbuf_get_bits_per_sample") && bind(api.width, "gdk_pixbuf_get_width") &&
            bind(api.height, "gdk_pixbuf_get_height") && bind(api.rowstride, "gdk_pixbuf_get_rowstride") &&
            bind(api.read_pixels, "gdk_pixbuf_read_pixels");
        // The library stays loaded for the life of the process.
        return complete ? &api : nullptr;
    }
};

std::optional<IconPixels> pixels_of(const GtkIconApi& gtk, GdkPixbuf* pixbuf) {
    const int channels = gtk.n_channels(pixbuf);
    if (gtk.bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4)) {
        return std::nullopt;
    }
    const int width = gtk.width(pixbuf);
    const int height = gtk.height(pixbuf);
    const int stride = gtk.rowstride(pixbuf);
    const guint8* rows = gtk.read_pixels(pixbuf);
    IconPixels image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        const guint8* pixel = rows + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, pixel += channels) {
            image.rgba.insert(image.rgba.end(), pixel, pixel + 3);
            image.rgba.push_back(channels == 4 ? pixel[3] : 255);
        }
    }
    return image;
}

std::optional<IconPixels> load_icon(const GtkIconApi& gtk, GtkIconTheme* theme, const std::string& path, int size) {
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    const GObjectPtr<GFileInfo> info(
        g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) return std::nullopt;
    GIcon* icon = g_file_info_get_icon(info.get());  // owned by info
    if (icon == nullptr) return std::nullopt;
    const GObjectPtr<GtkIconInfo> icon_info(gtk.lookup_by_gicon(theme, icon, size, GTK_ICON_LOOKUP_FORCE_SIZE));
    if (!icon_info) return std::nullopt;
    const GObjectPtr<GdkPixbuf> pixbuf(gtk.load_icon(icon_info.get(), nullptr));
    if (!pixbuf) return std::nullopt;
    return pixels_of(gtk, pixbuf.get());
}

// Runs on the thread that serves lookups (the main loop's, or the icon
// thread's); each such thread has a theme of its own.
std::optional<IconPixels> look_up_here(const std::string& path, int size) {
    static const GtkIconApi* const gtk = GtkIconApi::load();
    if (gtk == nullptr) return std::nullopt;
    thread_local const GObjectPtr<GtkIconTheme> theme = [] {
        GObjectPtr<GtkIconTheme> made(gtk->theme_new());
        gtk->set_custom_theme(made.get(), theme_name);
        return made;
    }();
    return load_icon(*gtk, theme.get(), path, size);
}

struct Lookup {
    std::string path;
    int size = 0;
    std::promise<std::optional<IconPixels>> answer;
};

gboolean run_lookup(gpointer data) {
    auto& lookup = *static_cast<Lookup*>(data);
    try {
        lookup.answer.set_value(look_up_here(lookup.path, lookup.size));
    } catch (...) {
        lookup.answer.set_exception(std::current_exception());
    }
    return G_SOURCE_REMOVE;
}

void free_lookup(gpointer data) { delete static_cast<Lookup*>(data); }

// Runs the lookup from the loop of `context` and waits for it.
std::optional<IconPixels> look_up_on(GMainContext* context, const std::string& path, int size) {
    auto* lookup = new Lookup{path, size, {}};
    auto answer = lookup->answer.get_future();
    const GSourcePtr source(g_idle_source_new());
    g_source_set_callback(source.get(), run_lookup, lookup, free_lookup);
    g_source_attach(source.get(), context);
    return answer.get();
}

// Serves the lookups of a process where no main loop runs (the command
// line): a thread of its own runs a private main context, so the theme is
// only ever used from that one loop.
class IconThread {
public:
    IconThread() : m_worker([this] { serve(); }) {}
    ~IconThread() {
        g_main_loop_quit(m_loop.get());
        m_worker.join();
    }
    IconThread(const IconThread&) = delete;
    IconThread& operator=(const IconThread&) = delete;

    std::optional<IconPixels> request(const std::string& path, int size) {
        return look_up_on(m_context.get(), path, size);
    }

private:
    void serve() {
        g_main_context_push_thread_default(m_context.get());
        g_main_loop_run(m_loop.get());
        g_main_context_pop_thread_default(m_context.get());
    }

    const GMainContextPtr m_context{g_main_context_new()};
    const GMainLoopPtr m_loop{g_main_loop_new(m_context.get(), FALSE)};
    std::thread m_worker;  // last: starts once the members above exist
};

}  // namespace

std::optional<IconPixels> file_icon(const std::string& path, int size) {
    GMainContext* main_context = g_main_context_default();
    // Called from the main loop itself.
    if (g_main_context_is_owner(main_context)) {
        return look_up_here(path, size);
    }
    // Another thread runs the main loop (the desktop application, where GTK
    // belongs to that thread): the lookup runs there.
    if (!g_main_context_acquire(main_context)) {
        return look_up_on(main_context, path, size);
    }
    g_main_context_release(main_context);
    static IconThread icon_thread;
    return icon_thread.request(path, size);
}

}  // namespace tws::os
