// The archive kinds, and the positioned reads they all read through.
#include "archive/archive.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "archive/image.h"
#include "archive/zip.h"

namespace tessor::archive {

namespace {

// Each kind: whether a store holds one, and a fresh archive of that kind.
struct Kind {
    bool (*recognizes)(const ByteStore& store, int* err);
    std::unique_ptr<Archive> (*make)();
};

template <class A> std::unique_ptr<Archive> make() { return std::make_unique<A>(); }

constexpr Kind kinds[] = {
    // The image first: its magic number decides, while a zip is found by an end record that
    // a resource of an image may hold too.
    {&ImageArchive::recognizes, &make<ImageArchive>},
    {&ZipArchive::recognizes, &make<ZipArchive>},
};

} // namespace

bool ByteStore::readAt(std::uint64_t off, std::uint8_t* dst, std::size_t n, int* err) const {
    *err = 0;
    if (off > size || n > size - off)
        return false;
    if (n == 0)
        return true;
    if (fd < 0 || (origin == 0 && n <= headSize && off <= headSize - n)) {
        std::memcpy(dst, (fd < 0 ? mem : head) + off, n);
        return true;
    }
    while (n > 0) {
        const ssize_t got = ::pread(fd, dst, n, static_cast<off_t>(origin + off));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *err = errno;
            return false;
        }
        if (got == 0)
            return false; // the file became shorter
        dst += got;
        off += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

std::size_t entryNamed(const Archive& a, std::string_view name) {
    std::size_t lo = 0, hi = a.count();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (a.entry(mid).name <= name)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo > 0 && a.entry(lo - 1).name == name ? lo - 1 : a.count();
}

Outcome Archive::storeOf(std::size_t k, ByteStore* inner, Warnings* warnings) {
    const std::uint8_t* bytes = nullptr;
    std::size_t n = 0;
    Outcome o = read(k, &bytes, &n, warnings);
    if (o.ok())
        *inner = ByteStore{-1, bytes, n, 0, nullptr, 0};
    return o;
}

std::unique_ptr<Archive> archiveKindOf(const ByteStore& store, int* err) {
    *err = 0;
    for (const Kind& k : kinds) {
        if (k.recognizes(store, err))
            return k.make();
        if (*err != 0)
            return nullptr;
    }
    return nullptr;
}

} // namespace tessor::archive
