// Reading the zip container: end record, Zip64 records, central directory, local headers,
// and each entry's bytes, with the checks on every offset and size before anything is
// allocated for them.
#include "archive/zip.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

#include "archive/inflate.h"
#include "archive/inflate_stream.h"
#include "base/tempfile.h"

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

// The modification time of a directory record: the extended timestamp field's (tag 0x5455,
// its flags' bit 0 telling the modification time is there) where the extra field has one,
// else the record's DOS date and time, taken as local time.
std::int64_t entryTime(std::uint16_t dosTime, std::uint16_t dosDate, const std::uint8_t* extra, std::size_t n) {
    for (std::size_t at = 0; at + 4 <= n;) {
        const std::uint16_t tag = le16(extra + at);
        const std::uint16_t len = le16(extra + at + 2);
        if (at + 4 + len > n)
            break;
        if (tag == 0x5455 && len >= 5 && (extra[at + 4] & 1))
            return static_cast<std::int32_t>(le32(extra + at + 5));
        at += 4 + len;
    }
    std::tm t{};
    t.tm_year = 80 + (dosDate >> 9);
    t.tm_mon = ((dosDate >> 5) & 0x0f) - 1;
    t.tm_mday = dosDate & 0x1f;
    t.tm_hour = dosTime >> 11;
    t.tm_min = (dosTime >> 5) & 0x3f;
    t.tm_sec = (dosTime & 0x1f) * 2;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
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

namespace {

// The end record as a class loader's zip reader finds it, with the Zip64 end record's fields
// in place of its own where that record is there and agrees.
struct EndRecord {
    std::uint64_t at = 0;              // where the directory ends: the (Zip64) end record
    std::uint64_t records = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0; // from the start of the archive
};

bool signatureAt(const ByteStore& store, std::uint64_t at, std::uint8_t a, std::uint8_t b, int* err) {
    std::uint8_t sig[4];
    return store.readAt(at, sig, sizeof sig, err) && signature(sig, a, b);
}

// Scanning back from the end of the file over the longest comment's reach: the first end
// record whose comment ends exactly at the end of the file, or else whose central directory
// and first local header begin with their signatures (bytes after an archive, an archive
// within an archive's comment). False when there is none (or on a read error, *err).
bool findEndRecord(const ByteStore& store, EndRecord* end, int* err) {
    *err = 0;
    if (store.size < END_RECORD)
        return false;
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(store.size, MAX_COMMENT + END_RECORD));
    std::vector<std::uint8_t> tail(tailSize);
    const std::uint64_t tailStart = store.size - tailSize;
    if (!store.readAt(tailStart, tail.data(), tailSize, err))
        return false;
    std::size_t at = tailSize - END_RECORD + 1;
    while (at-- > 0) {
        const std::uint8_t* p = &tail[at];
        if (!signature(p, 5, 6))
            continue;
        const std::uint64_t endAt = tailStart + at;
        end->at = endAt;
        end->records = le16(p + 10);
        end->directorySize = le32(p + 12);
        end->directoryOffset = le32(p + 16);
        if (endAt + END_RECORD + le16(p + 20) != store.size) {
            if (end->directorySize > endAt || end->directoryOffset > endAt - end->directorySize)
                continue;
            const std::uint64_t directoryAt = endAt - end->directorySize;
            if (!signatureAt(store, directoryAt, 1, 2, err) ||
                !signatureAt(store, directoryAt - end->directoryOffset, 3, 4, err)) {
                if (*err != 0)
                    return false;
                continue;
            }
        }
        break;
    }
    if (at == static_cast<std::size_t>(-1))
        return false;
    // Zip64: a locator just before the end record names the Zip64 end record by its place in
    // the file; its fields are taken when each agrees with the end record's or stands for a
    // saturated one. Anything else leaves the end record as it is.
    std::uint8_t loc[ZIP64_LOCATOR], z[ZIP64_END_RECORD];
    if (end->at < ZIP64_LOCATOR || !store.readAt(end->at - ZIP64_LOCATOR, loc, sizeof loc, err) || !signature(loc, 6, 7))
        return *err == 0;
    const std::uint64_t recordAt = le64(loc + 8);
    if (!store.readAt(recordAt, z, sizeof z, err) || !signature(z, 6, 6))
        return *err == 0;
    const std::uint64_t records = le64(z + 32), size = le64(z + 40), offset = le64(z + 48);
    if ((size != end->directorySize && end->directorySize != SATURATED32) ||
        (offset != end->directoryOffset && end->directoryOffset != SATURATED32) ||
        (records != end->records && end->records != SATURATED16))
        return true;
    end->at = recordAt;
    end->records = records;
    end->directorySize = size;
    end->directoryOffset = offset;
    return true;
}

std::string_view classNameOf(std::string_view name, std::uint64_t size, bool* underDirectory) {
    constexpr std::string_view suffix = ".class";
    *underDirectory = false;
    if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
        return name;
    // "p/A.class/" with data is what a class loader reads for p/A.class when no entry has that
    // exact name.
    if (size > 0 && name.size() > suffix.size() && name.back() == '/' &&
        name.substr(name.size() - 1 - suffix.size(), suffix.size()) == suffix) {
        *underDirectory = true;
        return name.substr(0, name.size() - 1);
    }
    return {};
}

} // namespace

