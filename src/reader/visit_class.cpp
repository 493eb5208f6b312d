// The reader's one parser run over a class's bytes for a visitor of the interface: the walk of
// an output that writes every part (JSON lines), which thereby reads no byte itself.
#include "reader/class_visitor.h"

#include "reader/parse.h"

namespace tessor {

StatusCode visitClass(std::span<const u1> bytes, const ClassFile& cf, ClassVisitor& v) {
    Input in;
    memoryInput(in, bytes.data(), bytes.size());
    in.later = cf.rules.later;
    in.diagnostics = cf.rules.diagnostics;
    std::span<const u1> head;
    TRY(takeSpan(in, cf.pool_end, head)); // magic, versions, count and the pool
    return parseAfterPool(in, cf, v);
}

} // namespace tessor
