// The check every action makes of the entry it opened: each kind of protected
// location refused in its own words, on a fixture tree.

#include "actions/actions.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace tws {
namespace {

using test::TempTree;

// The system's own files stand in a folder of the tree.
class FixtureSystem final : public os::SystemLocations {
public:
    explicit FixtureSystem(std::string folder) : m_folder(std::move(folder)) {}
    [[nodiscard]] os::Protection owner_of(std::string_view real_path) const override {
        return real_path.starts_with(m_folder) ? os::Protection::package : os::Protection::none;
    }

private:
    std::string m_folder;
};

TEST(ProtectionCheck, RefusesEachProtectedLocationInItsOwnWords) {
    TempTree tree("sys/lib.so = 1\nrepo/.git/objects/o = 1\nkeep/a.jpg = 1\nfree/b.jpg = 1\n");
    const std::string system_folder = os::real_path(tree.path("sys")).value();
    const ProtectionCheck check = protection_check(std::make_shared<const os::ProtectedLocations>(
        std::make_shared<FixtureSystem>(system_folder), std::vector<std::string>{tree.path("keep")}));
    const struct {
        const char* path;
        std::string_view refusal;
    } cases[] = {
        {"sys/lib.so", protected_system_message},
        {"repo/.git/objects/o", protected_repository_message},
        {"keep/a.jpg", protected_chosen_message},
        {"free/b.jpg", ""},
    };
    for (const auto& c : cases) {
        os::Folder folder;
        const auto name = folder.open_parent_of(tree.path(c.path));
        ASSERT_TRUE(name) << c.path;
        EXPECT_EQ(check(folder, *name, tree.path(c.path)), c.refusal) << c.path;
    }
    EXPECT_EQ(protection_refusal(os::Protection::system), protected_system_message);
}

}  // namespace
}  // namespace tws
