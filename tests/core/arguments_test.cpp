/*
 * Pins down how the argument readers turn one command's JSON object into typed values, and how
 * they word a refusal. A reader gets the whole object, the command name and one key, and answers
 * with the value or with an error whose message carries that name and key. The file list is the
 * richest case: plain paths and file objects end up in one item type, with a stamp that may be
 * empty and a list of kept copies that may be absent.
 */
#include "core/arguments.hpp"

#include <gtest/gtest.h>

namespace tws {
namespace {

TEST(Arguments, ReadsTypedValuesAndIgnoresExtraKeys) {
    const Json args = Json::parse(R"({"path":"/x","files":["a","b"],"window":"main"})");
    auto path = string_argument(args, "get_path_info", "path");
    // ASSERT leaves the test at once on failure, so the dereference below is reached only when
    // there is a value; EXPECT would run on into it.
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, "/x");
    auto files = string_list_argument(args, "delete_files", "files");
    ASSERT_TRUE(files);
    EXPECT_EQ(*files, (std::vector<std::string>{"a", "b"}));
}

TEST(Arguments, ErrorsNameTheCommandAndTheKey) {
    // The path key is absent, targetDir is a number and files goes wrong only at its second
    // element, so one object serves three different refusals.
    const Json args = Json::parse(R"({"files":["a",3],"targetDir":7})");
    const auto missing = string_argument(args, "move_files_to_folder", "path");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message,
              "invalid args `path` for command `move_files_to_folder`: missing required key path");

    const auto mistyped = string_argument(args, "move_files_to_folder", "targetDir");
    ASSERT_FALSE(mistyped);
    // Only the part that names the key and the command is matched, which leaves the wording of the
    // reason free.
    EXPECT_NE(mistyped.error().message.find("`targetDir` for command `move_files_to_folder`"), std::string::npos);

    const auto bad_element = string_list_argument(args, "delete_files", "files");
    ASSERT_FALSE(bad_element);
    EXPECT_NE(bad_element.error().message.find("`files` for command `delete_files`"), std::string::npos);

    // An array has no keys to look up, yet the answer must still be an error that names the wanted
    // key.
    const auto not_object = string_argument(Json::array(), "open_url", "url");
    ASSERT_FALSE(not_object);
    EXPECT_NE(not_object.error().message.find("`url` for command `open_url`"), std::string::npos);
}

TEST(Arguments, FileListTakesPathsAndFileObjects) {
    const Json args = Json::parse(R"({"files":[
        "/a",
        {"path":"/b"},
        {"path":"/c","size":12,"modified":1700000000.25,"fileId":"2049:77","keptCopies":[
            {"path":"/k1","size":12,"modified":1.5,"fileId":"2049:78"},
            {"path":"/k2"}]},
        {"path":"/d","size":null,"modified":null,"fileId":null,"keptCopies":null},
        {"path":"/e","keptCopies":[]}
    ]})");
    auto files = file_list_argument(args, "delete_files", "files");
    ASSERT_TRUE(files) << files.error().message;
    ASSERT_EQ(files->size(), 5U);
    const auto& items = *files;
    EXPECT_EQ(items[0].path, "/a");
    // A plain path brings no size, time or identity, and its kept copies are absent, which is not
    // the same as an empty list.
    EXPECT_TRUE(items[0].stamp.empty());
    EXPECT_FALSE(items[0].kept_copies);
    EXPECT_EQ(items[1].path, "/b");
    EXPECT_TRUE(items[1].stamp.empty());
    EXPECT_EQ(items[2].stamp.size, 12U);
    // Exact comparison of doubles works here because .25 and .5 are powers of two, so reading the
    // text loses nothing.
    EXPECT_EQ(items[2].stamp.modified, 1700000000.25);
    EXPECT_EQ(items[2].stamp.file_id, "2049:77");
    ASSERT_TRUE(items[2].kept_copies);
    ASSERT_EQ(items[2].kept_copies->size(), 2U);
    EXPECT_EQ((*items[2].kept_copies)[0].path, "/k1");
    EXPECT_EQ((*items[2].kept_copies)[0].stamp.modified, 1.5);
    EXPECT_TRUE((*items[2].kept_copies)[1].stamp.empty());
    // null counts as not given.
    EXPECT_TRUE(items[3].stamp.empty());
    EXPECT_FALSE(items[3].kept_copies);
    // An empty list still asks for the check (which then cannot pass).
    ASSERT_TRUE(items[4].kept_copies);
    EXPECT_TRUE(items[4].kept_copies->empty());
}

TEST(Arguments, PathsWithANulByteAndIllTypedFileObjectsAreRefused) {
    // The NUL is appended as a char; written inside a plain literal it would end the text when the
    // std::string is built from it.
    const std::string nul_path = std::string("/home/victim.txt") + '\0' + "/d/dup.txt";
    const std::string refused = "path contains a NUL byte";
    struct Case {
        Json files;
        std::string detail;
    };
    // Each row pairs a value for files with the reason expected after the fixed prefix. The NUL
    // stands in a second element, in a file object and in a kept copy, so checking only the first
    // element or the outer path would not pass.
    const std::vector<Case> cases = {
        {Json::array({"/ok", nul_path}), refused},
        {Json::array({Json{{"path", nul_path}}}), refused},
        {Json::array({Json{{"path", "/ok"}, {"keptCopies", Json::array({Json{{"path", nul_path}}})}}}), refused},
        {Json::array({Json{{"size", 3}}}), "a file object needs a string \"path\""},
        {Json::array({Json{{"path", "/a"}, {"size", -1}}}), "\"size\" of a file must be a whole number of bytes"},
        {Json::array({Json{{"path", "/a"}, {"size", "12"}}}), "\"size\" of a file must be a whole number of bytes"},
        {Json::array({Json{{"path", "/a"}, {"modified", "today"}}}), "\"modified\" of a file must be a number"},
        {Json::array({Json{{"path", "/a"}, {"fileId", 7}}}), "\"fileId\" of a file must be a string"},
        {Json::array({Json{{"path", "/a"}, {"keptCopies", "/b"}}}), "\"keptCopies\" must be an array of file objects"},
        {Json::array({Json{{"path", "/a"}, {"keptCopies", {"/b"}}}}),
         "\"keptCopies\" must be an array of file objects"},
        {Json::array({3}), "expected an array of paths or file objects, found an element of type number"},
        {"/a", "expected an array of paths or file objects, found string"},
    };
    for (const auto& [files, detail] : cases) {
        const auto parsed = file_list_argument(Json{{"files", files}}, "permanently_delete_files", "files");
        ASSERT_FALSE(parsed) << files.dump();
        EXPECT_EQ(parsed.error().message, "invalid args `files` for command `permanently_delete_files`: " + detail);
    }

    const auto target = path_argument(Json{{"targetDir", nul_path}}, "move_files_to_folder", "targetDir");
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error().message, "invalid args `targetDir` for command `move_files_to_folder`: " + refused);
    EXPECT_EQ(*path_argument(Json{{"path", "/x"}}, "get_path_info", "path"), "/x");
    // The first path is fine: one bad element refuses the whole list, which is not shortened to
    // the good ones.
    const auto paths = path_list_argument(Json{{"paths", {"/a", nul_path}}}, "scan_duplicates", "paths");
    ASSERT_FALSE(paths);
    EXPECT_EQ(paths.error().message, "invalid args `paths` for command `scan_duplicates`: " + refused);
}

}  // namespace
}  // namespace tws
