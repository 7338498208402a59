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

    // Digest of the first head_bytes (fewer for a shorter file); an error
    // when the file cannot be opened or read (a link in the last component is
    // not followed: is_link), or when, after reading, the open file is no
    // longer the one described by expected (identity, size, modification
    // time): see changed_while_read.
    Expected<HeadDigest> head(std::string_view path, const os::FileStatus& expected);
    // Digest of every byte up to the end of the file; an error as above.
    Expected<Digest> whole(std::string_view path, const os::FileStatus& expected);

    // Whether a failure of head(), whole() or compare() is a file that was
    // read but was no longer the one expected, rather than a system's
    // failure to open or read it.
    [[nodiscard]] static bool changed_while_read(const Error& failure) {
        return failure.code == 0 && failure.is(ErrorCondition::changed_meanwhile);
    }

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
        std::array<std::optional<Error>, 2> failures;
    };
    PairOutcome compare(std::string_view first, const os::FileStatus& first_expected, std::string_view second,
                        const os::FileStatus& second_expected);

private:
    Expected<os::FileReader> open(std::string_view path);
    Expected<os::FileReader> open_reader(std::string_view path);
    static Status still_expected(const os::FileReader& reader, const os::FileStatus& expected);
    Status finish(const os::FileReader& reader, const os::FileStatus& expected, Digest& digest);

    os::Sha256 m_sha256;
    FolderHandles m_folders;
    os::SiblingReaderOpener m_opener;
    std::vector<std::byte> m_buffer;
    std::vector<std::byte> m_second_buffer;  // made on the first comparison
};

}  // namespace tws::scan
