// In-place commands answer on the event-loop thread before the dispatcher returns; task
// commands answer later from a worker; the program's table holds the whole contract.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <set>
#include <string>
#include <thread>

#include "lib/command_table.h"
#include "lib/dispatch_command.h"
#include "shell/headless/headless_app.h"

namespace vell {
namespace {

using shell::Json;

// Written by the body, possibly on a worker, and read by the test after it has seen done set. That
// atomic flag is what orders the two, so reading this earlier would be a race.
std::thread::id body_thread;
// While this is null, slow does not wait. A promise hands out its future once, so each promise set
// here serves a single task_echo call.
std::promise<void>* release_task = nullptr;

std::string where(std::string text) {
    body_thread = std::this_thread::get_id();
    return text;
}
std::string slow(std::string text) {
    body_thread = std::this_thread::get_id();
    if (release_task) release_task->get_future().wait();
    return text;
}

const Command commands[] = {
    {"in_place_echo", Runs::in_place, bind<&where>("text")},
    {"task_echo", Runs::task, bind<&slow>("text")},
};

// done is written last and is the only atomic member; ok and value may be read only once done is
// true.
struct Answered {
    std::atomic<bool> done = false;
    bool ok = false;
    Json value;
};

// The responder keeps a reference to answered, so the record must stay alive and in place until
// the answer has been written.
shell::Invoke invoke(const std::string& command, Json args, Answered& answered) {
    return shell::Invoke{command, std::move(args), "vell-1", "vell-app://localhost",
                         shell::Responder([&answered](bool ok, Json value) {
                             answered.ok = ok;
                             answered.value = std::move(value);
                             answered.done = true;
                         })};
}

class Dispatch : public ::testing::Test {
protected:
    shell::testing::HeadlessApp app;
};

// There is no waiting loop on purpose: the answer must already be there when dispatch_from
// returns, and the body must have run on this very thread.
TEST_F(Dispatch, InPlaceCommandAnswersOnTheCallingThreadBeforeReturning) {
    Answered answered;
    shell::Invoke call = invoke("in_place_echo", {{"text", "hi"}}, answered);
    EXPECT_TRUE(dispatch_from(commands, app.app(), call));
    EXPECT_TRUE(answered.done);
    EXPECT_TRUE(answered.ok);
    EXPECT_EQ(answered.value, "hi");
    EXPECT_EQ(body_thread, std::this_thread::get_id());
}

TEST_F(Dispatch, TaskCommandReturnsAtOnceAndAnswersFromAWorker) {
    std::promise<void> release;
    // Must be set before the dispatch, since the worker may start the body at once and would not
    // wait if it found a null pointer.
    release_task = &release;
    Answered answered;
    shell::Invoke call = invoke("task_echo", {{"text", "later"}}, answered);
    EXPECT_TRUE(dispatch_from(commands, app.app(), call));
    EXPECT_FALSE(answered.done);  // the body is still waiting
    release.set_value();
    // Polls for at most 500 times 10 ms, about 5 seconds, and stops as soon as the answer is in.
    for (int i = 0; i < 500 && !answered.done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Cleared before the ASSERT, which can leave the test early; otherwise the pointer would
    // outlive the local promise.
    release_task = nullptr;
    ASSERT_TRUE(answered.done);
    EXPECT_TRUE(answered.ok);
    EXPECT_EQ(answered.value, "later");
    EXPECT_NE(body_thread, std::this_thread::get_id());
}

// The name differs from task_echo by one capital. The dispatcher returns false and leaves the
// responder unused, so answering is up to its caller.
TEST_F(Dispatch, UnknownNameIsNotHandledAndNotAnswered) {
    Answered answered;
    shell::Invoke call = invoke("Task_echo", {{"text", "x"}}, answered);
    EXPECT_FALSE(dispatch_from(commands, app.app(), call));
    EXPECT_FALSE(answered.done);
}

// Shared, unlike the single-use future behind release_task, because many blocked calls wait for
// the same release.
std::shared_future<void> network_release;
std::mutex order_mutex;
std::vector<std::string> lane_order;

std::string waits_on_network(std::string text) {
    network_release.wait();
    return text;
}
// The first call is the slow one: if a lane ran its calls side by side, second and third would be
// recorded during its 50 ms and the order check would fail.
std::string in_lane(std::string text) {
    std::this_thread::sleep_for(std::chrono::milliseconds(text == "first" ? 50 : 0));
    std::lock_guard lock(order_mutex);
    lane_order.push_back(text);
    return text;
}

const Command laned_commands[] = {
    {"network_call", Runs::task, bind<&waits_on_network>("text")},
    {"file_write", Runs::lane, bind<&in_lane>("text"), files_lane},
};

// Slow network calls fill every worker of the task run time; a file write in its own lane is
// answered all the same, and calls of one lane run in the order they came.
TEST_F(Dispatch, ALaneNeitherWaitsBehindTasksNorReordersItsCalls) {
    std::promise<void> release;
    network_release = release.get_future().share();
    std::vector<std::unique_ptr<Answered>> network;
    for (int i = 0; i < 8; ++i) {
        // Each record has its own allocation, so its address stays the same when the vector grows
        // while a responder still refers to it.
        network.push_back(std::make_unique<Answered>());
        shell::Invoke call = invoke("network_call", {{"text", "late"}}, *network.back());
        ASSERT_TRUE(dispatch_from(laned_commands, app.app(), call));
    }
    lane_order.clear();
    std::vector<std::unique_ptr<Answered>> writes;
    for (const char* text : {"first", "second", "third"}) {
        writes.push_back(std::make_unique<Answered>());
        shell::Invoke call = invoke("file_write", {{"text", text}}, *writes.back());
        ASSERT_TRUE(dispatch_from(laned_commands, app.app(), call));
    }
    // Waiting for the last write is enough here, since a lane that keeps its order has finished
    // the earlier ones by then.
    for (int i = 0; i < 500 && !writes.back()->done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(writes.back()->done) << "the writes waited behind the network calls";
    // Shows that the network calls were still blocked when the writes finished, so the lane did
    // not simply run after them.
    EXPECT_FALSE(network.front()->done);
    {
        std::lock_guard lock(order_mutex);
        EXPECT_EQ(lane_order, (std::vector<std::string>{"first", "second", "third"}));
    }
    release.set_value();
    // Every call is awaited, not the last one alone: the tasks run side by side, and an answer
    // written after its record is gone would write into freed memory.
    const auto all_done = [&] { return std::all_of(network.begin(), network.end(), [](const auto& a) { return a->done.load(); }); };
    for (int i = 0; i < 500 && !all_done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(all_done());
}

TEST(CommandTable, HoldsTheWholeContract) {
    const std::set<std::string> tasks{"tamo_contact", "tamo_segment", "tamo_document", "tamo_join_segment",
                                      "tamo_log_activity", "notion_page"};
    // The runner commands, runner_status included, share one lane and so run one after another in
    // the order they came; studio_write has a separate lane and does not wait for them.
    const std::map<std::string, std::string_view> lanes{
        {"runner_pair", runner_lane},   {"runner_stop", runner_lane},   {"runner_start", runner_lane},
        {"runner_serve", runner_lane},  {"runner_status", runner_lane}, {"studio_write", files_lane}};
    std::set<std::string> names, in_place, task, never;
    std::map<std::string, std::string_view> laned;
    for (const Command& command : command_table()) {
        names.insert(std::string(command.name));
        if (command.runs == Runs::lane) {
            laned[std::string(command.name)] = command.lane;
        } else {
            // Whatever is neither in place nor a task lands in never, so a new kind of command
            // would show up there and fail the comparison below.
            auto& kind = command.runs == Runs::in_place ? in_place : command.runs == Runs::task ? task : never;
            kind.insert(std::string(command.name));
        }
        // Handled names are 9 characters (link_take) to 17 (tamo_join_segment) long; a name that
        // is never run need only be non-empty.
        EXPECT_GE(command.name.size(), command.runs == Runs::never ? 1u : 9u);
        EXPECT_LE(command.name.size(), 17u) << command.name;
        EXPECT_EQ(bool(command.body), command.runs != Runs::never) << command.name << ": every handled name is wired";
    }
    // The parts add up: 13 in place, 6 tasks, 6 in lanes and 1 never run make 26. The set of names
    // having the same size as the table rules out duplicates.
    EXPECT_EQ(command_table().size(), 26u);
    EXPECT_EQ(names.size(), 26u);
    EXPECT_EQ(in_place.size(), 13u);
    EXPECT_EQ(task, tasks);
    EXPECT_EQ(laned, lanes);
    EXPECT_EQ(never, std::set<std::string>{"tamo_save_keys"});
    // These are 13 names and in_place was found to hold 13, so finding each of them means there
    // are no others.
    for (const char* name : {"page_open", "link_take", "open_vcard", "page_hosts", "window_open", "app_focused",
                             "tamo_open_app", "window_thread", "runner_set_key", "tamo_available", "window_is_lead",
                             "page_hosts_set", "notion_available"})
        EXPECT_TRUE(in_place.contains(name)) << name;
}

}  // namespace
}  // namespace vell
