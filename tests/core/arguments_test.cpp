#include "core/arguments.hpp"

#include <gtest/gtest.h>

namespace tws {
namespace {

TEST(Arguments, ReadsTypedValuesAndIgnoresExtraKeys) {
    const Json args = Json::parse(R"({"path":"/x","files":["a","b"],"window":"main"})");
    auto path = string_argument(args, "get_path_info", "path");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, "/x");
    auto files = string_list_argument(args, "delete_files", "files");
    ASSERT_TRUE(files);
    EXPECT_EQ(*files, (std::vector<std::string>{"a", "b"}));
}

TEST(Arguments, ErrorsNameTheCommandAndTheKey) {
    const Json args = Json::parse(R"({"files":["a",3],"targetDir":7})");
    const auto missing = string_argument(args, "move_files_to_folder", "path");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "invalid args `path` for command `move_files_to_folder`: missing required key path");

    const auto mistyped = string_argument(args, "move_files_to_folder", "targetDir");
    ASSERT_FALSE(mistyped);
    EXPECT_NE(mistyped.error().message.find("`targetDir` for command `move_files_to_folder`"), std::string::npos);

    const auto bad_element = string_list_argument(args, "delete_files", "files");
    ASSERT_FALSE(bad_element);
    EXPECT_NE(bad_element.error().message.find("`files` for command `delete_files`"), std::string::npos);

    const auto not_object = string_argument(Json::array(), "open_url", "url");
    ASSERT_FALSE(not_object);
    EXPECT_NE(not_object.error().message.find("`url` for command `open_url`"), std::string::npos);
}

}  // namespace
}  // namespace tws
