#include "os/file_status.hpp"
#include "scan/sha256.hpp"
#include "scan_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace tws::test {
namespace {

using Groups = std::vector<std::vector<std::string>>;

ScanResult scan(const TempTree& tree, const std::string& type, std::vector<std::string> roots = {""}) {
    for (auto& root : roots) root = tree.path(root);
    NullEventSink events;
    return run_scan(request_for(roots, type), events);
}

TEST(DeepScan, ContentDecidesAfterTheHead) {
    const std::string head(4096, 'h');
    TempTree tree;
    tree.write("a.bin", head + std::string(5904, 'x'));
    tree.write("b/a.bin", head + std::string(5904, 'x'));
    tree.write("c.bin", head + std::string(5903, 'x') + "y");  // equal head, different tail
    tree.write("edge1", head + "1");                           // the tail is one byte past the head
    tree.write("edge2", head + "2");
    tree.write("full1", head);  // the head is the whole file
    tree.write("full2", head);
    tree.add(R"(
        small1 = 3000*s
        small2 = 3000*s
        head1 = 5000*p
        head2 = 5000*q
        empty1 =
        empty2 =
    )");
    const ScanResult result = scan(tree, "deep");
    EXPECT_EQ(sorted_groups(tree, result), (Groups{{"a.bin", "b/a.bin"}, {"full1", "full2"}, {"small1", "small2"}}));
    EXPECT_TRUE(result.skipped_items.empty());
    ASSERT_EQ(result.groups.size(), 3U);
    const DuplicateGroup& big = result.groups[0];
    EXPECT_EQ(big.total_size, 10000U);
    EXPECT_EQ(big.formatted_total_size, "9.77 KB");
    EXPECT_EQ(big.kind, GroupKind::content);
    EXPECT_EQ(big.size_matches, "2 ITEMS");
    EXPECT_EQ(big.group_name, "a.bin");
    EXPECT_EQ(big.files[0].size, 10000U);
    EXPECT_EQ(big.files[0].formatted_size(), "9.77 KB");
}

TEST(QuickScan, SizeAndNameThenNameOnly) {
    const TempTree tree(R"(
        x/report.pdf = 5000*r
        y/report.pdf = 5000*s
        z/report.pdf = 7000*r
        x/notes.txt = 100*n
        y/notes.txt = 200*n
        z/notes.txt = 300*n
        x/Photo.JPG = 50*p
        y/photo.jpg = 50*p
        x/empty =
        y/empty =
    )");
    const ScanResult result = scan(tree, "quick");
    ASSERT_EQ(result.groups.size(), 2U);
    EXPECT_TRUE(result.skipped_items.empty());
    const DuplicateGroup& by_size = result.groups[0];
    EXPECT_EQ(sorted_groups(tree, ScanResult{{by_size}, {}}), (Groups{{"x/report.pdf", "y/report.pdf"}}));
    EXPECT_EQ(by_size.kind, GroupKind::size_and_name);
    EXPECT_EQ(by_size.total_size, 5000U);
    const DuplicateGroup& by_name = result.groups[1];
    EXPECT_EQ(sorted_groups(tree, ScanResult{{by_name}, {}}), (Groups{{"x/notes.txt", "y/notes.txt", "z/notes.txt"}}));
    EXPECT_EQ(by_name.kind, GroupKind::name_only);
    EXPECT_EQ(by_name.total_size, 300U);  // 600 minus the largest
    EXPECT_EQ(by_name.group_name, "notes.txt");
    EXPECT_EQ(by_name.size_matches, "3 ITEMS");
    for (const auto& file : by_name.files) EXPECT_EQ(file.formatted_size(), format_size(file.size));
}

// Groups of one size are formed in byte order of their names, and so are
// name-only groups, which their ids and, among equal reclaimable sizes, their
// order show: names that share a long start (up to and past sixteen bytes),
// a name that starts another, bytes above ASCII.
TEST(QuickScan, GroupsInByteOrderOfTheirNames) {
    const std::vector<std::string> names{
        "\xC3\xA9t\xC3\xA9", "abcdefghijklmnop2", "abcdefgh2", "abcdefghijklmnop", "abcdefghijklmnop12", "abcdefgh",
        "abcdefghijklmnoq",  "abcdefgh1",         "Z",         "abcdefghijklmno",  "abcdefghijklmnop1",  "abcdefgi"};
    TempTree tree;
    for (const auto& name : names) {
        tree.write("p/" + name, "333");  // equal size and name: a pair that frees 3 bytes
        tree.write("q/" + name, "333");
        tree.write("x/" + name, "1");  // sizes 1 and 2: a name-only pair that frees 1 byte
        tree.write("y/" + name, "22");
    }
    const ScanResult result = scan(tree, "quick");
    std::vector<std::string> order;
    for (const auto& group : result.groups) order.push_back(group.id + " " + group.group_name);
    const std::vector<std::string> in_byte_order{"Z",
                                                 "abcdefgh",
                                                 "abcdefgh1",
                                                 "abcdefgh2",
                                                 "abcdefghijklmno",
                                                 "abcdefghijklmnop",
                                                 "abcdefghijklmnop1",
                                                 "abcdefghijklmnop12",
                                                 "abcdefghijklmnop2",
                                                 "abcdefghijklmnoq",
                                                 "abcdefgi",
                                                 "\xC3\xA9t\xC3\xA9"};
    std::vector<std::string> expected;
    for (std::size_t round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < in_byte_order.size(); ++i) {
            expected.push_back(std::to_string(round * in_byte_order.size() + i + 1) + " " + in_byte_order[i]);
        }
    }
    EXPECT_EQ(order, expected);
    for (const auto& group : result.groups) EXPECT_EQ(group.files.size(), 2U) << group.group_name;
}

