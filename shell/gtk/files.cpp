// The file-system and path services. Writes are confined to the file scope:
// below the user's home folder, or what the user chose in a dialog.

#include "app_impl.hpp"
#include "glib_ptr.hpp"

#include "shell/message.hpp"

#include <glib/gstdio.h>

#include <cerrno>
#include <sys/stat.h>

namespace shell::gtk {

namespace {

bool allowed(App::Impl& app, const std::string& path) {
    // The home folder is looked up per call: resolving it once at start-up
    // would miss a home that is created later (a fresh account, a test).
    FileScope scope = app.scope;
    scope.allow_tree(g_get_home_dir());
    return scope.allows(path);
}

Answer make_directory(App::Impl& app, const std::string& operation, const Json& args) {
    ArgumentReader reader(args, operation);
    std::string path;
    bool recursive = false;
    reader.string("path", path);
    reader.boolean("recursive", recursive, false);
    if (!reader.finish()) {
        return Answer::failure(reader.error());
    }
    if (!allowed(app, path)) {
        return Answer::failure(scope_error_text(path));
    }
    const int status = recursive ? g_mkdir_with_parents(path.c_str(), 0777) : g_mkdir(path.c_str(), 0777);
    if (status != 0) {
        return Answer::failure(os_error_text(errno) + ": " + path);
    }
    return Answer::success();
}

Answer write_file(App::Impl& app, const std::string& operation, const Json& args) {
    const bool text = operation == "fs:write_text_file";
    ArgumentReader reader(args, operation);
    std::string path;
    std::string contents;
    reader.string("path", path);
    reader.string(text ? "contents" : "data", contents);
    if (!reader.finish()) {
        return Answer::failure(reader.error());
    }
    if (!allowed(app, path)) {
        return Answer::failure(scope_error_text(path));
    }
    std::string bytes;
    if (text) {
        bytes = std::move(contents);  // JSON text is UTF-8 already
    } else {
        gsize size = 0;
        const GCharPtr decoded(reinterpret_cast<gchar*>(g_base64_decode(contents.c_str(), &size)));
        bytes.assign(decoded.get(), size);
    }
    // Written beside the target and renamed over it, so a failed write never
    // leaves half a file where a complete one was.
    ErrorSlot error;
    if (g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                 G_FILE_SET_CONTENTS_CONSISTENT, 0666, error.out()) == FALSE) {
        return Answer::failure(error.text());
    }
    return Answer::success();
}

std::string last_component(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parent_folder(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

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

Answer run_file_operation(App::Impl& app, const std::string& operation, const Json& args) {
    if (operation == "fs:mkdir") {
        return make_directory(app, operation, args);
    }
    if (operation == "fs:write_text_file" || operation == "fs:write_file") {
        return write_file(app, operation, args);
    }
    return Answer::failure("unknown operation `" + operation + "`");
}

Answer run_path_operation(const std::string& operation, const Json& args) {
    ArgumentReader reader(args, operation);
    if (operation == "path:desktop_dir") {
        if (!reader.finish()) {
            return Answer::failure(reader.error());
        }
        const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
        if (desktop == nullptr) {
            return Answer::failure("the desktop folder is not known");
        }
        return Answer::success(desktop);
    }
    if (operation == "path:join") {
        std::vector<std::string> parts;
        reader.string_list("parts", parts);
        if (!reader.finish()) {
            return Answer::failure(reader.error());
        }
        return Answer::success(join_parts(parts));
    }
    if (operation == "path:basename" || operation == "path:dirname") {
        std::string path;
        reader.string("path", path);
        if (!reader.finish()) {
            return Answer::failure(reader.error());
        }
        return Answer::success(operation == "path:basename" ? last_component(path) : parent_folder(path));
    }
    return Answer::failure("unknown operation `" + operation + "`");
}

}  // namespace shell::gtk
