/*
 * Installs a .tar.gz package held in memory by unpacking it into a temporary folder beside the
 * target, checking that the program is in it and renaming it into place. The signed variant
 * verifies the same bytes before it lets any of this start. A Staging object owns the temporary
 * folder from its creation on, so an early return also removes it. The order matters: the contents
 * and permissions must be complete before the exchange, since the folder is live right after it.
 */
#include "package_installer.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "minisign.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

// These deleters let unique_ptr free the libarchive handles on each early return in unpack.
struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriterDeleter {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

// The unpacking folder goes on every way out: after a failure it holds the half-unpacked
// package, after the exchange the old program.
struct Staging {
    fs::path path;
    ~Staging() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

std::string archive_error(archive* handle, std::string_view what) {
    // libarchive gives null when it has recorded no error, and a string cannot be built from null.
    const char* text = archive_error_string(handle);
    return std::string(what) + ": " + (text ? text : "unknown error");
}

// The entry's path inside the folder, or an error for one that would land outside it.
Result<std::string> relative_entry_path(std::string_view name) {
    while (name.starts_with("./")) name.remove_prefix(2);
    // Tested after the leading "./" parts are gone, so ".//etc/x" is caught as "/etc/x" too.
    if (name.starts_with('/')) return fail("the package holds an absolute path: " + std::string(name));
    fs::path path{std::string(name)};
    // Whole components are compared: "runner/../x" is refused, while a file named "a..b" passes.
    for (const fs::path& part : path)
        if (part == "..") return fail("the package holds a path outside its folder: " + std::string(name));
    return std::string(name);
}

// Judges the entry's own type, so devices, pipes and sockets are turned away.
bool allowed_type(archive_entry* entry) {
    auto type = archive_entry_filetype(entry);
    return type == AE_IFREG || type == AE_IFDIR || type == AE_IFLNK;
}

Unit copy_data(archive* reader, archive* writer) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while (true) {
        // Each block comes with its offset, which is passed on so that gaps in sparse files stay
        // in place. A mere warning from libarchive also ends the installation, as only ARCHIVE_OK
        // is accepted.
        int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return {};
        if (status != ARCHIVE_OK) return fail(archive_error(reader, "the package cannot be read"));
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
            return fail(archive_error(writer, "the package cannot be unpacked"));
    }
}

Unit unpack(std::span<const uint8_t> bytes, const fs::path& into) {
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    // PERM restores the stored modes, including the execute bit that check_program asks for. The
    // two SECURE options make libarchive itself refuse to write through a symbolic link or along a
    // path with "..", in addition to the name check below.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    // The archive is read in place, so the bytes must stay valid until unpacking ends.
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
        return fail(archive_error(reader.get(), "the package is no .tar.gz archive"));
    archive_entry* entry = nullptr;
    while (true) {
        int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK) return fail(archive_error(reader.get(), "the package cannot be read"));
        TRY(std::string name, relative_entry_path(archive_entry_pathname(entry)));
        if (name.empty()) continue;  // the folder itself
        if (!allowed_type(entry)) return fail("the package holds something that is no file, folder or link: " + name);
        // The writer takes names relative to the working directory, so each is put under the
        // unpacking folder: "./vell" becomes into / "vell".
        archive_entry_set_pathname(entry, (into / name).c_str());
        // A hard link's target names another entry of the package, so it gets the same check and
        // the same folder in front. The target of a symbolic link is left as stored.
        if (const char* link = archive_entry_hardlink(entry)) {
            TRY(std::string target, relative_entry_path(link));
            archive_entry_set_hardlink(entry, (into / target).c_str());
        }
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            return fail(archive_error(writer.get(), "the package cannot be unpacked"));
        if (archive_entry_size(entry) > 0) TRY_VOID(copy_data(reader.get(), writer.get()));
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            return fail(archive_error(writer.get(), "the package cannot be unpacked"));
    }
    // Closing is a step of its own: libarchive sets folder times and permissions only here, and a
    // failure must be seen before the folder is used.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) return fail(archive_error(writer.get(), "the package cannot be unpacked"));
    return {};
}

Result<fs::path> make_staging_folder(const fs::path& folder) {
    // The folder lies beside the target because a rename works only within one file system. For
    // /opt/vell the pattern is /opt/.vell.update-XXXXXX, and mkdtemp writes the final name over
    // the X's in this string.
    std::string pattern = (folder.parent_path() / ("." + folder.filename().string() + ".update-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return fail("no folder for the update beside " + folder.string() + ": " + std::strerror(errno));
    return fs::path(pattern);
}

Unit check_program(const fs::path& unpacked, std::string_view program_name) {
    struct stat info{};
    fs::path program = unpacked / std::string(program_name);
    // lstat does not follow links, so a symbolic link under the program's name is refused. The
    // file must be regular and executable for its owner.
    if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !(info.st_mode & S_IXUSR))
        return fail("the package holds no program " + std::string(program_name));
    return {};
}

// One rename exchanges the two folders; a first installation only renames.
Unit swap_in(const fs::path& unpacked, const fs::path& folder) {
    std::error_code error;
    // RENAME_EXCHANGE needs both paths to exist, so a missing target takes the plain rename.
    // Staging then finds nothing left to remove.
    if (!fs::exists(folder, error)) {
        if (::rename(unpacked.c_str(), folder.c_str()) != 0) return fail("the update cannot be installed: " + std::string(std::strerror(errno)));
        return {};
    }
    if (::renameat2(AT_FDCWD, unpacked.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0)
        return fail("the update cannot be installed: " + std::string(std::strerror(errno)));
    return {};
}

}  // namespace

Unit install_package(std::span<const uint8_t> archive, const fs::path& given_folder, std::string_view program_name) {
    fs::path folder = given_folder.lexically_normal();
    // "/opt/vell/" has an empty file name and becomes "/opt/vell". Otherwise its parent would be
    // the installed folder itself and the unpacking folder would land inside it.
    if (folder.filename().empty()) folder = folder.parent_path();
    TRY(fs::path staging_path, make_staging_folder(folder));
    Staging staging{staging_path};
    TRY_VOID(unpack(archive, staging.path));
    TRY_VOID(check_program(staging.path, program_name));
    // The new folder gets the installed one's permissions, not the private ones it was made with.
    std::error_code error;
    auto status = fs::status(folder, error);
    // If the installed folder's status cannot be read, as on a first installation, 0755 is used.
    // This comes before the exchange, so the program's folder does not appear with mkdtemp's
    // owner-only mode.
    fs::permissions(staging.path, error ? fs::perms(0755) : status.permissions(), error);
    return swap_in(staging.path, folder);
}

Unit install_signed_package(std::span<const uint8_t> archive, std::string_view signature, std::string_view public_key,
                            const fs::path& folder, std::string_view program_name) {
    // Key, signature and verification each return on failure, so nothing is written to disk for a
    // package that does not verify.
    TRY(minisign::PublicKey key, minisign::parse_public_key(public_key));
    TRY(minisign::Signature parsed, minisign::parse_signature(signature));
    TRY_VOID(minisign::verify(key, parsed, archive));
    return install_package(archive, folder, program_name);
}

}  // namespace shell
