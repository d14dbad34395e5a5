/*
 * Checks how the layout in memory, the layout file and the live windows follow one another as
 * windows close, move, change thread, open or are restored at start. A test either stages live
 * windows and their entries with place, or puts a layout on disk with write_file before calling
 * restore_windows. It then reads up to three separate views: layout() in memory, stored() parsed
 * from disk, and the backend's records and emitted events. These views can differ, and several
 * tests set up an entry without a window or a window without an entry. The first entry in open is
 * the lead, so the order of place calls matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>

#include "windows/window_commands.h"

#include "windows_fixture.h"

namespace vell::testing {
namespace {

// Keeps emission order and one element per receiving window, so a test can check who heard the
// event and in what sequence.
std::vector<shell::EmittedEvent> lead_events(shell::HeadlessBackend& backend) {
    std::vector<shell::EmittedEvent> found;
    for (const auto& event : backend.emitted())
        if (event.event == "window-lead") found.push_back(event);
    return found;
}

TEST_F(WindowsTest, ClosingTheLeadTellsEveryWindowTheNewLead) {
    place("vell-1", 0, 0, 800, 600);
    place("vell-2", 24, 24, 800, 600);
    place("vell-3", 48, 48, 800, 600);
    shell::WindowConfig page;
    page.label = "page-example.com";
    // Built directly rather than through place, so this window is live but has no entry; it still
    // has to hear about the lead.
    ASSERT_TRUE(app().build_window(page));
    // Closing raises CloseRequested, whose handler calls forget_window; removing the first entry
    // moves vell-2 to the front.
    ASSERT_TRUE(shell::Window(app(), "vell-1").close());
    auto events = lead_events(backend());
    // The closing window is still there while its close is asked for, so it hears it too.
    std::vector<std::string> heard;
    for (const auto& event : events) {
        EXPECT_EQ(event.payload, shell::Json("vell-2"));
        heard.push_back(event.label);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"vell-1", "vell-2", "vell-3", "page-example.com"}));
    EXPECT_EQ(open_labels(), (std::vector<std::string>{"vell-2", "vell-3"}));
}

TEST_F(WindowsTest, ClosingAWindowThatIsNotTheLeadSendsNothing) {
    place("vell-1", 0, 0, 800, 600);
    place("vell-2", 24, 24, 800, 600);
    place("vell-3", 48, 48, 800, 600);
    ASSERT_TRUE(shell::Window(app(), "vell-2").close());
    EXPECT_TRUE(lead_events(backend()).empty());
    EXPECT_EQ(open_labels(), (std::vector<std::string>{"vell-1", "vell-3"}));
    // The closed window's geometry goes into last even though it was not the lead and two others
    // stay open.
    EXPECT_EQ(stored().last, geometry("vell-2", 24, 24, 800, 600));
}

TEST_F(WindowsTest, ClosingTheOnlyWindowLeavesItInLastWithoutItsThread) {
    place("vell-1", 100, 80, 1100, 760);
    layout().open[0].thread = "t-1";
    // Only the backend record moves here; the entry still says 100, 80. Finding 150, 90 in last
    // shows that closing captures the live geometry before the entry is removed.
    backend().record("vell-1")->outer_position = {150, 90};  // moved since the last save
    ASSERT_TRUE(shell::Window(app(), "vell-1").close());
    EXPECT_TRUE(layout().open.empty());
    // geometry() without a thread argument means no thread, so the t-1 set above must not be
    // carried into last.
    EXPECT_EQ(layout().last, geometry("vell-1", 150, 90, 1100, 760));
    EXPECT_EQ(stored(), layout());
    EXPECT_TRUE(lead_events(backend()).empty());
}

TEST_F(WindowsTest, ClosingAPageWindowChangesNothing) {
    place("vell-1", 100, 80, 1100, 760);
    // A marker that matches no window, so any overwrite of last by the page's close would show.
    layout().last = geometry("vell-9", 1, 2, 3, 4);
    shell::WindowConfig page;
    page.label = "page-example.com";
    ASSERT_TRUE(app().build_window(page));
    ASSERT_TRUE(shell::Window(app(), "page-example.com").close());
    EXPECT_EQ(open_labels(), (std::vector<std::string>{"vell-1"}));
    EXPECT_EQ(layout().last, geometry("vell-9", 1, 2, 3, 4));
    // place changes memory only, so a missing file proves that the close saved nothing.
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(WindowsTest, SaveWindowStateCapturesEveryLiveEntry) {
    place("vell-1", 100, 80, 1100, 760, 1.5);
    layout().open.push_back(geometry("vell-2", 7, 8, 900, 700, "t"));  // its window is gone
    // The backend holds physical pixels and the layout logical ones: at scale 1.5, 300, 150
    // becomes 200, 100, and the inner size 1650 by 1140 set by place becomes 1100 by 760.
    backend().record("vell-1")->outer_position = {300, 150};
    save_window_state(app());
    // An entry with no live window has nothing to capture from, so it is written back with its old
    // geometry and thread.
    EXPECT_EQ(stored().open, (std::vector<Saved>{geometry("vell-1", 200, 100, 1100, 760),
                                                 geometry("vell-2", 7, 8, 900, 700, "t")}));
}

TEST_F(WindowsTest, WindowIsLead) {
    EXPECT_TRUE(window_is_lead(shell::Window(app(), "vell-7"), *state));  // no entry yet: every page is the lead
    place("vell-1", 0, 0, 800, 600);
    place("vell-2", 0, 0, 800, 600);
    EXPECT_TRUE(window_is_lead(shell::Window(app(), "vell-1"), *state));
    EXPECT_FALSE(window_is_lead(shell::Window(app(), "vell-2"), *state));
    // Once entries exist, a label without one is not the lead, unlike the empty case at the top.
    EXPECT_FALSE(window_is_lead(shell::Window(app(), "page-example.com"), *state));
}

TEST_F(WindowsTest, LeadAndFocusedWindows) {
    EXPECT_FALSE(lead_window(app()));
    EXPECT_FALSE(focused_window(app()));
    EXPECT_FALSE(app_focused(app()));
    place("vell-1", 0, 0, 800, 600);
    place("vell-2", 0, 0, 800, 600);
    shell::WindowConfig page;
    page.label = "page-example.com";
    ASSERT_TRUE(app().build_window(page));
    focus("page-example.com");
    // A focused page window does not count as a focused app window, so both focus queries stay
    // negative although a live window has the focus.
    EXPECT_FALSE(focused_window(app()));
    EXPECT_FALSE(app_focused(app()));
    focus("vell-2");
    EXPECT_EQ(focused_window(app())->label(), "vell-2");
    EXPECT_TRUE(app_focused(app()));
    EXPECT_EQ(lead_window(app())->label(), "vell-1");
    backend().records().erase("vell-1");  // the lead's entry with no live window
    // The lead is settled by the entries, not by which windows are live: vell-2 is still open but
    // does not step in for vell-1.
    EXPECT_FALSE(lead_window(app()));
}

TEST_F(WindowsTest, WindowThreadSetsAndClearsTheCallersThreadAndSaves) {
    place("vell-1", 100, 80, 1100, 760);
    place("vell-2", 200, 80, 1100, 760);
    // The entry is found by the calling window's label, hence index 1 changes here and index 0
    // stays without a thread to the end.
    window_thread(app(), shell::Window(app(), "vell-2"), "t-5");
    EXPECT_EQ(stored().open[1].thread, "t-5");
    window_thread(app(), shell::Window(app(), "vell-2"), std::nullopt);
    EXPECT_EQ(stored().open[1].thread, std::nullopt);
    EXPECT_EQ(stored().open[0].thread, std::nullopt);
}

TEST_F(WindowsTest, WindowThreadFromAWindowWithoutAnEntryOnlyCapturesAndSaves) {
    place("vell-1", 100, 80, 1100, 760);
    backend().record("vell-1")->outer_position = {5, 6};
    window_thread(app(), shell::Window(app(), "page-example.com"), "t-5");
    // The thread is dropped and no entry is added for the page, yet the save still picks up the
    // move of vell-1 to 5, 6.
    EXPECT_EQ(stored().open, (std::vector<Saved>{geometry("vell-1", 5, 6, 1100, 760)}));
}

TEST_F(WindowsTest, WindowOpenAnswersAtOnceAndTheWindowOpensOnTheLoop) {
    ASSERT_TRUE(window_open(app(), "t-1"));
    // Success only means the request was queued; the window is created when run_posted drains the
    // loop.
    EXPECT_FALSE(backend().record("vell-1"));
    backend().run_posted();
    ASSERT_TRUE(backend().record("vell-1"));
    EXPECT_EQ(backend().record("vell-1")->config.url, "index.html?thread=t-1");

    backend().fail_next_create = [](const shell::WindowConfig&) -> shell::Unit { return shell::fail("no display"); };
    // The answer comes before creation is tried, so it is a success even though the queued
    // creation will fail. That failure must leave no entry behind.
    EXPECT_TRUE(window_open(app(), std::nullopt));
    backend().run_posted();
    EXPECT_EQ(open_labels(), (std::vector<std::string>{"vell-1"}));
}

TEST_F(WindowsTest, FirstStartOpensOneCentredWindowAtTheTemplateSize) {
    ASSERT_TRUE(restore_windows(app()));
    EXPECT_EQ(backend().window_labels(), (std::vector<std::string>{"vell-1"}));
    const shell::WindowConfig& built = backend().record("vell-1")->config;
    EXPECT_TRUE(built.center);
    EXPECT_EQ(built.inner_size, (shell::LogicalSize{1100, 760}));
    EXPECT_EQ(built.url, "index.html");
    // The new entry is saved with its label alone; position and size stay empty because nothing
    // has been captured from the window yet.
    EXPECT_EQ(stored(), (Layout{.open = {geometry("vell-1", {}, {}, {}, {})}}));
}

TEST_F(WindowsTest, RestoreRebuildsTheSavedWindowsInOrderWithoutSaving) {
    // vell-2 stands first on purpose: the order in the file, not the number in the label, decides
    // the creation order and the lead.
    const Layout saved{.open = {geometry("vell-2", 10, 20, 900, 700, "t-a"), geometry("vell-1", 30, 40, 800, 600)},
                       .last = geometry("vell-3", 1, 2, 3, 4)};
    write_file(saved);
    const std::string before = file_text();
    ASSERT_TRUE(restore_windows(app()));
    EXPECT_EQ(backend().window_labels(), (std::vector<std::string>{"vell-2", "vell-1"}));
    EXPECT_EQ(backend().record("vell-2")->config.url, "index.html?thread=t-a");
    EXPECT_EQ(*backend().record("vell-1")->config.position, (shell::LogicalPosition{30, 40}));
    EXPECT_EQ(layout(), saved);
    EXPECT_EQ(file_text(), before);
    EXPECT_TRUE(window_is_lead(shell::Window(app(), "vell-2"), *state));
}

TEST_F(WindowsTest, RestoreAfterEveryWindowClosedOpensTheFirstAtTheLastPlace) {
    // Only the geometry of last is reused. The label starts again at vell-1 rather than vell-4, as
    // no window is open.
    write_file(Layout{.last = geometry("vell-4", 300, 200, 1000, 700)});
    ASSERT_TRUE(restore_windows(app()));
    EXPECT_EQ(backend().window_labels(), (std::vector<std::string>{"vell-1"}));
    EXPECT_EQ(*backend().record("vell-1")->config.position, (shell::LogicalPosition{300, 200}));
    EXPECT_EQ(backend().record("vell-1")->config.inner_size, (shell::LogicalSize{1000, 700}));
}

TEST_F(WindowsTest, RestoreDropsEntriesThatFailToBuildAndKeepsThemInTheFile) {
    write_file(Layout{.open = {geometry("vell-1", 10, 20, 900, 700), geometry("vell-2", 30, 40, 800, 600)}});
    backend().fail_next_create = [](const shell::WindowConfig& config) -> shell::Unit {
        if (config.label == "vell-1") return shell::fail("no display");
        return {};
    };
    ASSERT_TRUE(restore_windows(app()));
    EXPECT_EQ(open_labels(), (std::vector<std::string>{"vell-2"}));
    // Memory holds one entry and the file two, because restoring does not write; the failed window
    // can be tried again at the next start if no save comes first.
    EXPECT_EQ(stored().open.size(), 2u);
}

TEST_F(WindowsTest, RestoreWithEveryEntryFailingOpensAFreshWindowThatReplacesTheFile) {
    write_file(Layout{.open = {geometry("vell-1", 10, 20, 900, 700, "t"), geometry("vell-2", 30, 40, 800, 600)}});
    int failures = 2;
    backend().fail_next_create = [&](const shell::WindowConfig&) -> shell::Unit {
        // The hook runs for every creation: the counter goes 2, 1, 0 while both saved entries
        // fail, and the third attempt, the fresh window, succeeds.
        if (failures-- > 0) return shell::fail("no display");
        return {};
    };
    ASSERT_TRUE(restore_windows(app()));
    EXPECT_EQ(backend().window_labels(), (std::vector<std::string>{"vell-1"}));
    EXPECT_EQ(backend().record("vell-1")->config.url, "index.html");
    // Nothing is inherited from the failed entries, neither the thread nor the geometry, and this
    // time the file is rewritten because a new window was opened.
    EXPECT_EQ(stored().open, (std::vector<Saved>{geometry("vell-1", {}, {}, {}, {})}));
}

TEST_F(WindowsTest, RestoreFailsOnlyWhenNoWindowAtAllCanBeBuilt) {
    write_file(Layout{.open = {geometry("vell-1", 10, 20, 900, 700)}});
    // Refuses the saved entry and the fresh fallback window alike; the backend's own error text
    // then reaches the caller.
    backend().fail_next_create = [](const shell::WindowConfig&) -> shell::Unit { return shell::fail("no display"); };
    auto restored = restore_windows(app());
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error(), "no display");
}

TEST_F(WindowsTest, AtMostTheLimitOfSavedWindowsIsRestoredAndTheRestLeavesAtTheNextSave) {
    Layout saved;
    for (int n = 1; n <= 5000; ++n) saved.open.push_back(geometry("vell-" + std::to_string(n), 10, 10, 900, 700));
    write_file(saved);
    ASSERT_TRUE(restore_windows(app()));
    std::vector<std::string> expected;
    // The cut keeps the first entries in file order, so the lead survives it.
    for (std::size_t n = 1; n <= restored_windows_limit; ++n) expected.push_back("vell-" + std::to_string(n));
    EXPECT_EQ(backend().window_labels(), expected);
    EXPECT_EQ(open_labels(), expected);
    EXPECT_EQ(stored().open.size(), 5000u) << "restoring does not save";
    save_window_state(app());
    // A save writes the layout in memory, which was already cut at restore, so the surplus entries
    // disappear from the file here.
    EXPECT_EQ(stored().open.size(), restored_windows_limit);
}

TEST_F(WindowsTest, AnUnreadableFileRestoresAsTheEmptyLayout) {
    std::filesystem::create_directories(file().parent_path());
    // The last given here looks usable, but the text is refused as a whole: the window is centred
    // instead of standing at 300, 200.
    std::ofstream(file()) << R"({"last": {"label": "vell-1", "x": 300, "y": 200, "width": 900, "height": 700}})";
    ASSERT_TRUE(restore_windows(app()));
    EXPECT_TRUE(backend().record("vell-1")->config.center);
    EXPECT_FALSE(layout().last);
}

// Whatever stands in the file's place, the start goes on as a first start, without waiting.
TEST_F(WindowsTest, ASpecialFileOrAHugeFileInPlaceOfTheLayoutStartsAsAFirstStart) {
    // Each action runs with the parent folder present and the path itself free. A plain blocking
    // open of the FIFO would wait for a writer, and /dev/zero never reaches an end, hence the time
    // check below.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a folder", [&] { std::filesystem::create_directories(file() / "inside"); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); }},
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file()); }},
        {"a file past the size limit",
         [&] {
             write_file(Layout{.open = {geometry("vell-1", 10, 20, 900, 700)}});
             // Grows a valid layout to one byte past the limit; the centred window shows that its
             // saved position 10, 20 was not used.
             std::filesystem::resize_file(file(), layout_size_limit + 1);
         }},
        {"nesting past the bound", [&] { std::ofstream(file()) << std::string(100000, '[') << std::string(100000, ']'); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // All cases share one fixture, so windows and entries are cleared by hand; a leftover
        // vell-1 would spoil the label check.
        backend().records().clear();
        layout() = Layout{};
        std::filesystem::create_directories(file().parent_path());
        // Clears a folder with its contents, and removes a symbolic link itself rather than its
        // target.
        std::filesystem::remove_all(file());
        make();
        auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(restore_windows(app()));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(open_labels(), std::vector<std::string>{"vell-1"});
        ASSERT_TRUE(backend().record("vell-1"));
        EXPECT_TRUE(backend().record("vell-1")->config.center);
    }
}

TEST_F(WindowsTest, ALabelSavedTwiceRestoresOneWindow) {
    write_file(Layout{.open = {geometry("vell-1", 10, 20, 900, 700, "a"), geometry("vell-1", 30, 40, 800, 600, "b"),
                               geometry("vell-2", 50, 60, 800, 600)}});
    ASSERT_TRUE(restore_windows(app()));
    EXPECT_EQ(backend().window_labels(), (std::vector<std::string>{"vell-1", "vell-2"}));
    // The first entry with a label wins, with its thread a and position 10, 20; the second is
    // dropped from memory as well.
    EXPECT_EQ(layout().open, (std::vector<Saved>{geometry("vell-1", 10, 20, 900, 700, "a"),
                                                 geometry("vell-2", 50, 60, 800, 600)}));
}

}  // namespace
}  // namespace vell::testing
