#pragma once
// The GTK + WebKitGTK side of shell::App, shared by its source files.

#include "base/glib_ptr.hpp"
#include "shell/app.hpp"
#include "shell/file_scope.hpp"
#include "shell/operations.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace shell::gtk {

struct DropState {
    bool active = false;
    bool dropping = false;
    guint pending_leave = 0;
};

// The pointer in the band along a frameless window's border, where a press
// resizes the window.
struct EdgeState {
    bool in_band = false;
    tws::glib::GObjectPtr<GdkCursor> page_cursor;  // the page's cursor, set back on leaving the band
};

// Scripts for a page go one at a time, the next once the page has run the
// last: a page handed many at once runs them as one long task, drawing
// nothing and running no timer until the end. An answer to a call of the
// page waits behind the scripts queued before it, so it never overtakes the
// events sent before it. Shared with the callbacks of scripts in flight,
// which may outlive the window.
struct ScriptOutbox {
    WebKitWebView* view = nullptr;  // null once the window is gone
    std::deque<std::string> scripts;
    std::vector<std::function<void()>> waiting;
    bool running = false;
};

// Any time on the main loop: hands the outbox's next script to its page, or,
// when none is left, runs the answers that waited for the scripts.
void send_next_script(const std::shared_ptr<ScriptOutbox>& outbox);

struct WindowState {
    App::Impl* app = nullptr;
    WindowConfig config;
    GtkWidget* window = nullptr;  // owned by GTK's toplevel list until destroyed
    WebKitWebView* view = nullptr;
    std::set<std::string, std::less<>> listened;
    DropState drop;
    EdgeState edge;
    // The current page's flag, handed to its command calls; set and replaced
    // when a new page starts loading, set when the window ends.
    std::shared_ptr<std::atomic<bool>> page_gone = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<ScriptOutbox> outbox = std::make_shared<ScriptOutbox>();
    // Mapped but transparent, waiting to be shown (App::draw_unseen).
    bool unseen = false;
};

// Shows the window and brings it forward; one drawn unseen becomes visible.
void reveal(WindowState& window);

// The page of the window is gone: its pending calls may stop.
void end_page(WindowState& window);

// What a service operation acts on: the calling window and its app.
struct CallContext {
    App::Impl& app;
    WindowState& window;
};
using Operations = OperationTable<CallContext>;

// Each service adds its operations to the table.
void add_app_operations(Operations& table);
void add_event_operations(Operations& table);
void add_path_operations(Operations& table);
void add_window_operations(Operations& table);
void add_file_operations(Operations& table);
void add_dialog_operations(Operations& table);

// Serves the embedded front-end on the app's scheme.
void register_scheme(App::Impl& app);
// Answers the calls of a window's page.
Status connect_calls(WindowState& window);
// Keeps the view on the app's own pages and opens no other windows.
void connect_navigation(WindowState& window);
// Replaces the page's alert and confirm boxes with native dialogs.
void connect_script_dialogs(WindowState& window);
// Reports file drags to the page instead of letting the view navigate.
void connect_file_drops(WindowState& window);

// The script that tells a page its window's label.
std::string label_script(const std::string& label);
// Builds a window from its configuration and loads its page.
Status create_window(App::Impl& app, const WindowConfig& config);

// Delivers an event to one window, if its page listens to it.
void deliver_event(WindowState& window, const std::string& event, const Json& payload,
                   std::optional<std::uint64_t> call_id);

// One instance per user: registers the application on the session bus. True
// when another instance runs and `open` went to it (this one then ends).
Expected<bool> claim_instance(App::Impl& app, const std::vector<std::string>& open);
// Once the loop runs: hands the start's own targets to the open handler.
void open_start_targets(App::Impl& app);
// Delivers the payloads held for the event to a page that has just listened
// to it (the page's handler is in place before it asks to listen).
void deliver_held_events(WindowState& window, const std::string& event);

// Any thread: runs the task on the main loop, after the delay when one is given.
void post_to_main_loop(std::function<void()> task, std::chrono::milliseconds delay = std::chrono::milliseconds(-1));

}  // namespace shell::gtk

namespace shell {

struct App::Impl {
    AppConfig config;
    App* owner = nullptr;
    tws::glib::GObjectPtr<WebKitWebContext> context;
    std::map<std::string, std::unique_ptr<gtk::WindowState>, std::less<>> windows;
    gtk::Operations operations;
    std::map<std::type_index, std::shared_ptr<void>> states;
    std::function<void(Invocation, Responder)> command_handler;
    std::function<Status(App&)> setup_hook;
    // Events emitted from any thread wait here for the main loop, which
    // hands each window all that have gathered at once. Declared before the
    // pool, so they outlive the pool's threads, which emit until joined.
    struct QueuedEvent {
        std::string event;
        std::string envelope;  // JSON text
    };
    std::mutex event_mutex;
    std::vector<QueuedEvent> queued_events;
    ThreadPool pool;
    FileScope scope;
    std::vector<std::string> shell_script_hashes;
    std::string origin;  // "SCHEME://localhost"
    bool running = false;
    // The registered instance (single_instance), null when running alone.
    tws::glib::GObjectPtr<GtkApplication> instance;
    std::vector<std::string> start_targets;
    std::function<void(OpenedTargets)> open_handler;
    // emit_held payloads no page listened to yet, by event (main loop only).
    std::map<std::string, std::vector<Json>, std::less<>> held_events;

    [[nodiscard]] bool is_own_page(const char* uri) const;
};

}  // namespace shell
