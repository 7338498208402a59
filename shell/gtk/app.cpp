// The App: start-up, the main loop, managed state, tasks for the main loop,
// and the app's own operations.

#include "app_impl.hpp"
#include "bootstrap.hpp"

#include "shell/message.hpp"
#include "shell/scheme.hpp"

#include <atomic>
#include <utility>

namespace shell {

namespace gtk {

namespace {

gboolean run_posted(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    // Removes the source after one run, upon which GLib calls free_posted on the same pointer.
    return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// ---- automation ------------------------------------------------------------

GtkWidget* on_automation_create_view(WebKitAutomationSession* /*session*/, gpointer data) {
    // Automation gets the view of a window that is already open, the one named in the
    // configuration, and null when no such window exists.
    auto& app = *static_cast<App::Impl*>(data);
    const auto it = app.windows.find(app.config.automation_window);
    return it == app.windows.end() ? nullptr : GTK_WIDGET(it->second->view);
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session, gpointer data) {
    auto& app = *static_cast<App::Impl*>(data);
    const tws::glib::OwnedPtr<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), app.config.title.c_str());
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

}  // namespace

// The task moves to the heap because it has to live until the main loop runs it; GLib owns it from
// then on and frees it through free_posted, also when the source is removed without having run.
void post_to_main_loop(std::function<void()> task, std::chrono::milliseconds delay) {
    auto* posted = new std::function<void()>(std::move(task));
    if (delay.count() < 0) {
        // A negative delay means none was given. GLib then runs the task before this call returns
        // if the thread already owns the main context, and queues it otherwise. A delay of 0 goes
        // through a timer and so does not run inside the call.
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted, posted, free_posted);
    } else {
        g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_posted, posted, free_posted);
    }
}

void add_app_operations(Operations& table) {
    // Keeps a pointer to the config member, not its value, so a call reads the field from the app
    // it is made on.
    const auto add = [&table](const std::string& operation, std::string AppConfig::*field) {
        table.add_immediate(operation, [operation, field](CallContext& call, const Json& args) -> Reply {
            ArgumentReader reader(args, operation);
            if (auto read = reader.finish(); !read) {
                return read.error();
            }
            return Json(call.app.config.*field);
        });
    };
    add("app:name", &AppConfig::title);
    add("app:version", &AppConfig::version);
    add("app:identifier", &AppConfig::identifier);
}

}  // namespace gtk

// A view that has loaded nothing has a null URI, which counts as foreign.
bool App::Impl::is_own_page(const char* uri) const { return uri != nullptr && shell::is_own_page(origin, uri); }

// Sets the way back from the Impl to its App, for code that is handed only the Impl.
App::App(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) { m_impl->owner = this; }

// There are three outcomes: an app to run, an error, or success with a null pointer when another
// instance took the targets. A caller has to test the pointer as well as the result.
Expected<App*> App::create(AppConfig config, std::vector<std::string> open) {
    // GTK, the default main context and the pages' callbacks are the process's.
    static std::atomic<bool> created{false};
    // The exchange tests and sets in one step, so of two threads calling at once just one goes on.
    if (created.exchange(true)) {
        return Error{"the application exists already", ErrorCondition::other};
    }
    // The window class that desktop files match (StartupWMClass).
    g_set_prgname(config.identifier.c_str());
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        // Cleared so that create can be tried again once a display can be reached.
        created = false;
        return Error{"cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)", ErrorCondition::unavailable};
    }
    auto impl = std::make_unique<Impl>();
    impl->config = std::move(config);
    impl->origin = impl->config.scheme + "://localhost";
    // Opened again at every write, so a home folder made later still counts.
    impl->scope.set_home(g_get_home_dir());
    if (!impl->config.icon_name.empty()) {
        gtk_window_set_default_icon_name(impl->config.icon_name.c_str());
    }
    impl->start_targets = std::move(open);
    if (impl->config.single_instance) {
        auto claimed = gtk::claim_instance(*impl, impl->start_targets);
        if (!claimed) {
            return claimed.error();
        }
        if (*claimed) {
            return nullptr;  // handed to the instance that runs already
        }
    }
    // A hash matches only the exact text of a script, so these are taken from the same constant
    // and function that supply the scripts. The label script differs by window, hence one hash for
    // each configured label.
    impl->shell_script_hashes.push_back(script_hash_source(gtk::bootstrap_script));
    for (const WindowConfig& window : impl->config.windows) {
        impl->shell_script_hashes.push_back(script_hash_source(gtk::label_script(window.label)));
    }
    // These operations are in every app's table; those for dialogs and files join it only through
    // register_service.
    gtk::add_app_operations(impl->operations);
    gtk::add_event_operations(impl->operations);
    gtk::add_path_operations(impl->operations);
    gtk::add_window_operations(impl->operations);

    // Nothing is stored between runs: no cache, no cookies, no local storage on disk.
    impl->context = tws::glib::adopt(webkit_web_context_new_ephemeral());
    webkit_web_context_set_cache_model(impl->context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    gtk::register_scheme(*impl);
    if (impl->config.automation) {
        webkit_web_context_set_automation_allowed(impl->context.get(), TRUE);
        // The handler keeps the bare Impl pointer. It stays good after the move below, which hands
        // over the unique_ptr and leaves the Impl at its address.
        g_signal_connect(impl->context.get(), "automation-started", G_CALLBACK(gtk::on_automation_started), impl.get());
    }
    return new App(std::move(impl));
}

void App::register_service(Service service) {
    switch (service) {
        case Service::dialog:
            gtk::add_dialog_operations(m_impl->operations);
            break;
        case Service::file_system:
            gtk::add_file_operations(m_impl->operations);
            break;
    }
}

bool App::manage_erased(std::type_index type, std::shared_ptr<void> state) {
    // emplace does not replace: a second state of the same type is refused with false and the
    // first one stays.
    return m_impl->states.emplace(type, std::move(state)).second;
}

std::shared_ptr<void> App::state_erased(std::type_index type) const {
    const auto it = m_impl->states.find(type);
    return it == m_impl->states.end() ? nullptr : it->second;
}

void App::on_command(std::function<void(Invocation, Responder)> handler) {
    m_impl->command_handler = std::move(handler);
}

void App::on_setup(std::function<Status(App&)> hook) { m_impl->setup_hook = std::move(hook); }

// The windows are built before the setup hook runs, so the hook can already reach them. A window
// that fails or a hook that returns an error ends the run before the main loop starts.
Status App::run() {
    for (const WindowConfig& config : m_impl->config.windows) {
        if (auto created = gtk::create_window(*m_impl, config); !created) {
            return created;
        }
    }
    if (m_impl->setup_hook) {
        if (auto set_up = m_impl->setup_hook(*this); !set_up) {
            return set_up;
        }
    }
    // True when no window was configured or none is left after the hook; the loop is not entered
    // and the run counts as a success.
    if (m_impl->windows.empty()) {
        return Ok{};
    }
    gtk::open_start_targets(*m_impl);
    m_impl->running = true;
    gtk_main();
    m_impl->running = false;
    return Ok{};
}

void App::post(std::function<void()> task) { gtk::post_to_main_loop(std::move(task)); }

void App::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    // Raises a negative delay to 0, since post_to_main_loop reads a negative one as "no delay" and
    // might run the task inside this call.
    gtk::post_to_main_loop(std::move(task), std::max(delay, std::chrono::milliseconds(0)));
}

ThreadPool& App::pool() { return m_impl->pool; }

}  // namespace shell
