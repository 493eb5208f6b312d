// Reading the zip container: end record, Zip64 records, central directory, local headers,
// and each entry's bytes, with the checks on every offset and size before anything is
// allocated for them.
#include "archive/zip.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "archive/inflate.h"

namespace tessor::archive {

namespace {

constexpr std::size_t END_RECORD = 22;          // the end of central directory record
constexpr std::size_t MAX_COMMENT = 65535;
constexpr std::size_t ZIP64_LOCATOR = 20;
constexpr std::size_t ZIP64_END_RECORD = 56;
constexpr std::size_t DIRECTORY_RECORD = 46;
constexpr std::size_t LOCAL_HEADER = 30;
constexpr std::uint64_t JMOD_HEADER = 4;
// Deflate writes at most 258 bytes from one bit pair: no stream inflates beyond this ratio.
constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;
constexpr std::uint32_t SATURATED32 = 0xFFFFFFFFu;
constexpr std::uint16_t SATURATED16 = 0xFFFFu;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32; }

bool signature(const std::uint8_t* p, std::uint8_t a, std::uint8_t b) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == a && p[3] == b;
}

// The Zip64 extended information (tag 1) of a directory record: the saturated fields, in
// their order (size, compressed size, local offset). False when the field is missing or short.
bool readZip64Extra(const std::uint8_t* extra, std::size_t n, ZipEntry& e, bool needSize, bool needPacked,
                    bool needOffset) {
    std::size_t at = 0;
    while (at + 4 <= n) {
        const std::uint16_t tag = le16(extra + at);
        const std::uint16_t len = le16(extra + at + 2);
        if (at + 4 + len > n)
            return false;
        if (tag == 1) {
            const std::uint8_t* p = extra + at + 4;
            std::size_t left = len;
            auto take = [&](std::uint64_t& v) {
                if (left < 8)
                    return false;
                v = le64(p);
                p += 8;
                left -= 8;
                return true;
            };
            return (!needSize || take(e.size)) && (!needPacked || take(e.compressedSize)) &&
                   (!needOffset || take(e.offset));
        }
        at += 4 + len;
    }
    return false;
}

} // namespace

bool looksLikeArchive(const std::uint8_t* head, std::size_t n) {
    auto zipAt = [&](std::size_t at) {
        return n >= at + 4 && (signature(head + at, 3, 4) || signature(head + at, 5, 6));
    };
    if (zipAt(0))
        return true;
    return n >= 8 && head[0] == 'J' && head[1] == 'M' && head[2] == 1 && head[3] == 0 && zipAt(JMOD_HEADER);
}

std::uint8_t* Block::reserve(std::size_t n) {
    if (n > capacity || !bytes) {
        bytes.reset();
        capacity = 0;
        bytes.reset(new std::uint8_t[n == 0 ? 1 : n]);
        capacity = n;
    }
    return bytes.get();
}

