// A FUSE file system for the tests: every call goes through to a backing
// folder, except a rename that carries flags (RENAME_NOREPLACE,
// RENAME_EXCHANGE), which it answers EINVAL, as some FUSE and network file
// systems do. Identities are the backing files' own (use_ino) and nothing is
// cached, so a test sees every change at once through either side.
//
//   twinsweep_test_fuse BACKING MOUNTPOINT
//
// Runs in the foreground until the mount point is unmounted.

#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Requests resolve their paths against this descriptor, so they reach the backing folder whatever
// the current directory is.
int backing = -1;  // the backing folder, opened once

// The path of a request relative to the backing folder: "/a/b" is "a/b", "/" is ".".
std::string relative(const char* path) { return path[1] == '\0' ? std::string(".") : std::string(path + 1); }

// Turns a system call's result into FUSE's convention, 0 or a negated errno: a failed call with
// ENOENT (2) gives -2. It reads errno, so it has to wrap the call directly, with nothing in
// between that could change it.
int answer(int rc) { return rc < 0 ? -errno : 0; }

// The descriptor that open_file or create_file stored in fh; valid until release_file closes it.
int file_handle(const fuse_file_info* info) { return static_cast<int>(info->fh); }

void* init(fuse_conn_info* /*connection*/, fuse_config* config) {
    // Without use_ino libfuse would replace st_ino with numbers of its own, and an entry's
    // identity would differ between the two sides.
    config->use_ino = 1;
    config->hard_remove = 1;  // an unlinked open file leaves no .fuse_hidden name
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    // The returned pointer would become the private data of later requests; the state here is the
    // global descriptor, so there is none.
    return nullptr;
}

// With an open file the descriptor is asked, which still works after the file's name was removed.
// By path, a link is described itself, not its target.
int get_attributes(const char* path, struct stat* status, fuse_file_info* info) {
    if (info != nullptr) return answer(::fstat(file_handle(info), status));
    return answer(::fstatat(backing, relative(path).c_str(), status, AT_SYMLINK_NOFOLLOW));
}

int read_link(const char* path, char* buffer, size_t size) {
    // readlinkat writes no terminating zero, so one byte is kept back for it. For a target "a.txt"
    // the length is 5 and buffer[5] becomes the end.
    const ssize_t length = ::readlinkat(backing, relative(path).c_str(), buffer, size - 1);
    if (length < 0) return -errno;
    buffer[length] = '\0';
    // FUSE expects 0 here, not the length that readlink returns.
    return 0;
}

