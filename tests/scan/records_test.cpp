/*
 * Pins down how scan data is turned into text and JSON, and how a request is read from JSON. Sizes
 * and file records are made from plain numbers, path strings and a status filled in by hand, so no
 * folder is walked. Groups, skipped items and progress are then converted to Json and compared by
 * key order or by their dumped bytes as well as by value, so that moving or renaming a key fails a
 * test. The request tests go the other way: they parse JSON and check either the fields or the
 * text of the error.
 */
#include "scan/records.hpp"
#include "scan/detect.hpp"
#include "scan/scan.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tws {
namespace {

// Zero has a form of its own, without decimals. 1048575 / 1024 is about 1023.999, so it prints as
// 1024.00 and stays in KB. The largest 64-bit value comes to 16.00 EB, so no unit above EB is
// needed.
TEST(FormatSize, TwoDecimalsInStepsOf1024) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases{
        {0, "0 Bytes"},
        {1, "1.00 Bytes"},
        {1023, "1023.00 Bytes"},
        {1024, "1.00 KB"},
        {1152, "1.12 KB"},  // exact tie, rounded to even
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},  // the unit is chosen before rounding
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {std::numeric_limits<std::uint64_t>::max(), "16.00 EB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(format_size(bytes), text) << bytes;
    }
}

TEST(DescribeFile, NameFolderAndExtensionFromThePath) {
    struct Case {
        std::string path, name, folder, extension;
    };
    // The folder of a file directly under the root is "/", while a bare name has an empty one. The
    // extension is what follows the last dot, in upper case. A dot that begins the name starts no
    // extension, and a dot at the end leaves it empty. Upper-casing can lengthen the text: the
    // four letters of "groß" become the five of "GROSS".
    const std::vector<Case> cases{
        {"/data/a.txt", "a.txt", "/data", "TXT"},
        {"/a.txt", "a.txt", "/", "TXT"},
        {"a.txt", "a.txt", "", "TXT"},
        {"/data/.profile", ".profile", "/data", ""},
        {"/data/archive.tar.gz", "archive.tar.gz", "/data", "GZ"},
        {"/data/ends.", "ends.", "/data", ""},
        {"/data/README", "README", "/data", ""},
        {"/data/straße.groß", "straße.groß", "/data", "GROSS"},  // full case mapping
    };
    // One status serves every case, since only the path varies: 1536 / 1024 gives the 1.50 KB
    // expected below.
    os::FileStatus status;
    status.size = 1536;
    for (const auto& c : cases) {
        const Json file = scan::describe_file(c.path, status);
        EXPECT_EQ(file["id"], c.path);
        EXPECT_EQ(file["full_path"], c.path);
        EXPECT_EQ(file["name"], c.name) << c.path;
        EXPECT_EQ(file["path"], c.folder) << c.path;
        EXPECT_EQ(file["extension"], c.extension) << c.path;
        EXPECT_EQ(file["formatted_size"], "1.50 KB");
    }
}

TEST(Records, JsonKeysInTheirFixedOrder) {
    DuplicateGroup group;
    group.files.push_back(scan::describe_file("/d/a.txt", os::FileStatus{}));
    const Json result = ScanResult{{group}, {{"/x", SkipReason::permission_denied}, {"/y", SkipReason::symbolic_link}}};
    // The names are gathered in the order the object yields them, so the comparisons below fail
    // when a key moves, not only when one is missing.
    const auto keys = [](const Json& object) {
        std::vector<std::string> names;
        for (const auto& item : object.items()) names.push_back(item.key());
        return names;
    };
    EXPECT_EQ(keys(result), (std::vector<std::string>{"groups", "skipped_files", "skipped_items"}));
    // Both arrays come from the one list of skipped items, in the same order: this one holds the
    // bare paths, the next adds the reasons.
    EXPECT_EQ(result["skipped_files"], Json::parse(R"(["/x", "/y"])"));
    EXPECT_EQ(result["skipped_items"],
              Json::parse(R"([{"path": "/x", "reason": "permission denied", "reason_code": "permission_denied"},
                              {"path": "/y", "reason": "symbolic link", "reason_code": "symbolic_link"}])"));
    EXPECT_EQ(keys(result["skipped_items"][0]), (std::vector<std::string>{"path", "reason", "reason_code"}));
    EXPECT_EQ(keys(result["groups"][0]),
              (std::vector<std::string>{"id", "group_name", "size_matches", "match_percentage", "comparison_method",
                                        "total_size", "formatted_total_size", "files", "kind_code"}));
    EXPECT_EQ(keys(result["groups"][0]["files"][0]),
              (std::vector<std::string>{"id", "name", "path", "full_path", "size", "formatted_size", "extension",
                                        "modified", "file_id", "status_changed", "protected"}));
    // An unprotected file still has the key, with null as its value, so a reader must test the
    // value and not whether the key is there.
    EXPECT_TRUE(result["groups"][0]["files"][0]["protected"].is_null());
    DuplicateFile kept = scan::describe_file("/d/b.txt", os::FileStatus{});
    kept.protection = os::Protection::repository;
    EXPECT_EQ(Json(kept)["protected"], "repository");
    // The values are given by position, so a new field in the middle would shift those after it.
    // The 5 comes out as 5.0 because progress is written as a floating-point number, and a missing
    // estimate is written as null instead of being left out.
    EXPECT_EQ(Json(ScanProgress{5, "Collecting files... 0 found", 3, 4096, 1024, 6, 2, std::nullopt}).dump(),
              R"({"progress":5.0,"current_file":"Collecting files... 0 found",)"
              R"("files_found":3,"bytes_to_hash":4096,"bytes_hashed":1024,)"
              R"("files_to_open":6,"files_opened":2,"seconds_left":null})");
    EXPECT_EQ(Json(ScanProgress{50, "", 3, 4096, 1024, 6, 2, 12.5})["seconds_left"], 12.5);
}

