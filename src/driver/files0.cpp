// Reading a list of NUL-ended names.
#include "driver/files0.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tessor {

// Hands out one name per call from a buffer kept between calls, reading again only once its bytes
// are used up, so a name split across two reads is joined by the appends.
bool NameList::next(std::string* name) {
    name->clear();
    bool any = false; // a byte of this name was seen (its NUL included)
    while (true) {
        if (pos_ == len_) {
            if (end_)
                return any;
            const ssize_t got = ::read(fd_, piece_.data(), piece_.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // Ends the list for later calls too; name may still hold the part already read.
                end_ = true;
                error_ = errno;
                return false;
            }
            if (got == 0) {
                end_ = true;
                continue;
            }
            pos_ = 0;
            len_ = static_cast<std::size_t>(got);
        }
        const char* from = piece_.data() + pos_;
        const void* nul = std::memchr(from, '\0', len_ - pos_);
        const std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - from) : len_ - pos_;
        name->append(from, n);
        // For "a", NUL, "b" the calls give "a", "b", then false.
        any = true;
        pos_ += n;
        if (nul != nullptr) {
            ++pos_;
            return true;
        }
    }
}

} // namespace tessor
