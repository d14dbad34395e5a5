/*
 * Looks up and type-checks the JSON arguments of plug-in calls. The typed readers go through
 * member, so missing and null count as the same, and word their errors through invalid_args.
 */
#include "plugin_call.h"

namespace shell {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

const Json& call_arguments(const Invoke& call) {
    // Static, so the returned reference stays valid after the call.
    static const Json empty = Json::object();
    const Json* body = std::get_if<Json>(&call.body);
    return body && body->is_object() ? *body : empty;
}

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    // Points into the caller's object and is good only as long as that object is unchanged.
    return &*found;
}

Result<std::string> text_argument(const Json& object, std::string_view key, std::string_view command) {
    const Json* value = member(object, key);
    if (!value) return fail(invalid_args(key, command, "command " + std::string(command) + " missing required key " + std::string(key)));
    if (!value->is_string()) return fail(invalid_args(key, command, "invalid type: expected a string"));
    return value->get<std::string>();
}

Result<uint64_t> id_argument(const Json& object, std::string_view key, std::string_view command) {
    const Json* value = member(object, key);
    if (!value) return fail(invalid_args(key, command, "command " + std::string(command) + " missing required key " + std::string(key)));
    // 0 passes; -1 and 1.5 do not. A number of 2^63 or more turns negative in the conversion and
    // is refused as well.
    if (!value->is_number_integer() || value->get<int64_t>() < 0)
        return fail(invalid_args(key, command, "invalid type: expected a resource id"));
    return value->get<uint64_t>();
}

}  // namespace shell
