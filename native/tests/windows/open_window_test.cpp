/*
 * Follows a new window from its label to the configuration given to the backend. open_window picks
 * a free label, takes its geometry from a source window or the last closed one, saves the new
 * entry and then builds the window; build_window turns an entry into a position and size that suit
 * the monitors. The fixture tests set up entries and live windows that must agree with each other,
 * or differ on purpose, and then compare the layout in memory, the stored file and the backend's
 * record. The remaining tests call the helper functions directly.
 */
#include <gtest/gtest.h>

#include "windows_fixture.h"

namespace vell::testing {
namespace {

TEST(ChooseLabel, CountsFromTheOpenEntriesAndSkipsTakenLabels) {
    struct Case {
        std::vector<std::string> open;
        std::vector<std::string> live;
        std::string chosen;
    };
    // The search starts at the number of open entries plus one and goes up past labels that are
    // live. With vell-1 and vell-3 open it starts at 3, finds that taken and answers vell-4; with
    // vell-3 alone it starts at 2, which is free. So a lower number can be handed out again, and
    // labels do not show the order of opening.
    const std::vector<Case> cases = {
        {{}, {}, "vell-1"},
        {{"vell-1"}, {"vell-1"}, "vell-2"},
        {{"vell-1", "vell-3"}, {"vell-1", "vell-3"}, "vell-4"},
        {{"vell-2"}, {"vell-2"}, "vell-3"},
        {{"vell-3"}, {"vell-3"}, "vell-2"},
        // A live window without an entry (a page window named so, or one still closing) counts too.
        {{}, {"vell-1"}, "vell-2"},
        {{"vell-1"}, {"vell-1", "vell-2", "page-example.com"}, "vell-3"},
    };
    for (const Case& c : cases) {
        std::vector<Saved> open;
        for (const auto& label : c.open) open.push_back(Saved{.label = label});
        // Stands in for asking the app about live windows; the entries in open and the live labels
        // are separate inputs because they can differ.
        auto live = [&](const std::string& label) { return std::ranges::find(c.live, label) != c.live.end(); };
        EXPECT_EQ(choose_label(open, live), c.chosen) << ::testing::PrintToString(c.open);
    }
}

// The space and the ampersand are not percent-encoded, so the thread text goes into the address
// exactly as given.
TEST(WindowUrl, TheThreadGoesIntoTheQueryUnchanged) {
    EXPECT_EQ(window_url(std::nullopt), "index.html");
    EXPECT_EQ(window_url("3f2a"), "index.html?thread=3f2a");
    EXPECT_EQ(window_url("a b&c"), "index.html?thread=a b&c");
}

// The offset of 24 applies to the position alone: 100 and 80 become 124 and 104, while the size is
// taken over as it is.
TEST_F(WindowsTest, NewWindowFromTheFocusedOneStandsTwentyFourFurther) {
    place("vell-1", 100, 80, 1100, 760);
    focus("vell-1");
    auto window = open_window(app(), std::nullopt);
    ASSERT_TRUE(window) << window.error();
    EXPECT_EQ(window->label(), "vell-2");
    const shell::WindowConfig& built = backend().record("vell-2")->config;
    ASSERT_TRUE(built.position);
    EXPECT_EQ(*built.position, (shell::LogicalPosition{124, 104}));
    EXPECT_EQ(built.inner_size, (shell::LogicalSize{1100, 760}));
    EXPECT_FALSE(built.center);
    EXPECT_EQ(built.url, "index.html");
    // The file lists both windows in the order they were opened, with the shifted position already
    // in the new entry.
    EXPECT_EQ(stored().open, (std::vector<Saved>{geometry("vell-1", 100, 80, 1100, 760),
                                                 geometry("vell-2", 124, 104, 1100, 760)}));
}

TEST_F(WindowsTest, SourceGeometryIsCapturedWithTheScaleFactorAndNotStoredBack) {
    place("vell-1", 100, 80, 1100, 760);
    // The window moved since the last save; the stored entry still says (100, 80).
    backend().record("vell-1")->scale_factor = 2;
    // The backend reports physical pixels and the layout holds logical ones. At scale 2 the
    // position 400, 300 is 200, 150, which plus 24 gives 224, 174, and the size 1600 x 1200
    // becomes 800 x 600.
    backend().record("vell-1")->outer_position = {400, 300};
    backend().record("vell-1")->inner_size = {1600, 1200};
    focus("vell-1");
    ASSERT_TRUE(open_window(app(), "t-9"));
    // Opening a window reads the source's current place but leaves its entry alone, so the old
    // position stays in the layout.
    EXPECT_EQ(layout().open[0], geometry("vell-1", 100, 80, 1100, 760));
    EXPECT_EQ(layout().open[1], geometry("vell-2", 224, 174, 800, 600, "t-9"));
    EXPECT_EQ(backend().record("vell-2")->config.url, "index.html?thread=t-9");
}

TEST_F(WindowsTest, WithoutAFocusedAppWindowTheLastEntryIsTheSource) {
    place("vell-1", 100, 80, 1100, 760);
    place("vell-2", 300, 200, 900, 700);
    // A page window is live and can have the focus, but it has no layout entry and so cannot serve
    // as the source.
    shell::WindowConfig page;
    page.label = "page-example.com";
    ASSERT_TRUE(app().build_window(page));
    for (const char* focused : {"page-example.com", ""}) {
        SCOPED_TRACE(focused);
        focus(focused);
        // Undoes the previous pass: both the third entry and its window record must go, or vell-3
        // would still be taken and the second pass would get another label.
        layout().open.resize(2);
        backend().records().erase("vell-3");
        ASSERT_TRUE(open_window(app(), std::nullopt));
        EXPECT_EQ(layout().open.back(), geometry("vell-3", 324, 224, 900, 700));
    }
}

// The new window is placed from vell-1, the last entry left, and not from the focused window's 10,
// 20. Its label is vell-3 because one entry starts the count at 2, and vell-2 is still live.
TEST_F(WindowsTest, FocusedWindowWithoutAnEntryFallsBackToTheLastEntry) {
    place("vell-1", 100, 80, 1100, 760);
    place("vell-2", 10, 20, 800, 600);
    layout().open.pop_back();  // vell-2 is live and focused, but not entered
    focus("vell-2");
    ASSERT_TRUE(open_window(app(), std::nullopt));
    EXPECT_EQ(layout().open.back(), geometry("vell-3", 124, 104, 1100, 760));
}

// A minimised window reports a place far off screen and an empty size. Capturing those would put
// the new window at -31976, so the stored 100, 80 is used and gives 124, 104.
TEST_F(WindowsTest, MinimisedSourceUsesItsStoredGeometry) {
    place("vell-1", 100, 80, 1100, 760);
    backend().record("vell-1")->outer_position = {-32000, -32000};
    backend().record("vell-1")->inner_size = {0, 0};
    backend().record("vell-1")->minimized = true;
    ASSERT_TRUE(open_window(app(), std::nullopt));
    EXPECT_EQ(layout().open.back(), geometry("vell-2", 124, 104, 1100, 760));
}

// Absent geometry stays absent in the new entry; the size 1100 x 760 and the centring are decided
// when the window is built and are not written back.
TEST_F(WindowsTest, SourceWithoutGeometryGivesTemplateSizeCentred) {
    layout().open.push_back(Saved{.label = "vell-1"});  // its window is gone: nothing to capture
    ASSERT_TRUE(open_window(app(), std::nullopt));
    EXPECT_EQ(layout().open.back(), geometry("vell-2", {}, {}, {}, {}));
    const shell::WindowConfig& built = backend().record("vell-2")->config;
    EXPECT_TRUE(built.center);
    EXPECT_FALSE(built.position);
    EXPECT_EQ(built.inner_size, (shell::LogicalSize{1100, 760}));
}

// x becomes 5 + 24 = 29, while y stays absent and is not treated as 0. The width 300 is stored as
// it is, although building raises small sizes to the minimum.
TEST_F(WindowsTest, PartialSourceGeometryIsOffsetWhereItIsPresent) {
    layout().open.push_back(geometry("vell-1", 5, {}, 300, {}));
    ASSERT_TRUE(open_window(app(), std::nullopt));
    EXPECT_EQ(layout().open.back(), geometry("vell-2", 29, {}, 300, {}));
}

// With no open window to step clear of, there is no offset. Only the geometry is taken from the
// last entry: its thread and its label are not reused.
TEST_F(WindowsTest, WithNoOpenEntryTheLastWindowsPlaceIsUsedUnchanged) {
    layout().last = geometry("vell-5", 300, 200, 1000, 700, "old-thread");
    ASSERT_TRUE(open_window(app(), std::nullopt));
    EXPECT_EQ(layout().open, (std::vector<Saved>{geometry("vell-1", 300, 200, 1000, 700)}));
    EXPECT_EQ(*backend().record("vell-1")->config.position, (shell::LogicalPosition{300, 200}));
    EXPECT_EQ(backend().record("vell-1")->config.url, "index.html");
}

TEST_F(WindowsTest, TheEntryIsSavedBeforeTheWindowIsBuilt) {
    std::optional<Layout> at_build;
    // The hook runs at the moment of creation and reads the file from there. Returning an empty
    // result lets the creation go ahead.
    backend().fail_next_create = [&](const shell::WindowConfig&) -> shell::Unit {
        at_build = stored();
        return {};
    };
    ASSERT_TRUE(open_window(app(), std::nullopt));
    ASSERT_TRUE(at_build);
    EXPECT_EQ(at_build->open, (std::vector<Saved>{geometry("vell-1", {}, {}, {}, {})}));
}

// The entry is saved before the build, so a failed build finds it already on disk. It is taken out
// of the layout in memory, but the file is not written again, which is why memory has one entry
// and the file two.
TEST_F(WindowsTest, AWindowThatFailsToBuildLeavesTheLayoutButNotTheFile) {
    place("vell-1", 100, 80, 1100, 760);
    backend().fail_next_create = [](const shell::WindowConfig&) -> shell::Unit { return shell::fail("no display"); };
    auto window = open_window(app(), std::nullopt);
    ASSERT_FALSE(window);
    EXPECT_EQ(window.error(), "no display");
    EXPECT_EQ(open_labels(), (std::vector<std::string>{"vell-1"}));
    EXPECT_EQ(stored().open.size(), 2u);  // until the next save
}

struct BuildCase {
    const char* name;
    Saved entry;
    std::optional<shell::LogicalPosition> position;  // none: centred
    shell::LogicalSize size;
};

// A saved position is kept if the point 40 to the right of it and 10 below it lies on a monitor,
// edges included. From 1880, 1070 the point is 1920, 1080, just on the edge; from y 1070.5 it is
// 1080.5, and the window is centred. A size needs both width and height, otherwise the default
// 1100 x 760 is used, and each side is limited separately: 300 x 200 rises to 720 x 480, and 5000
// x 600 becomes 1920 x 600.
TEST_F(WindowsTest, BuildWindowGeometryRules) {
    // Two monitors: 1920x1080 at scale 1, and to its right 2560x1440 physical at scale 2.
    backend().monitor_list() = {shell::Monitor{"a", {0, 0}, {1920, 1080}, 1.0},
                                shell::Monitor{"b", {1920, 0}, {2560, 1440}, 2.0}};
    const std::vector<BuildCase> cases = {
        {"inside the first monitor", geometry("vell-1", 100, 80, 1100, 760), shell::LogicalPosition{100, 80}, {1100, 760}},
        {"probe on the right and bottom edge", geometry("vell-1", 1920 - 40, 1080 - 10, 800, 600),
         shell::LogicalPosition{1880, 1070}, {800, 600}},
        {"probe on the left and top edge", geometry("vell-1", -40, -10, 800, 600), shell::LogicalPosition{-40, -10},
         {800, 600}},
        {"probe just past the bottom edge", geometry("vell-1", 100, 1080 - 9.5, 800, 600), std::nullopt, {800, 600}},
        // The second monitor's logical rectangle runs from 960 to 2240 across, 0 to 720 down.
        {"on the scaled monitor", geometry("vell-1", 2000, 700, 800, 600), shell::LogicalPosition{2000, 700}, {800, 600}},
        {"below the scaled monitor", geometry("vell-1", 2000, 720, 800, 600), std::nullopt, {800, 600}},
        {"off every monitor", geometry("vell-1", 5000, 5000, 1000, 700), std::nullopt, {1000, 700}},
        {"width below the minimum", geometry("vell-1", 10, 10, 300, 200), shell::LogicalPosition{10, 10}, {720, 480}},
        {"height without a width", geometry("vell-1", 10, 10, {}, 500), shell::LogicalPosition{10, 10}, {1100, 760}},
        {"x without y", geometry("vell-1", 10, {}, 900, 700), std::nullopt, {900, 700}},
        {"no geometry", geometry("vell-1", {}, {}, {}, {}), std::nullopt, {1100, 760}},
        // The widest monitor is 1920 logical pixels, the tallest 1080.
        {"a size past every monitor", geometry("vell-1", 10, 10, 40000, 40000), shell::LogicalPosition{10, 10}, {1920, 1080}},
        {"too wide only", geometry("vell-1", 10, 10, 5000, 600), shell::LogicalPosition{10, 10}, {1920, 600}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the label vell-1, so the window of the previous case has to be cleared
        // before the next is built.
        backend().records().clear();
        ASSERT_TRUE(build_window(app(), c.entry));
        const shell::WindowConfig& built = backend().record("vell-1")->config;
        // An expected position of none compares equal to an unset one, and the next check ties
        // centring to exactly that case.
        EXPECT_EQ(built.position, c.position);
        EXPECT_EQ(built.center, !c.position);
        EXPECT_EQ(built.inner_size, c.size);
        EXPECT_EQ(built.min_inner_size, (shell::LogicalSize{720, 480}));
        EXPECT_EQ(built.label, "vell-1");
    }
}

// The minimum wins over the monitor: on a 640 x 400 screen the result is still 720 x 480. With an
// empty monitor list max_window_side caps each side instead, and a size below it, such as 1100 x
// 760, passes unchanged.
TEST(MonitorTest, SizesFitTheMonitorsButNeverGoBelowTheMinimum) {
    const shell::LogicalSize minimum{720, 480};
    const std::vector<shell::Monitor> small{shell::Monitor{"a", {0, 0}, {640, 400}, 1.0}};
    EXPECT_EQ(fitted_size({40000, 40000}, minimum, small), (shell::LogicalSize{720, 480}));
    EXPECT_EQ(fitted_size({40000, 40000}, minimum, {}), (shell::LogicalSize{max_window_side, max_window_side}));
    EXPECT_EQ(fitted_size({1100, 760}, minimum, {}), (shell::LogicalSize{1100, 760}));
}

// An empty list means there is nothing to check against, so even a far-off position is accepted
// and the window is not centred.
TEST(MonitorTest, WithNoMonitorKnownTheSavedPositionIsUsed) {
    EXPECT_TRUE(position_on_a_monitor(99999, -99999, {}));
}

}  // namespace
}  // namespace vell::testing
