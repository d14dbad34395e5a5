// The runner log read from its end only, and kept bounded by rotating it in place.
#include <fcntl.h>
#include <unistd.h>

#include "runner/runner_log.h"
#include "runner/runner_status.h"
#include "temporary_home.h"

namespace vell {
namespace {

using LogBounds = testing::TemporaryHome;

// Builds "line N" for each number from first to last, each ended by a newline. Shorter lines are
// filled up with dots to width, which leaves the newline out, so 40 lines at 30000 make 40 × 30001
// = 1200040 bytes, more than the 1 MiB the test allows to be read.
std::string numbered_lines(int first, int last, std::size_t width = 0) {
    std::string text;
    for (int i = first; i <= last; ++i) {
        std::string line = "line " + std::to_string(i);
        if (line.size() < width) line.append(width - line.size(), '.');
        text += line + "\n";
    }
    return text;
}

TEST_F(LogBounds, TheEndOfTheLogGivesTheSameTailAsTheWholeLog) {
    const std::string cases[] = {
        "",
        "one line without an end",
        numbered_lines(1, 3),
        numbered_lines(1, 200000),               // several MB: only the end is read
        numbered_lines(1, 40, 30000),            // lines longer than the first window
        "\xff broken start\n" + numbered_lines(1, 20000),  // the invalid byte is far from the end
    };
    for (const std::string& log : cases) {
        write(log_file(), log);
        std::string end = read_log_end(12);
        EXPECT_LE(end.size(), 1024u * 1024u);
        // An invalid byte anywhere empties the tail, so the expected value is taken from the log
        // without its broken first line.
        EXPECT_EQ(log_tail_of(end), log_tail_of(log.starts_with("\xff") ? log.substr(log.find('\n') + 1) : log))
            << log.substr(0, 40);
    }
    write(log_file(), numbered_lines(1, 20) + "bad \xff\n");
    EXPECT_EQ(read_log_end(12), "") << "an invalid byte among the last lines gives the empty tail";
}

TEST_F(LogBounds, ALogPastItsLimitIsRotatedAndTheChildsDescriptorWritesOnAtItsStart) {
    write(log_file(), numbered_lines(1, 1) + std::string(runner_log_limit, 'x') + "\n");
    // With O_APPEND each write goes to the current end of the file, so after the log is emptied
    // the next one lands at offset 0. Rotation must keep the same file: had it been renamed, this
    // descriptor would write on into the rotated copy.
    int child_descriptor = ::open(log_file().c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(child_descriptor, 0);
    keep_log_bounded();
    EXPECT_EQ(std::filesystem::file_size(log_file()), 0u);
    std::filesystem::path rotated = log_file();
    rotated += ".1";
    EXPECT_TRUE(read(rotated).starts_with("line 1\n"));
    ASSERT_EQ(::write(child_descriptor, "after\n", 6), 6);
    ::close(child_descriptor);
    EXPECT_EQ(read(log_file()), "after\n");
    // Six bytes are within the limit, so this second call must leave the log alone.
    keep_log_bounded();
    EXPECT_EQ(read(log_file()), "after\n") << "a log within the limit stays";
}

}  // namespace
}  // namespace vell
