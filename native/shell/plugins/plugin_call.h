#pragma once
// Reading a plug-in call's JSON arguments, with the framework's own text for a bad argument.
#include <optional>
#include <string>
#include <string_view>

#include "../invoke.h"
#include "../json.h"
#include "../result.h"

namespace shell {

// "invalid args `{key}` for command `{command}`: {detail}"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail);

// The argument object of a call; an empty object for a raw body or a non-object.
const Json& call_arguments(const Invoke& call);

// A member of `object`, or none when it is missing or null.
const Json* member(const Json& object, std::string_view key);

// The text member `key` of the arguments (the command name is for the error text).
Result<std::string> text_argument(const Json& object, std::string_view key, std::string_view command);
Result<uint64_t> id_argument(const Json& object, std::string_view key, std::string_view command);

}  // namespace shell