// Lists the whole folder in one call: each entry is passed to fill with offset 0, which tells
// libfuse to do the buffering itself, and so the requested offset can be ignored.
int read_folder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t /*offset*/, fuse_file_info* /*info*/,
                fuse_readdir_flags /*flags*/) {
    const int fd = ::openat(backing, relative(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    // On success the stream owns fd and closedir closes it; only when fdopendir fails does fd have
    // to be closed by hand.
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return -ENOMEM;
    }
    while (const dirent* entry = ::readdir(folder)) {
        struct stat status {};
        status.st_ino = entry->d_ino;
        // Only the inode and the file type are known without a stat per entry. DTTOIF shifts the
        // type into the mode's type bits: DT_DIR (4) becomes 0040000, with no permission bits.
        status.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        // A result other than 0 means that the buffer takes no more entries.
        if (fill(buffer, entry->d_name, &status, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    ::closedir(folder);
    return 0;
}

int make_node(const char* path, mode_t mode, dev_t device) {
    return answer(::mknodat(backing, relative(path).c_str(), mode, device));
}

int make_folder(const char* path, mode_t mode) { return answer(::mkdirat(backing, relative(path).c_str(), mode)); }

int remove_file(const char* path) { return answer(::unlinkat(backing, relative(path).c_str(), 0)); }

// AT_REMOVEDIR makes unlinkat act as rmdir, so a folder that is not empty is refused.
int remove_folder(const char* path) { return answer(::unlinkat(backing, relative(path).c_str(), AT_REMOVEDIR)); }

// The target is stored as given, not made relative to the backing folder: it is text that the
// kernel resolves when the link is followed.
int make_symlink(const char* target, const char* path) {
    return answer(::symlinkat(target, backing, relative(path).c_str()));
}

// The flags are refused before anything is touched. A plain rename goes through and replaces an
// existing target, as renameat does.
int rename_entry(const char* from, const char* to, unsigned int flags) {
    if (flags != 0) return -EINVAL;
    return answer(::renameat(backing, relative(from).c_str(), backing, relative(to).c_str()));
}

// With flags 0 linkat does not follow a symbolic link: the new name is for the link itself.
int make_link(const char* from, const char* to) {
    return answer(::linkat(backing, relative(from).c_str(), backing, relative(to).c_str(), 0));
}

int change_mode(const char* path, mode_t mode, fuse_file_info* info) {
    if (info != nullptr) return answer(::fchmod(file_handle(info), mode));
    return answer(::fchmodat(backing, relative(path).c_str(), mode, 0));
}

// An owner or group of -1 leaves that one unchanged, in both calls.
int change_owner(const char* path, uid_t owner, gid_t group, fuse_file_info* info) {
    if (info != nullptr) return answer(::fchown(file_handle(info), owner, group));
    return answer(::fchownat(backing, relative(path).c_str(), owner, group, AT_SYMLINK_NOFOLLOW));
}

int truncate_file(const char* path, off_t size, fuse_file_info* info) {
    if (info != nullptr) return answer(::ftruncate(file_handle(info), size));
    const int fd = ::openat(backing, relative(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    // The result is worked out before the close, which could overwrite errno.
    const int rc = answer(::ftruncate(fd, size));
    ::close(fd);
    return rc;
}

// times holds the access time, then the modification time. The special nanosecond values UTIME_NOW
// and UTIME_OMIT pass through, as both calls understand them.
int set_times(const char* path, const timespec times[2], fuse_file_info* info) {
    if (info != nullptr) return answer(::futimens(file_handle(info), times));
    return answer(::utimensat(backing, relative(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int open_file(const char* path, fuse_file_info* info) {
    const int fd = ::openat(backing, relative(path).c_str(), info->flags | O_CLOEXEC);
    if (fd < 0) return -errno;
    // The descriptor travels in fh to the later calls on this open file, and release_file closes
    // it.
    info->fh = static_cast<uint64_t>(fd);
    return 0;
}

int create_file(const char* path, mode_t mode, fuse_file_info* info) {
    // The mode takes effect as given because main clears the umask.
    const int fd = ::openat(backing, relative(path).c_str(), info->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    info->fh = static_cast<uint64_t>(fd);
    return 0;
}

// pread takes the offset with it, so requests on one descriptor do not depend on a shared file
// position. Fewer bytes than asked, or 0 at the end of the file, is a valid answer.
int read_file(const char* /*path*/, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    const ssize_t got = ::pread(file_handle(info), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int write_file(const char* /*path*/, const char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    const ssize_t put = ::pwrite(file_handle(info), buffer, size, offset);
    return put < 0 ? -errno : static_cast<int>(put);
}

// The backing folder's file system is described whatever the path, so sizes and free space are
// those of the disk below.
int file_system_status(const char* /*path*/, struct statvfs* status) { return answer(::fstatvfs(backing, status)); }

// FUSE calls this once per open, after the last use of the file, so the descriptor is closed
// exactly once.
int release_file(const char* /*path*/, fuse_file_info* info) { return answer(::close(file_handle(info))); }

int sync_file(const char* /*path*/, int data_only, fuse_file_info* info) {
    return answer(data_only != 0 ? ::fdatasync(file_handle(info)) : ::fsync(file_handle(info)));
}

// Operations left null, such as those for extended attributes, are answered by libfuse without
// reaching this program.
fuse_operations operations() {
    fuse_operations ops{};
    ops.init = init;
    ops.getattr = get_attributes;
    ops.readlink = read_link;
    ops.readdir = read_folder;
    ops.mknod = make_node;
    ops.mkdir = make_folder;
    ops.unlink = remove_file;
    ops.rmdir = remove_folder;
    ops.symlink = make_symlink;
    ops.rename = rename_entry;
    ops.link = make_link;
    ops.chmod = change_mode;
    ops.chown = change_owner;
    ops.truncate = truncate_file;
    ops.utimens = set_times;
    ops.open = open_file;
    ops.create = create_file;
    ops.read = read_file;
    ops.write = write_file;
    ops.statfs = file_system_status;
    ops.release = release_file;
    ops.fsync = sync_file;
    return ops;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT\n", argv[0]);
        return 2;
    }
    backing = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backing < 0) {
        std::perror(argv[1]);
        return 1;
    }
    // The kernel has applied the caller's umask already.
    ::umask(0);
    // fuse_main takes modifiable strings, so the arguments live in std::string objects that
    // outlast the call. "-f" keeps the server in this very process, the one its starter waits for,
    // and "-s" handles one request at a time.
    std::string program = argv[0];
    std::string foreground = "-f";
    std::string single_thread = "-s";
    std::string option = "-o";
    std::string name = "fsname=twinsweep-test";
    std::string mountpoint = argv[2];
    char* fuse_argv[] = {program.data(), foreground.data(), single_thread.data(),
                         option.data(),  name.data(),       mountpoint.data()};
    const fuse_operations ops = operations();
    return fuse_main(6, fuse_argv, &ops, nullptr);
}
