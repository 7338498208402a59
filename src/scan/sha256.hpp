#pragma once
// SHA-256 of a file's first bytes or of the whole file, through OpenSSL's EVP
// interface with one context and one buffer reused for every file.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tws::scan {

using Digest = std::array<unsigned char, 32>;

struct HeadDigest {
    Digest digest{};
    // The end of the file was met before the head was full: the digest is
    // then the digest of the whole file as well.
    bool whole_file = false;
};

class FileHasher {
public:
    static constexpr std::size_t head_bytes = 4096;
    static constexpr std::size_t chunk_bytes = 64 * 1024;

    FileHasher();
    ~FileHasher();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    // Digest of the first head_bytes (fewer for a shorter file); nullopt when
    // the file cannot be opened or read.
    std::optional<HeadDigest> head(const std::string& path);
    // Digest of every byte up to the end of the file; nullopt as above.
    std::optional<Digest> whole(const std::string& path);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
    std::vector<std::byte> m_buffer;
};

}  // namespace tws::scan
