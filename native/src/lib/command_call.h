#pragma once
// One command call as a command body sees it: the application, the calling window, and the
// page's arguments read one key at a time. Every reader answers the framework's exact
// "invalid args" text when the key cannot be read, so the first unreadable argument ends the
// call before the body runs.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"
#include "shell/invoke.h"
#include "shell/json.h"
#include "shell/result.h"

namespace vell {

class CommandCall {
public:
    CommandCall(shell::AppHandle& app, const shell::Invoke& call) : app_(app), call_(call) {}

    shell::AppHandle& app() const { return app_; }
    shell::Window window() const { return shell::Window(app_, call_.window_label); }
    const std::string& name() const { return call_.command; }
    const shell::InvokeBody& body() const { return call_.body; }  // the raw request, for studio_write
    template <class State>
    State& state() const { return app_.state<State>(); }

    // text: present and a JSON string.
    shell::Result<std::string> text(std::string_view key) const;
    // text or null: missing and null both mean none.
    shell::Result<std::optional<std::string>> text_or_null(std::string_view key) const;
    // list of texts: a JSON array of strings.
    shell::Result<std::vector<std::string>> texts(std::string_view key) const;
    // any JSON value; missing and null both mean none.
    shell::Result<std::optional<shell::Json>> json_or_null(std::string_view key) const;

private:
    // The key's value; nullptr when the key is absent (an error when `required`).
    shell::Result<const shell::Json*> value(std::string_view key, bool required) const;
    std::string invalid(std::string_view key, std::string_view detail) const;
    template <class T>
    shell::Result<T> convert(std::string_view key, const shell::Json& value) const;

    shell::AppHandle& app_;
    const shell::Invoke& call_;
};

// The whole text of an argument that cannot be read.
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail);

}  // namespace vell
