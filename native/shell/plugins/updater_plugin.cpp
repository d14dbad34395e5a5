/*
 * Finds, downloads and installs updates for the page. handle reads the settings and starts a
 * thread for each known command; the thread answers the page when its work is done. The steps are
 * linked through a shared state: a check stores the update, a download needs that update and
 * stores the verified package, and an install needs both. The mutex is held only to read or write
 * that state, so network and disk work never blocks another command on it.
 */
#include <mutex>
#include <thread>

#include "../framework_texts.h"
#include "../json_depth.h"
#include "minisign.h"
#include "package_installer.h"
#include "plugin_call.h"
#include "plugins.h"
#include "update_manifest.h"
#include "url_scope.h"

namespace shell {

namespace {

constexpr std::chrono::seconds connect_limit{30};

// A view without a copy: the string must outlive its use.
std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

struct UpdaterSettings {
    std::string endpoint;
    std::string public_key;
};

Result<UpdaterSettings> settings_of(const Config& config) {
    const Json* updater = member(config.plugins, "updater");
    const Json* endpoints = updater ? member(*updater, "endpoints") : nullptr;
    const Json* key = updater ? member(*updater, "pubkey") : nullptr;
    // Only the first endpoint is used; further ones are not tried when it fails.
    if (!endpoints || !endpoints->is_array() || endpoints->empty() || !(*endpoints)[0].is_string())
        return fail("the updater has no endpoint configured");
    if (!key || !key->is_string()) return fail("the updater has no public key configured");
    return UpdaterSettings{(*endpoints)[0].get<std::string>(), key->get<std::string>()};
}

// What the plug-in remembers between the page's calls: the update the last check found and the
// package downloaded for it, which holds only once its signature was verified.
struct UpdaterState {
    // Guards both fields below, which the threads of different commands may touch at once.
    std::mutex mutex;
    std::optional<Update> update;
    std::optional<std::string> verified_package;
};

Result<std::string> fetch_bytes(const UpdaterSystem& system, const std::string& url, std::string_view what) {
    // The request goes to the address this check answers, not to the text passed in.
    TRY(std::string allowed, fetch_url_allowed(url));
    FetchRequest request;
    request.url = allowed;
    request.connect_timeout = connect_limit;
    TRY(FetchResponse response, system.fetch(request));
    // Any status outside 200 to 299 is an error, so a 404 page is not taken for a manifest or a
    // package. The text then reads "the update endpoint answered 404 ...".
    if (response.status < 200 || response.status > 299)
        return fail(std::string(what) + " answered " + std::to_string(response.status) + " " + response.status_text);
    // The body is a member of a local, which return alone would copy; the move spares copying a
    // whole package.
    return std::move(response.body);
}

Result<std::optional<Update>> check(const UpdaterSystem& system, const UpdaterSettings& settings, const std::string& current) {
    TRY(std::string text, fetch_bytes(system, settings.endpoint, "the update endpoint"));
    auto manifest = read_json(text);
    if (!manifest) return fail("the update manifest is not JSON");
    // The platform is left to the default, the key of this build.
    return read_update_manifest(*manifest, current);
}

// Downloads the package and answers it only when its signature holds.
Result<std::string> download(const UpdaterSystem& system, const UpdaterSettings& settings, const Update& update) {
    TRY(std::string package, fetch_bytes(system, update.url, "the update package's address"));
    // The key comes from the configuration and the signature from the manifest, so the manifest
    // cannot bring a key of its own.
    TRY(minisign::PublicKey key, minisign::parse_public_key(settings.public_key));
    TRY(minisign::Signature signature, minisign::parse_signature(update.signature));
    auto verified = minisign::verify(key, signature, bytes_of(package));
    if (!verified) return fail("the update package's signature is not valid: " + verified.error());
    return package;
}

class UpdaterPlugin final : public Plugin {
public:
    explicit UpdaterPlugin(UpdaterSystem system) : system_(std::make_shared<UpdaterSystem>(std::move(system))) {}
    std::string name() const override { return "updater"; }

