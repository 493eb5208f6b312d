// The zip container (zip and jar archives, jmod files): the end record, Zip64, the central
// directory, the local headers and each entry's stored or inflated bytes. Every offset and
// size is checked against the file before anything is allocated for it, and the bytes are
// read with positioned reads, so memory follows the central directory and the largest entry
// read, never the archive.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace tessor::archive {

// True when the first bytes (at least 8 of them, or all the file has) begin an archive: a
// zip signature (PK\3\4, or PK\5\6 of an empty archive), or a jmod file's JM\1\0 before one.
bool looksLikeArchive(const std::uint8_t* head, std::size_t n);

enum class ZipStatus {
    Ok,
    DamagedArchive,    // no end record, a central directory outside the file or not filled by its records
    DamagedEntry,      // no local header, data outside the file or overlapping, ...
    Encrypted,
    UnsupportedMethod, // a compression method other than stored (0) and deflated (8)
    CantInflate,       // deflated, and this build has no inflater
    ReadError,         // the system's read failed (errno given)
};

// 48 bytes an entry, about the 46 of its directory record: with the names kept apart, the
// reader's copy of the directory stays within a few bytes an entry of the directory.
struct ZipEntry {
    std::uint32_t nameOffset = 0; // in the names' bytes
    std::uint16_t nameLength = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    bool damaged = false;         // refused by the checks of the directory or the local headers
    std::uint8_t warnings = 0;    // the Warnings found while opening
    std::uint32_t crc = 0;
    // Its modification time in seconds since the epoch: the directory's extended timestamp
    // where it has one, else its DOS date and time, which are local time.
    std::int64_t modified = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    // The local header's offset from the start of the zip (after a jmod header); once the
    // header passed its checks, the data's offset from the start of the file.
    std::uint64_t offset = 0;
};

// A deflated archive inside an archive up to this size is inflated in memory; a larger one
// into a temporary file.
constexpr std::uint64_t MAX_INFLATED_IN_MEMORY = std::uint64_t{64} << 20;

// An owned block of bytes that grows to the largest request and is not cleared.
struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    std::uint8_t* reserve(std::size_t n);
};

// The zip kind: the entries of the central directory, listed in byte order of their names.
class ZipArchive final : public Archive {
public:
    // True when store holds a zip archive (or a jmod file).
    static bool recognizes(const ByteStore& store, int* err);

    // Reads the end record, the central directory and every local header of store: Ok,
    // DamagedArchive, or ReadError.
    Outcome open(const ByteStore& store) override;
    std::size_t count() const override { return byName_.size(); }
    EntryInfo entry(std::size_t k) const override;
    std::size_t find(std::string_view className) const override;
    std::size_t storedOrder(std::size_t k) const override { return byName_[k]; }
    Outcome read(std::size_t k, const std::uint8_t** bytes, std::size_t* n, Warnings* warnings) override;
    // A stored entry is a window on the store, its CRC-32 checked in pieces; a deflated one
    // is inflated as read does, or, larger than MAX_INFLATED_IN_MEMORY, into a temporary file.
    Outcome storeOf(std::size_t k, ByteStore* inner, Warnings* warnings) override;
    ZipArchive() = default;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive() override;

private:
    std::string_view name(std::size_t i) const {
        return {reinterpret_cast<const char*>(names_.data()) + entries_[i].nameOffset, entries_[i].nameLength};
    }
    ZipStatus openZip(const ByteStore& store, int* err);
    ZipStatus readEntry(std::size_t i, const std::uint8_t** bytes, std::size_t* n, Warnings* warnings, int* err);
    ZipStatus checkEntry(const ZipEntry& e) const;
    ZipStatus windowOf(const ZipEntry& e, ByteStore* inner, Warnings* warnings, int* err);
    ZipStatus spillOf(const ZipEntry& e, ByteStore* inner, Warnings* warnings, int* err);
    ZipStatus readDirectory(std::uint64_t offset, std::uint64_t size, int* err);
    ZipStatus scanDirectory(std::uint64_t offset, std::uint64_t size, bool keep, std::uint64_t* nameBytes,
                            std::uint64_t* records, int* err);
    void checkLocalHeaders(std::uint64_t dataEnd);
    bool localHeaderAgrees(std::uint8_t* header, std::size_t nameLength, const ZipEntry& e);
    void findLiveEntries();

    ByteStore store_;
    std::uint64_t base_ = 0; // where the archive begins: after a jmod header or a launcher script
    std::vector<std::uint8_t> names_; // every entry's name, one after the other
    std::vector<ZipEntry> entries_;
    std::vector<std::uint32_t> byName_; // entry indices in listing order
    std::vector<std::uint32_t> live_;   // the class entries a class loader takes, by class name
    Block packed_;           // compressed bytes of the entry being inflated
    Block plain_;            // the entry's bytes
    int spill_ = -1;         // the temporary file of the last entry inflated into one
};

} // namespace tessor::archive
