#pragma once
// The shell's own operations ("service:operation", such as "dialog:open"),
// each registered once with the permission a window needs for it and its
// handler. The permission check and the answer to an unknown operation live
// here and nowhere else.

#include "base/json.hpp"
#include "shell/permissions.hpp"
#include "shell/reply.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace shell {

std::string unknown_operation_text(std::string_view operation);

// `Context` is what a handler acts on: the calling window and its app.
template <typename Context>
class OperationTable {
public:
    // Answers through the responder, now or later (a dialog answers when it
    // closes).
    using Handler = std::function<void(Context&, const Json& args, const Responder&)>;
    // Answers at once.
    using ImmediateHandler = std::function<Reply(Context&, const Json& args)>;

    // The operation needs the permission of the same name.
    void add(std::string operation, Handler handler) {
        std::string permission = operation;
        add(std::move(operation), std::move(permission), std::move(handler));
    }
    void add(std::string operation, std::string permission, Handler handler) {
        m_entries.insert_or_assign(std::move(operation), Entry{std::move(permission), std::move(handler)});
    }
    void add_immediate(std::string operation, ImmediateHandler handler) {
        add(std::move(operation),
            [handler = std::move(handler)](Context& context, const Json& args, const Responder& respond) {
                respond(handler(context, args));
            });
    }

    [[nodiscard]] bool contains(std::string_view operation) const { return m_entries.contains(operation); }

    // Refuses the call when the window lacks the permission, answers an
    // unknown operation, or runs the handler. An operation nobody registered
    // needs the permission of its own name, so a window learns nothing about
    // what exists beyond what it may call.
    void dispatch(const PermissionSet& permissions, std::string_view window, std::string_view operation,
                  Context& context, const Json& args, const Responder& respond) const {
        const auto it = m_entries.find(operation);
        const std::string_view permission = it != m_entries.end() ? std::string_view(it->second.permission) : operation;
        if (!permissions.allows(window, permission)) {
            respond(Error{permission_error_text(window, operation), ErrorCondition::permission_denied});
            return;
        }
        if (it == m_entries.end()) {
            respond(Error{unknown_operation_text(operation), ErrorCondition::unknown_operation});
            return;
        }
        it->second.handler(context, args, respond);
    }

private:
    struct Entry {
        std::string permission;
        Handler handler;
    };
    std::map<std::string, Entry, std::less<>> m_entries;
};

}  // namespace shell
