/*
 * Calls the path commands of a headless application through its normal call route and checks
 * answers and refusals against a table. The context grants each command by name, the backend
 * supplies the configuration and data roots, and HOME supplies the rest. A final test repeats a
 * granted call from a foreign origin.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/headless/headless_app.h"

namespace {

using shell::Json;
using shell::testing::HeadlessApp;

const char* const path_commands[] = {"basename", "dirname", "extname", "is_absolute",
                                     "join", "normalize", "resolve", "resolve_directory"};

// Plug-in commands are refused unless granted one by one, so a new entry in path_commands is
// enough to make it callable here.
shell::Context path_context() {
    shell::Context context = shell::testing::test_context();
    for (const char* command : path_commands) context.grants.commands.insert(std::string("plugin:path|") + command);
    return context;
}

struct Case {
    const char* command;
    Json args;
    bool ok;
    Json answer;  // for a refusal: the start of its text
};

// Paths are worked out from their text. In "../a/../../b" the "a" cancels against the next "..",
// leaving "../../b", while "/../x" can't climb above the root and gives "/x". Join treats "/b" as
// one more part, so "a", "/b", "../c" become "a/c"; resolve starts again at "/z" and forgets what
// came before.
TEST(PathCommands, AnswerAsPosixPathsDo) {
    HeadlessApp app(shell::Builder(), path_context());
    app.backend().config_root() = "/home/u/.config";
    app.backend().data_root() = "/home/u/.local/share";
    // Directories 7 and 21 are found through HOME, while 13 uses the configuration root and 14 and
    // 17 the data root, each with the application's identifier added.
    setenv("HOME", "/home/u", 1);
    const Case cases[] = {
        {"normalize", {{"path", "/a//b/./c/../d/"}}, true, "/a/b/d"},
        {"normalize", {{"path", "../a/../../b"}}, true, "../../b"},
        {"normalize", {{"path", "/../x"}}, true, "/x"},
        {"normalize", {{"path", ""}}, true, "."},
        {"join", {{"paths", {"a", "", "/b", "../c"}}}, true, "a/c"},
        {"join", {{"paths", {"a", 3}}}, false, "invalid args `paths` for command `join`"},
        {"resolve", {{"paths", {"/x", "y", "/z", "w/.."}}}, true, "/z"},
        {"basename", {{"path", "/a/b.tar.gz/"}}, true, "b.tar.gz"},
        {"basename", {{"path", "/a/b.txt"}, {"ext", ".txt"}}, true, "b"},
        {"basename", {{"path", "/"}}, false, "the path \"/\" has no file name"},
        {"dirname", {{"path", "/a/b/"}}, true, "/a"},
        {"dirname", {{"path", "/a"}}, true, "/"},
        {"dirname", {{"path", "a"}}, true, "."},
        {"extname", {{"path", "x/b.tar.gz"}}, true, "gz"},
        {"extname", {{"path", ".profile"}}, false, "the path \".profile\" has no extension"},
        {"is_absolute", {{"path", "/a"}}, true, true},
        {"is_absolute", {{"path", "a/b"}}, true, false},
        {"is_absolute", Json::object(), false, "invalid args `path` for command `is_absolute`: expected a string"},
        {"resolve_directory", {{"directory", 13}, {"path", "windows.json"}}, true, "/home/u/.config/org.vell.test/windows.json"},
        {"resolve_directory", {{"directory", 14}}, true, "/home/u/.local/share/org.vell.test"},
        {"resolve_directory", {{"directory", 17}}, true, "/home/u/.local/share/org.vell.test/logs"},
        {"resolve_directory", {{"directory", 7}, {"path", "f.txt"}}, true, "/home/u/Downloads/f.txt"},
        {"resolve_directory", {{"directory", 21}}, true, "/home/u"},
        {"resolve_directory", {{"directory", 99}}, false, "unknown base directory 99"},
        {"resolve_directory", {{"directory", "Home"}}, false, "invalid args `directory`"},
    };
    for (const auto& c : cases) {
        auto [ok, answer] = app.call("vell-1", std::string("plugin:path|") + c.command, c.args);
        EXPECT_EQ(ok, c.ok) << c.command << " " << c.args << " -> " << answer;
        // A refusal is compared by its start only, so the table may leave out the details that
        // follow. The type is tested first because get<std::string> throws on any other JSON
        // value.
        if (c.ok) EXPECT_EQ(answer, c.answer) << c.command << " " << c.args;
        else EXPECT_TRUE(answer.is_string() && answer.get<std::string>().starts_with(c.answer.get<std::string>()))
            << c.command << " " << c.args << " -> " << answer;
    }
}

TEST(PathCommands, AnotherOriginIsRefused) {
    HeadlessApp app(shell::Builder(), path_context());
    // The command is granted in this context, so the origin alone causes the refusal.
    auto [ok, answer] = app.call("vell-1", "plugin:path|normalize", Json{{"path", "/a"}}, "https://evil.example");
    EXPECT_FALSE(ok);
    EXPECT_EQ(answer, "Command plugin:path|normalize not allowed by ACL");
}

}  // namespace
