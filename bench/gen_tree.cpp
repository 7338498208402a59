// Writes one of the benchmark's file trees, the same bytes for the same kind and seed.
//
// usage: gen_tree media|source|million SEED ROOT
//        gen_tree --plan-digest media|source|million SEED
//
// The plan digest names the bytes a tree would get, so that a kept tree is reused exactly
// as long as the generator would write it the same way.
//
// media:   a few thousand files of 8 KiB to 1.5 MiB in a photo/music/document layout; a
//          third of the files are copies, with same-size decoys and decoys that share
//          their first 4 KiB with another file of the same size.
// source:  about 100k files under 8 KiB in deep folders: projects with their own sources
//          and vendored copies of shared libraries, empty files, and same-size files that
//          share a 4 KiB header.
// million: one million small files in a thousand folders, a tenth of them copies; used to
//          weigh the memory each tool spends per collected file.
//
// Content comes from a seeded generator keyed by a content id, so a copy is written by
// producing the same id again instead of keeping the bytes around.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::uint64_t prefix_size = 4096;
// Raise whenever Writer::fill changes: the plan digest cannot see how bytes are made.
constexpr std::uint64_t content_version = 1;

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next() { return splitmix64(m_state); }

    // Uniform in [low, high], both inclusive.
    std::uint64_t between(std::uint64_t low, std::uint64_t high) { return low + next() % (high - low + 1); }

    bool chance(double probability) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < probability; }

    // Log-uniform in [low, high]: many small files, fewer large ones, as on real disks.
    std::uint64_t log_between(std::uint64_t low, std::uint64_t high) {
        const double unit = static_cast<double>(next() >> 11) * 0x1.0p-53;
        const double value = std::exp(std::log(static_cast<double>(low)) + unit * (std::log(static_cast<double>(high)) -
                                                                                   std::log(static_cast<double>(low))));
        return std::clamp(static_cast<std::uint64_t>(value), low, high);
    }

    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[next() % items.size()];
    }

private:
    std::uint64_t m_state;
};

// What a file holds: the bytes of content `id`, truncated or extended to `size`, with an
// optional one-byte change at `flip_at` (a decoy that agrees with `id` up to that offset).
struct Content {
    std::uint64_t id = 0;
    std::uint64_t size = 0;
    std::uint64_t flip_at = UINT64_MAX;
};

struct Planned {
    std::string path;  // relative to the root
    Content content;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "gen_tree: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

class Writer {
public:
    Writer(std::string root, std::uint64_t seed) : m_root(std::move(root)), m_seed(seed) {}

    void make_dirs(const std::string& relative) {
        if (!m_made_dirs.insert(relative).second) return;
        std::string path = m_root;
        std::size_t start = 0;
        while (start < relative.size()) {
            std::size_t end = relative.find('/', start);
            if (end == std::string::npos) end = relative.size();
            path += '/';
            path.append(relative, start, end - start);
            if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) fail("mkdir " + path);
            start = end + 1;
        }
    }

    void write(const Planned& file) {
        const std::string path = m_root + '/' + file.path;
        const std::size_t slash = file.path.rfind('/');
        if (slash != std::string::npos) make_dirs(file.path.substr(0, slash));
        fill(file.content);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) fail("create " + path);
        std::size_t done = 0;
        while (done < m_buffer.size()) {
            const ssize_t n = ::write(fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                fail("write " + path);
            }
            done += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0) fail("close " + path);
        ++m_files;
        m_bytes += m_buffer.size();
    }

    std::uint64_t files() const { return m_files; }
    std::uint64_t bytes() const { return m_bytes; }

