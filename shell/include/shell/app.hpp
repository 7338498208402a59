#pragma once
// A desktop application made of web-view windows: windows from a table, the
// embedded front-end served under a content security policy on the app's own
// scheme, promise-based command calls from the page, events broadcast to
// every page, managed state, a thread pool, and the shell's own services
// (dialogs, file system, paths, window control, file drops) checked against
// each window's permissions.
//
// Threads: everything runs on the main thread unless it says otherwise.
//
// Lifetime: an App lives until the process ends. It cannot be destroyed:
// pool threads, pending replies and scheduled tasks may use it at any moment,
// and the process ends without waiting for them. There is one per process.

#include "base/json.hpp"
#include "shell/assets.hpp"
#include "shell/permissions.hpp"
#include "shell/policy.hpp"
#include "shell/reply.hpp"
#include "shell/thread_pool.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace shell {

struct WindowConfig {
    std::string label;
    std::string page;   // asset path, with or without the leading "/"
    std::string title;  // empty: the label
    int width = 800;
    int height = 600;
    bool centered = true;
    bool resizable = true;
    bool decorations = true;
    bool transparent = false;
    bool visible = true;
    bool always_on_top = false;
    bool file_drop = true;  // report file drags to the page instead of navigating
};

struct AppConfig {
    std::string title;
    std::string version;
    std::string identifier;
    std::string scheme = "app";  // pages load from SCHEME://localhost/
    std::string icon_name;       // themed icon of every window
    std::vector<WindowConfig> windows;
    AssetTable assets;
    std::vector<PolicyDirective> policy;
    PermissionSet permissions;
    bool developer_tools = false;
    // WebDriver may drive the app: it then gets the view of this window.
    bool automation = false;
    std::string automation_window;
    // One instance per user, named by `identifier` on the D-Bus session bus:
    // a later start hands what it was asked to open to the running one.
    bool single_instance = false;
};

// What a start of the application was asked to open (its command line, or a
// later start's with single_instance), as file system paths where there are
// any: `paths` in the system's encoding, `others` what names no local file
// (a URI of another place, an empty argument), as text to show.
struct OpenedTargets {
    std::vector<std::string> paths;
    std::vector<std::string> others;
};

enum class Service { dialog, file_system };

struct Invocation {
    std::string window;
    std::uint64_t call_id = 0;
    std::string name;
    Json args;
    // Set once the page that made the call is gone (reloaded, navigated, or
    // its window closed): nobody waits for the answer then, so long work may
    // stop. Never null.
    std::shared_ptr<std::atomic<bool>> page_gone;
};

class App {
public:
    // The process's App, kept until the process ends. Fails without a
    // display, or when an App exists already. `open` is the start's command
    // line arguments to open, each a path (relative to the working folder)
    // or a URI. With single_instance, when the application runs already for
    // this user, hands them to it (or, without any, brings it forward) and
    // answers nullptr: the caller then ends. Under automation the start
    // runs on its own instead.
    static Expected<App*> create(AppConfig config, std::vector<std::string> open = {});
    ~App() = delete;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The service's operations become callable under the permission set.
    void register_service(Service service);

    // One instance per type: false when the type already has one.
    template <typename T>
    bool manage(std::shared_ptr<T> state) {
        return manage_erased(std::type_index(typeid(T)), std::move(state));
    }
    template <typename T>
    std::shared_ptr<T> state() const {
        return std::static_pointer_cast<T>(state_erased(std::type_index(typeid(T))));
    }

    // Receives every command invocation from every page.
    void on_command(std::function<void(Invocation, Responder)> handler);
    // Runs once after the windows exist, before the loop dispatches; an
    // error ends the start-up.
    void on_setup(std::function<Status(App&)> hook);
    // Receives, on the main loop, what this start was asked to open once the
    // loop runs (when there was anything), and what every later start hands
    // over. A later start also brings the visible windows forward.
    void on_open(std::function<void(OpenedTargets)> handler);

    // Creates the windows, runs the set-up hook and the main loop. Returns
    // when the last window has closed, or with the start-up error.
    Status run();

    [[nodiscard]] bool has_window(std::string_view label) const;
    // These fail with not_found when there is no such window.
    Status show_window(std::string_view label);
    Status close_window(std::string_view label);
    // Lets a hidden window's page lay out and paint before anyone sees it, so
    // that show_window reveals it drawn: on a composited screen the window is
    // mapped fully transparent, off the taskbar and taking no input. Where no
    // compositor runs, nothing can hide a mapped window, and it stays hidden
    // until shown.
    Status draw_unseen(std::string_view label);

    // Any thread. Delivered on the main loop to every page listening to the
    // event; an undeliverable event is dropped.
    void emit(std::string event, const Json& payload, std::optional<std::uint64_t> call_id = std::nullopt);
    // Any thread. Like emit, but while no page listens to the event the
    // payload is kept, and the first page that listens receives it. For what
    // must not be lost while the pages still load.
    void emit_held(std::string event, Json payload);
    // Any thread: runs the task on the main loop.
    void post(std::function<void()> task);
    // Runs the task on the main loop once the delay has passed.
    void schedule(std::chrono::milliseconds delay, std::function<void()> task);
    ThreadPool& pool();

    struct Impl;

private:
    explicit App(std::unique_ptr<Impl> impl);
    bool manage_erased(std::type_index type, std::shared_ptr<void> state);
    [[nodiscard]] std::shared_ptr<void> state_erased(std::type_index type) const;

    std::unique_ptr<Impl> m_impl;
};

}  // namespace shell
