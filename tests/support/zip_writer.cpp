// Writing zip archives record by record, little-endian, as the format lays them out.
#include "support/zip_writer.h"

namespace testing_support {

namespace {

// Appends the n low bytes of v, lowest first, and drops the higher ones: v = 0x1234 with n = 2
// gives 34 12.
void le(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void append(Bytes& b, const std::string& more) { b.insert(b.end(), more.begin(), more.end()); }

// The fixed part takes 30 bytes, so the name starts at zipfield::LOCAL_NAME. A field added or
// resized here moves the offsets that tests patch through zipfield.
Bytes local(const std::string& name, unsigned flags, unsigned method, std::uint32_t crc, std::uint32_t packed,
            std::uint32_t size, const Bytes& extra) {
    Bytes b = {'P', 'K', 3, 4};
    le(b, 20, 2);
    le(b, flags, 2);
    le(b, method, 2);
    le(b, 0, 4); // time and date
    le(b, crc, 4);
    le(b, packed, 4);
    le(b, size, 4);
    le(b, name.size(), 2);
    le(b, extra.size(), 2);
    append(b, name);
    append(b, extra);
    return b;
}

// The fixed part takes 46 bytes, with the local header's offset as its last field, at 42. That
// offset counts from the start of the zip, not from the start of the file.
Bytes central(const std::string& name, unsigned flags, unsigned method, std::uint32_t crc, std::uint32_t packed,
              std::uint32_t size, std::uint32_t offset, const Bytes& extra) {
    Bytes b = {'P', 'K', 1, 2};
    le(b, 20, 2);
    le(b, 20, 2);
    le(b, flags, 2);
    le(b, method, 2);
    le(b, 0, 4);
    le(b, crc, 4);
    le(b, packed, 4);
    le(b, size, 4);
    le(b, name.size(), 2);
    le(b, extra.size(), 2);
    le(b, 0, 2); // comment
    le(b, 0, 2); // disk
    le(b, 0, 2);
    le(b, 0, 4);
    le(b, offset, 4);
    append(b, name);
    append(b, extra);
    return b;
}

} // namespace

// CRC-32 computed bit by bit with the reflected polynomial, without a table. Empty data gives 0,
// since the start value and the final inversion cancel out.
std::uint32_t zipCrc(const Bytes& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t byte : data) {
        c ^= byte;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

Bytes deflateStored(const Bytes& data) {
    Bytes b;
    std::size_t at = 0;
    // The loop runs at least once, so empty data still gives a final block: 01 00 00 FF FF. A
    // block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, and only the
    // second carries the final bit.
    do {
        const std::size_t n = data.size() - at < 65535 ? data.size() - at : 65535;
        b.push_back(at + n == data.size() ? 1 : 0); // BFINAL, BTYPE 00
        le(b, n, 2);
        le(b, ~n & 0xFFFF, 2);
        b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    return b;
}

// The patch functions overwrite in place through at(), so an offset beyond the archive throws
// std::out_of_range and the vector never grows.
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    for (int i = 0; i < 2; ++i)
        b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
void put64(Bytes& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get32(const Bytes& b, std::size_t at) {
    // The top byte is widened to unsigned before its shift, because 0x80 or more shifted by 24
    // would not fit in a signed int.
    return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16) |
           static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

Bytes localHeader(const std::string& name, unsigned method, std::uint32_t crc, std::uint32_t packed, std::uint32_t size) {
    return local(name, 0, method, crc, packed, size, {});
}
Bytes centralRecord(const std::string& name, unsigned method, std::uint32_t crc, std::uint32_t packed,
                    std::uint32_t size, std::uint32_t offset) {
    return central(name, 0, method, crc, packed, size, offset, {});
}
Bytes endRecord(unsigned records, std::uint32_t directorySize, std::uint32_t directoryOffset) {
    Bytes b = {'P', 'K', 5, 6};
    le(b, 0, 4);
    le(b, records, 2);
    le(b, records, 2);
    le(b, directorySize, 4);
    le(b, directoryOffset, 4);
    le(b, 0, 2);
    return b;
}

Bytes writeZip(const std::vector<ZipMember>& members, const ZipOptions& options, ZipLayout* layout) {
    ZipLayout l;
    Bytes b = options.header;
    // Offsets written into the archive are relative to base, while those in the layout count from
    // the file's first byte. With a 4-byte header the first member has offset 0 in its central
    // record and 4 in l.local.
    const std::size_t base = b.size();
    Bytes directory;
    const std::uint32_t sat = 0xFFFFFFFFu;
    for (const ZipMember& m : members) {
        const Bytes stored = m.deflate ? deflateStored(m.data) : m.data;
        const unsigned method = m.deflate ? 8 : 0;
        const unsigned flags = m.descriptor ? 8 : 0;
        const std::uint32_t crc = zipCrc(m.data);
        const std::size_t offset = b.size() - base;
        l.local.push_back(b.size());
        Bytes localExtra, centralExtra;
        // Each extra field opens with its id and the length of what follows: 16 for the two sizes
        // in the local header, 24 in the central record, which adds the offset.
        if (options.zip64) {
            localExtra = {1, 0, 16, 0};
            le(localExtra, m.data.size(), 8);
            le(localExtra, stored.size(), 8);
            centralExtra = {1, 0, 24, 0};
            le(centralExtra, m.data.size(), 8);
            le(centralExtra, stored.size(), 8);
            le(centralExtra, offset, 8);
        }
        const auto packed32 = static_cast<std::uint32_t>(stored.size()), size32 = static_cast<std::uint32_t>(m.data.size());
        // A member with a descriptor has zeros for CRC and sizes in its local header. The real CRC
        // follows the data and also stands in the central record, so a reader can get it from
        // either place.
        if (m.descriptor)
            append(b, local(m.name, flags, method, 0, 0, 0, localExtra));
        else if (options.zip64)
            append(b, local(m.name, flags, method, crc, sat, sat, localExtra));
        else
            append(b, local(m.name, flags, method, crc, packed32, size32, localExtra));
        l.data.push_back(b.size());
        append(b, stored);
        if (m.descriptor) {
            b.insert(b.end(), {'P', 'K', 7, 8});
            le(b, crc, 4);
            le(b, packed32, 4);
            le(b, size32, 4);
        }
        l.central.push_back(directory.size()); // made absolute below
        if (options.zip64)
            append(directory, central(m.name, flags, method, crc, sat, sat, sat, centralExtra));
        else
            append(directory, central(m.name, flags, method, crc, packed32, size32, static_cast<std::uint32_t>(offset), {}));
    }
    // The directory is collected apart and appended after the last member, so its place is known
    // only now and the collected positions are shifted by it.
    const std::size_t directoryAt = b.size();
    for (std::size_t& c : l.central)
        c += directoryAt;
    append(b, directory);
    if (options.zip64) {
        l.zip64End = b.size();
        b.insert(b.end(), {'P', 'K', 6, 6});
        // This length leaves out the signature and the length field itself: 2 + 2 + 4 + 4 + 4 * 8
        // = 44.
        le(b, 44, 8);
        le(b, 45, 2);
        le(b, 45, 2);
        le(b, 0, 4);
        le(b, 0, 4);
        le(b, members.size(), 8);
        le(b, members.size(), 8);
        le(b, directory.size(), 8);
        le(b, directoryAt - base, 8);
        l.locator = b.size();
        b.insert(b.end(), {'P', 'K', 6, 7});
        le(b, 0, 4);
        le(b, l.zip64End - base, 8);
        le(b, 1, 4);
        l.end = b.size();
        // The ordinary end record still closes the file, with its count, size and offset saturated
        // so that a reader turns to the Zip64 record found through the locator.
        Bytes end = endRecord(0xFFFF, sat, sat);
        append(b, end);
    } else {
        l.end = b.size();
        append(b, endRecord(static_cast<unsigned>(members.size()), static_cast<std::uint32_t>(directory.size()),
                            static_cast<std::uint32_t>(directoryAt - base)));
    }
    if (layout != nullptr)
        *layout = l;
    return b;
}

} // namespace testing_support