ZipStatus ZipArchive::openZip(const ByteStore& store, int* err) {
    store_ = store;
    names_.clear();
    entries_.clear();
    byName_.clear();
    live_.clear();
    EndRecord end;
    if (!findEndRecord(store, &end, err))
        return *err ? ZipStatus::ReadError : ZipStatus::DamagedArchive;
    if (end.at == 0)
        return ZipStatus::Ok; // an end record alone: the empty archive
    if (end.directorySize > end.at)
        return ZipStatus::DamagedArchive; // the directory would begin before the file
    const std::uint64_t directoryAt = end.at - end.directorySize;
    if (end.directoryOffset > directoryAt)
        return ZipStatus::DamagedArchive; // the archive would begin before the file
    // The archive begins where the directory's offset says, counted back from where the
    // directory is: data in front of it (a launcher script, a jmod header) is passed over.
    base_ = directoryAt - end.directoryOffset;
    if (end.records > end.directorySize / DIRECTORY_RECORD)
        return ZipStatus::DamagedArchive; // more records than the directory could hold
    ZipStatus s = readDirectory(directoryAt, end.directorySize, err);
    if (s != ZipStatus::Ok)
        return s;
    checkLocalHeaders(directoryAt);

    byName_.resize(entries_.size());
    for (std::uint32_t i = 0; i < byName_.size(); ++i)
        byName_[i] = i;
    std::stable_sort(byName_.begin(), byName_.end(), [this](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
    findLiveEntries();
    return ZipStatus::Ok;
}

// Of the class entries found by one class name, a class loader takes the last with that exact
// name, else the last stored under the directory name: every other one is shadowed. live_
// holds the taken ones' places in listing order, in byte order of their class names.
void ZipArchive::findLiveEntries() {
    struct Candidate {
        std::string_view className;
        std::uint32_t k; // place in listing order
        bool underDirectory;
    };
    std::vector<Candidate> all;
    for (std::uint32_t k = 0; k < byName_.size(); ++k) {
        ZipEntry& e = entries_[byName_[k]];
        bool under = false;
        const std::string_view cn = classNameOf(name(byName_[k]), e.size, &under);
        if (cn.empty())
            continue;
        if (under)
            e.warnings |= warningBit(Status::ClassUnderDirectoryName);
        all.push_back({cn, k, under});
    }
    // Within one class name: exact names before the others, each in central-directory order
    // (listing order keeps it among equal names), so the taken one is the last of its group's
    // first part.
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        return a.className != b.className ? a.className < b.className : !a.underDirectory && b.underDirectory;
    });
    for (std::size_t from = 0; from < all.size();) {
        std::size_t to = from + 1, exact = all[from].underDirectory ? 0 : 1;
        while (to < all.size() && all[to].className == all[from].className) {
            exact += all[to].underDirectory ? 0 : 1;
            ++to;
        }
        const std::size_t taken = exact > 0 ? from + exact - 1 : to - 1;
        for (std::size_t i = from; i < to; ++i)
            if (i != taken)
                entries_[byName_[all[i].k]].warnings |= warningBit(Status::Shadowed);
        live_.push_back(all[taken].k);
        from = to;
    }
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
    std::uint64_t left() const { return (fill_ - pos_) + (end_ - at_); }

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
ZipStatus ZipArchive::readDirectory(std::uint64_t offset, std::uint64_t size, int* err) {
    std::uint64_t nameBytes = 0, records = 0;
    ZipStatus s = scanDirectory(offset, size, false, &nameBytes, &records, err);
    if (s != ZipStatus::Ok)
        return s;
    if (nameBytes > UINT32_MAX)
        return ZipStatus::DamagedArchive;
    names_.resize(static_cast<std::size_t>(nameBytes));
    entries_.reserve(static_cast<std::size_t>(records));
    return scanDirectory(offset, size, true, &nameBytes, &records, err);
}

// The directory holds as many records as fit in its size, whatever the end record's count
// says (a class loader's reader counts them so too), and nothing else.
ZipStatus ZipArchive::scanDirectory(std::uint64_t offset, std::uint64_t size, bool keep, std::uint64_t* nameBytes,
                                    std::uint64_t* records, int* err) {
    DirectoryWindow window(store_, offset, size);
    std::uint64_t names = 0, count = 0;
    while (window.left() >= DIRECTORY_RECORD) {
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
            e.modified = entryTime(le16(p + 12), le16(p + 14), p + DIRECTORY_RECORD + nameLength, extraLength);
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
        ++count;
        window.advance(recordSize);
    }
    if (window.left() != 0)
        return ZipStatus::DamagedArchive; // bytes after the last record
    *nameBytes = names;
    *records = count;
    return ZipStatus::Ok;
}

// In file order, every entry's local header must be there and its data must lie before the
// directory and after the entry before it: of two that overlap, the later one is refused. Of
// the local header only the signature and the lengths of its name and extra field place the
// data; a name, method, flags, CRC or sizes that disagree with the directory are a warning.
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
        int err = 0;
        if (e.offset > dataEnd - base_ || base_ + e.offset < taken || dataEnd - base_ - e.offset < LOCAL_HEADER ||
            !store_.readAt(base_ + e.offset, header.data(), LOCAL_HEADER, &err) || !signature(header.data(), 3, 4)) {
            e.damaged = true;
            continue;
        }
        const std::uint64_t at = base_ + e.offset;
        const std::size_t nameLength = le16(&header[26]);
        const std::uint64_t data = at + LOCAL_HEADER + nameLength + le16(&header[28]);
        if (data > dataEnd || e.compressedSize > dataEnd - data) {
            e.damaged = true; // the data runs into the directory or past the file
            continue;
        }
        if (!localHeaderAgrees(header.data(), nameLength, e))
            e.warnings |= warningBit(Status::LocalHeaderDiffers);
        e.offset = data;
        taken = data + e.compressedSize;
    }
}

