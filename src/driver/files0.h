// --files0-from=FILE: names of inputs, each ended by a NUL byte (as GNU's tools take them),
// read from a file or standard input in pieces as they are listed, so that a list of any
// length costs the memory of its longest name.
#pragma once
#include <string>
#include <vector>

namespace tessor {

class NameList {
public:
    explicit NameList(int fd) : fd_(fd) {}
    // The next name (the last one may lack its NUL): false at the end of the list, or after
    // a read that failed (error() then holds its errno).
    bool next(std::string* name);
    int error() const { return error_; }

private:
    int fd_;
    std::vector<char> piece_ = std::vector<char>(1 << 16);
    std::size_t pos_ = 0, len_ = 0;
    bool end_ = false;
    int error_ = 0;
};

} // namespace tessor
