// Native dialogs for the page: file choosers, message boxes, and the page's
// own alert and confirm boxes.

#include "app_impl.hpp"

#include "shell/message.hpp"

namespace shell::gtk {

namespace {

// One entry of the page's filter list. Extensions come without the dot, as in "csv"; "*" stands
// for all files.
struct DialogFilter {
    std::string name;
    std::vector<std::string> extensions;
};

// An absent list gives no filters. The same goes for one that cannot be read, where the verdict is
// left to the caller's own reader.finish().
Expected<std::vector<DialogFilter>> read_filters(ArgumentReader& reader) {
    std::vector<DialogFilter> filters;
    const Json* list = nullptr;
    if (!reader.array("filters", list, false) || list == nullptr) {
        return filters;
    }
    for (const Json& item : *list) {
        // Each item has a reader of its own, which the caller never sees, so its error must be
        // returned from here.
        ArgumentReader filter_reader(item, "dialog filter");
        DialogFilter filter;
        filter_reader.string("name", filter.name);
        filter_reader.string_list("extensions", filter.extensions);
        if (auto read = filter_reader.finish(); !read) {
            return read.error();
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

void add_filters(GtkFileChooser* chooser, const std::vector<DialogFilter>& filters) {
    for (const DialogFilter& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const std::string& extension : filter.extensions) {
            // Handled apart because the code below would make "*.*" of it, which misses names
            // without a dot.
            if (extension == "*") {
                gtk_file_filter_add_pattern(gtk_filter, "*");
                continue;
            }
            // Case-insensitive: "*.[cC][sS][vV]".
            std::string pattern = "*.";
            for (const char c : extension) {
                const auto lower = static_cast<char>(g_ascii_tolower(c));
                const auto upper = static_cast<char>(g_ascii_toupper(c));
                // Characters without case stay as they are: "mp3" becomes "*.[mM][pP]3". The ASCII
                // functions leave other bytes alone, so UTF-8 sequences stay whole.
                if (lower == upper) {
                    pattern += c;
                } else {
                    pattern += std::string("[") + lower + upper + "]";
                }
            }
            gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
    }
}

// A window without a title of its own is named after the program's id: every
// dialog gets words a person reads instead.
const char* default_chooser_title(bool save, bool directory, bool multiple) {
    if (save) {
        return "Save File";
    }
    // Tested before multiple, so choosing several folders also gets the folder title.
    if (directory) {
        return "Choose a Folder";
    }
    return multiple ? "Open Files" : "Open File";
}

// What on_chooser_response needs once open_chooser has returned. One is allocated for each dialog
// and freed by that handler.
struct ChooserRequest {
    App::Impl* app = nullptr;
    Responder respond;
    bool save = false;
    bool directory = false;
    bool multiple = false;
};

void on_chooser_response(GtkDialog* dialog, gint response, gpointer data) {
    // Takes the request over, so it is freed when this returns. That allows for one response per
    // dialog, which is why the dialog is destroyed below whatever the answer was.
    std::unique_ptr<ChooserRequest> request(static_cast<ChooserRequest*>(data));
    // Stays null when the user cancels or closes the dialog, which is how the page tells that from
    // a choice.
    Json answer = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        const tws::glib::GStringListPtr files(gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)));
        Json chosen = Json::array();
        for (GSList* item = files.get(); item != nullptr; item = item->next) {
            const auto* path = static_cast<const gchar*>(item->data);
            // A folder or a save path the user picked may be written to later
            // (move targets, reports); files picked to be read may not.
            if (request->directory) {
                request->app->scope.allow_tree(path);
            } else if (request->save) {
                request->app->scope.allow_file(path);
            }
            chosen.push_back(path);
        }
        if (!chosen.empty()) {
            // The shape follows the request, not the number of files: one file picked with
            // multiple set is still an array, ["/a/b.txt"], and without it the plain string
            // "/a/b.txt".
            answer = request->multiple ? chosen : chosen.front();
        }
    }
    // The paths are already copied into the answer, so the dialog can go first and is off the
    // screen before the page hears back.
    gtk_widget_destroy(GTK_WIDGET(dialog));
    request->respond(std::move(answer));
}

// A key that shows the chooser's location entry (Ctrl+L, "/", "~") gives it
// the focus before GTK has realised it, and the next key event (often that
// key's own release) reaches an unrealised widget: GTK drops it with a
// critical (https://gitlab.gnome.org/GNOME/gtk/-/issues/885). Realising the
// focus first lets the event through as typed.
gboolean on_chooser_key(GtkWidget* dialog, GdkEvent* /*event*/, gpointer /*data*/) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    if (focus == nullptr || gtk_widget_get_realized(focus) != FALSE) {
        // FALSE passes the event on to the dialog as usual; this is the common case, with nothing
        // to repair.
        return FALSE;
    }
    gtk_widget_realize(focus);
    // Still unrealised: no event can reach it, so none is sent.
    return gtk_widget_get_realized(focus) != FALSE ? FALSE : TRUE;
}

// Connected handlers run before the dialog's own key handling, which is what passes the event to
// the focus, so realising the widget there is still in time. Press and release are both watched
// because either can be the first to meet the new focus.
void guard_unrealised_focus(GtkWidget* dialog) {
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(on_chooser_key), nullptr);
    g_signal_connect(dialog, "key-release-event", G_CALLBACK(on_chooser_key), nullptr);
}

