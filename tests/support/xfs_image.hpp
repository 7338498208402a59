#pragma once
// A small XFS file system, with clones (reflink), in an image file that the
// test makes, loop-mounts and removes again (Linux, as root, with mkfs.xfs
// from xfsprogs). The first mount moves the test process into a mount
// namespace of its own: nothing it mounts is seen outside, and a mount still
// there when the process ends (a failed assertion, a crash) goes with it. A
// mount that cannot be made throws, which fails the test.

#include "support/temp_tree.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace tws::test {

class XfsImage {
public:
    XfsImage();
    ~XfsImage();
    XfsImage(const XfsImage&) = delete;
    XfsImage& operator=(const XfsImage&) = delete;

    // The mount point.
    [[nodiscard]] std::string root() const;
    // A tree of the description on the image; it must go before the image.
    [[nodiscard]] std::unique_ptr<TempTree> tree(std::string_view description) const;

private:
    TempTree m_files;  // the image and the mount point
};

}  // namespace tws::test
