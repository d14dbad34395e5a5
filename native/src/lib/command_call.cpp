/*
 * Reads a command's arguments out of the request body by key and turns each failure into one
 * uniform error text. The public readers first go through value, which finds the key, and then
 * convert or copy what it found. Required readers ask value to fail on a missing key; the others
 * receive a null pointer and answer an empty optional.
 */
#include "lib/command_call.h"

namespace vell {

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

std::string CommandCall::invalid(std::string_view key, std::string_view detail) const {
    return invalid_args_text(name(), key, detail);
}

// A success can hold a null pointer, which means the key is absent and was not required. A found
// pointer refers into the request body, so it is valid only as long as that request.
shell::Result<const shell::Json*> CommandCall::value(std::string_view key, bool required) const {
    const auto* object = std::get_if<shell::Json>(&call_.body);
    // A bytes body is an error even for optional keys, since no key can be looked up in it.
    if (!object)
        return shell::fail(invalid(key, "command " + name() + " expected a value for key " + std::string(key) +
                                            " but the IPC call used a bytes payload"));
    // JSON that is not an object, such as an array, counts as having no keys rather than as a
    // separate error.
    if (object->is_object()) {
        auto found = object->find(key);
        if (found != object->end()) return &*found;
    }
    // For runner_pair without "url" the full text reads: invalid args `url` for command
    // `runner_pair`: command runner_pair missing required key url.
    if (required) return shell::fail(invalid(key, "command " + name() + " missing required key " + std::string(key)));
    return nullptr;
}

// A type mismatch is described in the JSON reader's own words.
template <class T>
shell::Result<T> CommandCall::convert(std::string_view key, const shell::Json& value) const {
    try {
        return value.get<T>();
    } catch (const shell::Json::exception& error) {
        return shell::fail(invalid(key, error.what()));
    }
}

shell::Result<std::string> CommandCall::text(std::string_view key) const {
    TRY(const shell::Json* found, value(key, true));
    // A key that is present but null gets past value and fails here, because null does not convert
    // to a string.
    return convert<std::string>(key, *found);
}

shell::Result<std::optional<std::string>> CommandCall::text_or_null(std::string_view key) const {
    TRY(const shell::Json* found, value(key, false));
    if (!found || found->is_null()) return std::optional<std::string>();
    TRY(std::string text, convert<std::string>(key, *found));
    return std::optional<std::string>(std::move(text));
}

shell::Result<std::vector<std::string>> CommandCall::texts(std::string_view key) const {
    TRY(const shell::Json* found, value(key, true));
    // One element of the wrong type fails the whole list: ["a", 1] answers an error, not ["a"].
    return convert<std::vector<std::string>>(key, *found);
}

shell::Result<std::optional<shell::Json>> CommandCall::json_or_null(std::string_view key) const {
    TRY(const shell::Json* found, value(key, false));
    if (!found || found->is_null()) return std::optional<shell::Json>();
    return std::optional<shell::Json>(*found);
}

}  // namespace vell
