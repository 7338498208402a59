// Calls from a window's page: the message handler parses each message and
// routes it to the operation table (the shell's services) or to the
// application's command handler, with a responder that settles the page's
// promise.

#include "app_impl.hpp"
#include "bootstrap.hpp"

#include "shell/message.hpp"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace shell::gtk {

namespace {

using ReplyPtr = tws::glib::OwnedPtr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using ContextPtr = tws::glib::GObjectPtr<JSCContext>;

void return_text(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
    const auto value = tws::glib::adopt(jsc_value_new_string(context, text.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
}

std::string reply_envelope(const Reply& reply) {
    Json envelope;
    envelope["ok"] = reply.has_value();
    if (reply) {
        envelope["value"] = *reply;
    } else {
        envelope["error"] = reply.error().message;
    }
    return tws::to_json_text(envelope);
}

// The page's pending promise. Answered once, on the main loop, where its
// WebKit references are dropped too: the last owner of a responder may be a
// pool thread. Holds nothing of the App, which outlives it anyway.
struct PendingReply {
    ReplyPtr reply;
    ContextPtr context;
    std::atomic<bool> answered{false};

    PendingReply() = default;
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        if (reply) {  // never answered: the page's promise must not wait forever
            auto handles = std::make_shared<std::pair<ReplyPtr, ContextPtr>>(std::move(reply), std::move(context));
            post_to_main_loop([handles] {
                webkit_script_message_reply_return_error_message(handles->first.get(),
                                                                 "the call ended without an answer");
            });
        }
    }
};

Responder make_responder(WebKitScriptMessageReply* reply, JSCValue* message,
                         const std::shared_ptr<ScriptOutbox>& outbox) {
    auto pending = std::make_shared<PendingReply>();
    pending->reply.reset(webkit_script_message_reply_ref(reply));
    pending->context = tws::glib::retain(jsc_value_get_context(message));
    return [pending, outbox](const Reply& answer) {
        if (pending->answered.exchange(true)) {
            return;
        }
        post_to_main_loop([pending, outbox, text = reply_envelope(answer)] {
            outbox->waiting.emplace_back([pending, text] {
                return_text(pending->reply.get(), pending->context.get(), text);
                pending->reply.reset();
                pending->context.reset();
            });
            send_next_script(outbox);
        });
    };
}

// A string is a message's JSON; an object {message, texts} is the JSON with
// its long texts beside it, each a string named after the argument it fills.
struct PageMessage {
    std::string text;
    std::vector<SideText> side_texts;
};

std::string string_value(JSCValue* value) {
    // As bytes: a text may hold NUL characters.
    const tws::glib::GBytesPtr bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return {data, size};
}

std::vector<std::string> property_names(JSCValue* object) {
    std::vector<std::string> names;
    const tws::glib::GStrvPtr found(jsc_value_object_enumerate_properties(object));
    for (gchar** name = found.get(); name != nullptr && *name != nullptr; ++name) {
        names.emplace_back(*name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Expected<PageMessage> read_page_message(JSCValue* message) {
    const Error refused{"invalid message: not a string or {message, texts}", ErrorCondition::invalid_message};
    if (jsc_value_is_string(message)) {
        return PageMessage{string_value(message), {}};
    }
    if (!jsc_value_is_object(message) || jsc_value_is_array(message) ||
        property_names(message) != std::vector<std::string>{"message", "texts"}) {
        return refused;
    }
    const auto text = tws::glib::adopt(jsc_value_object_get_property(message, "message"));
    const auto texts = tws::glib::adopt(jsc_value_object_get_property(message, "texts"));
    if (!jsc_value_is_string(text.get()) || !jsc_value_is_object(texts.get()) || jsc_value_is_array(texts.get())) {
        return refused;
    }
    PageMessage read{string_value(text.get()), {}};
    for (std::string& key : property_names(texts.get())) {
        const auto side = tws::glib::adopt(jsc_value_object_get_property(texts.get(), key.c_str()));
        if (!jsc_value_is_string(side.get())) {
            return refused;
        }
        read.side_texts.push_back(SideText{std::move(key), string_value(side.get())});
    }
    return read;
}

gboolean on_script_message(WebKitUserContentManager* /*manager*/, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto& window = *static_cast<WindowState*>(data);
    App::Impl& app = *window.app;
    const Responder respond = make_responder(reply, message, window.outbox);
    // Only the application's own pages may call in.
    if (!app.is_own_page(webkit_web_view_get_uri(window.view))) {
        respond(Error{"calls are accepted only from the application's own pages", ErrorCondition::not_allowed});
        return TRUE;
    }
    auto read = read_page_message(message);
    if (!read) {
        respond(read.error());
        return TRUE;
    }
    auto call = parse_call_message(read->text, std::move(read->side_texts));
    if (!call) {
        respond(call.error());
        return TRUE;
    }
    if (call->kind == CallMessage::Kind::service) {
        CallContext context{app, window};
        app.operations.dispatch(app.config.permissions, window.config.label, call->name, context, call->args, respond);
        return TRUE;
    }
    if (!app.command_handler) {
        respond(Error{"command " + call->name + " not found", ErrorCondition::not_found});
        return TRUE;
    }
    app.command_handler(
        Invocation{window.config.label, call->id, std::move(call->name), std::move(call->args), window.page_gone},
        respond);
    return TRUE;
}

}  // namespace

Status connect_calls(WindowState& window) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(window.view);
    const std::string signal = "script-message-with-reply-received::" + std::string(message_handler_name);
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), &window);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, std::string(message_handler_name).c_str(), nullptr)) {
        return Error{"cannot register the message handler of window " + window.config.label, ErrorCondition::other};
    }
    return Ok{};
}

}  // namespace shell::gtk
