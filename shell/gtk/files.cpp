// The file-system and path services. Writes are confined to the file scope
// (shell/file_scope.hpp): below the user's home folder but not its hidden
// entries, or what the user chose in a save or folder dialog.

#include "app_impl.hpp"

#include "shell/message.hpp"

namespace shell::gtk {

namespace {

// Runs the page's file and path operations, each of which reads its arguments through an
// ArgumentReader and returns the reader's error before doing any work. Folder creation and writes
// go through app.scope, whose error becomes the reply, while success replies with JSON null. The
// path operations do not touch the scope: joining and splitting work on the text alone, and the
// desktop folder comes from GLib. Two functions at the end enter all of these in the operation
// table.
Reply make_directory(App::Impl& app, const std::string& operation, const Json& args) {
    ArgumentReader reader(args, operation);
    std::string path;
    bool recursive = false;
    reader.path("path", path);
    reader.boolean("recursive", recursive, false);
    if (auto read = reader.finish(); !read) {
        return read.error();
    }
    if (auto made = app.scope.make_directory(path, recursive); !made) {
        return made.error();
    }
    return Json(nullptr);
}

// Serves both write operations: the name decides whether the content argument is "contents", taken
// as it is, or "data", decoded from base64.
Reply write_file(App::Impl& app, const std::string& operation, const Json& args) {
    const bool text = operation == "fs:write_text_file";
    ArgumentReader reader(args, operation);
    std::string path;
    std::string contents;
    bool append = false;
    reader.path("path", path);
    reader.string(text ? "contents" : "data", contents);
    reader.boolean("append", append, false);
    if (auto read = reader.finish(); !read) {
        return read.error();
    }
    std::string bytes;
    if (text) {
        bytes = std::move(contents);  // JSON text is UTF-8 already
    } else {
        gsize size = 0;
        const tws::glib::GCharPtr decoded(reinterpret_cast<gchar*>(g_base64_decode(contents.c_str(), &size)));
        // The decoded size is passed along because the bytes may contain NUL, where a plain C
        // string would end.
        bytes.assign(decoded.get(), size);
    }
    // A large file comes in pieces: the first replaces the file, the rest
    // are added to it, each checked against the scope as a whole write is.
    if (auto written = append ? app.scope.append_file(path, bytes) : app.scope.write_file(path, bytes); !written) {
        return written.error();
    }
    return Json(nullptr);
}

// Trailing slashes are dropped first, so "/home/a/" gives "a". A text without a slash comes back
// whole, and "/" gives an empty string.
std::string last_component(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Works on the text only: "/home/a/" gives "/home", "/a" gives "/", and a bare "a" or an empty
// path gives ".".
std::string parent_folder(std::string path) {
    // Stopping at one character keeps the root "/" from being stripped to nothing.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Joins with one slash where the text so far lacks one: "a/", "", "b" gives "a/b", and "a",
// "/etc", "x" gives "/etc/x". Components such as ".." stay as they are, and no parts, or only
// empty ones, give an empty string.
std::string join_parts(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (part.front() == '/' || joined.empty()) {
            joined = part;  // an absolute part starts over
        } else {
            if (joined.back() != '/') {
                joined += '/';
            }
            joined += part;
        }
    }
    return joined;
}

}  // namespace

void add_file_operations(Operations& table) {
    for (const char* name : {"fs:mkdir", "fs:write_text_file", "fs:write_file"}) {
        // The handler captures this string by value, since it runs long after the loop variable is
        // gone.
        const std::string operation = name;
        table.add_immediate(operation, [operation](CallContext& call, const Json& args) {
            return operation == "fs:mkdir" ? make_directory(call.app, operation, args)
                                           : write_file(call.app, operation, args);
        });
    }
}

void add_path_operations(Operations& table) {
    table.add_immediate("path:desktop_dir", [](CallContext& /*call*/, const Json& args) -> Reply {
        ArgumentReader reader(args, "path:desktop_dir");
        // No argument is read, but finish() is still called so that its error can be returned.
        if (auto read = reader.finish(); !read) {
            return read.error();
        }
        // GLib owns this string, so unlike the decoded buffer in write_file it must not be freed;
        // null means no such folder is set.
        const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
        if (desktop == nullptr) {
            return Error{"the desktop folder is not known", ErrorCondition::unavailable};
        }
        return Json(desktop);
    });
    table.add_immediate("path:join", [](CallContext& /*call*/, const Json& args) -> Reply {
        ArgumentReader reader(args, "path:join");
        std::vector<std::string> parts;
        reader.path_list("parts", parts);
        if (auto read = reader.finish(); !read) {
            return read.error();
        }
        return Json(join_parts(parts));
    });
    for (const char* name : {"path:basename", "path:dirname"}) {
        const std::string operation = name;
        table.add_immediate(operation, [operation](CallContext& /*call*/, const Json& args) -> Reply {
            ArgumentReader reader(args, operation);
            std::string path;
            reader.path("path", path);
            if (auto read = reader.finish(); !read) {
                return read.error();
            }
            // The name captured at registration picks the half: for "/home/a.txt", basename
            // replies "a.txt" and dirname "/home".
            return Json(operation == "path:basename" ? last_component(path) : parent_folder(path));
        });
    }
}

}  // namespace shell::gtk