// Serves dialog:open and dialog:save. All arguments are checked before any widget is made, and a
// mistake is answered at once; otherwise the dialog is shown, this returns, and
// on_chooser_response answers when the user is done.
void open_chooser(CallContext& call, const std::string& operation, const Json& args, const Responder& respond) {
    const bool save = operation == "dialog:save";
    ArgumentReader reader(args, operation);
    std::string title;
    std::string default_path;
    bool multiple = false;
    bool directory = false;
    reader.string("title", title, false);
    reader.path("defaultPath", default_path, false);
    // Saving picks a single file, so these two are not read for it and stay false.
    if (!save) {
        reader.boolean("multiple", multiple, false);
        reader.boolean("directory", directory, false);
    }
    auto filters = read_filters(reader);
    if (!filters) {
        respond(filters.error());
        return;
    }
    // The reads above drop their results; a failure among them comes out here.
    if (auto read = reader.finish(); !read) {
        respond(read.error());
        return;
    }
    const GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    if (title.empty()) {
        title = default_chooser_title(save, directory, multiple);
    }
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), GTK_WINDOW(call.window.window), action, "_Cancel",
                                    GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_select_multiple(chooser, multiple ? TRUE : FALSE);
    // The answer is made of file names, and gtk_file_chooser_get_filenames leaves out files that
    // have no local path.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (save) {
        // The dialog itself asks about an existing file, so an accepted response means the user
        // has agreed to replace it.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    }
    // Saving with "/data/report.csv" opens /data with "report.csv" filled in as the name; opening
    // with the same path uses only the folder, /data.
    if (!default_path.empty()) {
        const tws::glib::GCharPtr folder(g_path_get_dirname(default_path.c_str()));
        const tws::glib::GCharPtr name(g_path_get_basename(default_path.c_str()));
        // Without a slash g_path_get_dirname returns ".", a folder the page did not name. A bare
        // "report.csv" therefore sets only the name when saving, and when opening the whole value
        // is taken as the folder.
        const bool has_folder = default_path.find('/') != std::string::npos;
        if (has_folder) {
            gtk_file_chooser_set_current_folder(chooser, folder.get());
        }
        if (save) {
            gtk_file_chooser_set_current_name(chooser, name.get());
        } else if (!has_folder) {
            gtk_file_chooser_set_current_folder(chooser, default_path.c_str());
        }
    }
    add_filters(chooser, *filters);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // The request copies the responder and keeps the app's address, not the CallContext, because
    // the answer comes after this call has ended.
    auto* request = new ChooserRequest{&call.app, respond, save, directory, multiple};
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), request);
    guard_unrealised_focus(dialog);
    gtk_widget_show(dialog);
}

