#include "shell/plugins/update_manifest.h"

#include <gtest/gtest.h>

using shell::Json;
using shell::read_update_manifest;

namespace {

Json manifest(const char* version) {
    return Json{{"version", version},
                {"notes", "Faster threads"},
                {"pub_date", "2026-12-01T10:00:00Z"},
                {"platforms", {{"linux-x86_64", {{"url", "https://example.test/vell.tar.gz"}, {"signature", "sig"}}}}}};
}

}  // namespace

TEST(UpdateManifest, OffersOnlyANewerVersion) {
    auto newer = read_update_manifest(manifest("0.3.49"), "0.3.48", "linux-x86_64");
    ASSERT_TRUE(newer.has_value()) << newer.error();
    ASSERT_TRUE(newer->has_value());
    EXPECT_EQ((*newer)->url, "https://example.test/vell.tar.gz");
    EXPECT_EQ((*newer)->to_page(), (Json{{"version", "0.3.49"}, {"currentVersion", "0.3.48"},
                                         {"body", "Faster threads"}, {"date", "2026-12-01T10:00:00Z"}}));
    for (const char* same_or_older : {"0.3.48", "0.3.47", "0.3.48-rc.1"}) {
        auto none = read_update_manifest(manifest(same_or_older), "0.3.48", "linux-x86_64");
        ASSERT_TRUE(none.has_value()) << same_or_older;
        EXPECT_FALSE(none->has_value()) << same_or_older;
    }
}

TEST(UpdateManifest, RefusesManifestsItCannotUse) {
    auto no_platform = read_update_manifest(manifest("0.4.0"), "0.3.48", "windows-x86_64");
    EXPECT_EQ(no_platform.error(), "the update manifest has no package for windows-x86_64");
    EXPECT_FALSE(read_update_manifest(Json::array(), "0.3.48", "linux-x86_64").has_value());
    EXPECT_FALSE(read_update_manifest(Json{{"version", 3}}, "0.3.48", "linux-x86_64").has_value());
    auto incomplete = manifest("0.4.0");
    incomplete["platforms"]["linux-x86_64"].erase("signature");
    EXPECT_FALSE(read_update_manifest(incomplete, "0.3.48", "linux-x86_64").has_value());
}
