// The floor of a SHA-256 deep scan: only the work every such scan must do, on as many
// threads as the process may run on (sched_getaffinity), and nothing else.
//
// usage: floor ROOT
//
// 1. Walk ROOT on all threads: each takes a folder, lists it with getdents64 and makes one
//    fstatat per entry (links are not followed); regular files that are not empty are kept.
// 2. Read and hash (SHA-256, OpenSSL EVP) the first 4 KiB of every file whose size another
//    file shares.
// 3. Read and hash the whole of every file whose size and head another file shares (for a
//    file of at most 4 KiB the head is the whole file).
// 4. Count the groups of equal size and whole-file digest.
//
// No checks beyond these: no second look at a file after reading it, no read-ahead hints,
// no order kept. Prints "groups N files M" (M the files in groups) on stdout.

#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

enum { head_bytes = 4096, chunk_bytes = 128 * 1024, listing_bytes = 64 * 1024 };

struct file {
    char* path;
    uint64_t size;
    unsigned char head[32];
    unsigned char whole[32];
};

struct files {
    struct file* items;
    size_t count;
    size_t capacity;
};

static void* checked(void* pointer) {
    if (pointer == NULL) {
        fputs("floor: out of memory\n", stderr);
        exit(1);
    }
    return pointer;
}

static void push_file(struct files* files, char* path, uint64_t size) {
    if (files->count == files->capacity) {
        files->capacity = files->capacity ? files->capacity * 2 : 1024;
        files->items = checked(realloc(files->items, files->capacity * sizeof *files->items));
    }
    files->items[files->count++] = (struct file){.path = path, .size = size};
}

static char* join(const char* folder, const char* name) {
    const size_t a = strlen(folder);
    const size_t b = strlen(name);
    char* path = checked(malloc(a + b + 2));
    memcpy(path, folder, a);
    path[a] = '/';
    memcpy(path + a + 1, name, b + 1);
    return path;
}

// --- the walk: a shared stack of folders, taken by every thread ----------------------------

static pthread_mutex_t walk_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t walk_wakeup = PTHREAD_COND_INITIALIZER;
static char** folders;
static size_t folders_count;
static size_t folders_capacity;
static size_t walkers_busy;

static void push_folder(char* path) {
    pthread_mutex_lock(&walk_lock);
    if (folders_count == folders_capacity) {
        folders_capacity = folders_capacity ? folders_capacity * 2 : 1024;
        folders = checked(realloc(folders, folders_capacity * sizeof *folders));
    }
    folders[folders_count++] = path;
    pthread_cond_signal(&walk_wakeup);
    pthread_mutex_unlock(&walk_lock);
}

// The next folder, or NULL once no thread has one left to list.
static char* pop_folder(int was_busy) {
    pthread_mutex_lock(&walk_lock);
    if (was_busy) --walkers_busy;
    while (folders_count == 0 && walkers_busy > 0) pthread_cond_wait(&walk_wakeup, &walk_lock);
    char* path = NULL;
    if (folders_count > 0) {
        path = folders[--folders_count];
        ++walkers_busy;
    } else {
        pthread_cond_broadcast(&walk_wakeup);
    }
    pthread_mutex_unlock(&walk_lock);
    return path;
}

struct linux_dirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

static void list_folder(const char* path, struct files* found, char* listing) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    for (;;) {
        const long got = syscall(SYS_getdents64, fd, listing, listing_bytes);
        if (got <= 0) break;
        for (long at = 0; at < got;) {
            const struct linux_dirent64* entry = (const struct linux_dirent64*)(listing + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            struct stat st;
            if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                push_folder(join(path, name));
            } else if (S_ISREG(st.st_mode) && st.st_size > 0) {
                push_file(found, join(path, name), (uint64_t)st.st_size);
            }
        }
    }
    close(fd);
}

// --- reading and hashing ---------------------------------------------------------------------

struct worker {
    pthread_t thread;
    struct files found;  // the walk's
    EVP_MD_CTX* context;
    unsigned char* buffer;
};

static const EVP_MD* sha256;
static struct file** jobs;  // of the phase at hand
static size_t jobs_count;
static atomic_size_t jobs_next;
static int whole_phase;

