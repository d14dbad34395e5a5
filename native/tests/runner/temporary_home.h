/*
 * Points the process's HOME at a new directory before the test body and restores the old value in
 * teardown. SetUp saves the value before it swaps it, and the path helpers build on home_, so they
 * name real places only between the two hooks. HOME belongs to the whole process, so tests on this
 * fixture can't run side by side in one process.
 */
#pragma once
// A fresh HOME for one test, removed afterwards; every settings, log and node path follows it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vell::testing {

class TemporaryHome : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("HOME")) saved_home_ = home;
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and
        // home_ takes the name only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "vell-home-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        ::setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
        else ::unsetenv("HOME");
        std::error_code ignored;
        // A directory whose owner rights a test took away could not be emptied, so they come back
        // first.
        std::filesystem::permissions(home_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(home_, ignored);
    }

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path settings_file() const { return home_ / ".config" / "vell" / "runner.json"; }
    std::filesystem::path log_file() const { return home_ / "Library" / "Logs" / "vell-runner-app.log"; }

    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A file that can't be opened reads as an empty string, so a missing log and an empty one look
    // alike.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    void write_settings(const std::string& bytes) const { write(settings_file(), bytes); }
    std::string settings() const { return read(settings_file()); }

private:
    std::filesystem::path home_;
    std::optional<std::string> saved_home_;
};

}  // namespace vell::testing
