#include <jsc/jsc.h>

#include <cctype>

#include "../framework_texts.h"
#include "../json_depth.h"
#include "../origin.h"
#include "../window_url.h"
#include "bridge_script.h"
#include "gtk_parts.h"

namespace shell::gtk {

namespace {

std::string text_property(JSCValue* message, const char* name) {
    JSCValue* value = jsc_value_object_get_property(message, name);
    std::string text;
    if (jsc_value_is_string(value)) {
        char* raw = jsc_value_to_string(value);
        text = raw;
        g_free(raw);
    }
    g_object_unref(value);
    return text;
}

// The text with every byte, NUL included: a command name cut at its first NUL would match a
// command it does not name.
std::string bytes_property(JSCValue* message, const char* name) {
    JSCValue* value = jsc_value_object_get_property(message, name);
    std::string text;
    if (jsc_value_is_string(value)) {
        GBytes* bytes = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        if (data) text.assign(data, size);
        g_bytes_unref(bytes);
    }
    g_object_unref(value);
    return text;
}

// Equal length and every byte compared, so the comparison takes the same time wherever the
// texts differ.
bool same_key(const std::string& given, const std::string& key) {
    if (given.size() != key.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < key.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ key[i]);
    return difference == 0;
}

// Typed arrays reach this side as plain objects, so the script sends the bytes as base64.
Result<RawBody> raw_body(JSCValue* message) {
    RawBody body;
    std::string encoded = text_property(message, "bytes");
    gsize length = 0;
    guchar* decoded = g_base64_decode(encoded.c_str(), &length);
    if (decoded) body.bytes.assign(decoded, decoded + length);
    g_free(decoded);
    auto parsed = read_json(text_property(message, "headers"));
    if (!parsed || !parsed->is_object()) return fail("the request headers are not an object");
    const Json& headers = *parsed;
    for (const auto& [name, value] : headers.items()) {
        if (!value.is_string()) return fail("the request header " + name + " is not a text");
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        body.headers[lower] = value.get<std::string>();
    }
    return body;
}

Result<InvokeBody> call_body(JSCValue* message) {
    if (jsc_value_object_has_property(message, "bytes")) {
        TRY(RawBody raw, raw_body(message));
        return InvokeBody(std::move(raw));
    }
    TRY(Json args, read_json(text_property(message, "args")));
    return InvokeBody(std::move(args));
}

// The answer travels as JSON text, which the page's script parses: the engine's own conversion
// of an object to the page's side keeps no member order, and a text costs the event loop one
// copy however large or deep the value is. The text is written on the thread that answers, so
// a large answer from the task run time is not serialised on the loop.
std::string reply_text(bool ok, const OrderedJson& value) {
    if (!json_within_depth(value))
        return OrderedJson{{"ok", false}, {"value", "the answer is nested deeper than " + std::to_string(json_depth_limit) + " levels"}}.dump();
    return OrderedJson{{"ok", ok}, {"value", value}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
    JSCValue* reply_value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, reply_value);
    g_object_unref(reply_value);
}

// In-place answers go out at once; answers from the task run time travel to the loop first,
// as the engine's objects belong to it.
Responder reply_responder(GtkBackend& backend, WebKitScriptMessageReply* reply, JSCContext* context) {
    webkit_script_message_reply_ref(reply);
    g_object_ref(context);
    auto finish = [reply, context](const std::string& text) {
        send_reply(reply, context, text);
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    };
    return Responder([&backend, finish](bool ok, OrderedJson value) {
        std::string text = reply_text(ok, value);
        if (text.size() > large_answer_bytes)
            text = OrderedJson{{"fetch", backend.large_answers().keep(std::move(text))}}.dump();
        if (backend.on_main_thread()) return finish(text);
        backend.post([finish, text = std::move(text)] { finish(text); });
    });
}

// A call counts as the app's only when it carries the key of the script that was installed
// in this view's top frame and the view shows the app origin; any other call is handed on
// with the origin "null", which the permission layer refuses.
std::string caller_origin(GtkWindowRecord& record, JSCValue* message) {
    if (!same_key(text_property(message, "key"), record.backend->bridge_key())) return "null";
    const char* uri = webkit_web_view_get_uri(record.view);
    return uri ? origin_of(uri) : "null";
}

// The caller is known before anything else of the message is read: a frame of another origin
// is refused by the permission layer without its payload being copied or parsed, however
// large it is.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto& record = *static_cast<GtkWindowRecord*>(data);
    JSCContext* context = jsc_value_get_context(message);
    Responder responder = reply_responder(*record.backend, reply, context);
    if (!jsc_value_is_object(message)) {
        responder.reject("a command call must be an object");
        return TRUE;
    }
    if (!record.backend->sink().invoke) {
        responder.reject("the application is not running");
        return TRUE;
    }
    std::string command = bytes_property(message, "cmd");
    std::string origin = caller_origin(record, message);
    if (origin != app_origin) {
        record.backend->sink().invoke(Invoke{command, Json::object(), record.label, origin, responder});
        return TRUE;
    }
    auto body = call_body(message);
    if (!body) {
        responder.reject(body.error());
        return TRUE;
    }
    record.backend->sink().invoke(Invoke{command, std::move(*body), record.label, origin, responder});
    return TRUE;
}

}  // namespace

WebKitUserContentManager* make_app_content(GtkWindowRecord& record) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string app_pages = std::string(app_origin) + "/*";
    const char* allow[] = {app_pages.c_str(), nullptr};
    std::string channel = bridge_channel_script(record.backend->bridge_key());
    WebKitUserScript* channel_script =
        webkit_user_script_new_for_world(channel.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, channel_world, allow, nullptr);
    webkit_user_content_manager_add_script(content, channel_script);
    webkit_user_script_unref(channel_script);
    std::string page = bridge_page_script();
    WebKitUserScript* page_script = webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, page_script);
    webkit_user_script_unref(page_script);
    std::string handler(message_handler_name);
    // In the channel's world alone: neither the page's world nor any frame sees the handler.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), channel_world);
    std::string signal = "script-message-with-reply-received::" + handler;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), &record);
    return content;
}

}  // namespace shell::gtk