void expect_no_group(const TempTree& tree, const std::vector<std::vector<std::string>>& root_sets) {
    for (const auto& type : {"deep", "quick"}) {
        for (const auto& roots : root_sets) {
            const ScanResult result = scan(tree, type, roots);
            EXPECT_EQ(result.groups.size(), 0U) << type << " " << ::testing::PrintToString(roots);
            EXPECT_TRUE(result.skipped_items.empty());
        }
    }
}

TEST(Scan, NoGroupHoldsOneFileTwice) {
    // One file under one name, reached through a hard link.
    const TempTree tree(R"(
        d/a.txt = same
        d/sub/b.txt = other
        e/a.txt => d/a.txt
    )");
    expect_no_group(tree, {{"d", "d"}, {"", "d/sub"}, {"d", "d/a.txt"}, {"d", "e"}, {""}});
}

struct FirstPathCase {
    std::vector<std::string> roots;
    std::vector<std::string> group;  // sorted
    std::vector<std::string> skipped = {};
};

void expect_first_paths(const TempTree& tree, const std::vector<FirstPathCase>& cases) {
    for (const auto& c : cases) {
        const ScanResult result = scan(tree, "deep", c.roots);
        EXPECT_EQ(sorted_groups(tree, result), Groups{c.group}) << ::testing::PrintToString(c.roots);
        EXPECT_EQ(skipped_with_reasons(tree, result.skipped_items), c.skipped);
    }
}

TEST(Scan, FirstPathMetStandsForAFile) {
    const TempTree tree(R"(
        d/a.txt = same
        copy.txt = same
        hard => d/a.txt
    )");
    expect_first_paths(tree, {
                                 {{"d", "d", "copy.txt"}, {"copy.txt", "d/a.txt"}},
                                 {{"d", "d/a.txt", "copy.txt"}, {"copy.txt", "d/a.txt"}},
                                 {{"d/a.txt", "d", "copy.txt"}, {"copy.txt", "d/a.txt"}},
                                 {{"hard", "d", "copy.txt"}, {"copy.txt", "hard"}},
                                 {{"d", "hard", "copy.txt"}, {"copy.txt", "d/a.txt"}},
                             });
}