ZipStatus ZipArchive::openZip(const ByteStore& store, int* err) {
    store_ = store;
    names_.clear();
    entries_.clear();
    byName_.clear();
    *err = 0;
    std::uint8_t head[8] = {};
    const std::size_t headSize = store.size < sizeof head ? static_cast<std::size_t>(store.size) : sizeof head;
    if (!store.readAt(0, head, headSize, err))
        return *err ? ZipStatus::ReadError : ZipStatus::DamagedArchive;
    base_ = headSize >= 8 && head[0] == 'J' && head[1] == 'M' ? JMOD_HEADER : 0;
    if (store.size < base_ + END_RECORD)
        return ZipStatus::DamagedArchive;

    // The end record: the last signature in the final 64 KiB + 22 bytes whose comment fits.
    const std::uint64_t zipSize = store.size - base_;
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(zipSize, MAX_COMMENT + END_RECORD));
    std::vector<std::uint8_t> tail(tailSize);
    const std::uint64_t tailStart = store.size - tailSize;
    if (!store.readAt(tailStart, tail.data(), tailSize, err))
        return *err ? ZipStatus::ReadError : ZipStatus::DamagedArchive;
    std::size_t at = tailSize - END_RECORD + 1;
    bool found = false;
    while (at-- > 0) {
        if (signature(&tail[at], 5, 6) && at + END_RECORD + le16(&tail[at + 20]) <= tailSize) {
            found = true;
            break;
        }
    }
    if (!found)
        return ZipStatus::DamagedArchive;
    const std::uint8_t* end = &tail[at];
    const std::uint64_t endAt = tailStart + at; // in the file
    std::uint64_t disk = le16(end + 4), directoryDisk = le16(end + 6);
    std::uint64_t onDisk = le16(end + 8), records = le16(end + 10);
    std::uint64_t directorySize = le32(end + 12), directoryOffset = le32(end + 16);
    std::uint64_t directoryLimit = endAt; // the directory ends before the records after it

    // Zip64: a locator just before the end record points at the Zip64 end record, whose
    // fields stand for the saturated ones and must agree with the others.
    if (endAt >= base_ + ZIP64_LOCATOR) {
        std::uint8_t loc[ZIP64_LOCATOR];
        if (!store.readAt(endAt - ZIP64_LOCATOR, loc, sizeof loc, err))
            return *err ? ZipStatus::ReadError : ZipStatus::DamagedArchive;
        if (signature(loc, 6, 7)) {
            const std::uint64_t recordOffset = le64(loc + 8);
            if (le32(loc + 4) != 0 || le32(loc + 16) > 1)
                return ZipStatus::DamagedArchive;
            const std::uint64_t locatorAt = endAt - ZIP64_LOCATOR;
            if (recordOffset > locatorAt - base_ || locatorAt - base_ - recordOffset < ZIP64_END_RECORD)
                return ZipStatus::DamagedArchive;
            std::uint8_t z[ZIP64_END_RECORD];
            if (!store.readAt(base_ + recordOffset, z, sizeof z, err))
                return *err ? ZipStatus::ReadError : ZipStatus::DamagedArchive;
            if (!signature(z, 6, 6))
                return ZipStatus::DamagedArchive;
            const std::uint64_t z64[6] = {le32(z + 16), le32(z + 20), le64(z + 24), le64(z + 32), le64(z + 40), le64(z + 48)};
            std::uint64_t* fields[6] = {&disk, &directoryDisk, &onDisk, &records, &directorySize, &directoryOffset};
            const std::uint64_t saturated[6] = {SATURATED16, SATURATED16, SATURATED16, SATURATED16, SATURATED32, SATURATED32};
            for (int k = 0; k < 6; ++k) {
                if (*fields[k] == saturated[k])
                    *fields[k] = z64[k];
                else if (*fields[k] != z64[k])
                    return ZipStatus::DamagedArchive; // the two records disagree
            }
            directoryLimit = base_ + recordOffset;
        }
    }
    if (disk != 0 || directoryDisk != 0 || onDisk != records)
        return ZipStatus::DamagedArchive; // several disks
    if (directoryOffset > directoryLimit - base_ || directorySize > directoryLimit - base_ - directoryOffset)
        return ZipStatus::DamagedArchive; // the directory lies outside the file
    if (records > directorySize / DIRECTORY_RECORD)
        return ZipStatus::DamagedArchive; // more records than the directory could hold
    ZipStatus s = readDirectory(base_ + directoryOffset, directorySize, records, err);
    if (s != ZipStatus::Ok)
        return s;
    checkLocalHeaders(base_ + directoryOffset);

    byName_.resize(entries_.size());
    for (std::uint32_t i = 0; i < byName_.size(); ++i)
        byName_[i] = i;
    std::stable_sort(byName_.begin(), byName_.end(), [this](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
    return ZipStatus::Ok;
}

namespace {

// The directory's bytes through a window of positioned reads: a record (at most 46 bytes and
// three fields of up to 65,535) is always whole in the window when asked for.
class DirectoryWindow {
public:
    DirectoryWindow(const ByteStore& store, std::uint64_t at, std::uint64_t size)
        : store_(store), at_(at), end_(at + size), bytes_(WINDOW) {}
    // n bytes at the cursor, or null when the directory ends first (*err set on a read error).
    const std::uint8_t* need(std::size_t n, int* err) {
        if (fill_ - pos_ < n) {
            std::memmove(bytes_.data(), bytes_.data() + pos_, fill_ - pos_);
            fill_ -= pos_;
            pos_ = 0;
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(bytes_.size() - fill_, end_ - at_));
            if (fill_ + want < n)
                return nullptr;
            if (!store_.readAt(at_, bytes_.data() + fill_, want, err))
                return nullptr;
            at_ += want;
            fill_ += want;
        }
        return bytes_.data() + pos_;
    }
    void advance(std::size_t n) { pos_ += n; }
    bool atEnd() const { return pos_ == fill_ && at_ == end_; }

private:
    static constexpr std::size_t WINDOW = 256 * 1024;
    const ByteStore& store_;
    std::uint64_t at_, end_;
    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0, fill_ = 0;
};

} // namespace

