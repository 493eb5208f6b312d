// Reading bytes and big-endian numbers through each input's own buffer, with large reads.
#include "reader/getbytes.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "base/out.h"

namespace tessor {

namespace {

// The bytes of the window within reach of the limit.
inline void clampToLimit(Input& in) {
    // len is what may be read, fill what the window holds; keeping both lets a later, higher limit
    // uncover bytes already read. With origin 100, fill 50 and limit 120, len is 20; raising the
    // limit to 200 makes it 50.
    const std::uint64_t reach = in.limit - in.origin;
    in.len = reach < in.fill ? static_cast<std::size_t>(reach) : in.fill;
}

// Refills the buffer; false at end of input, at the limit, or on a read error (recorded in
// the input).
bool refill(Input& in) {
    // The limit is tested before the window is dropped: bytes between len and fill are still
    // unread there, and a raised limit must find them again.
    if (inputOffset(in) >= in.limit)
        return false;
    if (in.fd < 0 || in.atEnd || in.failed) {
        if (in.fd < 0)
            in.atEnd = true;
        return false;
    }
    // Past the limit test a used-up window has len equal to fill, so the next byte from the
    // descriptor stands at origin plus fill.
    in.origin += in.fill;
    in.pos = in.len = in.fill = 0;
    for (;;) {
        ssize_t n = ::read(in.fd, in.buffer.get(), Input::BUFFER_SIZE);
        if (n > 0) {
            in.window = in.buffer.get();
            in.fill = static_cast<std::size_t>(n);
            clampToLimit(in);
            return true;
        }
        if (n == 0) {
            in.atEnd = true;
            return false;
        }
        // An interrupted read is tried again; any other error stays in failed, which makes later
        // refills return false without another read.
        if (errno != EINTR) {
            in.failed = true;
            in.error = errno;
            return false;
        }
    }
}

inline StatusCode nextByte(Input& in, u1* b) {
    if (in.pos == in.len && !refill(in))
        return in.failed ? STATUS_READ_ERROR : STATUS_EOF;
    *b = in.window[in.pos++];
    return STATUS_OK;
}

} // namespace

namespace {

// The buffers given back, for the inputs opened next.
struct KeptBuffers {
    u1* kept[4] = {};
    std::size_t count = 0;
    ~KeptBuffers() {
        while (count > 0)
            delete[] kept[--count];
    }
};
// One list per thread needs no lock, and its destructor frees what is left when the thread ends.
thread_local KeptBuffers keptBuffers;

} // namespace

// Takes over the buffer. openInput reuses kept buffers without asking their size, so each one
// given back must hold BUFFER_SIZE bytes; when four are kept already, the next is freed.
void ReturnBuffer::operator()(u1* buffer) const {
    if (keptBuffers.count < std::size(keptBuffers.kept))
        keptBuffers.kept[keptBuffers.count++] = buffer;
    else
        delete[] buffer;
}

void openInput(Input& in, int fd, bool isStandardInput) {
    auto buffer = std::move(in.buffer); // kept when the input is opened again
    in = Input{};
    in.fd = fd;
    if (!buffer)
        buffer.reset(keptBuffers.count > 0 ? keptBuffers.kept[--keptBuffers.count] : new u1[Input::BUFFER_SIZE]);
    in.buffer = std::move(buffer);
    in.window = in.buffer.get();
    in.mayReposition = !isStandardInput;
}

// Consumes nothing. An empty span means the end, the limit or a failed read, which in.failed tells
// apart; the next refill may overwrite the bytes.
std::span<const u1> peekInput(Input& in) {
    if (in.pos == in.len)
        refill(in);
    return {in.window + in.pos, in.len - in.pos};
}

// The bytes are borrowed, so they must stay alive as long as the input is read.
void memoryInput(Input& in, const u1* bytes, std::size_t n) {
    in = Input{};
    in.window = bytes;
    in.len = in.fill = n;
}

// The limit is an offset counted as origin is, and must not lie below origin, since clampToLimit
// subtracts unsigned. The old limit is returned so that a caller can put it back after a nested
// structure.
std::uint64_t setInputLimit(Input& in, std::uint64_t limit) {
    const std::uint64_t before = in.limit;
    in.limit = limit;
    clampToLimit(in);
    return before;
}

StatusCode readRemaining(Input& in, std::vector<u1>& bytes) {
    // A file's size is known ahead: one allocation of exactly what it holds.
    struct stat st;
    if (in.fd >= 0 && ::fstat(in.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(bytes.size() + (in.len - in.pos) + static_cast<std::size_t>(st.st_size));
    // Appends the unread part of the window first, then each refill; on a read error the bytes
    // gathered so far stay in the vector.
    do {
        bytes.insert(bytes.end(), in.window + in.pos, in.window + in.len);
        in.pos = in.len;
    } while (refill(in));
    return in.failed ? STATUS_READ_ERROR : STATUS_OK;
}

StatusCode get_unsigned_byte_refill(Input& in, u1* value) { return nextByte(in, value); }

// Goes byte by byte because the two halves may lie in different windows. On failure value is
// untouched, but a first byte already read stays consumed.
StatusCode get_unsigned_word_refill(Input& in, u2* value) {
    u1 hi, lo;
    StatusCode s = nextByte(in, &hi);
    if (s == STATUS_OK)
        s = nextByte(in, &lo);
    if (s == STATUS_OK)
        *value = static_cast<u2>(hi << 8 | lo);
    return s;
}

StatusCode get_unsigned_dword_refill(Input& in, u4* value) {
    u4 v = 0;
    for (int i = 0; i < 4; ++i) {
        u1 b;
        StatusCode s = nextByte(in, &b);
        if (s != STATUS_OK)
            return s;
        // The first byte ends up highest: 00, 01, 02, 03 give 0x00010203.
        v = v << 8 | b;
    }
    *value = v;
    return STATUS_OK;
}

StatusCode get_bytes_refill(Input& in, u1* buffer, u4 count) {
    // A run that reaches past the limit is a structure that needs more than it was given.
    if (count > bytesToLimit(in))
        return STATUS_EOF;
    while (count > 0) {
        if (in.pos == in.len) {
            // Large runs go straight into the caller's buffer.
            if (count >= Input::BUFFER_SIZE / 2 && in.fd >= 0 && !in.atEnd && !in.failed) {
                // count was checked against the limit above, so reading straight from the
                // descriptor cannot pass it. If the read is interrupted and repeated, fill is
                // already 0 and origin is not advanced twice.
                in.origin += in.fill;
                in.pos = in.len = in.fill = 0;
                ssize_t n = ::read(in.fd, buffer, count);
                if (n > 0) {
                    // These bytes bypass the window, so origin alone has to account for them.
                    in.origin += static_cast<std::uint64_t>(n);
                    buffer += n;
                    count -= static_cast<u4>(n);
                    continue;
                }
                // End and error both fall through to refill, which returns false at once and leads
                // to the shared error path.
                if (n == 0)
                    in.atEnd = true;
                else if (errno == EINTR)
                    continue;
                else {
                    in.failed = true;
                    in.error = errno;
                }
            }
            if (!refill(in)) {
                // Today's mode tells a file that ends early from a read that fails, as
                // every other read does; the early format reports both with the offset.
                if (in.later)
                    return in.failed ? STATUS_READ_ERROR : STATUS_EOF;
                if (in.diagnostics != nullptr) {
                    text(*in.diagnostics, "ftell(fp) = ");
                    signedNumber(*in.diagnostics, inputPosition(in));
                    text(*in.diagnostics, "\n");
                }
                return STATUS_READ_ERROR;
            }
        }
        std::size_t take = in.len - in.pos;
        if (take > count)
            take = count;
        std::memcpy(buffer, in.window + in.pos, take);
        in.pos += take;
        buffer += take;
        count -= static_cast<u4>(take);
    }
    return STATUS_OK;
}

// Reports nothing: a skip that runs out of input shows only at a later read.
void skip_bytes(Input& in, std::uint64_t count) {
    std::size_t here = in.len - in.pos;
    if (count <= here) {
        in.pos += static_cast<std::size_t>(count);
        return;
    }
    count -= here;
    in.pos = in.len;
    // Seeking beyond the end of a regular file succeeds too. Where seeking is not allowed or
    // fails, as on a pipe, the loop below reads the bytes and drops them.
    if (in.fd >= 0 && in.mayReposition && ::lseek(in.fd, static_cast<off_t>(count), SEEK_CUR) >= 0) {
        in.origin += in.fill + count;
        in.pos = in.len = in.fill = 0;
        return;
    }
    while (count > 0 && refill(in)) {
        std::size_t take = in.len < count ? in.len : static_cast<std::size_t>(count);
        in.pos = take;
        count -= take;
    }
}

StatusCode skip_present_bytes(Input& in, std::uint64_t count) {
    std::size_t here = in.len - in.pos;
    if (count <= here) {
        in.pos += static_cast<std::size_t>(count);
        return STATUS_OK;
    }
    count -= here;
    in.pos = in.len;
    // A regular file says by its size whether the bytes are there; anything else is read.
    struct stat st;
    // Seeking needs len equal to fill: otherwise the descriptor already stands beyond the input's
    // position, by the bytes the limit hides.
    if (in.fd >= 0 && in.mayReposition && in.len == in.fill && ::fstat(in.fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t at = ::lseek(in.fd, 0, SEEK_CUR);
        if (at >= 0) {
            // The first comparison keeps the unsigned subtraction from wrapping when the offset
            // lies beyond the file's size. With size 1000, offset 900 and 150 bytes to skip, only
            // 100 are there, so the result is STATUS_EOF.
            if (static_cast<std::uint64_t>(st.st_size) < static_cast<std::uint64_t>(at) ||
                static_cast<std::uint64_t>(st.st_size) - static_cast<std::uint64_t>(at) < count)
                return STATUS_EOF;
            if (::lseek(in.fd, static_cast<off_t>(count), SEEK_CUR) >= 0) {
                // With origin 0, fill 100 and pos 90, a skip of 30 uses 10 from the window and
                // seeks over 20, so origin becomes 120.
                in.origin += in.fill + count;
                in.pos = in.len = in.fill = 0;
                return STATUS_OK;
            }
        }
    }
    while (count > 0) {
        if (!refill(in))
            return in.failed ? STATUS_READ_ERROR : STATUS_EOF;
        std::size_t take = in.len < count ? in.len : static_cast<std::size_t>(count);
        in.pos = take;
        count -= take;
    }
    return STATUS_OK;
}

long inputPosition(const Input& in) {
    if (in.fd < 0)
        return static_cast<long>(in.pos);
    off_t at = ::lseek(in.fd, 0, SEEK_CUR);
    if (at < 0)
        return -1;
    // The descriptor stands after everything read into the window, so the unread part is taken
    // off, counted by fill and not by len: at offset 100 with fill 100 and pos 30, the position is
    // 30.
    return static_cast<long>(at - static_cast<off_t>(in.fill - in.pos));
}

} // namespace tessor
