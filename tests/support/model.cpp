// In-process model reading and output capture for unit tests.
#include "support/model.h"

#include "base/out.h"

namespace testing_support {

Model readModel(const Bytes& bytes, int* status) {
    tessor::Input in;
    tessor::memoryInput(in, bytes.data(), bytes.size());
    tessor::ClassFile* cf = nullptr;
    std::string errors;
    // The reader's messages go into a local string that is then dropped, so tests see the status
    // alone; the pointer must be cleared before errors leaves scope, or err would keep a dangling
    // one.
    tessor::err.capture = &errors;
    int s = tessor::readClassFile(in, &cf);
    tessor::err.capture = nullptr;
    if (status != nullptr)
        *status = s;
    return Model(cf);
}

std::string captured(const std::function<void()>& print) {
    std::string text;
    tessor::captureOutput(&text);
    print();
    tessor::captureOutput(nullptr);
    return text;
}

} // namespace testing_support
