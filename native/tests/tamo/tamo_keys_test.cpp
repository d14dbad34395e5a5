/*
 * Checks how the four CRM settings are read from the device's key map. string_by_key trims one
 * value, tamo_keys_from requires all four and shortens the address, and load_tamo_keys and
 * tamo_available apply this to what the device holds at the moment of the call.
 */
#include "tamo/tamo_keys.h"

#include <gtest/gtest.h>

#include "crm_stand_in.h"

namespace vell::tamo {
namespace {

using testing::DeviceWithKeys;

TEST(StringByKey, TrimmedTextOrNone) {
    // The blank entry includes a no-break space, so trimming has to cover more than ASCII white
    // space.
    shell::Json map = {{"a", "  value\t"}, {"blank", " \u00a0\n"}, {"number", 4}, {"null", nullptr}, {"empty", ""}};
    EXPECT_EQ(string_by_key(map, "a"), "value");
    EXPECT_EQ(string_by_key(map, "blank"), std::nullopt);
    EXPECT_EQ(string_by_key(map, "number"), std::nullopt);
    EXPECT_EQ(string_by_key(map, "null"), std::nullopt);
    EXPECT_EQ(string_by_key(map, "empty"), std::nullopt);
    EXPECT_EQ(string_by_key(map, "missing"), std::nullopt);
    // Only values are trimmed; the key must match exactly.
    EXPECT_EQ(string_by_key(map, " a"), std::nullopt);
}

TEST(TamoKeysFrom, TrimsAndDropsEveryTrailingSlash) {
    struct Case {
        const char* url;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"https://crm.example///", "https://crm.example"},
        {"https://crm.example/base/", "https://crm.example/base"},
        {"  https://crm.example  ", "https://crm.example"},
        {"///", ""},  // counts, and every request then fails on the address
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        // The anon key is padded in each case, so its trimming is checked along with the address.
        auto keys = tamo_keys_from({{"tamo_url", c.url}, {"tamo_anon_key", " anon "}, {"tamo_email", "e"}, {"tamo_password", "p"}});
        ASSERT_EQ(keys.has_value(), c.expected.has_value()) << c.url;
        if (!keys) continue;
        EXPECT_EQ(keys->url, *c.expected);
        EXPECT_EQ(keys->anon_key, "anon");
    }
}

TEST(TamoKeysFrom, NeedsAllFour) {
    shell::Json all = DeviceWithKeys::crm_keys("https://crm.example");
    EXPECT_TRUE(tamo_keys_from(all));
    for (const char* name : {"tamo_url", "tamo_anon_key", "tamo_email", "tamo_password"}) {
        shell::Json missing = all;
        missing.erase(name);
        EXPECT_FALSE(tamo_keys_from(missing)) << name;
        // A value of the wrong type counts as missing, just like an erased one.
        shell::Json number = all;
        number[name] = 7;
        EXPECT_FALSE(tamo_keys_from(number)) << name;
    }
}

TEST(TamoAvailable, ReadsTheDevicesKeysAfresh) {
    DeviceWithKeys device(shell::Json::object());
    EXPECT_FALSE(tamo_available());
    // An address of slashes alone shrinks to an empty text but still counts as present, so the
    // device is reported as available.
    device.write(DeviceWithKeys::crm_keys("///"));
    EXPECT_TRUE(tamo_available());
    auto keys = load_tamo_keys();
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->url, "");
    EXPECT_EQ(keys->password, "pass word");
}

}  // namespace
}  // namespace vell::tamo