// Two passes over the directory: the first checks its records and counts their names' bytes,
// the second keeps the entries and the names in memory of exactly that size.
ZipStatus ZipArchive::readDirectory(std::uint64_t offset, std::uint64_t size, std::uint64_t records, int* err) {
    std::uint64_t nameBytes = 0;
    ZipStatus s = scanDirectory(offset, size, records, false, &nameBytes, err);
    if (s != ZipStatus::Ok)
        return s;
    if (nameBytes > UINT32_MAX)
        return ZipStatus::DamagedArchive;
    names_.resize(static_cast<std::size_t>(nameBytes));
    entries_.reserve(static_cast<std::size_t>(records));
    return scanDirectory(offset, size, records, true, &nameBytes, err);
}

ZipStatus ZipArchive::scanDirectory(std::uint64_t offset, std::uint64_t size, std::uint64_t records, bool keep,
                                    std::uint64_t* nameBytes, int* err) {
    DirectoryWindow window(store_, offset, size);
    std::uint64_t names = 0;
    for (std::uint64_t r = 0; r < records; ++r) {
        const std::uint8_t* p = window.need(DIRECTORY_RECORD, err);
        if (p == nullptr || !signature(p, 1, 2))
            return *err ? ZipStatus::ReadError : ZipStatus::DamagedArchive;
        const std::size_t nameLength = le16(p + 28), extraLength = le16(p + 30), commentLength = le16(p + 32);
        const std::size_t recordSize = DIRECTORY_RECORD + nameLength + extraLength + commentLength;
        p = window.need(recordSize, err);
        if (p == nullptr)
            return *err ? ZipStatus::ReadError : ZipStatus::DamagedArchive;
        if (keep) {
            ZipEntry e;
            e.flags = le16(p + 8);
            e.method = le16(p + 10);
            e.crc = le32(p + 16);
            e.compressedSize = le32(p + 20);
            e.size = le32(p + 24);
            e.offset = le32(p + 42);
            e.nameOffset = static_cast<std::uint32_t>(names);
            e.nameLength = static_cast<std::uint16_t>(nameLength);
            if (nameLength > 0)
                std::memcpy(names_.data() + names, p + DIRECTORY_RECORD, nameLength);
            const bool needSize = e.size == SATURATED32, needPacked = e.compressedSize == SATURATED32,
                       needOffset = e.offset == SATURATED32;
            if ((needSize || needPacked || needOffset) &&
                !readZip64Extra(p + DIRECTORY_RECORD + nameLength, extraLength, e, needSize, needPacked, needOffset))
                e.damaged = true; // its Zip64 field is missing
            entries_.push_back(e);
        }
        names += nameLength;
        window.advance(recordSize);
    }
    if (!window.atEnd())
        return ZipStatus::DamagedArchive; // the count says fewer records than there are
    *nameBytes = names;
    return ZipStatus::Ok;
}

// In file order, every entry's local header must be there, name the entry and agree with its
// record, and its data must lie before the directory and after the entry before it: of two
// that overlap, the later one is refused.
void ZipArchive::checkLocalHeaders(std::uint64_t dataEnd) {
    std::vector<std::uint32_t> byOffset(entries_.size());
    for (std::uint32_t i = 0; i < byOffset.size(); ++i)
        byOffset[i] = i;
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return entries_[a].offset < entries_[b].offset; });
    std::vector<std::uint8_t> header(LOCAL_HEADER + 65535);
    std::uint64_t taken = base_; // everything before this belongs to an earlier entry
    for (std::uint32_t i : byOffset) {
        ZipEntry& e = entries_[i];
        if (e.damaged)
            continue;
        if (e.offset > dataEnd - base_ || base_ + e.offset < taken ||
            dataEnd - base_ - e.offset < LOCAL_HEADER + e.nameLength) {
            e.damaged = true;
            continue;
        }
        const std::uint64_t at = base_ + e.offset;
        int err = 0;
        if (!store_.readAt(at, header.data(), LOCAL_HEADER + e.nameLength, &err) || !signature(header.data(), 3, 4) ||
            le16(&header[26]) != e.nameLength ||
            (e.nameLength > 0 && std::memcmp(&header[LOCAL_HEADER], names_.data() + e.nameOffset, e.nameLength) != 0) ||
            le16(&header[8]) != e.method) {
            e.damaged = true;
            continue;
        }
        if (!(e.flags & 8)) {
            // Without a data descriptor the local header carries the sizes and the CRC too.
            const std::uint32_t packed = le32(&header[18]), plain = le32(&header[22]);
            if (le32(&header[14]) != e.crc || (packed != SATURATED32 && packed != e.compressedSize) ||
                (plain != SATURATED32 && plain != e.size)) {
                e.damaged = true;
                continue;
            }
        }
        const std::uint64_t data = at + LOCAL_HEADER + e.nameLength + le16(&header[28]);
        if (data > dataEnd || e.compressedSize > dataEnd - data) {
            e.damaged = true; // the data runs into the directory or past the file
            continue;
        }
        e.offset = data;
        taken = data + e.compressedSize;
    }
}

