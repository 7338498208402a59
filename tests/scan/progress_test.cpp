#include "scan/progress.hpp"
#include "scan_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tws::test {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

TEST(Progress, SendsOnlyAfterMoreThan300WholeMilliseconds) {
    TimePoint now{};
    RecordingSink events;
    scan::Progress progress(events, [&] { return now; });
    const std::vector<std::pair<std::chrono::nanoseconds, bool>> cases{
        {0ns, false}, {300ms, false}, {300ms + 999999ns, false}, {301ms, true}, {5s, true}};
    for (const auto& [elapsed, due] : cases) {
        now = TimePoint{};
        progress.restart_timer();
        now += elapsed;
        EXPECT_EQ(progress.due(), due) << elapsed.count();
    }
    EXPECT_TRUE(events.events().empty());
}

// The estimate prices what is left at what the work so far cost: a head's
// opening, a whole file's opening and bytes, the parallelism of the threads,
// and the forming of groups on the scan's own thread.
TEST(ReadingCost, PricesWhatIsLeftAtWhatTheWorkSoFarCost) {
    // 1000 heads at 1 ms of a thread each; 100 whole files of 10 MB in
    // 1.1 s (0.1 s of opening, 1 s for 1 GB); four threads busy over 0.525 s;
    // 2000 files formed in 0.2 s.
    const scan::ReadingCost cost{1000, 1.0, 100, 1e9, 1.1, 0.525, 2000, 0.2};
    struct Case {
        const char* what;
        scan::ReadingCost cost;
        scan::ReadingLeft left;
        std::optional<double> expected;
    };
    const std::vector<Case> cases{
        {"heads only", cost, {4000, 0, 0, 0}, 4000 * 1e-3 / 4},
        {"whole files", cost, {0, 100, 2e9, 0}, (100 * 1e-3 + 2.0) / 4},
        {"forming", cost, {0, 0, 0, 1000}, 0.1},
        {"no whole file read yet, bytes left", {1000, 1.0, 0, 0, 0, 0.25, 0, 0}, {10, 1, 1e6, 0}, std::nullopt},
        {"nothing read yet", {}, {10, 0, 0, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto left = scan::seconds_left(c.cost, c.left);
        ASSERT_EQ(left.has_value(), c.expected.has_value()) << c.what;
        if (left) {
            EXPECT_NEAR(*left, *c.expected, 1e-9) << c.what;
        }
    }
}

// Every throttled point is due: the clock moves 301 ms at each look.
struct SteppingClock {
    TimePoint now{};
    TimePoint operator()() { return now += 301ms; }
};

std::vector<double> progress_values(const RecordingSink& events) {
    std::vector<double> values;
    for (const auto& payload : payloads(events, "scan-progress")) values.push_back(payload["progress"].get<double>());
    return values;
}

TEST(ScanProgress, ScheduleInOrderWhenEveryPointIsDue) {
    const TempTree tree("a/x.txt = 1111\nb/x.txt = 1111\nc.txt = 22\n");
    RecordingSink events;
    ScanSeams seams;
    seams.clock = SteppingClock{};
    seams.scan_threads = 1;  // with more, only the files sized on the scan's own thread are points
    const ScanResult result = run_scan(request_for({tree.root()}, "quick"), events, seams);
    ASSERT_EQ(result.groups.size(), 1U);

    std::vector<std::string> names;
    for (const auto& event : events.events()) names.push_back(event.name);
    std::vector<std::string> expected_names(15, "scan-progress");
    expected_names.insert(expected_names.end(), {"duplicates-batch", "scan-progress"});
    EXPECT_EQ(names, expected_names);
    // Start, six walked entries (root, a, a/x.txt, b, b/x.txt, c.txt), the
    // end of collection, the start of sizing, three files sized, the start of
    // comparing, one size group, the name-only pass, done.
    EXPECT_EQ(progress_values(events), (std::vector<double>{1, 5, 5, 5, 5, 5, 5, 5, 10, 10, 20, 30, 40, 40, 90, 100}));

    const auto messages = payloads(events, "scan-progress");
    EXPECT_EQ(messages.front()["current_file"], "Collecting files...");
    EXPECT_EQ(messages[1]["current_file"], "Collecting files... 0 found");
    EXPECT_EQ(messages[6]["current_file"], "Collecting files... 3 found");
    EXPECT_EQ(messages[7]["current_file"], "Collecting files... 3 found");
    EXPECT_EQ(messages[8]["current_file"], "Sizing 3 files...");
    std::vector<std::string> sized;
    for (int i = 9; i < 12; ++i) sized.push_back(messages[static_cast<std::size_t>(i)]["current_file"]);
    std::sort(sized.begin(), sized.end());
    EXPECT_EQ(sized, (std::vector<std::string>{"c.txt", "x.txt", "x.txt"}));
    EXPECT_EQ(messages[12]["current_file"], "Comparing 1 size groups...");
    EXPECT_EQ(messages[13]["current_file"], "Analyzing 2 files of size 4.00 Bytes");
    EXPECT_EQ(messages[14]["current_file"], "Matching names...");
    EXPECT_EQ(messages.back()["current_file"], "Done");
}

TEST(ScanProgress, NothingCollectedEndsAfterCollection) {
    const TempTree tree("a.txt = 1\nsub/b.txt = 1\n");
    RecordingSink events;
    ScanSeams seams;
    seams.clock = SteppingClock{};
    const ScanResult result = run_scan(request_for({tree.root(), "all"}, "deep", "all", {"jpg"}), events, seams);
    EXPECT_TRUE(result.groups.empty());
    EXPECT_TRUE(result.skipped_items.empty());
    // The walk's points and the fixed point at its end.
    EXPECT_EQ(progress_values(events), (std::vector<double>{1, 5, 5, 5, 5, 5}));
    EXPECT_TRUE(payloads(events, "duplicates-batch").empty());
}

TEST(ScanProgress, GroupsFormedBetweenTwoPointsLeaveInBatchesOfTen) {
    TempTree tree;
    // 25 size groups first (larger sizes are compared first), then one more.
    for (int i = 0; i < 25; ++i) {
        const std::string content(static_cast<std::size_t>(100 + i), 'c');
        tree.write("x/f" + std::to_string(i), content);
        tree.write("y/f" + std::to_string(i), content);
    }
    tree.write("x/last", "1");
    tree.write("y/last", "1");

    // The clock stands still until the 26th size group (index 25) is about
    // to be compared, then moves 1 s: its point is the first one due.
    TimePoint now{};
    RecordingSink events;
    ScanSeams seams;
    seams.clock = [&] { return now; };
    seams.before_size_group = [&](std::size_t group) {
        if (group == 25) now += 1s;
    };
    const ScanResult result = run_scan(request_for({tree.root()}, "quick"), events, seams);
    ASSERT_EQ(result.groups.size(), 26U);

    std::vector<std::string> after_start;
    std::vector<std::size_t> batch_sizes;
    std::vector<std::string> streamed_ids;
    const auto recorded = events.events();
    for (std::size_t i = 1; i < recorded.size(); ++i) {
        const auto& event = recorded[i];
        after_start.push_back(event.name == "scan-progress" ? event.payload["current_file"].get<std::string>()
                                                            : event.name);
        if (event.name == "duplicates-batch") {
            batch_sizes.push_back(event.payload.size());
            for (const auto& group : event.payload) streamed_ids.push_back(group["id"]);
        }
    }
    // Besides the fixed points where the phases begin, the first point due
    // is the 26th group's, which sends the 25 groups before it; the last
    // goes out where the name-only pass begins.
    EXPECT_EQ(after_start, (std::vector<std::string>{
                               "Collecting files... 52 found", "Sizing 52 files...", "Comparing 26 size groups...",
                               "Analyzing 2 files of size 1.00 Bytes", "duplicates-batch", "duplicates-batch",
                               "duplicates-batch", "Matching names...", "duplicates-batch", "Done"}));
    EXPECT_EQ(batch_sizes, (std::vector<std::size_t>{10, 10, 5, 1}));
    EXPECT_EQ(streamed_ids.back(), "26");
    EXPECT_DOUBLE_EQ(payloads(events, "scan-progress")[4]["progress"].get<double>(), 40 + 50 * (25.0 / 26.0));
}

// A deep scan reads its size groups a stretch at a time, largest size
// first, so groups reach the window long before most files are read; they
// still go out in the order of their ids.
TEST(ScanProgress, DeepScanSendsGroupsBeforeMostFilesAreRead) {
    TempTree tree;
    constexpr int pairs = 2000;
    for (int i = 0; i < pairs; ++i) {
        const std::string content(static_cast<std::size_t>(100 + i), static_cast<char>('a' + i % 26));
        tree.write("x/f" + std::to_string(i), content);
        tree.write("y/f" + std::to_string(i), content);
    }
    RecordingSink events;
    ScanSeams seams;
    seams.clock = SteppingClock{};
    const ScanResult result = run_scan(request_for({tree.root()}, "deep"), events, seams);
    ASSERT_EQ(result.groups.size(), static_cast<std::size_t>(pairs));
    std::vector<std::string> streamed;
    std::optional<Json> last_progress;
    std::optional<Json> before_first_batch;
    for (const auto& event : events.events()) {
        if (event.name == "scan-progress") last_progress = event.payload;
        if (event.name != "duplicates-batch") continue;
        if (!before_first_batch) before_first_batch = last_progress;
        for (const auto& group : event.payload) streamed.push_back(group["id"]);
    }
    ASSERT_TRUE(before_first_batch.has_value());
    EXPECT_LT((*before_first_batch)["bytes_hashed"].get<double>(),
              (*before_first_batch)["bytes_to_hash"].get<double>() / 4);
    ASSERT_EQ(streamed.size(), static_cast<std::size_t>(pairs));
    for (std::size_t i = 0; i < streamed.size(); ++i) EXPECT_EQ(streamed[i], std::to_string(i + 1));
    const auto values = progress_values(events);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

}  // namespace
}  // namespace tws::test
