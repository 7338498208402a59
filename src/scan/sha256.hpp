#pragma once
// SHA-256 of a file's first bytes or of the whole file, through the
// platform's hashing with one context and one buffer reused for every file,
// and the side-by-side comparison of two files. Files of one folder read in
// a row are opened relative to that folder.

#include "os/file_reader.hpp"
#include "os/file_status.hpp"
#include "os/sha256.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tws::scan {

using Digest = os::Sha256::Digest;

struct HeadDigest {
    Digest digest{};
    // The end of the file was met before the head was full: the digest is
    // then the digest of the whole file as well.
    bool whole_file = false;
};

// Whether files of one folder share a handle on it (the scan, whose paths
// are real paths), or each path is opened as it is (paths through an opened
// folder's descriptor, whose number the system reuses for another folder).
enum class FolderHandles : unsigned char { shared, none };

class FileHasher {
public:
    static constexpr std::size_t head_bytes = 4096;
    static constexpr std::size_t chunk_bytes = std::size_t{64} * 1024;

    explicit FileHasher(FolderHandles folders = FolderHandles::shared);
    ~FileHasher();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    // Digest of the first head_bytes (fewer for a shorter file); nullopt when
    // the file cannot be opened or read (a link in the last component is not
    // followed), or when, after reading, the open file is no longer the one
    // described by expected (identity, size, modification time).
    std::optional<HeadDigest> head(std::string_view path, const os::FileStatus& expected);
    // Digest of every byte up to the end of the file; nullopt as above.
    std::optional<Digest> whole(std::string_view path, const os::FileStatus& expected);

    // Why the last head() or whole() gave no digest: the errno of the failed
    // open or read, or changed when the file was not the expected one.
    struct Failure {
        int error = 0;
        bool changed = false;
    };
    [[nodiscard]] const Failure& last_failure() const { return m_failure; }

    // Two files of one size read side by side and compared byte by byte:
    // where a size group comes down to two files whose heads agree, equal
    // digests and equal bytes form the same group, and comparing costs far
    // less processor time than hashing both. A file that fails (as whole()
    // fails) has its failure here, and the other is then read to its end,
    // so that both are judged as whole() would judge them. Once the two
    // differ, reading stops; each is then still checked against what was
    // expected.
    struct PairOutcome {
        bool same = false;
        std::optional<Failure> failures[2];
    };
    PairOutcome compare(std::string_view first, const os::FileStatus& first_expected, std::string_view second,
                        const os::FileStatus& second_expected);

private:
    std::optional<os::FileReader> open(std::string_view path);
    Expected<os::FileReader> open_reader(std::string_view path, int* error_code);
    static bool still_expected(const os::FileReader& reader, const os::FileStatus& expected, Failure& failure);

    os::Sha256 m_sha256;
    FolderHandles m_folders;
    os::SiblingReaderOpener m_opener;
    std::vector<std::byte> m_buffer;
    std::vector<std::byte> m_second_buffer;  // made on the first comparison
    Failure m_failure;
};

}  // namespace tws::scan