// A link is never a copy of its target: not when walked, not when named as a root.
TEST(Scan, ALinkIsNeverACopy) {
    const TempTree walked(R"(
        d/a.txt = same
        d/sub/b.txt = other
        e/a.txt => d/a.txt
        f/a.txt -> ../d/a.txt
    )");
    expect_no_group(walked, {{"d", "d"}, {"", "d/sub"}, {"d", "d/a.txt"}, {"d", "e"}, {"f", "d"}, {""}});
    const TempTree named(R"(
        d/a.txt = same
        copy.txt = same
        hard => d/a.txt
        link -> d/a.txt
    )");
    expect_first_paths(named, {
                                  {{"d", "d", "copy.txt"}, {"copy.txt", "d/a.txt"}},
                                  {{"link", "d", "copy.txt"}, {"copy.txt", "d/a.txt"}, {"link: symbolic link"}},
                              });
}

// A change between the collection and the sizing: the file is skipped for
// that reason and takes part in no group.
void expect_skipped_after(const std::function<void(TempTree&)>& change, const std::string& skipped) {
    for (const auto& type : {"deep", "quick"}) {
        TempTree tree("a.txt = 1\nb.txt = 2\ngone.txt = 3\n");
        RecordingSink events;
        ScanSeams seams;
        seams.after_collection = [&] { change(tree); };
        const ScanResult result = run_scan(request_for({tree.root()}, type), events, seams);
        EXPECT_EQ(skipped_with_reasons(tree, result.skipped_items), std::vector<std::string>{skipped}) << type;
        EXPECT_TRUE(result.groups.empty()) << type;  // names differ, contents equal
    }
}

TEST(Scan, FileGoneBeforeSizingIsSkipped) {
    expect_skipped_after([](TempTree& tree) { tree.remove("gone.txt"); }, "gone.txt: vanished during the scan");
}

