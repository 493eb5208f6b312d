// What the driver knows of an archive, whatever its kind (zip with jar and jmod, and others to
// come): it recognises its bytes, opens them, hands out its entries in listing order with their
// names, finds the one a class loader would load for a name, and reads one entry's bytes. Every
// failure and every oddity is an Outcome; one function of the driver turns it into its line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tessor::archive {

// Where an archive's bytes come from: a descriptor read with pread, or bytes in memory.
struct ByteStore {
    int fd = -1;
    const std::uint8_t* mem = nullptr; // used when fd < 0
    std::uint64_t size = 0;
    std::uint64_t origin = 0; // where the bytes begin in fd (an archive stored inside another)
    // The file's first headSize bytes when they were read already: reads within them are
    // served from here (a look at the magic number costs no system call).
    const std::uint8_t* head = nullptr;
    std::size_t headSize = 0;
    // n bytes at off into dst: false when they are not all there (*err: errno, or 0 when the
    // file ends first).
    bool readAt(std::uint64_t off, std::uint8_t* dst, std::size_t n, int* err) const;
};

enum class Status : std::uint8_t {
    Ok,
    // Errors: the archive, or the entry, is not listed.
    DamagedArchive, // the archive's index cannot be found or read
    DamagedEntry,   // the entry's bytes cannot be found or decoded
    Unsupported,    // a way of storing the entry that is not read (detail: "method 14", "encrypted")
    CantInflate,    // deflated, and this build has no inflater
    ReadError,      // the system's read failed (error: errno)
    // Warnings: the entry is listed after its lines, in this order.
    ClassUnderDirectoryName, // stored as "p/A.class/", found by a class loader for "p/A.class"
    Shadowed,                // a later entry of the same name is the one a class loader takes
    LocalHeaderDiffers,      // the zip's local header disagrees with the central directory
    CrcMismatch,             // the bytes do not have the CRC-32 the archive gives
};
constexpr Status FIRST_WARNING = Status::ClassUnderDirectoryName;
constexpr Status LAST_WARNING = Status::CrcMismatch;

// A set of warnings, one bit each.
using Warnings = std::uint32_t;
constexpr Warnings warningBit(Status s) {
    return Warnings{1} << (static_cast<unsigned>(s) - static_cast<unsigned>(FIRST_WARNING));
}

struct Outcome {
    Status status = Status::Ok;
    int error = 0;      // errno, for ReadError
    std::string detail; // for Unsupported, the way the entry is stored
    bool ok() const { return status == Status::Ok; }
};

struct EntryInfo {
    std::string_view name;      // as the archive stores it: "ARCHIVE!/NAME" in every line
    std::string_view className; // what a class loader finds it by, ending in ".class"; empty
                                // when the entry is no class (it is passed over)
    Warnings warnings = 0;      // what is odd about it, known once the archive is open
    std::uint64_t size = 0;     // its bytes' declared size, where the kind gives one ahead
    bool timed = false;         // the kind keeps a time of its own for each entry (a zip does)
    std::int64_t modified = 0;  // then: its modification time, in seconds since the epoch
};

class Archive {
public:
    virtual ~Archive() = default;
    // Reads the archive's index from store, which must stay valid while the archive is used.
    virtual Outcome open(const ByteStore& store) = 0;
    // The entries in listing order: byte order of their names, equal names in the archive's
    // own order.
    virtual std::size_t count() const = 0;
    virtual EntryInfo entry(std::size_t k) const = 0;
    // The entry (its place in listing order) that a class loader gets for className
    // ("p/A.class"), or count() when there is none.
    virtual std::size_t find(std::string_view className) const = 0;
    // Where entry k stands in the archive's own order (a zip's central directory): a class
    // loader that takes the last of several names in that order needs it.
    virtual std::size_t storedOrder(std::size_t k) const { return k; }
    // The bytes of entry k, valid until the next read. Warnings found while reading are added
    // to *warnings; the outcome is Ok or the error that keeps the entry from being listed.
    virtual Outcome read(std::size_t k, const std::uint8_t** bytes, std::size_t* n, Warnings* warnings) = 0;
    // The bytes of entry k as a store of their own, for an entry that may be an archive
    // itself, valid until the next read: where the kind can, a window on this archive's store
    // (nothing is held in memory); otherwise the entry's bytes as read.
    virtual Outcome storeOf(std::size_t k, ByteStore* inner, Warnings* warnings);
};

// The entry named exactly name (the last of equal names, as a class loader takes it), in
// listing order, or a.count(): the entries stand in byte order of their names.
std::size_t entryNamed(const Archive& a, std::string_view name);

// Archives stored inside archives are listed down to this depth (an archive inside a file
// argument's archive is at depth 1).
constexpr int MAX_ARCHIVE_NESTING = 8;
// Every entry read inside the archives of a file argument's archive together (inner archives,
// their classes and their other entries) comes to at most this many times its size: one
// level of deflate's bound, so that archives deflated inside archives cannot multiply it.
constexpr std::uint64_t MAX_NESTED_RATIO = 1032;

// An archive of the kind that store holds, not yet opened, or null when store holds none (it
// is then read as a class file). *err is set when the store could not be read.
std::unique_ptr<Archive> archiveKindOf(const ByteStore& store, int* err);

} // namespace tessor::archive
