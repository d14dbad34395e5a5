/*
 * Carries a page's HTTP request through two handles. A validated request is stored under one id, a
 * detached thread sends it, and the body then waits under a second id until it is read or dropped.
 * The handlers and the sending threads meet in one shared Resources object, whose mutex guards
 * both maps and the counter. The calls have to come in that order, because each id is learned from
 * the answer before it.
 */
#include <sodium.h>

#include <map>
#include <mutex>
#include <thread>

#include "../framework_texts.h"
#include "plugin_call.h"
#include "plugins.h"
#include "url_scope.h"

namespace shell {

namespace {

// A request between `fetch` and the end of its `fetch_send`; cancellable all along.
struct Transfer {
    FetchRequest request;
    // Set by a handler while the sending thread may be using it without the mutex, hence atomic.
    std::atomic<bool> cancelled{false};
};

// Requests and read-out bodies by resource id, shared with the threads that send.
struct Resources {
    // Guards the counter and both maps, but is not held during an exchange, so other requests can
    // start or be cancelled meanwhile.
    std::mutex mutex;
    // One counter serves both maps, so a request id is not reused as a body id.
    uint64_t next_id = 1;
    std::map<uint64_t, std::shared_ptr<Transfer>> transfers;
    std::map<uint64_t, std::string> bodies;
};

Result<HeaderPairs> header_pairs(const Json& config, std::string_view command) {
    // Without "headers" the list stays empty. The array form keeps the given order and repeated
    // names, which an object cannot express.
    HeaderPairs headers;
    const Json* list = member(config, "headers");
    if (!list) return headers;
    auto malformed = [&] { return fail(invalid_args("clientConfig", command, "headers must be [name, value] pairs or an object of texts")); };
    if (list->is_object()) {
        for (const auto& [name, value] : list->items()) {
            if (!value.is_string()) return malformed();
            headers.emplace_back(name, value.get<std::string>());
        }
    } else if (list->is_array()) {
        for (const Json& pair : *list) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) return malformed();
            headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
    } else {
        return malformed();
    }
    // Both forms are checked here, after reading, so neither can pass on a header that
    // valid_header refuses.
    for (const auto& [name, value] : headers)
        if (!valid_header(name, value)) return fail(invalid_args("clientConfig", command, "invalid header " + name));
    return headers;
}

// The body as text, or as a list of byte values (how typed arrays cross as JSON).
Result<std::optional<std::string>> request_body(const Json& config, std::string_view command) {
    const Json* data = member(config, "data");
    // An empty optional means no body at all, which is distinct from the empty body that "" or an
    // empty list gives.
    if (!data) return std::optional<std::string>();
    if (data->is_string()) return std::optional<std::string>(data->get<std::string>());
    if (!data->is_array()) return fail(invalid_args("clientConfig", command, "data must be text or a list of bytes"));
    std::string bytes;
    for (const Json& byte : *data) {
        // The unsigned test refuses negative and fractional numbers, and the bound refuses 256 and
        // above; one bad element fails the whole body. The list [72, 105] becomes the two bytes of
        // "Hi".
        if (!byte.is_number_unsigned() || byte.get<uint64_t>() > 255)
            return fail(invalid_args("clientConfig", command, "data must be text or a list of bytes"));
        bytes.push_back(static_cast<char>(byte.get<uint64_t>()));
    }
    return std::optional<std::string>(std::move(bytes));
}

// `command` is the short name used in error texts; the scope is looked up with the full
// call.command. The first invalid field ends the reading, so no partly read request is stored.
Result<FetchRequest> read_request(const PermissionLayer& permissions, const Invoke& call, std::string_view command) {
    const Json* config = member(call_arguments(call), "clientConfig");
    if (!config || !config->is_object()) return fail(invalid_args("clientConfig", command, "expected an object"));
    FetchRequest request;
    TRY(std::string url, text_argument(*config, "url", command));
    // The request takes the address that the scope check returns, not the page's own text.
    TRY(request.url, fetch_url_in_scope(permissions, call.command, url));
    if (const Json* method = member(*config, "method")) {
        if (!method->is_string() || !valid_method(method->get<std::string>()))
            return fail(invalid_args("clientConfig", command, "invalid method"));
        request.method = method->get<std::string>();
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF. "post" is sent as "POST".
        for (char& c : request.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    TRY(request.headers, header_pairs(*config, command));
    TRY(request.body, request_body(*config, command));
    // A value that is not an unsigned integer is ignored and leaves the request's default in
    // place, whereas the fields above are refused when malformed.
    if (const Json* timeout = member(*config, "connectTimeout"); timeout && timeout->is_number_unsigned())
        request.connect_timeout = std::chrono::milliseconds(timeout->get<uint64_t>());
    // Reads the page makes by itself on a stranger's link ask for public addresses only.
    if (const Json* public_only = member(*config, "publicOnly"); public_only && !public_only->is_null()) {
        // A wrong type is refused rather than ignored, since ignoring it would silently drop the
        // restriction the page asked for.
        if (!public_only->is_boolean()) return fail(invalid_args("clientConfig", command, "publicOnly must be true or false"));
        request.public_only = public_only->get<bool>();
    }
    return request;
}

std::string base64(const std::string& bytes) {
    // sodium's length includes the terminating NUL it writes: 3 bytes need 4 characters and so a
    // buffer of 5, cut back to 4 below.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // the terminating NUL
    return text;
}

Json header_list(const HeaderPairs& headers) {
    Json list = Json::array();
    // Pairs in a list keep repeated names, such as several Set-Cookie headers, which an object
    // would merge into one.
    for (const auto& [name, value] : headers) list.push_back(Json::array({name, value}));
    return list;
}

// The page's fetch in five steps, as the framework's HTTP plug-in offers it: `fetch` checks
// the address against the command's scope and answers a request id; `fetch_send` sends it
// and answers the head with a body id; `fetch_read_body` answers the body (base64);
// `fetch_cancel` stops a request, `fetch_cancel_body` drops an unread body.
class HttpPlugin final : public Plugin {
public:
    std::string name() const override { return "http"; }

    void handle(AppHandle& app, const std::string& command, Invoke& call) override {
        // `command` selects the step; call.command, the full name, is what the final rejection
        // reports.
        if (command == "fetch") return start(app, command, call);
        if (command == "fetch_send") return send(command, call);
        if (command == "fetch_read_body") return read_body(command, call);
        if (command == "fetch_cancel") return cancel(command, call);
        if (command == "fetch_cancel_body") return cancel_body(command, call);
        call.responder.reject(command_not_found(call.command));
    }

private:
    // Shared ownership, because a detached thread may still need the maps after the plug-in is
    // gone.
    std::shared_ptr<Resources> resources_ = std::make_shared<Resources>();

    void start(AppHandle& app, std::string_view command, Invoke& call) {
        auto request = read_request(app.permissions(), call, command);
        if (!request) return call.responder.reject(request.error());
        auto transfer = std::make_shared<Transfer>();
        transfer->request = std::move(*request);
        // Locked only after the request has been read and validated, so parsing does not hold up
        // other calls. Nothing is sent yet; the id merely names the stored request.
        std::lock_guard lock(resources_->mutex);
        uint64_t id = resources_->next_id++;
        resources_->transfers.emplace(id, std::move(transfer));
        call.responder.resolve(id);
    }

    // Each exchange runs on a thread of its own, so a slow server holds up nothing else.
    void send(std::string_view command, Invoke& call) {
        auto id = id_argument(call_arguments(call), "rid", command);
        if (!id) return call.responder.reject(id.error());
        std::shared_ptr<Transfer> transfer;
        {
            // The lock covers the lookup alone. The copied pointer keeps the transfer alive after
            // the lock is released, even once its map entry is erased.
            std::lock_guard lock(resources_->mutex);
            auto found = resources_->transfers.find(*id);
            if (found != resources_->transfers.end()) transfer = found->second;
        }
        if (!transfer) return call.responder.reject("the request with id " + std::to_string(*id) + " does not exist");
        // The thread captures copies and neither `this` nor `call`, as both may end before the
        // exchange does. The copied responder shares its answered flag with the original.
        std::thread([resources = resources_, transfer, id = *id, responder = call.responder] {
            // Runs without the mutex, which lets cancel reach the flag during the exchange. A
            // cancel that came before the send has already set the flag passed here.
            auto response = perform_fetch(transfer->request, &transfer->cancelled);
            std::lock_guard lock(resources->mutex);
            // Erased on success and failure alike, so a later cancel or send no longer finds this
            // id.
            resources->transfers.erase(id);
            if (!response) return responder.reject(response.error());
            uint64_t body_id = resources->next_id++;
            // The body is stored before the answer goes out, so its id is already valid when the
            // page receives it.
            resources->bodies.emplace(body_id, std::move(response->body));
            responder.resolve(Json{{"status", response->status},
                                   {"statusText", response->status_text},
                                   {"url", response->url},
                                   {"headers", header_list(response->headers)},
                                   {"rid", body_id}});
        }).detach();
    }

    void read_body(std::string_view command, Invoke& call) {
        auto id = id_argument(call_arguments(call), "rid", command);
        if (!id) return call.responder.reject(id.error());
        std::lock_guard lock(resources_->mutex);
        auto found = resources_->bodies.find(*id);
        if (found == resources_->bodies.end())
            return call.responder.reject("the body with id " + std::to_string(*id) + " does not exist");
        // The body is moved out before its entry is destroyed. It can be read once; a second read
        // finds no such id and is rejected.
        std::string body = std::move(found->second);
        resources_->bodies.erase(found);
        call.responder.resolve(base64(body));
    }

    void cancel(std::string_view command, Invoke& call) {
        auto id = id_argument(call_arguments(call), "rid", command);
        if (!id) return call.responder.reject(id.error());
        std::lock_guard lock(resources_->mutex);
        // An unknown id is no error, since the request may just have finished. The entry stays in
        // the map, because the sending thread is what removes it.
        if (auto found = resources_->transfers.find(*id); found != resources_->transfers.end()) {
            found->second->cancelled = true;
        }
        call.responder.resolve(nullptr);
    }

    void cancel_body(std::string_view command, Invoke& call) {
        auto id = id_argument(call_arguments(call), "rid", command);
        if (!id) return call.responder.reject(id.error());
        std::lock_guard lock(resources_->mutex);
        // Erasing an absent id does nothing, so dropping a body twice, or after it was read, still
        // answers null.
        resources_->bodies.erase(*id);
        call.responder.resolve(nullptr);
    }
};

}  // namespace

// The class is local to this source, so callers get it only as a Plugin.
std::unique_ptr<Plugin> make_http_plugin() { return std::make_unique<HttpPlugin>(); }

}  // namespace shell