TEST(Scan, RecordsCarryTheIdentityAndTimeThatWereCompared) {
    TempTree tree(R"(
        x/same.bin = 3000*s
        y/same.bin = 3000*s
        x/notes.txt = 100*n
        y/notes.txt = 200*n
    )");
    // Times with nanoseconds, a different one for each file.
    const std::vector<std::string> files{"x/same.bin", "y/same.bin", "x/notes.txt", "y/notes.txt"};
    std::map<std::string, double> set_to;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_TRUE(
            platform::set_times(tree.path(files[i]), 1'700'000'000 + static_cast<std::int64_t>(i), 123'456'789));
        set_to[files[i]] = 1'700'000'000.123456789 + static_cast<double>(i);
    }
    for (const auto& [type, count] : {std::pair{"deep", 2U}, std::pair{"quick", 4U}}) {
        const ScanResult result = scan(tree, type);
        std::size_t seen = 0;
        for (const auto& group : result.groups) {
            for (const auto& file : group.files) {
                const std::string name = relative(tree, file.full_path);
                EXPECT_EQ(file.file_id(), platform::file_identity(file.full_path)) << name;
                EXPECT_NEAR(file.modified, set_to[name], 1e-6) << name;
                // What an action compares: the same conversion of the file's
                // current state, and the value after a trip through JSON.
                EXPECT_EQ(file.modified, os::modification_seconds(*os::link_status_of(file.full_path))) << name;
                EXPECT_EQ(Json::parse(Json(file).dump())["modified"].get<double>(), file.modified) << name;
                ++seen;
            }
        }
        EXPECT_EQ(seen, count) << type;
    }
}

// Hashes a.bin once, applies the change, and expects both reads refused for
// the reason given.
void expect_hasher_refuses_after(const std::function<void(TempTree&)>& change, bool changed, int error) {
    TempTree tree("a.bin = 5000*a\nb.bin = 5000*b\nc.bin = 5000*a\n");
    const os::FileStatus copy = *os::link_status_of(tree.path("c.bin"));
    // A time the rewrite cannot keep.
    ASSERT_TRUE(platform::set_times(tree.path("a.bin"), 1'000'000'000, 0));
    const os::FileStatus sized = *os::link_status_of(tree.path("a.bin"));
    scan::FileHasher hasher;
    ASSERT_TRUE(hasher.head(tree.path("a.bin"), sized).has_value());
    ASSERT_TRUE(hasher.whole(tree.path("a.bin"), sized).has_value());
    change(tree);
    const auto head = hasher.head(tree.path("a.bin"), sized);
    ASSERT_FALSE(head.has_value());
    EXPECT_EQ(scan::FileHasher::changed_while_read(head.error()), changed);
    EXPECT_EQ(head.error().code, error);
    const auto whole = hasher.whole(tree.path("a.bin"), sized);
    ASSERT_FALSE(whole.has_value());
    EXPECT_EQ(scan::FileHasher::changed_while_read(whole.error()), changed);
    // Compared with its copy, it fails alike and the copy does not.
    const auto outcome = hasher.compare(tree.path("c.bin"), copy, tree.path("a.bin"), sized);
    EXPECT_FALSE(outcome.same);
    EXPECT_FALSE(outcome.failures[0].has_value());
    ASSERT_TRUE(outcome.failures[1].has_value());
    EXPECT_EQ(scan::FileHasher::changed_while_read(*outcome.failures[1]), changed);
    EXPECT_EQ(outcome.failures[1]->code, error);
}

// Two files compared side by side: equal only when every byte is, across
// the chunks they are read in; a file that changed or vanished fails on its
// own, and the other is judged as hashing it would judge it.
TEST(FileHasher, ComparesTwoFilesByteByByte) {
    constexpr std::size_t size = 200'000;  // three chunks and a part
    const std::string content(size, 'p');
    struct Case {
        std::string what;
        std::string second;  // written as b.bin after sizing when it is not of the size
        bool remove_second;
        bool same;
        bool second_fails;
    };
    std::string last_byte = content;
    last_byte.back() = 'q';
    std::string after_head = content;
    after_head[4096] = 'q';
    const std::vector<Case> cases{
        {"equal", content, false, true, false},
        {"the last byte differs", last_byte, false, false, false},
        {"the first byte after the head differs", after_head, false, false, false},
        {"the second vanished", content, true, false, true},
        {"the second grew since sizing", content + "more", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        tree.write("a.bin", content);
        tree.write("b.bin", c.second.size() == size ? c.second : content);
        const os::FileStatus a = *os::link_status_of(tree.path("a.bin"));
        const os::FileStatus b = *os::link_status_of(tree.path("b.bin"));
        if (c.remove_second) tree.remove("b.bin");
        if (c.second.size() != size) tree.write("b.bin", c.second);
        scan::FileHasher hasher;
        const auto outcome = hasher.compare(tree.path("a.bin"), a, tree.path("b.bin"), b);
        EXPECT_EQ(outcome.same, c.same);
        EXPECT_FALSE(outcome.failures[0].has_value());
        EXPECT_EQ(outcome.failures[1].has_value(), c.second_fails);
    }
}

TEST(FileHasher, DigestsOnlyTheFileThatWasSized) {
    struct Case {
        std::string what;
        std::function<void(TempTree&)> change;
        bool changed;
        int error;
    };
    const std::vector<Case> cases{
        {"rewritten", [](TempTree& tree) { tree.write("a.bin", std::string(5000, 'c')); }, true, 0},
        {"renamed over", [](TempTree& tree) { tree.rename("b.bin", "a.bin"); }, true, 0},
        {"removed", [](TempTree& tree) { tree.remove("a.bin"); }, false, platform::missing_file_error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_hasher_refuses_after(c.change, c.changed, c.error);
    }
}

// A link swapped in for a file after the collection is not followed to the
// file it names: neither by the sizing nor by the hasher.
TEST(Scan, ALinkSwappedInForAFileIsNotFollowed) {
    expect_skipped_after(
        [](TempTree& tree) {
            tree.remove("gone.txt");
            tree.symlink("gone.txt", "a.txt");
        },
        "gone.txt: symbolic link");
    expect_hasher_refuses_after(
        [](TempTree& tree) {
            tree.remove("a.bin");
            tree.symlink("a.bin", "b.bin");
        },
        false, platform::link_refused_error);
}

// A file no longer than its head is read only up to the size it was sized
// at; one that has grown since must still count as changed.
TEST(FileHasher, SmallFileThatGrewSinceSizingIsChanged) {
    TempTree tree("small.bin = 100*s\n");
    const os::FileStatus sized = *os::link_status_of(tree.path("small.bin"));
    tree.write("small.bin", std::string(100, 's') + "more");
    scan::FileHasher hasher;
    const auto head = hasher.head(tree.path("small.bin"), sized);
    ASSERT_FALSE(head.has_value());
    EXPECT_TRUE(scan::FileHasher::changed_while_read(head.error()));
}

// The heads are read in the order the files were met, apart from the order
// the size groups are compared in: whatever order the roots come in, the
// groups are the same. Names recur across folders with crossed contents, so
// a file read from the wrong folder would pair the wrong files.
TEST(DeepScan, SameGroupsWhateverOrderTheFilesAreMetIn) {
    TempTree tree;
    tree.write("a/x", std::string(3000, '1'));
    tree.write("a/y", std::string(3000, '2'));
    tree.write("a/z", std::string(5000, '3'));
    tree.write("b/x", std::string(3000, '2'));
    tree.write("b/y", std::string(3000, '1'));
    tree.write("b/z", std::string(5000, '4'));
    tree.write("c/x", std::string(5000, '4'));
    tree.write("c/y", std::string(3000, '5'));
    tree.write("c/z", std::string(5000, '3'));
    const Groups expected{{"a/x", "b/y"}, {"a/y", "b/x"}, {"a/z", "c/z"}, {"b/z", "c/x"}};
    std::vector<std::string> roots{"a", "b", "c"};
    do {
        EXPECT_EQ(sorted_groups(tree, scan(tree, "deep", roots)), expected) << ::testing::PrintToString(roots);
    } while (std::next_permutation(roots.begin(), roots.end()));
}

TEST(Scan, UnreadableFileIsSkippedByTheDeepScanOnly) {
    const TempTree tree("a = 5000*k\nb = 5000*k\nlocked = 5000*k\nsub/locked = 5000*k\n");
    const Json seen = run_with_file_unreadable(tree.path("locked"), [&] {
        NullEventSink events;
        const ScanResult deep = run_scan(request_for({tree.root()}, "deep"), events);
        const ScanResult quick = run_scan(request_for({tree.root()}, "quick"), events);
        return Json{{"deep skipped", skipped_with_reasons(tree, deep.skipped_items)},
                    {"deep groups", sorted_groups(tree, deep)},
                    {"quick skipped", skipped_with_reasons(tree, quick.skipped_items)},
                    {"quick groups", sorted_groups(tree, quick)}};
    });
    EXPECT_EQ(seen, (Json{{"deep skipped", Json::array({"locked: permission denied"})},
                          {"deep groups", Json::array({Json::array({"a", "b", "sub/locked"})})},
                          {"quick skipped", Json::array()},
                          {"quick groups", Json::array({Json::array({"locked", "sub/locked"})})}}));
}

// The files are sized and read by several threads at once; the answer, the
// order of the skipped files and the batches are those of one thread. Heads
// recur across folders with differing tails, so many files are read whole;
// files vanish before sizing and change before they are read whole, so
// several threads meet failures.
TEST(DeepScan, SameAnswerWhateverTheNumberOfThreads) {
    TempTree tree;
    const auto write_files = [&] {
        for (int folder = 0; folder < 4; ++folder) {
            for (int i = 0; i < 24; ++i) {
                const std::string name = "f" + std::to_string(folder) + "/n" + std::to_string(i);
                const auto letter = [](int n) { return static_cast<char>('a' + n); };
                switch (i % 3) {
                    case 0:
                        tree.write(name, std::string(100, letter((i + folder) % 4)));
                        break;
                    case 1:  // the largest size, compared first
                        tree.write(name, std::string(4096, 'h') + std::string(1904, letter((i * folder) % 3)));
                        break;
                    default:
                        tree.write(name, std::string(3000 + static_cast<std::size_t>(i), letter(folder % 2)));
                        break;
                }
            }
        }
    };
    Json answers;
    for (const std::size_t threads : {1, 3}) {
        for (const std::string type : {"deep", "quick"}) {
            write_files();
            ScanSeams seams;
            seams.scan_threads = threads;
            seams.after_collection = [&] {
                for (const char* gone : {"f0/n3", "f0/n20", "f1/n8", "f2/n0", "f3/n11", "f3/n23"}) {
                    std::filesystem::remove(tree.path(gone));
                }
            };
            seams.before_size_group = [&](std::size_t group) {
                if (group != 0) return;
                for (const char* changed : {"f0/n22", "f1/n1", "f2/n10", "f3/n4", "f3/n19"}) {
                    tree.write(changed, std::string(6001, 'c'));
                }
            };
            RecordingSink events;
            const ScanResult result = run_scan(request_for({tree.root()}, type), events, seams);
            // Each run rewrites the files: their times and identities are new.
            const auto forget_times = [](Json groups) {
                for (Json& group : groups) {
                    for (Json& file : group["files"]) {
                        file.erase("modified");
                        file.erase("file_id");
                        file.erase("status_changed");
                    }
                }
                return groups;
            };
            Json answer = {{"groups", forget_times(Json(result)["groups"])},
                           {"skipped", skipped_with_reasons(tree, result.skipped_items)},
                           {"batches", Json::array()}};
            for (const Json& batch : payloads(events, "duplicates-batch")) {
                answer["batches"].push_back(forget_times(batch));
            }
            answers[type][std::to_string(threads)] = std::move(answer);
        }
    }
    for (const std::string type : {"deep", "quick"}) {
        EXPECT_EQ(answers[type]["3"], answers[type]["1"]) << type;
    }
    const Json& deep = answers["deep"]["1"];
    EXPECT_EQ(deep["skipped"].size(), 11U) << deep["skipped"].dump();
    EXPECT_GE(deep["groups"].size(), 15U);
}

TEST(Scan, GroupsSortedByReclaimableBytesStably) {
    TempTree tree;
    // Pairs and a triple of distinct contents and sizes; three groups free 600 bytes each.
    const std::vector<std::tuple<std::string, std::size_t, int>> sets{{"p", 600, 2}, {"q", 100, 3}, {"r", 2000, 2},
                                                                      {"s", 300, 3}, {"t", 600, 2}, {"u", 50, 2}};
    for (const auto& [letter, size, copies] : sets) {
        for (int i = 0; i < copies; ++i) tree.write(letter + std::to_string(i), std::string(size, letter[0]));
    }
    // A second 600-byte content, so that one size group yields two groups.
    tree.write("v0", std::string(600, 'v'));
    tree.write("v1", std::string(600, 'v'));
    RecordingSink events;
    const ScanResult result = run_scan(request_for({tree.root()}, "deep"), events);
    std::vector<std::uint64_t> totals;
    for (const auto& group : result.groups) totals.push_back(group.total_size);
    EXPECT_EQ(totals, (std::vector<std::uint64_t>{2000, 600, 600, 600, 600, 200, 50}));
    for (std::size_t i = 1; i < result.groups.size(); ++i) {
        if (result.groups[i].total_size == result.groups[i - 1].total_size) {
            EXPECT_LT(std::stoi(result.groups[i - 1].id), std::stoi(result.groups[i].id));
        }
    }
    // The batches carry every group once, in order of formation.
    std::vector<std::string> streamed;
    for (const auto& batch : payloads(events, "duplicates-batch")) {
        for (const auto& group : batch) streamed.push_back(group["id"].get<std::string>());
    }
    EXPECT_EQ(streamed, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
}

}  // namespace
}  // namespace tws::test
