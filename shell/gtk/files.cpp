// The file-system and path services. Writes are confined to the file scope
// (shell/file_scope.hpp): below the user's home folder but not its hidden
// entries, or what the user chose in a save or folder dialog.

#include "app_impl.hpp"
#include "glib_ptr.hpp"

#include "shell/message.hpp"

namespace shell::gtk {

namespace {

Answer make_directory(App::Impl& app, const std::string& operation, const Json& args) {
    ArgumentReader reader(args, operation);
    std::string path;
    bool recursive = false;
    reader.path("path", path);
    reader.boolean("recursive", recursive, false);
    if (!reader.finish()) {
        return Answer::failure(reader.error());
    }
    if (auto error = app.scope.make_directory(path, recursive)) {
        return Answer::failure(std::move(*error));
    }
    return Answer::success();
}

Answer write_file(App::Impl& app, const std::string& operation, const Json& args) {
    const bool text = operation == "fs:write_text_file";
    ArgumentReader reader(args, operation);
    std::string path;
    std::string contents;
    reader.path("path", path);
    reader.string(text ? "contents" : "data", contents);
    if (!reader.finish()) {
        return Answer::failure(reader.error());
    }
    std::string bytes;
    if (text) {
        bytes = std::move(contents);  // JSON text is UTF-8 already
    } else {
        gsize size = 0;
        const GCharPtr decoded(reinterpret_cast<gchar*>(g_base64_decode(contents.c_str(), &size)));
        bytes.assign(decoded.get(), size);
    }
    if (auto error = app.scope.write_file(path, bytes)) {
        return Answer::failure(std::move(*error));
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
        reader.path_list("parts", parts);
        if (!reader.finish()) {
            return Answer::failure(reader.error());
        }
        return Answer::success(join_parts(parts));
    }
    if (operation == "path:basename" || operation == "path:dirname") {
        std::string path;
        reader.path("path", path);
        if (!reader.finish()) {
            return Answer::failure(reader.error());
        }
        return Answer::success(operation == "path:basename" ? last_component(path) : parent_folder(path));
    }
    return Answer::failure("unknown operation `" + operation + "`");
}

}  // namespace shell::gtk