// The answer as the page has always read it, byte for byte, with the codes
// after the existing keys.
TEST(Records, AnswerKeepsItsBytesWithTheCodesLast) {
    // The match percentage and comparison method in the expected text are not set here: they
    // follow from the kind. The "2 ITEMS" text is written as given, although the group holds no
    // files.
    DuplicateGroup group{.id = "7",
                         .group_name = "a.txt",
                         .size_matches = "2 ITEMS",
                         .kind = GroupKind::size_and_name,
                         .total_size = 3,
                         .formatted_total_size = "3.00 Bytes",
                         .files = {}};
    // The detail is joined to the words of the reason after a colon, while reason_code stays the
    // plain read_error, so code that tells reasons apart can rely on it.
    const Json result = ScanResult{{group}, {{"/x", {SkipReason::read_error, "it changed while it was compared"}}}};
    EXPECT_EQ(result.dump(),
              R"({"groups":[{"id":"7","group_name":"a.txt","size_matches":"2 ITEMS",)"
              R"("match_percentage":"Potentially 90%","comparison_method":"Size & Name Meta Match",)"
              R"("total_size":3,"formatted_total_size":"3.00 Bytes","files":[],"kind_code":"size_and_name"}],)"
              R"("skipped_files":["/x"],"skipped_items":[{"path":"/x",)"
              R"("reason":"read error: it changed while it was compared","reason_code":"read_error"}]})");
}

// Each code beside the words the page has always shown for it.
TEST(Records, EveryKindAndReasonCarriesItsCodeBesideItsWords) {
    const struct {
        GroupKind kind;
        const char* code;
        const char* method;
        const char* percentage;
    } kinds[] = {
        {GroupKind::content, "content", "Byte-by-Byte (SHA-256)", "100%"},
        {GroupKind::size_and_name, "size_and_name", "Size & Name Meta Match", "Potentially 90%"},
        {GroupKind::name_only, "name_only", "Name-Only Match", "Potentially 75%"},
    };
    for (const auto& c : kinds) {
        DuplicateGroup group;
        group.kind = c.kind;
        const Json json = group;
        EXPECT_EQ(json["comparison_method"], c.method);
        EXPECT_EQ(json["match_percentage"], c.percentage);
        // These checks fix the two ends of the object, id first and kind_code last, for each kind.
        // The keys between them are covered by JsonKeysInTheirFixedOrder.
        EXPECT_EQ(json.items().begin().key(), "id");
        EXPECT_EQ(std::prev(json.end()).key(), "kind_code");
        EXPECT_EQ(std::prev(json.end()).value(), c.code);
    }
    const struct {
        SkipReason reason;
        const char* code;
        const char* words;
    } reasons[] = {
        {SkipReason::permission_denied, "permission_denied", "permission denied"},
        {SkipReason::invalid_name, "invalid_name", "name is not valid UTF-8"},
        {SkipReason::vanished, "vanished", "vanished during the scan"},
        {SkipReason::read_error, "read_error", "read error"},
        {SkipReason::trash_folder, "trash_folder", "trash folder"},
        {SkipReason::symbolic_link, "symbolic_link", "symbolic link"},
    };
    for (const auto& c : reasons) {
        EXPECT_EQ(Json(SkippedItem{"/p", c.reason}).dump(),
                  std::string(R"({"path":"/p","reason":")") + c.words + R"(","reason_code":")" + c.code + R"("})");
        // Without a detail the words stand alone, with no colon after them; with one, ": detail"
        // follows.
        EXPECT_EQ(Json(SkippedItem{"/p", {c.reason, "detail"}})["reason"], std::string(c.words) + ": detail");
    }
}

TEST(ParseScanRequest, ReadsAllFourKeys) {
    // The unknown key "extra" is ignored, not refused, and the relative path "b" is kept as
    // written.
    const auto request = parse_scan_request(Json::parse(
        R"({"paths":["/a","b"],"scanType":"deep","scanDepth":"top","allowedExtensions":["jpg"],"extra":1})"));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->paths, (std::vector<std::string>{"/a", "b"}));
    EXPECT_EQ(request->scan_type, ScanType::deep);
    EXPECT_EQ(request->scan_depth, ScanDepth::top);
    EXPECT_EQ(request->allowed_extensions, std::vector<std::string>{"jpg"});
}

