// The operation table: what a window may call, what happens to an operation
// nobody offers, and how a handler answers, now or later.

#include "shell/operations.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Drives an OperationTable with a window that just records which handlers ran. dispatch() checks
// the window's permission first, then looks up the operation and runs its handler, which answers
// through the responder; a refusal or an unknown name is answered the same way. Each call gets its
// own Call object to catch the reply, so the tests can tell "not answered yet" from an answer or
// an error.
struct Window {
    std::vector<std::string> ran;  // the operations whose handler ran, in order
};

// Catches one answer; an empty optional means that none has come yet. The responder holds a
// pointer to this object, so the Call must stay in place for as long as anyone may still use the
// responder.
struct Call {
    std::optional<shell::Reply> reply;
    shell::Responder responder() {
        return [this](shell::Reply answer) { reply = std::move(answer); };
    }
};

shell::OperationTable<Window> table_with_services() {
    shell::OperationTable<Window> table;
    // add_immediate() is for handlers that return their answer, and the permission needed is the
    // operation's own name. add() below passes a responder instead, to be called at once or later,
    // and can name a different permission.
    table.add_immediate("path:join", [](Window& window, const tws::Json& args) -> shell::Reply {
        window.ran.push_back("path:join");
        return tws::Json(args.at("parts")[0].get<std::string>() + "/" + args.at("parts")[1].get<std::string>());
    });
    // Needs another permission than its name.
    table.add("window:close", "window:manage", [](Window& window, const tws::Json&, const shell::Responder& respond) {
        window.ran.push_back("window:close");
        respond(tws::Json(nullptr));
    });
    return table;
}

TEST(OperationTable, RunsAPermittedOperationWithItsArguments) {
    const auto table = table_with_services();
    shell::PermissionSet permissions;
    // Grants window:manage, the permission window:close was registered with, so that both calls
    // get through.
    permissions.allow("main", {"path:join", "window:manage"});
    Window window;
    for (const char* operation : {"path:join", "window:close"}) {
        Call call;
        table.dispatch(permissions, "main", operation, window, tws::Json{{"parts", {"a", "b"}}}, call.responder());
        ASSERT_TRUE(call.reply.has_value()) << operation;
        ASSERT_TRUE(*call.reply) << call.reply->error().message;
    }
    EXPECT_EQ(window.ran, (std::vector<std::string>{"path:join", "window:close"}));
}

TEST(OperationTable, RefusesBeforeRunningAndAnswersUnknownOperationsOnce) {
    const auto table = table_with_services();
    shell::PermissionSet permissions;
    // Two of these grants are there to mislead: window:close is an operation's name but not the
    // permission it needs, and path:nothing is granted although no handler exists. The latter is
    // the one case that passes the permission check and reaches the "unknown operation" answer.
    permissions.allow("main", {"path:join", "window:close", "path:nothing"});
    struct Case {
        const char* window;
        const char* operation;
        tws::Error error;
    };
    const Case cases[] = {
        // A window not in the set may call nothing.
        {"splash",
         "path:join",
         {"permission denied: `path:join` is not allowed in window `splash`", tws::ErrorCondition::permission_denied}},
        // The permission is the operation's, not its name.
        {"main",
         "window:close",
         {"permission denied: `window:close` is not allowed in window `main`", tws::ErrorCondition::permission_denied}},
        // Unknown and not permitted: refused like any other call, so a page
        // cannot probe what exists.
        {"main",
         "fs:remove",
         {"permission denied: `fs:remove` is not allowed in window `main`", tws::ErrorCondition::permission_denied}},
        {"main", "path:nothing", {"unknown operation `path:nothing`", tws::ErrorCondition::unknown_operation}},
    };
    for (const Case& c : cases) {
        // A new Window and Call for each case, so that ran shows just what this dispatch did: a
        // refused call must answer without running a handler.
        Window window;
        Call call;
        table.dispatch(permissions, c.window, c.operation, window, tws::Json::object(), call.responder());
        ASSERT_TRUE(call.reply.has_value()) << c.operation;
        ASSERT_FALSE(*call.reply) << c.operation;
        EXPECT_EQ(call.reply->error(), c.error);
        EXPECT_TRUE(window.ran.empty()) << c.operation;
    }
}

TEST(OperationTable, AHandlerMayAnswerLater) {
    shell::OperationTable<Window> table;
    // The handler gets its responder by reference, and the one passed to dispatch() is a
    // temporary, so an answer after dispatch() has returned needs this copy.
    shell::Responder kept;
    table.add("dialog:open", [&kept](Window&, const tws::Json&, const shell::Responder& respond) { kept = respond; });
    shell::PermissionSet permissions;
    permissions.allow("main", {"dialog:open"});
    Window window;
    Call call;
    table.dispatch(permissions, "main", "dialog:open", window, tws::Json::object(), call.responder());
    // dispatch() has returned and must not have answered in the handler's place. The reply appears
    // once the kept responder is called.
    EXPECT_FALSE(call.reply.has_value());
    ASSERT_TRUE(kept);
    kept(tws::Json("/chosen"));
    ASSERT_TRUE(call.reply.has_value());
    EXPECT_EQ(call.reply->value(), "/chosen");
}

}  // namespace