ZipStatus ZipArchive::readEntry(std::size_t i, const std::uint8_t** bytes, std::size_t* n, int* err) {
    const ZipEntry& e = entries_[i];
    *err = 0;
    if (e.flags & 1)
        return ZipStatus::Encrypted;
    if (e.method != 0 && e.method != 8)
        return ZipStatus::UnsupportedMethod;
    if (e.damaged)
        return ZipStatus::DamagedEntry;
    if (e.method == 0 ? e.compressedSize != e.size : e.size > MAX_DEFLATE_RATIO * e.compressedSize)
        return ZipStatus::DamagedEntry;
    if (e.size > SIZE_MAX / 2)
        return ZipStatus::DamagedEntry;
    if (e.method == 8 && !canInflate())
        return ZipStatus::CantInflate;
    const std::size_t size = static_cast<std::size_t>(e.size);
    std::uint8_t* plain = plain_.reserve(size);
    if (e.method == 0) {
        if (!store_.readAt(e.offset, plain, size, err))
            return *err ? ZipStatus::ReadError : ZipStatus::DamagedEntry;
    } else {
        const std::size_t packedSize = static_cast<std::size_t>(e.compressedSize);
        std::uint8_t* packed = packed_.reserve(packedSize);
        if (!store_.readAt(e.offset, packed, packedSize, err))
            return *err ? ZipStatus::ReadError : ZipStatus::DamagedEntry;
        if (!inflateExactly(packed, packedSize, plain, size))
            return ZipStatus::DamagedEntry;
    }
    if (crc32(plain, size) != e.crc)
        return ZipStatus::DamagedEntry;
    *bytes = plain;
    *n = size;
    return ZipStatus::Ok;
}

namespace {

Outcome outcomeOf(ZipStatus s, int err, const ZipEntry& e) {
    switch (s) {
    case ZipStatus::Ok: return {};
    case ZipStatus::DamagedArchive: return {Status::DamagedArchive, 0, {}};
    case ZipStatus::DamagedEntry: return {Status::DamagedEntry, 0, {}};
    case ZipStatus::Encrypted: return {Status::Unsupported, 0, "encrypted"};
    case ZipStatus::UnsupportedMethod: return {Status::Unsupported, 0, "method " + std::to_string(e.method)};
    case ZipStatus::CantInflate: return {Status::CantInflate, 0, {}};
    case ZipStatus::ReadError: return {Status::ReadError, err, {}};
    }
    return {Status::DamagedEntry, 0, {}};
}

bool endsWithClass(std::string_view name) {
    constexpr std::string_view suffix = ".class";
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

} // namespace

bool ZipArchive::recognizes(const ByteStore& store, int* err) {
    std::uint8_t head[8] = {};
    const std::size_t n = store.size < sizeof head ? static_cast<std::size_t>(store.size) : sizeof head;
    return store.readAt(0, head, n, err) && looksLikeArchive(head, n);
}

Outcome ZipArchive::open(const ByteStore& store) {
    int err = 0;
    return outcomeOf(openZip(store, &err), err, ZipEntry{});
}

EntryInfo ZipArchive::entry(std::size_t k) const {
    const std::string_view n = name(byName_[k]);
    return {n, endsWithClass(n) ? n : std::string_view{}, 0};
}

std::size_t ZipArchive::find(std::string_view className) const {
    // The last of equal names: byName_ keeps them in central-directory order.
    auto it = std::upper_bound(byName_.begin(), byName_.end(), className,
                               [this](std::string_view key, std::uint32_t i) { return key < name(i); });
    if (it != byName_.begin() && name(*(it - 1)) == className)
        return static_cast<std::size_t>(it - 1 - byName_.begin());
    return count();
}

Outcome ZipArchive::read(std::size_t k, const std::uint8_t** bytes, std::size_t* n, Warnings* warnings) {
    (void)warnings;
    int err = 0;
    const std::size_t i = byName_[k];
    return outcomeOf(readEntry(i, bytes, n, &err), err, entries_[i]);
}

} // namespace tessor::archive