// The local header h (its name still to be read, nameLength bytes after it) against e's record.
// With a data descriptor the header's CRC and sizes may be zero; a saturated size is in its
// Zip64 field; extra fields differ between the two places as zip tools write them.
bool ZipArchive::localHeaderAgrees(std::uint8_t* h, std::size_t nameLength, const ZipEntry& e) {
    if (le16(h + 6) != e.flags || le16(h + 8) != e.method || nameLength != e.nameLength)
        return false;
    const std::uint32_t crc = le32(h + 14), packed = le32(h + 18), plain = le32(h + 22);
    const bool zeroes = (e.flags & 8) && crc == 0 && packed == 0 && plain == 0;
    if (!zeroes && (crc != e.crc || (packed != SATURATED32 && packed != e.compressedSize) ||
                    (plain != SATURATED32 && plain != e.size)))
        return false;
    int err = 0;
    return nameLength == 0 ||
           (store_.readAt(base_ + e.offset + LOCAL_HEADER, h + LOCAL_HEADER, nameLength, &err) &&
            std::memcmp(h + LOCAL_HEADER, names_.data() + e.nameOffset, nameLength) == 0);
}

// Whether entry e can be read at all, from what the directory and its local header say.
ZipStatus ZipArchive::checkEntry(const ZipEntry& e) const {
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
    return ZipStatus::Ok;
}

ZipStatus ZipArchive::readEntry(std::size_t i, const std::uint8_t** bytes, std::size_t* n, Warnings* warnings,
                                int* err) {
    const ZipEntry& e = entries_[i];
    *err = 0;
    if (const ZipStatus s = checkEntry(e); s != ZipStatus::Ok)
        return s;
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
        *warnings |= warningBit(Status::CrcMismatch); // a class loader does not check it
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

} // namespace

// A zip signature first (the archive may still be damaged), or else an end record found as
// a class loader's reader finds it: whatever the first bytes, unless they are a class file's.
bool ZipArchive::recognizes(const ByteStore& store, int* err) {
    std::uint8_t head[8] = {};
    const std::size_t n = store.size < sizeof head ? static_cast<std::size_t>(store.size) : sizeof head;
    if (!store.readAt(0, head, n, err))
        return false;
    if (looksLikeArchive(head, n))
        return true;
    if (n >= 4 && head[0] == 0xCA && head[1] == 0xFE && head[2] == 0xBA && head[3] == 0xBE)
        return false;
    EndRecord end;
    return findEndRecord(store, &end, err);
}

