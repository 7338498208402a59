#pragma once
// The GTK + WebKitGTK side of shell::App, shared by its source files.

#include "shell/app.hpp"
#include "shell/file_scope.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <set>
#include <string>

namespace shell::gtk {

struct DropState {
    bool active = false;
    bool dropping = false;
    guint pending_leave = 0;
};

struct WindowState {
    App::Impl* app = nullptr;
    WindowConfig config;
    GtkWidget* window = nullptr;  // owned by GTK's toplevel list until destroyed
    WebKitWebView* view = nullptr;
    std::set<std::string, std::less<>> listened;
    DropState drop;
};

// Services: each answers one operation of a window's page.
Answer run_dialog_operation(App::Impl& app, WindowState& window, const std::string& operation, const Json& args,
                            const Responder& respond, bool& answered_later);
Answer run_file_operation(App::Impl& app, const std::string& operation, const Json& args);
Answer run_path_operation(const std::string& operation, const Json& args);
Answer run_window_operation(WindowState& window, const std::string& operation, const Json& args);

// Replaces the page's alert and confirm boxes with native dialogs.
void connect_script_dialogs(WindowState& window);
// Reports file drags to the page instead of letting the view navigate.
void connect_file_drops(WindowState& window);

// Delivers an event to one window, if its page listens to it.
void deliver_event(WindowState& window, const std::string& event, const Json& payload,
                   std::optional<std::uint64_t> call_id);

}  // namespace shell::gtk

namespace shell {

struct App::Impl {
    AppConfig config;
    App* owner = nullptr;
    WebKitWebContext* context = nullptr;
    std::map<std::string, std::unique_ptr<gtk::WindowState>, std::less<>> windows;
    std::set<Service> services;
    std::map<std::type_index, std::shared_ptr<void>> states;
    std::function<void(Invocation, Responder)> command_handler;
    std::function<std::optional<std::string>(App&)> setup_hook;
    ThreadPool pool;
    FileScope scope;
    std::vector<std::string> shell_script_hashes;
    std::string origin;  // "SCHEME://localhost"
    bool running = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace shell
