#pragma once
// What the plug-in tests share: a private folder, minisign keys and signatures made by Debian's
// minisign tool, .tar.gz packages made by tar, and a context that grants the plug-in commands.
#include <sodium.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/headless/headless_app.h"
#include "shell/plugins/url_scope.h"

namespace plugin_test {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string base64(const std::string& bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();
    return text;
}

inline int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

inline std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class Folder {
public:
    Folder() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() / ("vell-plugins-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~Folder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// A minisign key pair in `folder`; `public_key()` is the configuration's form (base64 of the file).
struct SigningKey {
    fs::path secret, public_file;
    SigningKey(const Folder& folder, const std::string& name)
        : secret(folder / (name + ".key")), public_file(folder / (name + ".pub")) {
        if (run("minisign -G -W -f -p " + quoted(public_file) + " -s " + quoted(secret)) != 0)
            throw std::runtime_error("minisign is needed for this test");
    }
    std::string public_key() const { return base64(read_text(public_file)); }
    // The signature file's text for `file` (pre-hashed unless `legacy`).
    std::string sign(const fs::path& file, bool legacy = false) const {
        fs::path signature = file.string() + ".minisig";
        run(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s " + quoted(secret) + " -m " + quoted(file) +
            " -x " + quoted(signature) + " -t 'vell 0.3.49'");
        return read_text(signature);
    }
};

// A .tar.gz of `contents` (a folder), its entries relative to it as "./…".
inline std::string make_package(const fs::path& contents, const fs::path& archive) {
    run("tar -czf " + quoted(archive) + " -C " + quoted(contents) + " .");
    return read_text(archive);
}

// The program's own identity, with the plug-in commands and scopes of the application's grants.
inline shell::Context granted_context() {
    shell::Context context = shell::testing::test_context();
    for (const char* command :
         {"plugin:process|exit", "plugin:process|restart", "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
          "plugin:http|fetch", "plugin:http|fetch_send", "plugin:http|fetch_read_body", "plugin:http|fetch_cancel",
          "plugin:http|fetch_cancel_body", "plugin:notification|notify", "plugin:notification|is_permission_granted",
          "plugin:notification|request_permission", "plugin:notification|get_pending", "plugin:updater|check",
          "plugin:updater|download", "plugin:updater|install", "plugin:updater|download_and_install"})
        context.grants.commands.insert(command);
    for (const char* command : {"plugin:http|fetch", "plugin:http|fetch_send", "plugin:http|fetch_read_body",
                                "plugin:http|fetch_cancel", "plugin:http|fetch_cancel_body"})
        context.grants.scopes[command] = shell::Scope{shell::web_fetch_patterns, {}};
    for (const char* command : {"plugin:opener|open_url", "plugin:opener|reveal_item_in_dir"})
        context.grants.scopes[command] = shell::Scope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}};
    return context;
}

}  // namespace plugin_test
