// The updater through the permission layer, with the network replaced by a table of answers:
// the check compares with the program's version, and only a package whose signature holds
// against the configured key is installed.
#include <gtest/gtest.h>

#include <map>

#include "plugin_test_support.h"
#include "shell/plugins/plugins.h"

namespace {

using namespace plugin_test;

constexpr const char* endpoint = "http://127.0.0.1:54321/storage/v1/object/public/releases/latest.json";
constexpr const char* package_url = "https://downloads.example/vell-0.3.49-linux-x86_64.tar.gz";

class UpdaterTest : public testing::Test {
protected:
    UpdaterTest() {
        write_text(installed / "vell", "old program");
        fs::permissions(installed / "vell", fs::perms(0755));
        write_text(contents / "vell", "new program");
        fs::permissions(contents / "vell", fs::perms(0755));
        package = make_package(contents, folder / "vell.tar.gz");
        signature = key.sign(folder / "vell.tar.gz");
    }

    shell::UpdaterSystem system() {
        shell::UpdaterSystem fake;
        fake.fetch = [this](const shell::FetchRequest& request) -> shell::Result<shell::FetchResponse> {
            fetched.push_back(request.url);
            auto found = answers.find(request.url);
            if (found == answers.end()) return shell::fail("Couldn't connect to server");
            return shell::FetchResponse{found->second.first, "", request.url, {}, found->second.second};
        };
        fake.install_dir = [this]() -> shell::Result<fs::path> { return installed; };
        return fake;
    }

    std::unique_ptr<shell::testing::HeadlessApp> app(const std::string& public_key) {
        shell::Context context = granted_context();
        context.config.plugins["updater"] = {{"endpoints", {endpoint}}, {"pubkey", public_key}};
        return std::make_unique<shell::testing::HeadlessApp>(shell::Builder().plugin(shell::make_updater_plugin(system())),
                                                             context);
    }

    void serve_manifest(const std::string& version, const std::string& package_signature) {
        shell::Json manifest{{"version", version},
                             {"notes", "Faster threads"},
                             {"pub_date", "2026-12-20T10:00:00Z"},
                             {"platforms", {{"linux-x86_64", {{"url", package_url}, {"signature", base64(package_signature)}}}}}};
        answers[endpoint] = {200, manifest.dump()};
        answers[package_url] = {200, package};
    }

