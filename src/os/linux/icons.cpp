#include "os/icons.hpp"

#include "os/linux/glib_handles.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

namespace tws::os {

namespace {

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
        const bool complete = bind(api.theme_new, "gtk_icon_theme_new") &&
                              bind(api.set_custom_theme, "gtk_icon_theme_set_custom_theme") &&
                              bind(api.lookup_by_gicon, "gtk_icon_theme_lookup_by_gicon") &&
                              bind(api.load_icon, "gtk_icon_info_load_icon") &&
                              bind(api.n_channels, "gdk_pixbuf_get_n_channels") &&
                              bind(api.bits_per_sample, "gdk_pixbuf_get_bits_per_sample") &&
                              bind(api.width, "gdk_pixbuf_get_width") &&
                              bind(api.height, "gdk_pixbuf_get_height") &&
                              bind(api.rowstride, "gdk_pixbuf_get_rowstride") &&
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

std::optional<IconPixels> load_icon(const GtkIconApi& gtk, GtkIconTheme* theme, const std::string& path,
                                    int size) {
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    const GObjectPtr<GFileInfo> info(
        g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) return std::nullopt;
    GIcon* icon = g_file_info_get_icon(info.get());  // owned by info
    if (icon == nullptr) return std::nullopt;
    const GObjectPtr<GtkIconInfo> icon_info(
        gtk.lookup_by_gicon(theme, icon, size, GTK_ICON_LOOKUP_FORCE_SIZE));
    if (!icon_info) return std::nullopt;
    const GObjectPtr<GdkPixbuf> pixbuf(gtk.load_icon(icon_info.get(), nullptr));
    if (!pixbuf) return std::nullopt;
    return pixels_of(gtk, pixbuf.get());
}

// The one thread that owns the icon theme (GTK objects are not thread-safe).
class IconThread {
public:
    IconThread() : m_worker([this] { serve(); }) {}
    ~IconThread() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_worker.join();
    }
    IconThread(const IconThread&) = delete;
    IconThread& operator=(const IconThread&) = delete;

    std::optional<IconPixels> request(const std::string& path, int size) {
        Request request{path, size, {}};
        auto answer = request.answer.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(std::move(request));
        }
        m_wake.notify_one();
        return answer.get();
    }

private:
    struct Request {
        std::string path;
        int size = 0;
        std::promise<std::optional<IconPixels>> answer;
    };

    void serve() {
        const GtkIconApi* gtk = GtkIconApi::load();
        GObjectPtr<GtkIconTheme> theme;
        if (gtk != nullptr) {
            theme.reset(gtk->theme_new());
            gtk->set_custom_theme(theme.get(), theme_name);
        }
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
            if (m_requests.empty()) return;
            Request request = std::move(m_requests.front());
            m_requests.pop_front();
            lock.unlock();
            try {
                request.answer.set_value(gtk != nullptr ? load_icon(*gtk, theme.get(), request.path, request.size)
                                                        : std::nullopt);
            } catch (...) {
                request.answer.set_exception(std::current_exception());
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_requests;
    bool m_stopping = false;
    std::thread m_worker;  // last: starts once the members above exist
};

}  // namespace

std::optional<IconPixels> file_icon(const std::string& path, int size) {
    static IconThread icon_thread;
    return icon_thread.request(path, size);
}

}  // namespace tws::os
