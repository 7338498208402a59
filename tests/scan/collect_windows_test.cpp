// The collection on what only Windows has: each volume's recycle bin folder,
// whatever the case of its name.

#include "collect_fixture.hpp"

#include <gtest/gtest.h>

namespace tws::test {
namespace {

TEST(Collect, RecycleBinFoldersAreNeverCollected) {
    const TempTree tree(R"(
        vol/$Recycle.Bin/S-1-5-21-1000/$RA1B2C3.txt = 1
        vol/deep/er/$RECYCLE.BIN/S-1-5-18/$RX.txt = 1
        vol/RECYCLER/S-1-5-21/old.txt = 1
        vol/Recycle.Bin/kept.txt = 1
        vol/$Recycle.Bin.old/kept.txt = 1
        vol/own.txt = 1
    )");
    struct Case {
        std::vector<std::string> roots;
        Collected expected;
    };
    const std::vector<Case> cases{
        {{""}, {{"vol/$Recycle.Bin.old/kept.txt", "vol/Recycle.Bin/kept.txt", "vol/own.txt"}, {}}},
        // A recycle bin given as a root, or a root inside one, says why it yields nothing.
        {{"vol/$Recycle.Bin", "vol/own.txt"}, {{"vol/own.txt"}, {"vol/$Recycle.Bin: trash folder"}}},
        {{"vol/deep/er/$RECYCLE.BIN/S-1-5-18/$RX.txt"},
         {{}, {"vol/deep/er/$RECYCLE.BIN/S-1-5-18/$RX.txt: trash folder"}}},
        {{"vol/recycler"}, {{}, {"vol/recycler: trash folder"}}},
    };
    for (const auto& c : cases) {
        const Collected got = collect(tree, c.roots);
        EXPECT_EQ(sorted(got.files), c.expected.files) << ::testing::PrintToString(c.roots);
        EXPECT_EQ(got.skipped, c.expected.skipped) << ::testing::PrintToString(c.roots);
    }
}

}  // namespace
}  // namespace tws::test
