/*
 * Decides from a parsed manifest whether there is a newer version for a platform and collects what
 * is needed to fetch it. Versions are compared before the packages are looked at, and the outcome
 * is an error, an empty success or a filled Update.
 */
#include "update_manifest.h"

#include "version.h"

namespace shell {
namespace {

// A member of another type counts as missing, so a number under "notes" gives no notes instead of
// an error.
std::optional<std::string> text_member(const Json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

std::string_view update_target() {
#if defined(__linux__) && defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
    return "linux-aarch64";
#elif defined(_WIN32)
    return "windows-x86_64";
#else
    return "unknown";
#endif
}

Json Update::to_page() const {
    // Missing notes or date are sent as null, not left out. The address and signature stay on this
    // side.
    return Json{{"version", version},
                {"currentVersion", current_version},
                {"body", body ? Json(*body) : Json(nullptr)},
                {"date", date ? Json(*date) : Json(nullptr)}};
}

Result<std::optional<Update>> read_update_manifest(const Json& manifest, std::string_view current,
                                                   std::string_view target) {
    if (!manifest.is_object()) return fail("the update manifest is not a JSON object");
    auto version_text = text_member(manifest, "version");
    auto version = version_text ? Version::parse(*version_text) : std::nullopt;
    if (!version) return fail("the update manifest has no valid version");
    auto installed = Version::parse(current);
    if (!installed) return fail("the installed version is not a valid version");
    // An equal or older version ends here with success and no update, even if the manifest has no
    // package for this platform.
    if (*version <= *installed) return std::optional<Update>();

    auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object() || !platforms->contains(target))
        return fail("the update manifest has no package for " + std::string(target));
    // The key's presence was tested above; reading a missing key from a constant JSON object is
    // undefined.
    const Json& package = (*platforms)[std::string(target)];
    auto url = package.is_object() ? text_member(package, "url") : std::nullopt;
    auto signature = package.is_object() ? text_member(package, "signature") : std::nullopt;
    if (!url || !signature) return fail("the update manifest's package for " + std::string(target) + " is incomplete");

    Update update;
    // Keeps the manifest's own spelling, not the parsed form.
    update.version = *version_text;
    update.current_version = std::string(current);
    update.body = text_member(manifest, "notes");
    update.date = text_member(manifest, "pub_date");
    update.url = *url;
    update.signature = *signature;
    return update;
}

}  // namespace shell