private:
    void fill(const Content& content) {
        m_buffer.resize(content.size);
        std::uint64_t state = m_seed ^ (content.id * 0xd1342543de82ef95ULL);
        std::size_t at = 0;
        for (; at + 8 <= m_buffer.size(); at += 8) {
            const std::uint64_t word = splitmix64(state);
            std::memcpy(m_buffer.data() + at, &word, 8);
        }
        if (at < m_buffer.size()) {
            const std::uint64_t word = splitmix64(state);
            std::memcpy(m_buffer.data() + at, &word, m_buffer.size() - at);
        }
        if (content.flip_at < m_buffer.size()) m_buffer[content.flip_at] ^= 0x5a;
    }

    std::string m_root;
    std::uint64_t m_seed;
    std::vector<unsigned char> m_buffer;
    std::unordered_set<std::string> m_made_dirs;
    std::uint64_t m_files = 0;
    std::uint64_t m_bytes = 0;
};

std::string number(std::uint64_t value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llu", width, static_cast<unsigned long long>(value));
    return text;
}

// Inserts " (n)" before the extension, as browsers and file managers name copies.
std::string copy_name(const std::string& path, int n) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    return stem + " (" + std::to_string(n) + ")" + extension;
}

std::string file_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<Planned> plan_media(Random& random) {
    constexpr std::uint64_t min_size = 8 * 1024;
    constexpr std::uint64_t max_size = 1536 * 1024;
    constexpr int originals = 2000;
    constexpr int same_size_decoys = 150;
    constexpr int prefix_decoys = 100;

    struct Kind {
        const char* folder;
        const char* stem;
        const char* extension;
    };
    const std::vector<Kind> kinds = {
        {"Photos", "IMG_", ".jpg"}, {"Photos", "DSC", ".JPG"},     {"Pictures", "Screenshot_", ".png"},
        {"Music", "track", ".mp3"}, {"Documents", "scan", ".pdf"}, {"Documents", "report", ".docx"},
    };

    std::vector<std::string> folders;
    for (int year = 2016; year <= 2024; ++year) {
        for (int month = 1; month <= 12; month += 1 + static_cast<int>(random.next() % 3)) {
            folders.push_back(std::to_string(year) + "/" + number(month, 2));
        }
    }
    const std::vector<std::string> copy_folders = {
        "Backup/phone-2021",       "Backup/phone-2023", "Backup/old-laptop/Desktop", "Downloads", "Desktop/sort me",
        "USB stick/DCIM/100MEDIA", "Shared/family",
    };

    std::vector<Planned> files;
    std::uint64_t next_id = 1;
    for (int i = 0; i < originals; ++i) {
        const Kind& kind = random.pick(kinds);
        const std::string path = std::string(kind.folder) + "/" + random.pick(folders) + "/" + kind.stem +
                                 number(static_cast<std::uint64_t>(i), 5) + kind.extension;
        files.push_back({path, {next_id++, random.log_between(min_size, max_size)}});
    }
    // Decoys: equal in size to an original but different from the first byte, or equal in
    // size and in the first 4 KiB and different further on, like edited photos.
    for (int i = 0; i < same_size_decoys + prefix_decoys; ++i) {
        const Planned& original = files[random.next() % originals];
        Content content{next_id++, original.content.size};
        if (i >= same_size_decoys) {
            content = original.content;
            content.flip_at = random.between(prefix_size, content.size - 1);
        }
        const std::size_t slash = original.path.rfind('/');
        files.push_back({original.path.substr(0, slash) + "/edited_" + original.path.substr(slash + 1), content});
    }
    // Copies: half as many as the files above, so that they make a third of the tree; some
    // files get several.
    const std::size_t distinct = files.size();
    const std::size_t copies = distinct / 2;
    std::vector<int> copies_made(distinct, 0);
    for (std::size_t i = 0; i < copies; ++i) {
        const std::size_t source = random.next() % distinct;
        const Planned original = files[source];
        const int n = ++copies_made[source];
        const std::string name = random.chance(0.5) ? file_name_of(original.path) : copy_name(original.path, n);
        files.push_back({random.pick(copy_folders) + "/" + number(i % 40, 2) + "/" + name, original.content});
    }
    return files;
}

