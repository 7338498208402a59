// The request's filters (smallest size, left-out folders, hidden entries) and
// the counters of the progress events, on real trees.

#include "scan_fixture.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tws::test {
namespace {

using namespace std::chrono_literals;

// Seven files share one 3000-byte content and two share a 10-byte one, so a deep scan with no
// filter yields exactly two groups, and a filter shows itself by the members it removes. Folders
// cache and deep/cached start alike, which tells matching by folder from matching by leading
// characters.
constexpr std::string_view filter_tree =
    "big/a.bin = 3000*x\n"
    "big/b.bin = 3000*x\n"
    "cache/c.bin = 3000*x\n"
    "deep/cache/d.bin = 3000*x\n"
    "deep/cached/e.bin = 3000*x\n"
    ".hidden/f.bin = 3000*x\n"
    ".g.bin = 3000*x\n"
    "small/a.txt = 10*y\n"
    "small/b.txt = 10*y\n";

struct FilterCase {
    const char* name;
    std::vector<std::string> roots;  // relative to the tree; "" is the tree itself
    std::uint64_t min_size = 0;
    // An entry that begins with the tree's root is passed on as written; an empty one excludes the
    // whole tree.
    std::vector<std::string> excluded;  // relative unless absolute
    bool skip_hidden = false;
    // The exact expected outcome: an empty list means that no group may form.
    std::vector<std::vector<std::string>> groups;
};

TEST(ScanFilters, LeaveOutWhatTheRequestAsks) {
    const TempTree tree(filter_tree);
    // Kept in byte order because the lists are compared element by element: the dot sorts before
    // letters, and deep/cache/ before deep/cached since the slash sorts before d.
    const std::vector<std::string> all_big{".g.bin",      ".hidden/f.bin",    "big/a.bin",        "big/b.bin",
                                           "cache/c.bin", "deep/cache/d.bin", "deep/cached/e.bin"};
    const std::vector<std::string> small{"small/a.txt", "small/b.txt"};
    const std::string root = tree.root();
    // The size cases sit on both sides of the limit: 10 keeps the 10-byte files, 11 drops them,
    // and 3001 drops the 3000-byte ones too. Excluding cache and deep/cache takes two of the seven
    // large files and leaves five. Hidden entries are dropped only when met while walking; one
    // named as a root is scanned, and so is what lies in it.
    const std::vector<FilterCase> cases{
        {"no filters", {""}, 0, {}, false, {all_big, small}},
        {"a file of exactly min size stays", {""}, 10, {}, false, {all_big, small}},
        {"smaller files go", {""}, 11, {}, false, {all_big}},
        {"nothing is that large", {""}, 3001, {}, false, {}},
        {"excluded folders at any depth",
         {""},
         0,
         {"cache", "deep/cache"},
         false,
         {{".g.bin", ".hidden/f.bin", "big/a.bin", "big/b.bin", "deep/cached/e.bin"}, small}},
        {"excluded paths are normalised",
         {""},
         0,
         {root + "//deep/./cache/", root + "/big/../cache"},
         false,
         {{".g.bin", ".hidden/f.bin", "big/a.bin", "big/b.bin", "deep/cached/e.bin"}, small}},
        {"a name's prefix is not its folder", {""}, 0, {"bi", "deep/cach", "small/a.txt"}, false, {all_big, small}},
        {"a root inside an excluded folder yields nothing", {"deep", "big/a.bin"}, 0, {""}, false, {}},
        {"a root that is excluded yields nothing", {"big", "cache"}, 0, {"cache"}, false, {{"big/a.bin", "big/b.bin"}}},
        {"hidden entries go",
         {""},
         0,
         {},
         true,
         {{"big/a.bin", "big/b.bin", "cache/c.bin", "deep/cache/d.bin", "deep/cached/e.bin"}, small}},
        {"hidden roots given by name stay",
         {".hidden", ".g.bin", "big"},
         0,
         {},
         true,
         {{".g.bin", ".hidden/f.bin", "big/a.bin", "big/b.bin"}}},
    };
    // Deep: every file here has another name, so a quick scan would pair none.
    for (const auto& c : cases) {
        {
            std::vector<std::string> roots;
            for (const auto& r : c.roots) roots.push_back(r.empty() ? root : tree.path(r));
            ScanRequest request = request_for(roots, "deep");
            request.min_size = c.min_size;
            for (const auto& e : c.excluded) {
                // Absolute entries must reach the scan untouched, or the doubled slashes and dot
                // segments of the normalising case would not be tested.
                request.excluded_paths.push_back(e.starts_with(root) ? e : e.empty() ? root : tree.path(e));
            }
            request.skip_hidden = c.skip_hidden;
            NullEventSink events;
            const ScanResult result = run_scan(request, events);
            EXPECT_EQ(sorted_groups(tree, result), c.groups) << c.name;
            // What a filter leaves out is not reported as skipped.
            EXPECT_TRUE(result.skipped_items.empty()) << c.name;
        }
    }
}

TEST(ScanFilters, ArgumentsAreOptionalAndChecked) {
    // Holds none of the four optional keys, so parsing it shows their defaults: no size limit,
    // empty lists, hidden entries kept.
    const Json base =
        Json::parse(R"({"paths": ["/x"], "scanType": "deep", "scanDepth": "all", "allowedExtensions": []})");
    const auto parsed = parse_scan_request(base);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->min_size, 0U);
    EXPECT_TRUE(parsed->excluded_paths.empty());
    EXPECT_FALSE(parsed->skip_hidden);
    EXPECT_TRUE(parsed->protected_paths.empty());

