#include "studio/contact_card.h"

#include <algorithm>
#include <filesystem>

#include "net/body_text.h"
#include "studio/device_file.h"
#include "base/system/os_error.h"
#include "base/text/utf8.h"
#include "base/url/code_points.h"
#include "base/url/percent_encoding.h"

namespace vell::studio {

namespace {

bool is_name_character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

std::filesystem::path contact_folder() {
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) temporary = "/tmp";
    return temporary / "vell-contacts";
}

}  // namespace

bool is_vcard_file_name(std::string_view name) {
    return name.size() >= 4 && name.size() <= 80 && name.ends_with(".vcf") && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), is_name_character);
}

bool is_vcard(std::string_view card) {
    return card.size() >= 11 && card.size() <= 65536 && card.starts_with("BEGIN:VCARD");
}

shell::Unit open_vcard_with(const std::string& file_name, const std::string& card, const SystemOpener& opener) {
    if (!is_vcard_file_name(file_name)) return shell::fail("not a vCard file name");
    if (!is_vcard(card)) return shell::fail("not a vCard");
    std::filesystem::path folder = contact_folder();
    if (auto made = create_folders(folder); !made) return shell::fail(os_error_text(made.error()));
    // The temporary folder is shared by every user of the machine: another user's folder or link
    // in our folder's place, or a link in the card's place, must not receive or redirect the card.
    if (auto claimed = claim_private_folder(folder); !claimed) return shell::fail(os_error_text(claimed.error()));
    std::filesystem::path file = folder / file_name;
    if (auto written = write_device_file(file, card, WriteMode::replace, Links::refuse); !written)
        return shell::fail(os_error_text(written.error().error_number));
    return opener(decode_utf8_lossy(file.string()));
}

// The file as a file: address, each path segment percent-encoded as the URL Standard does.
std::string file_uri(const std::string& path) {
    return "file://" + url::percent_encode(url::decode_utf8(path), url::EncodeSet::path);
}

shell::Unit open_vcard(shell::AppHandle& app, std::string file_name, std::string card) {
    return open_vcard_with(file_name, card, [&app](const std::string& path) {
        return app.backend().open_with_system(file_uri(path));
    });
}

}  // namespace vell::studio