std::uint64_t source_size(Random& random) {
    if (random.chance(0.03)) return 0;
    return random.log_between(40, 8191);
}

// A folder tree of `count` files below `base`, up to `depth` levels deep.
void plan_source_tree(Random& random, const std::string& base, int count, int depth, std::uint64_t& next_id,
                      std::vector<Planned>& out) {
    static const std::vector<std::string> words = {
        "core",   "util",   "net",    "io",    "parser", "render", "model", "view", "api",    "auth",
        "cache",  "config", "db",     "event", "http",   "image",  "json",  "log",  "math",   "queue",
        "server", "client", "stream", "test",  "text",   "time",   "types", "ui",   "widget", "xml"};
    static const std::vector<std::string> extensions = {".c",  ".h",  ".cpp", ".hpp", ".py",
                                                        ".js", ".ts", ".go",  ".rs",  ".md"};
    static const std::vector<std::string> common_names = {"index.js",   "__init__.py",  "README.md",      "Makefile",
                                                          "LICENSE",    "package.json", "CMakeLists.txt", "mod.rs",
                                                          ".gitignore", "types.d.ts"};

    std::vector<std::string> folders = {base};
    for (int made = 0; made < count;) {
        std::string folder = random.pick(folders);
        // Grow the tree downwards now and then, so that it gets deep paths.
        const auto level = static_cast<int>(std::count(folder.begin(), folder.end(), '/'));
        if (level < depth && random.chance(0.12)) {
            folder += "/" + random.pick(words) + number(random.next() % 20, 0);
            folders.push_back(folder);
        }
        std::string name;
        if (random.chance(0.08)) {
            name = random.pick(common_names);
        } else {
            name = random.pick(words) + "_" + number(static_cast<std::uint64_t>(made), 0) + random.pick(extensions);
        }
        out.push_back({folder + "/" + name, {next_id++, source_size(random)}});
        ++made;
    }
}

std::vector<Planned> plan_source(Random& random) {
    constexpr int libraries = 50;
    constexpr int projects = 40;
    std::uint64_t next_id = 1;

    // Shared libraries exist only as vendored copies inside the projects.
    std::vector<std::vector<Planned>> library_files(libraries);
    for (int i = 0; i < libraries; ++i) {
        plan_source_tree(random, "lib" + number(static_cast<std::uint64_t>(i), 2),
                         static_cast<int>(random.between(100, 500)), 5, next_id,
                         library_files[static_cast<std::size_t>(i)]);
    }

    std::vector<Planned> files;
    for (int p = 0; p < projects; ++p) {
        const std::string project = "project" + number(static_cast<std::uint64_t>(p), 2);
        const std::size_t first_own = files.size();
        plan_source_tree(random, project + "/src", static_cast<int>(random.between(600, 1800)), 9, next_id, files);
        const std::size_t own_end = files.size();
        // Build output copies some of the project's own files.
        for (std::size_t i = first_own; i < own_end; ++i) {
            if (files[i].content.size > 0 && random.chance(0.05)) {
                const Planned copy = files[i];
                files.push_back({project + "/dist/" + copy.path.substr(project.size() + 5), copy.content});
            }
        }
        const auto vendored = random.between(2, 6);
        for (std::uint64_t v = 0; v < vendored; ++v) {
            const auto& library = library_files[random.next() % libraries];
            for (const Planned& file : library) {
                files.push_back({project + "/vendor/" + file.path, file.content});
            }
        }
    }
    // Generated files that share a 4 KiB header and a size and differ further on.
    std::vector<Planned> generated;
    for (int i = 0; i < 400; ++i) {
        const std::uint64_t size = random.between(prefix_size + 1, 8191);
        const Content header{next_id++, size};
        const std::string folder = "project" + number(random.next() % projects, 2) + "/gen";
        for (int k = 0; k < 2; ++k) {
            Content content = header;
            if (k == 1) content.flip_at = random.between(prefix_size, size - 1);
            generated.push_back(
                {folder + "/proto_" + number(static_cast<std::uint64_t>(i), 3) + "_" + std::to_string(k) + ".pb.cc",
                 content});
        }
    }
    files.insert(files.end(), generated.begin(), generated.end());
    return files;
}