// Lives from open_message to on_message_response, which frees it. The operation is kept because it
// decides the form of the answer.
struct MessageRequest {
    Responder respond;
    std::string operation;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<MessageRequest> request(static_cast<MessageRequest*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    // A plain message has nothing to decide and answers null however it was closed. The other two
    // answer true for Yes or OK and false for the rest, which includes closing the box without
    // pressing a button.
    if (request->operation == "dialog:message") {
        request->respond(Json(nullptr));
    } else {
        request->respond(Json(response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK));
    }
}

// Serves the three message operations: the operation picks the buttons, while kind can change only
// the icon. The box is shown without waiting, and on_message_response sends the answer.
void open_message(CallContext& call, const std::string& operation, const Json& args, const Responder& respond) {
    ArgumentReader reader(args, operation);
    std::string text;
    std::string title;
    std::string kind = "info";
    reader.string("text", text);
    reader.string("title", title, false);
    reader.string("kind", kind, false);
    if (auto read = reader.finish(); !read) {
        respond(read.error());
        return;
    }
    // A kind of "warning" or "error" wins over the operation, so dialog:ask with "warning" shows
    // the warning icon and still has Yes and No. Other values count as "info", which gives the
    // question icon for ask and confirm.
    const GtkMessageType type = kind == "warning"               ? GTK_MESSAGE_WARNING
                                : kind == "error"               ? GTK_MESSAGE_ERROR
                                : operation == "dialog:message" ? GTK_MESSAGE_INFO
                                                                : GTK_MESSAGE_QUESTION;
    const GtkButtonsType buttons = operation == "dialog:ask"       ? GTK_BUTTONS_YES_NO
                                   : operation == "dialog:confirm" ? GTK_BUTTONS_OK_CANCEL
                                                                   : GTK_BUTTONS_OK;
    // The text goes in as an argument of "%s", so a percent sign in it, as in "50% done", is shown
    // and not read as a format.
    GtkWidget* dialog =
        gtk_message_dialog_new(GTK_WINDOW(call.window.window), GTK_DIALOG_MODAL, type, buttons, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? call.app.config.title.c_str() : title.c_str());
    // The default has to be a button the box really has: dialog:ask has Yes and No but no OK.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), operation == "dialog:ask" ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
    auto* request = new MessageRequest{respond, operation};
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), request);
    gtk_widget_show(dialog);
}

void on_script_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
    // The reference taken when the dialog opened.
    const tws::glib::OwnedPtr<WebKitScriptDialog, webkit_script_dialog_unref> owned(
        static_cast<WebKitScriptDialog*>(data));
    WebKitScriptDialog* script_dialog = owned.get();
    // Only a confirm box carries a result; WebKit does not accept one for an alert.
    if (webkit_script_dialog_get_dialog_type(script_dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(script_dialog, response == GTK_RESPONSE_OK ? TRUE : FALSE);
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
    // The page's script stands still until this call, so the result has to be set before it. The
    // reference in owned is dropped after it, on return.
    webkit_script_dialog_close(script_dialog);
}

gboolean on_script_dialog(WebKitWebView* /*view*/, WebKitScriptDialog* script_dialog, gpointer data) {
    auto& window = *static_cast<WindowState*>(data);
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script_dialog);
    // FALSE leaves the other kinds, prompts and the question before leaving a page, to WebKit's
    // own dialogs.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        return FALSE;
    }
    const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    GtkWidget* dialog = gtk_message_dialog_new(
        GTK_WINDOW(window.window), GTK_DIALOG_MODAL, confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
        confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", webkit_script_dialog_get_message(script_dialog));
    gtk_window_set_title(GTK_WINDOW(dialog), window.app->config.title.c_str());
    // Return answers OK, as in a browser's own confirm box.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // Taking a reference and returning TRUE tells WebKit that the answer comes later. The response
    // handler drops the reference and closes the script dialog; until then the page's script
    // waits.
    g_signal_connect(dialog, "response", G_CALLBACK(on_script_dialog_response),
                     webkit_script_dialog_ref(script_dialog));
    gtk_widget_show(dialog);
    return TRUE;
}

}  // namespace

// Uses add, whose handlers get a Responder, and not add_immediate, whose handlers return the
// reply: the user answers long after the handler has returned. Each handler carries its
// operation's name, since one function serves several operations.
void add_dialog_operations(Operations& table) {
    for (const char* operation : {"dialog:open", "dialog:save"}) {
        table.add(operation,
                  [operation = std::string(operation)](CallContext& call, const Json& args, const Responder& respond) {
                      open_chooser(call, operation, args, respond);
                  });
    }
    for (const char* operation : {"dialog:message", "dialog:ask", "dialog:confirm"}) {
        table.add(operation,
                  [operation = std::string(operation)](CallContext& call, const Json& args, const Responder& respond) {
                      open_message(call, operation, args, respond);
                  });
    }
}

void connect_script_dialogs(WindowState& window) {
    // The view must exist by now, and the handler keeps the window's address, so the WindowState
    // must not move while the view can still emit. App::Impl holds it through a unique_ptr, which
    // keeps the address fixed.
    g_signal_connect(window.view, "script-dialog", G_CALLBACK(on_script_dialog), &window);
}

}  // namespace shell::gtk