    Json given = base;
    given["minSize"] = 1048576;
    given["excludedPaths"] = Json::array({"/x/cache"});
    given["skipHidden"] = true;
    given["protectedPaths"] = Json::array({"/x/keep", "/y"});
    const auto full = parse_scan_request(given);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->min_size, 1048576U);
    EXPECT_EQ(full->excluded_paths, std::vector<std::string>{"/x/cache"});
    EXPECT_TRUE(full->skip_hidden);
    EXPECT_EQ(full->protected_paths, (std::vector<std::string>{"/x/keep", "/y"}));

    // Wrong types, a negative and a fractional size, a bare string where a list is due, and list
    // elements that are not strings. The path with a NUL byte is built with an explicit length of
    // 4, since the plain literal would end at /a.
    const std::vector<std::pair<const char*, Json>> refused{
        {"minSize", -1},
        {"minSize", 1.5},
        {"minSize", "1K"},
        {"excludedPaths", "/x"},
        {"excludedPaths", Json::array({1})},
        {"skipHidden", "yes"},
        {"excludedPaths", Json::array({std::string("/a\0b", 4)})},
        {"protectedPaths", "/x"},
        {"protectedPaths", Json::array({true})},
    };
    // Each value goes alone into otherwise valid arguments, so the refusal can only come from that
    // key, and the message must name it.
    for (const auto& [key, value] : refused) {
        Json args = base;
        args[key] = value;
        const auto result = parse_scan_request(args);
        ASSERT_FALSE(result) << key << " = " << value.dump();
        EXPECT_TRUE(result.error().message.starts_with(std::string("invalid args `") + key + "`"))
            << result.error().message;
    }
}

// Every throttled point is due: the clock moves 301 ms at each look.
struct SteppingClock {
    std::chrono::steady_clock::time_point now{};
    // Moves before it returns, so the first reading is already 301 ms past the start and the
    // second 602 ms.
    std::chrono::steady_clock::time_point operator()() { return now += 301ms; }
};

TEST(ScanProgressCounters, GrowAndEndAtTheWholeAmount) {
    // Equal heads with different tails, so whole files are read; a unique
    // size and an equal size with a different head, so some are not.
    TempTree tree("a.bin = 9000*q\nb.bin = 9000*q\nc.bin = 5000*r\nd.bin = 5000*s\ne.bin = 7000*t\nf.bin = 9000*q\n");
    // 8999 bytes and one more keep the size at 9000, so f.bin still shares size and head with
    // a.bin and b.bin, and only its last byte rules it out.
    tree.write("f.bin", std::string(8999, 'q') + "z");
    for (const char* type : {"deep", "quick"}) {
        RecordingSink events;
        ScanSeams seams;
        seams.clock = SteppingClock{};
        // Only the scan's own thread makes throttled points while files are
        // read: alone, it makes one after each file.
        seams.scan_threads = 1;
        const ScanResult result = run_scan(request_for({tree.root()}, type), events, seams);
        // The deep scan pairs a.bin with b.bin; the quick scan finds no two equal names.
        EXPECT_EQ(result.groups.size(), std::string_view(type) == "deep" ? 1U : 0U) << type;
        const auto messages = payloads(events, "scan-progress");
        ASSERT_GT(messages.size(), 5U);
        // A key not yet present reads as 0, so the first message passes the comparison; each scan
        // type starts with a fresh map.
        std::map<std::string, std::uint64_t> before;
        for (const auto& message : messages) {
            for (const char* key : {"files_found", "bytes_to_hash", "bytes_hashed", "files_to_open", "files_opened"}) {
                const auto now = message[key].get<std::uint64_t>();
                EXPECT_GE(now, before[key]) << key;
                before[key] = now;
            }
            // Holds in every message, not just the last: the work done may never run ahead of the
            // work announced.
            EXPECT_LE(message["bytes_hashed"], message["bytes_to_hash"]);
            EXPECT_LE(message["files_opened"], message["files_to_open"]);
        }
        const Json& last = messages.back();
        EXPECT_EQ(last["files_found"], 6);
        const bool deep = std::string_view(type) == "deep";
        // 27000 + 10000 = 37000 bytes. The 7000 of e.bin are left out because no other file has
        // its size, while c.bin and d.bin count in full although their heads already differ.
        const std::uint64_t expected_to_hash = deep ? 3 * 9000 + 2 * 5000 : 0;
        EXPECT_EQ(last["bytes_to_hash"], expected_to_hash) << type;
        EXPECT_EQ(last["bytes_hashed"], expected_to_hash) << type;
        // Each of the five files that share a size: its head and its whole.
        EXPECT_EQ(last["files_to_open"], deep ? 10 : 0) << type;
        EXPECT_EQ(last["files_opened"], deep ? 10 : 0) << type;
        // No estimate before the reading; none left once it is done.
        EXPECT_TRUE(messages.front()["seconds_left"].is_null());
        // The quick scan has nothing to hash, so it ends without an estimate instead of with zero.
        if (deep) {
            EXPECT_EQ(last["seconds_left"], 0.0);
        } else {
            EXPECT_TRUE(last["seconds_left"].is_null());
        }
        // Some point on the way shows part of the work done.
        if (expected_to_hash != 0) {
            // Guards against a counter that jumps from 0 straight to the total. The quick scan's
            // total is 0, which leaves no value in between to look for.
            EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const Json& m) {
                return m["bytes_hashed"].get<std::uint64_t>() > 0 &&
                       m["bytes_hashed"].get<std::uint64_t>() < expected_to_hash;
            }));
        }
        // The keys that were there come first, in their order.
        EXPECT_EQ(messages.front().begin().key(), "progress");
    }
}

}  // namespace
}  // namespace tws::test
