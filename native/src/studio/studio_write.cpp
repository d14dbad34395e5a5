/*
 * Checks a request to store a recorded part, writes its bytes under the sessions folder and
 * answers the file's path. studio_write picks the headers out of the raw body, and
 * studio_write_request then tests the names, the kind of body and the write itself, in that order.
 * Both name tests accept only fixed shapes, so neither name can hold a path separator, and no
 * folder is created before they pass.
 */
#include "studio/studio_write.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "studio/device_file.h"
#include "base/system/os_error.h"
#include "base/text/utf8.h"
#include "net/body_text.h"

namespace vell::studio {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Lossy decoding changes a text only where it holds invalid bytes, so a result equal to the
// original shows that the value is valid UTF-8.
std::optional<std::string> usable_variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || decode_utf8_lossy(value) != value) return std::nullopt;
    return std::string(value);
}

const Headers no_headers;

}  // namespace

// A value with other bytes fails in the same words as an absent header. An empty value passes,
// because all_of holds when there are no characters.
shell::Result<std::string> header_str(const Headers& headers, const std::string& name) {
    auto found = headers.find(name);
    bool visible = found != headers.end() && std::all_of(found->second.begin(), found->second.end(), [](char c) {
                       return (c >= 0x20 && c <= 0x7E) || c == '\t';
                   });
    if (!visible) return shell::fail("missing header " + name);
    return found->second;
}

bool is_session_folder_name(std::string_view name) {
    static constexpr std::string_view pattern = "0000-00-00T00-00-00";
    if (name.size() != pattern.size()) return false;
    // A 0 in the pattern stands for any digit and every other character for itself, so
    // "9999-99-99T99-99-99" passes.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '0' ? !is_digit(name[i]) : name[i] != pattern[i]) return false;
    return true;
}

bool is_studio_file_name(std::string_view name) {
    if (name == "session.json") return true;
    static constexpr std::array<std::string_view, 3> tracks = {"mic", "screen", "camera"};
    static constexpr std::array<std::string_view, 3> kinds = {"mp4", "m4a", "webm"};
    // The size is compared first, which keeps the index of the dot in range and leaves no room for
    // extra characters: "mic.webm" must be 3 + 1 + 4 = 8 bytes.
    for (std::string_view track : tracks)
        for (std::string_view kind : kinds)
            if (name.size() == track.size() + 1 + kind.size() && name.starts_with(track) &&
                name[track.size()] == '.' && name.ends_with(kind))
                return true;
    return false;
}

std::filesystem::path studio_sessions_dir() {
    std::string home = usable_variable("HOME").or_else([] { return usable_variable("USERPROFILE"); }).value_or("/");
    return std::filesystem::path(home) / ".vell" / "studio" / "sessions";
}

std::string io_error_with_path(const std::filesystem::path& path, int error_number) {
    return path.string() + ": " + os_error_text(error_number);
}

std::string open_error_text(const std::filesystem::path& path, int error_number) {
    return io_error_with_path(path, error_number);
}

shell::Result<std::string> studio_write(const shell::InvokeBody& body) {
    const auto* raw = std::get_if<shell::RawBody>(&body);
    // A call with JSON arguments goes on with the empty headers, so it fails on the missing folder
    // header before the test for a raw body is reached.
    return studio_write_request(raw ? raw->headers : no_headers, body);
}

shell::Result<std::string> studio_write_request(const Headers& headers, const shell::InvokeBody& body) {
    const auto* raw = std::get_if<shell::RawBody>(&body);
    TRY(std::string folder, header_str(headers, "x-studio-folder"));
    TRY(std::string file, header_str(headers, "x-studio-file"));
    if (!is_session_folder_name(folder) || !is_studio_file_name(file))
        return shell::fail("not a studio file: " + folder + "/" + file);
    // This header is optional: its failure is not passed on, and anything but exactly "1" replaces
    // the file. Each later part of a track must carry it, or the parts already stored are cut
    // away.
    auto append_header = header_str(headers, "x-studio-append");
    WriteMode mode = append_header && *append_header == "1" ? WriteMode::append : WriteMode::replace;
    // Reached only when the headers were passed separately from a body that is not raw, as a
    // direct caller of studio_write_request can do.
    if (!raw) return shell::fail("the part must be sent as raw bytes");

    std::filesystem::path folder_path = studio_sessions_dir() / folder;
    if (auto made = create_folders(folder_path); !made) return shell::fail(io_error_with_path(folder_path, made.error()));
    std::filesystem::path file_path = folder_path / file;
    // The bytes are viewed in place rather than copied, so the body must stay alive until the
    // write has ended.
    std::string_view bytes(reinterpret_cast<const char*>(raw->bytes.data()), raw->bytes.size());
    // When this fails partway, the bytes already written remain, so appending the same part again
    // would repeat them.
    if (auto written = write_device_file(file_path, bytes, mode); !written) {
        const WriteFailure& failure = written.error();
        return shell::fail(failure.step == WriteFailure::open ? open_error_text(file_path, failure.error_number)
                                                              : io_error_with_path(file_path, failure.error_number));
    }
    return decode_utf8_lossy(file_path.string());
}

}  // namespace vell::studio
