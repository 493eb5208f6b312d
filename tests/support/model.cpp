// In-process model reading and output capture for unit tests.
#include "support/model.h"

#include "base/options.h"
#include "base/out.h"

namespace testing_support {

tessor::ReadRules rulesOfOptions() {
    return {(tessor::options & tessor::OPT_MODERN) != 0, (tessor::options & tessor::OPT_VERBOSE) != 0};
}

Model readModel(const Bytes& bytes, int* status) {
    tessor::Input in;
    tessor::memoryInput(in, bytes.data(), bytes.size());
    tessor::ClassFile* cf = nullptr;
    std::string errors;
    tessor::err.capture = &errors;
    int s = tessor::readClassFile(in, rulesOfOptions(), &cf);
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
