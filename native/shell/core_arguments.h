/*
 * Looks up one named argument in a command's JSON body and words the error for a bad one.
 */
#pragma once
// Reading the JSON arguments of the framework's own commands.
#include <string>

#include "invoke.h"
#include "result.h"

namespace shell {

// The pointer borrows from the call's body and must not outlive it. Null means the body is not a
// JSON object or lacks the key; a key holding JSON null still gives a pointer.
inline const Json* argument(const Invoke& call, const char* key) {
    const Json* body = std::get_if<Json>(&call.body);
    if (!body || !body->is_object() || !body->contains(key)) return nullptr;
    return &body->at(key);
}

inline std::string invalid_argument(const char* key, std::string_view command, std::string_view expected) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: expected " +
           std::string(expected);
}

}  // namespace shell