std::vector<Planned> plan_million(Random& random) {
    constexpr int folders = 1000;
    constexpr int per_folder = 1000;
    std::vector<Planned> files;
    files.reserve(static_cast<std::size_t>(folders) * per_folder);
    std::uint64_t next_id = 1;
    for (int f = 0; f < folders; ++f) {
        const std::string folder =
            "d" + number(static_cast<std::uint64_t>(f / 100), 2) + "/d" + number(static_cast<std::uint64_t>(f), 4);
        for (int i = 0; i < per_folder; ++i) {
            Content content{next_id++, random.chance(0.01) ? 0 : random.between(1, 1024)};
            if (!files.empty() && random.chance(0.1)) {
                content = files[random.next() % files.size()].content;
            }
            files.push_back({folder + "/f" + number(static_cast<std::uint64_t>(i), 4) + ".dat", content});
        }
    }
    return files;
}

// A plan can name one path twice (a common name picked twice for one folder); later ones get
// a copy number, as a file manager would give them.
void make_paths_unique(std::vector<Planned>& files) {
    std::unordered_set<std::string> taken;
    for (Planned& file : files) {
        if (taken.insert(file.path).second) continue;
        const std::string folder = file.path.substr(0, file.path.rfind('/') + 1);
        for (int n = 2;; ++n) {
            std::string candidate = folder + copy_name(file.path, n);
            if (taken.insert(candidate).second) {
                file.path = std::move(candidate);
                break;
            }
        }
    }
}

std::uint64_t text_hash(std::string_view text, std::uint64_t hash = 0xcbf29ce484222325ULL) {
    // FNV-1a: stable across compilers and runs.
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return hash;
}

std::uint64_t plan_digest(const std::vector<Planned>& files, std::uint64_t seed) {
    std::uint64_t hash = text_hash(std::to_string(content_version) + "/" + std::to_string(seed));
    for (const Planned& file : files) {
        const std::string fields = std::to_string(file.content.id) + " " + std::to_string(file.content.size) + " " +
                                   std::to_string(file.content.flip_at) + "\n";
        hash = text_hash(fields, text_hash(file.path, hash));
    }
    return hash;
}

}  // namespace

int main(int argc, char** argv) {
    const bool digest_only = argc == 4 && std::string_view(argv[1]) == "--plan-digest";
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: gen_tree media|source|million SEED ROOT\n"
                     "       gen_tree --plan-digest media|source|million SEED\n");
        return 2;
    }
    if (digest_only) ++argv;
    const std::string_view kind = argv[1];
    const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
    const std::string root = digest_only ? "" : argv[3];

    // One stream per kind, so that changing one kind's plan leaves the others' bytes alone.
    Random random(seed * 1000003 + text_hash(kind));
    std::vector<Planned> files;
    if (kind == "media") {
        files = plan_media(random);
    } else if (kind == "source") {
        files = plan_source(random);
    } else if (kind == "million") {
        files = plan_million(random);
    } else {
        std::fprintf(stderr, "gen_tree: unknown kind '%s'\n", argv[1]);
        return 2;
    }

    make_paths_unique(files);
    if (digest_only) {
        std::printf("%016llx\n", static_cast<unsigned long long>(plan_digest(files, seed)));
        return 0;
    }

    if (::mkdir(root.c_str(), 0755) != 0) fail("mkdir " + root);
    Writer writer(root, seed);
    for (const Planned& file : files) writer.write(file);
    std::printf("%s: %llu files, %llu bytes\n", argv[1], static_cast<unsigned long long>(writer.files()),
                static_cast<unsigned long long>(writer.bytes()));
    return 0;
}