    Folder folder;
    fs::path installed = folder / "installed";
    fs::path contents = folder / "contents";
    SigningKey key{folder, "key"};
    SigningKey other{folder, "other"};
    std::string package, signature;
    std::map<std::string, std::pair<long, std::string>> answers;
    std::vector<std::string> fetched;
};

TEST_F(UpdaterTest, ANewerVersionIsFoundAndItsSignedPackageInstalled) {
    serve_manifest("0.3.49", signature);
    auto updater = app(key.public_key());
    auto [found, update] = updater->call("vell-1", "plugin:updater|check");
    ASSERT_TRUE(found) << update;
    EXPECT_EQ(update, (shell::Json{{"version", "0.3.49"}, {"currentVersion", "0.3.48"}, {"body", "Faster threads"},
                                   {"date", "2026-12-20T10:00:00Z"}}));
    auto [installed_ok, answer] = updater->call("vell-1", "plugin:updater|download_and_install");
    ASSERT_TRUE(installed_ok) << answer;
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(read_text(installed / "vell"), "new program");
    EXPECT_EQ(fetched, (std::vector<std::string>{endpoint, package_url}));
}

TEST_F(UpdaterTest, TheSameOrAnOlderVersionIsNoUpdate) {
    for (const char* version : {"0.3.48", "0.3.47", "0.3.48-beta.1"}) {
        serve_manifest(version, signature);
        auto updater = app(key.public_key());
        EXPECT_EQ(updater->call("vell-1", "plugin:updater|check"), std::pair(true, shell::Json(nullptr))) << version;
        auto [ok, refusal] = updater->call("vell-1", "plugin:updater|download_and_install");
        EXPECT_FALSE(ok) << version;
    }
    EXPECT_EQ(read_text(installed / "vell"), "old program");
}

TEST_F(UpdaterTest, APackageWhoseSignatureFailsIsRefusedAndNothingInstalled) {
    struct Bad {
        const char* what;
        std::string signature;
        std::string public_key;
    };
    const Bad cases[] = {
        {"signed with another key", other.sign(folder / "vell.tar.gz"), key.public_key()},
        {"the configured key is another", signature, other.public_key()},
    };
    for (const Bad& bad : cases) {
        serve_manifest("0.3.49", bad.signature);
        auto updater = app(bad.public_key);
        ASSERT_TRUE(updater->call("vell-1", "plugin:updater|check").first) << bad.what;
        auto [ok, refusal] = updater->call("vell-1", "plugin:updater|download_and_install");
        EXPECT_FALSE(ok) << bad.what;
        EXPECT_EQ(refusal, "the update package's signature is not valid: the package was signed with another key") << bad.what;
        EXPECT_EQ(read_text(installed / "vell"), "old program") << bad.what;
    }
    // A package changed after signing.
    serve_manifest("0.3.49", signature);
    answers[package_url].second[answers[package_url].second.size() / 2] ^= 0x01;
    auto updater = app(key.public_key());
    ASSERT_TRUE(updater->call("vell-1", "plugin:updater|check").first);
    EXPECT_EQ(updater->call("vell-1", "plugin:updater|download_and_install"),
              std::pair(false, shell::Json("the update package's signature is not valid: the package's signature is not valid")));
    EXPECT_EQ(read_text(installed / "vell"), "old program");
}

TEST_F(UpdaterTest, FailuresOnTheWayAreAnsweredAsSuch) {
    auto updater = app(key.public_key());
    EXPECT_EQ(updater->call("vell-1", "plugin:updater|check"), std::pair(false, shell::Json("Couldn't connect to server")));
    EXPECT_EQ(updater->call("vell-1", "plugin:updater|download_and_install"),
              std::pair(false, shell::Json("there is no update to download; check for one first")));
    answers[endpoint] = {404, "missing"};
    EXPECT_FALSE(updater->call("vell-1", "plugin:updater|check").first);
    answers[endpoint] = {200, "{not json"};
    EXPECT_EQ(updater->call("vell-1", "plugin:updater|check"), std::pair(false, shell::Json("the update manifest is not JSON")));
    // A package address that is plain http elsewhere is never fetched.
    shell::Json manifest{{"version", "0.3.49"},
                         {"platforms", {{"linux-x86_64", {{"url", "http://downloads.example/vell.tar.gz"}, {"signature", base64(signature)}}}}}};
    answers[endpoint] = {200, manifest.dump()};
    ASSERT_TRUE(updater->call("vell-1", "plugin:updater|check").first);
    EXPECT_EQ(updater->call("vell-1", "plugin:updater|download_and_install"),
              std::pair(false, shell::Json("url not allowed on the configured scope: http://downloads.example/vell.tar.gz")));
    EXPECT_EQ(read_text(installed / "vell"), "old program");
}

TEST_F(UpdaterTest, DownloadThenInstallInTwoSteps) {
    serve_manifest("0.3.49", signature);
    auto updater = app(key.public_key());
    EXPECT_EQ(updater->call("vell-1", "plugin:updater|install"),
              std::pair(false, shell::Json("there is no downloaded update to install")));
    ASSERT_TRUE(updater->call("vell-1", "plugin:updater|check").first);
    ASSERT_EQ(updater->call("vell-1", "plugin:updater|download"), std::pair(true, shell::Json(nullptr)));
    EXPECT_EQ(read_text(installed / "vell"), "old program");
    ASSERT_EQ(updater->call("vell-1", "plugin:updater|install"), std::pair(true, shell::Json(nullptr)));
    EXPECT_EQ(read_text(installed / "vell"), "new program");
}

}  // namespace
