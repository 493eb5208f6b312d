// Annotation element values and annotations as class-file bytes, for the tests of the
// annotation attributes' reader and of both listings' printers.
#pragma once
#include <utility>
#include <vector>

#include "support/builder.h"

namespace testing_support {

inline Bytes constValue(char tag, unsigned index) { return Out().u1(static_cast<unsigned char>(tag)).u2(index).b; }
inline Bytes enumValue(unsigned type, unsigned name) { return Out().u1('e').u2(type).u2(name).b; }
inline Bytes classValue(unsigned index) { return Out().u1('c').u2(index).b; }
// An annotation: its type and its (element name, value) pairs.
inline Bytes annotation(unsigned type, const std::vector<std::pair<unsigned, Bytes>>& pairs) {
    Out o;
    o.u2(type).u2(static_cast<unsigned>(pairs.size()));
    for (const auto& [name, value] : pairs)
        o.u2(name).raw(value);
    return o.b;
}
inline Bytes annotationValue(const Bytes& an) { return Out().u1('@').raw(an).b; }
inline Bytes arrayValue(const std::vector<Bytes>& values) {
    Out o;
    o.u1('[').u2(static_cast<unsigned>(values.size()));
    for (const Bytes& v : values)
        o.raw(v);
    return o.b;
}
// num_annotations and the annotations: the body of an annotations attribute, or one
// parameter's part of a parameter annotations attribute.
inline Bytes annotationList(const std::vector<Bytes>& annotations) {
    Out o;
    o.u2(static_cast<unsigned>(annotations.size()));
    for (const Bytes& an : annotations)
        o.raw(an);
    return o.b;
}

} // namespace testing_support