    void handle(AppHandle& app, const std::string& command, Invoke& call) override {
        // Read for each call and before the command is looked at, so without valid settings even
        // an unknown command gets the settings error.
        auto settings = settings_of(app.config());
        if (!settings) return call.responder.reject(settings.error());
        // The work captures settings and version by value, because handle returns while the thread
        // still runs.
        if (command == "check") return run(call, [this, settings = *settings, current = app.config().package.version] {
            return answer_check(settings, current);
        });
        if (command == "download") return run(call, [this, settings = *settings]() -> Result<Json> {
            TRY_VOID(fetch_package(settings));
            return Json(nullptr);
        });
        if (command == "install") return run(call, [this, settings = *settings]() -> Result<Json> {
            TRY_VOID(install(settings));
            return Json(nullptr);
        });
        // Both steps run in order on one thread, and a failed download returns before the install.
        // An earlier check is still needed.
        if (command == "download_and_install") return run(call, [this, settings = *settings]() -> Result<Json> {
            TRY_VOID(fetch_package(settings));
            TRY_VOID(install(settings));
            return Json(nullptr);
        });
        call.responder.reject(command_not_found(call.command));
    }

private:
    std::shared_ptr<UpdaterSystem> system_;
    std::shared_ptr<UpdaterState> state_ = std::make_shared<UpdaterState>();

    // Network and disk work runs on a thread of its own; the plug-in outlives it, as it lives
    // as long as the application.
    template <class Work>
    void run(Invoke& call, Work work) {
        // The thread is detached and takes its own copy of the responder, since the call may be
        // gone by the time it answers.
        std::thread([work = std::move(work), responder = call.responder] {
            auto answer = work();
            if (!answer) return responder.reject(answer.error());
            responder.resolve(std::move(*answer));
        }).detach();
    }

    Result<Json> answer_check(const UpdaterSettings& settings, const std::string& current) {
        // Fetched before the lock is taken, so a slow endpoint does not hold up the other
        // commands.
        TRY(std::optional<Update> found, check(*system_, settings, current));
        std::lock_guard lock(state_->mutex);
        // A package already downloaded is kept only if this check finds the same address again, so
        // checking twice does not force a second download. A new address, or no update at all,
        // drops it.
        if (!state_->update || !found || state_->update->url != found->url) state_->verified_package.reset();
        state_->update = found;
        return found ? found->to_page() : Json(nullptr);
    }

    Unit fetch_package(const UpdaterSettings& settings) {
        std::optional<Update> update;
        {
            std::lock_guard lock(state_->mutex);
            // Copied under the lock, which is released before the download; a check running
            // meanwhile may replace the stored update.
            update = state_->update;
        }
        if (!update) return fail("there is no update to download; check for one first");
        TRY(std::string package, download(*system_, settings, *update));
        std::lock_guard lock(state_->mutex);
        // Reached only when the signature held, which keeps the rule that a stored package is a
        // verified one.
        state_->verified_package = std::move(package);
        return {};
    }

    // The signature is checked once more right before the package is unpacked.
    Unit install(const UpdaterSettings& settings) {
        std::optional<Update> update;
        // A local copy that keeps the bytes alive for the views passed on below. The stored
        // package stays, so a failed installation can be tried again without a download.
        std::optional<std::string> package;
        {
            std::lock_guard lock(state_->mutex);
            update = state_->update;
            package = state_->verified_package;
        }
        if (!update || !package) return fail("there is no downloaded update to install");
        // Asked only now, so a program folder that could not be found stops the installation but
        // not a check or a download.
        TRY(std::filesystem::path folder, system_->install_dir());
        return install_signed_package(bytes_of(*package), update->signature, settings.public_key, folder,
                                      system_->program_name);
    }
};

}  // namespace

// The folder and file name the program was started from, taken when the plug-in is made: once
// an update has been swapped in, the running process's own path names the old, removed copy.
UpdaterSystem installed_updater_system() {
    UpdaterSystem system;
    system.fetch = [](const FetchRequest& request) { return perform_fetch(request); };
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // The path and any error are captured by value, so a later call answers with what was found at
    // the start. For /opt/vell/vell the folder is /opt/vell.
    system.install_dir = [program, error]() -> Result<std::filesystem::path> {
        if (error) return fail("the installed program cannot be found: " + error.message());
        return program.parent_path();
    };
    // On an error the default name of UpdaterSystem stays; the install then fails at install_dir.
    if (!error) system.program_name = program.filename().string();
    return system;
}

std::unique_ptr<Plugin> make_updater_plugin(UpdaterSystem system) { return std::make_unique<UpdaterPlugin>(std::move(system)); }

}  // namespace shell