static void hash_file(struct worker* self, struct file* file) {
    const int fd = open(file->path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    unsigned char* digest = whole_phase ? file->whole : file->head;
    memset(digest, 0, 32);
    if (fd < 0) return;
    EVP_DigestInit_ex(self->context, sha256, NULL);
    uint64_t left = whole_phase ? UINT64_MAX : head_bytes;
    while (left > 0) {
        const size_t want = left < chunk_bytes ? (size_t)left : chunk_bytes;
        const ssize_t got = read(fd, self->buffer, want);
        if (got <= 0) break;
        EVP_DigestUpdate(self->context, self->buffer, (size_t)got);
        left -= (uint64_t)got;
    }
    unsigned int length = 0;
    EVP_DigestFinal_ex(self->context, digest, &length);
    close(fd);
}

static void* work(void* argument) {
    struct worker* self = argument;
    if (jobs == NULL) {
        char* listing = checked(malloc(listing_bytes));
        char* path = pop_folder(0);
        while (path != NULL) {
            list_folder(path, &self->found, listing);
            free(path);
            path = pop_folder(1);
        }
        free(listing);
        return NULL;
    }
    for (;;) {
        const size_t index = atomic_fetch_add(&jobs_next, 1);
        if (index >= jobs_count) return NULL;
        hash_file(self, jobs[index]);
    }
}

static void run_phase(struct worker* workers, int threads) {
    atomic_store(&jobs_next, 0);
    for (int i = 1; i < threads; ++i) pthread_create(&workers[i].thread, NULL, work, &workers[i]);
    work(&workers[0]);
    for (int i = 1; i < threads; ++i) pthread_join(workers[i].thread, NULL);
}

// --- grouping --------------------------------------------------------------------------------

static int by_size(const void* a, const void* b) {
    const struct file* x = *(struct file* const*)a;
    const struct file* y = *(struct file* const*)b;
    return x->size < y->size ? -1 : x->size > y->size;
}

static int by_size_and_head(const void* a, const void* b) {
    const int order = by_size(a, b);
    return order ? order : memcmp((*(struct file* const*)a)->head, (*(struct file* const*)b)->head, 32);
}

static int by_size_and_whole(const void* a, const void* b) {
    const int order = by_size(a, b);
    return order ? order : memcmp((*(struct file* const*)a)->whole, (*(struct file* const*)b)->whole, 32);
}

static int largest_first(const void* a, const void* b) { return by_size(b, a); }

static int by_path(const void* a, const void* b) {
    return strcmp((*(struct file* const*)a)->path, (*(struct file* const*)b)->path);
}

typedef int (*same_fn)(const struct file*, const struct file*);

static int same_size(const struct file* a, const struct file* b) { return a->size == b->size; }
static int same_head(const struct file* a, const struct file* b) {
    return a->size == b->size && memcmp(a->head, b->head, 32) == 0;
}
static int same_whole(const struct file* a, const struct file* b) {
    return a->size == b->size && memcmp(a->whole, b->whole, 32) == 0;
}

// Sorts the files and keeps those of runs of two or more equal neighbours;
// the files kept, and in runs (when given) the number of runs.
static size_t keep_equal(struct file** items, size_t count, int (*order)(const void*, const void*), same_fn same,
                         size_t* runs) {
    qsort(items, count, sizeof *items, order);
    size_t out = 0;
    size_t found = 0;
    for (size_t begin = 0; begin < count;) {
        size_t end = begin + 1;
        while (end < count && same(items[begin], items[end])) ++end;
        if (end - begin > 1) {
            ++found;
            for (size_t i = begin; i < end; ++i) items[out++] = items[i];
        }
        begin = end;
    }
    if (runs != NULL) *runs = found;
    return out;
}

static void hash_all(struct worker* workers, int threads, struct file** files, size_t count, int whole) {
    jobs = files;
    jobs_count = count;
    whole_phase = whole;
    run_phase(workers, threads);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: floor ROOT\n", stderr);
        return 2;
    }
    cpu_set_t allowed;
    int threads = 1;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) threads = CPU_COUNT(&allowed);
    if (threads < 1) threads = 1;
    sha256 = EVP_MD_fetch(NULL, "SHA256", NULL);
    if (sha256 == NULL) return 1;
    struct worker* workers = checked(calloc((size_t)threads, sizeof *workers));
    for (int i = 0; i < threads; ++i) {
        workers[i].context = checked(EVP_MD_CTX_new());
        workers[i].buffer = checked(malloc(chunk_bytes));
    }

    char* root = checked(strdup(argv[1]));
    const size_t root_length = strlen(root);
    if (root_length > 1 && root[root_length - 1] == '/') root[root_length - 1] = 0;
    push_folder(root);
    run_phase(workers, threads);

    size_t count = 0;
    for (int i = 0; i < threads; ++i) count += workers[i].found.count;
    struct file** items = checked(malloc((count ? count : 1) * sizeof *items));
    size_t at = 0;
    for (int i = 0; i < threads; ++i) {
        for (size_t k = 0; k < workers[i].found.count; ++k) items[at++] = &workers[i].found.items[k];
    }

    // Heads in the order of their paths, folder by folder.
    count = keep_equal(items, count, by_size, same_size, NULL);
    struct file** order = checked(malloc((count ? count : 1) * sizeof *order));
    memcpy(order, items, count * sizeof *items);
    qsort(order, count, sizeof *order, by_path);
    hash_all(workers, threads, order, count, 0);

    // Whole files where heads agree, largest first so that the threads end together.
    count = keep_equal(items, count, by_size_and_head, same_head, NULL);
    size_t whole_count = 0;
    for (size_t i = 0; i < count; ++i) {
        if (items[i]->size <= head_bytes) {
            memcpy(items[i]->whole, items[i]->head, 32);
        } else {
            order[whole_count++] = items[i];
        }
    }
    qsort(order, whole_count, sizeof *order, largest_first);
    hash_all(workers, threads, order, whole_count, 1);

    size_t groups = 0;
    const size_t kept = keep_equal(items, count, by_size_and_whole, same_whole, &groups);
    printf("groups %zu files %zu\n", groups, kept);
    return 0;
}