Outcome ZipArchive::open(const ByteStore& store) {
    int err = 0;
    return outcomeOf(openZip(store, &err), err, ZipEntry{});
}

EntryInfo ZipArchive::entry(std::size_t k) const {
    const ZipEntry& e = entries_[byName_[k]];
    const std::string_view n = name(byName_[k]);
    bool under = false;
    return {n, classNameOf(n, e.size, &under), e.warnings, e.size, true, e.modified};
}

std::size_t ZipArchive::find(std::string_view className) const {
    bool under = false;
    auto it = std::lower_bound(live_.begin(), live_.end(), className, [&](std::uint32_t k, std::string_view key) {
        return classNameOf(name(byName_[k]), entries_[byName_[k]].size, &under) < key;
    });
    if (it != live_.end() && classNameOf(name(byName_[*it]), entries_[byName_[*it]].size, &under) == className)
        return *it;
    return count();
}

Outcome ZipArchive::read(std::size_t k, const std::uint8_t** bytes, std::size_t* n, Warnings* warnings) {
    int err = 0;
    const std::size_t i = byName_[k];
    return outcomeOf(readEntry(i, bytes, n, warnings, &err), err, entries_[i]);
}

// The stored entry e as a window on the store. When it holds an archive its bytes are read
// in pieces of a bounded size for their CRC-32, and are not kept.
ZipStatus ZipArchive::windowOf(const ZipEntry& e, ByteStore* inner, Warnings* warnings, int* err) {
    *inner = store_;
    inner->size = e.size;
    inner->head = nullptr;
    inner->headSize = 0;
    if (store_.fd < 0)
        inner->mem = store_.mem + e.offset;
    else
        inner->origin = store_.origin + e.offset;
    if (!recognizes(*inner, err))
        return *err != 0 ? ZipStatus::ReadError : ZipStatus::Ok; // what it holds is no concern then
    constexpr std::size_t PIECE = 1 << 20;
    std::uint8_t* piece = packed_.reserve(PIECE);
    std::uint32_t crc = 0;
    for (std::uint64_t at = 0; at < e.size;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(PIECE, e.size - at));
        if (!store_.readAt(e.offset + at, piece, n, err))
            return *err ? ZipStatus::ReadError : ZipStatus::DamagedEntry;
        crc = crc32(piece, n, crc);
        at += n;
    }
    if (crc != e.crc)
        *warnings |= warningBit(Status::CrcMismatch);
    return ZipStatus::Ok;
}

// The deflated entry e inflated into a temporary file, which stays open until the next one.
ZipStatus ZipArchive::spillOf(const ZipEntry& e, ByteStore* inner, Warnings* warnings, int* err) {
    if (spill_ >= 0)
        ::close(spill_);
    spill_ = openTemporaryFile();
    if (spill_ < 0) {
        *err = errno;
        return ZipStatus::ReadError;
    }
    std::uint32_t crc = 0;
    switch (inflateToFile(store_, e.offset, e.compressedSize, spill_, e.size, &crc, err)) {
    case StreamResult::Ok: break;
    case StreamResult::Damaged: return ZipStatus::DamagedEntry;
    case StreamResult::ReadError:
    case StreamResult::WriteError: return ZipStatus::ReadError;
    }
    if (crc != e.crc)
        *warnings |= warningBit(Status::CrcMismatch);
    *inner = ByteStore{};
    inner->fd = spill_;
    inner->size = e.size;
    return ZipStatus::Ok;
}

ZipArchive::~ZipArchive() {
    if (spill_ >= 0)
        ::close(spill_);
}

Outcome ZipArchive::storeOf(std::size_t k, ByteStore* inner, Warnings* warnings) {
    const std::size_t i = byName_[k];
    const ZipEntry& e = entries_[i];
    if (e.method != 0 && e.size <= MAX_INFLATED_IN_MEMORY) {
        const Outcome o = Archive::storeOf(k, inner, warnings);
        packed_ = Block{}; // the compressed copy is done with while the inner archive is listed
        return o;
    }
    int err = 0;
    ZipStatus s = checkEntry(e);
    if (s == ZipStatus::Ok)
        s = e.method == 0 ? windowOf(e, inner, warnings, &err) : spillOf(e, inner, warnings, &err);
    return outcomeOf(s, err, e);
}

} // namespace tessor::archive
