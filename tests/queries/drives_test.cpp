/*
 * Follows the drive list from mount table to JSON. Fixed mountinfo text goes through
 * os::disk_mounts and hand-made volumes go through drive_list, so both results can be compared
 * exactly. The last test asks the running machine through get_system_drives and can check only
 * what holds on any of them.
 */
#include "queries/queries.hpp"

#include "support/platform.hpp"

#include <gtest/gtest.h>

namespace tws {
namespace {

// Trimmed from real machines: a disk with a btrfs subvolume, a USB stick, a
// stacked mount, and the mounts that are not disks.
constexpr std::string_view mountinfo_fixture = R"(22 28 0:21 / /proc rw,relatime shared:12 - proc proc rw
28 1 0:31 /@ / rw,relatime shared:1 - btrfs /dev/nvme0n1p2 rw,ssd,subvol=/@
30 28 0:31 /@home /home rw,relatime shared:30 - btrfs /dev/nvme0n1p2 rw,ssd,subvol=/@home
31 28 259:1 / /boot/efi rw,relatime shared:31 - vfat /dev/nvme0n1p1 rw,fmask=0077
40 28 0:40 / /tmp rw,nosuid shared:20 - tmpfs tmpfs rw
41 28 7:0 / /snap/core/123 ro,nodev shared:21 - squashfs /dev/loop0 ro
42 28 0:50 / /mnt/share rw,relatime shared:22 - nfs4 server:/export rw
43 28 0:51 / /mnt/smb rw,relatime shared:23 - cifs //server/share rw
44 28 11:0 / /media/me/CDROM ro,nosuid shared:24 - iso9660 /dev/sr0 ro
45 28 1:0 / /mnt/ram rw shared:25 - ext2 /dev/ram0 rw
46 28 252:0 / /mnt/zram rw shared:26 - ext4 /dev/zram0 rw
47 28 0:52 / /home/me/remote rw,nosuid shared:27 - fuse.sshfs me@host:/ rw
48 28 8:17 / /media/me/My\040Stick rw,nosuid shared:28 - exfat /dev/sdb1 rw
49 28 8:33 / /mnt/old rw shared:29 - ext4 /dev/sdc1 rw
50 28 0:53 / /mnt/old rw shared:30 - tmpfs tmpfs rw
51 28 8:49 / /mnt/windows rw shared:31 - fuseblk /dev/sdd1 rw
)";

// Of the sixteen mounts five remain. / and /home share one device but are two mount points, so
// both stay. /mnt/old is a disk covered by a later tmpfs, and as the later mount hides the disk,
// neither is listed.
TEST(Drives, KeepsOneEntryPerMountPointOfALocalDisk) {
    std::vector<std::string> points;
    for (const auto& mount : os::disk_mounts(mountinfo_fixture)) points.push_back(mount.mount_point);
    // mountinfo writes a space as the octal escape \040, which the raw string hands over
    // undecoded; the mount point must come back as "My Stick".
    EXPECT_EQ(points, (std::vector<std::string>{"/", "/home", "/boot/efi", "/media/me/My Stick", "/mnt/windows"}));
    EXPECT_EQ(os::disk_mounts(mountinfo_fixture)[3].source, "/dev/sdb1");
}

TEST(Drives, NamesDrivesByLabelOrMountPointAfterTheHomeFolder) {
    const std::vector<os::Volume> volumes = {
        {"/", "", false, 1000},
        {"/media/stick", "   ", true, 64},
        {"/mnt/data", " Data ", false, 5},
    };
    // The home entry takes no number, so the first volume is drive_0. A label of spaces counts as
    // no label and gives way to the mount point, while " Data " keeps its spaces. Comparing the
    // dumped text pins the order of the keys as well.
    const Json drives = drive_list(std::string("/home/me"), volumes);
    EXPECT_EQ(
        drives.dump(),
        R"j([{"id":"home_dir","name":"User Base Directory","mount_point":"/home/me","is_removable":false,"total_space":0},)j"
        R"j({"id":"drive_0","name":"Drive (/)","mount_point":"/","is_removable":false,"total_space":1000},)j"
        R"j({"id":"drive_1","name":"Drive (/media/stick)","mount_point":"/media/stick","is_removable":true,"total_space":64},)j"
        R"j({"id":"drive_2","name":" Data ","mount_point":"/mnt/data","is_removable":false,"total_space":5}])j");
    EXPECT_EQ(drive_list(std::nullopt, volumes).front().id, "drive_0");
    // Mount points are bytes; what goes into JSON is text.
    const Json latin1 = drive_list(std::nullopt, {{"/mnt/caf\xe9", "", false, 1}});
    // The byte E9 alone is not valid UTF-8, so it becomes the replacement character U+FFFD.
    EXPECT_EQ(latin1[0]["name"], "Drive (/mnt/caf\uFFFD)");
}

TEST(Drives, ThisMachineListsTheHomeFolderThenTheRootFileSystem) {
    const auto drives = get_system_drives();
    ASSERT_GE(drives.size(), 2U);
    EXPECT_EQ(drives[0].id, "home_dir");
    EXPECT_EQ(drives[0].mount_point, *get_home_dir());
    const std::string system_root = test::platform::system_root();
    // The root is looked up by mount point, so its place in the list is not pinned.
    const auto root =
        std::find_if(drives.begin(), drives.end(), [&](const DriveInfo& d) { return d.mount_point == system_root; });
    ASSERT_NE(root, drives.end());
    EXPECT_GT(root->total_space, 0U);
    for (const auto& drive : drives) {
        EXPECT_FALSE(drive.mount_point.starts_with("/proc") || drive.mount_point.starts_with("/dev/shm"))
            << drive.mount_point;
    }
}

}  // namespace
}  // namespace tws