TEST(ParseScanRequest, AnUnknownTypeOrDepthSaysWhichTextsAreAccepted) {
    const auto type =
        parse_scan_request(Json::parse(R"({"paths":[],"scanType":"Deep","scanDepth":"all","allowedExtensions":[]})"));
    // This has to be an ASSERT: error() may be read only when the result holds no value.
    ASSERT_FALSE(type.has_value());
    EXPECT_EQ(type.error().message,
              R"(invalid args `scanType` for command `scan_duplicates`: expected "quick" or "deep")");
    // The scan type is valid this time, so that the depth is what gets reported.
    const auto depth = parse_scan_request(
        Json::parse(R"({"paths":[],"scanType":"quick","scanDepth":"top-level","allowedExtensions":[]})"));
    ASSERT_FALSE(depth.has_value());
    EXPECT_EQ(depth.error().message,
              R"(invalid args `scanDepth` for command `scan_duplicates`: expected "all" or "top")");
}

TEST(ParseScanRequest, MissingOrIllTypedKeyNamesCommandAndKey) {
    // Each object but the last breaks a single key, so the error can name only that one. A null
    // counts as ill-typed, and one number among the paths refuses the whole list. The last case is
    // an array, which has none of the keys, and the one reported is paths.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"scanType":"deep","scanDepth":"all","allowedExtensions":[]})", "paths"},
        {R"({"paths":"/a","scanType":"deep","scanDepth":"all","allowedExtensions":[]})", "paths"},
        {R"({"paths":["/a",3],"scanType":"deep","scanDepth":"all","allowedExtensions":[]})", "paths"},
        {R"({"paths":[],"scanDepth":"all","allowedExtensions":[]})", "scanType"},
        {R"({"paths":[],"scanType":null,"scanDepth":"all","allowedExtensions":[]})", "scanType"},
        {R"({"paths":[],"scanType":"deep","scanDepth":1,"allowedExtensions":[]})", "scanDepth"},
        // Only the exact texts count: anything else used to mean quick or all.
        {R"({"paths":[],"scanType":"Deep","scanDepth":"all","allowedExtensions":[]})", "scanType"},
        {R"({"paths":[],"scanType":"","scanDepth":"all","allowedExtensions":[]})", "scanType"},
        {R"({"paths":[],"scanType":"quick","scanDepth":"TOP","allowedExtensions":[]})", "scanDepth"},
        {R"({"paths":[],"scanType":"quick","scanDepth":"all ","allowedExtensions":[]})", "scanDepth"},
        {R"({"paths":[],"scanType":"deep","scanDepth":"all"})", "allowedExtensions"},
        {R"({"paths":[],"scanType":"deep","scanDepth":"all","allowedExtensions":"jpg"})", "allowedExtensions"},
        {R"([])", "paths"},
    };
    for (const auto& [args, key] : cases) {
        const auto request = parse_scan_request(Json::parse(args));
        ASSERT_FALSE(request.has_value()) << args;
        // The backticks are part of the search, so the key must appear quoted as a whole and not
        // merely as a piece of another word.
        EXPECT_NE(request.error().message.find("`" + key + "`"), std::string::npos) << request.error().message;
        EXPECT_NE(request.error().message.find("`scan_duplicates`"), std::string::npos) << request.error().message;
    }
}

}  // namespace
}  // namespace tws
