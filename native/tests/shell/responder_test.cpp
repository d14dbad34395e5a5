/*
 * Checks that a responder passes on the first answer and drops later ones, whether they come from
 * the same object, from a copy or from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shell/invoke.h"

namespace {

TEST(Responder, AnswersOnceWhateverFollows) {
    std::vector<std::pair<bool, shell::Json>> answers;
    shell::Responder responder([&](bool ok, shell::Json value) { answers.emplace_back(ok, std::move(value)); });
    EXPECT_FALSE(responder.answered());
    responder.resolve("first");
    responder.reject("second");
    responder.resolve("third");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].first);
    EXPECT_EQ(answers[0].second, "first");
    EXPECT_TRUE(responder.answered());
}

TEST(Responder, CopiesShareTheOneAnswer) {
    int answers = 0;
    shell::Responder responder([&](bool, shell::Json) { ++answers; });
    shell::Responder copy = responder;
    copy.reject("no");
    responder.resolve("yes");
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(responder.answered());
}

TEST(Responder, RacingThreadsStillAnswerOnce) {
    std::atomic<int> answers = 0;
    shell::Responder responder([&](bool, shell::Json) { ++answers; });
    std::vector<std::jthread> threads;
    // Each thread owns a copy, but the copies share one answered state, so one of the eight values
    // gets through.
    for (int i = 0; i < 8; ++i) threads.emplace_back([responder, i] { responder.resolve(i); });
    // Destroying a jthread joins it, so all of them have finished before the count is read.
    threads.clear();
    EXPECT_EQ(answers.load(), 1);
}

}  // namespace
