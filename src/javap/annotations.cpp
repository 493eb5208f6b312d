// Annotations as javap -v writes them, walked with the reader's decoders.
#include "javap/annotations.h"

#include <string>
#include <vector>

#include "reader/annotation_records.h"

namespace tessor::javap {

namespace {

// "Ljava/lang/Deprecated;" as "java.lang.Deprecated"; any other text as it stands.
void appendTypeName(Text& t, std::string_view descriptor) {
    // The length test comes first because front() and back() need a character, and it keeps size()
    // - 2 from wrapping below zero. A primitive such as "I" or an array such as
    // "[Ljava/lang/String;" does not start with 'L' and so goes to the other branch, slashes and
    // all.
    if (descriptor.size() >= 2 && descriptor.front() == 'L' && descriptor.back() == ';') {
        std::string name(descriptor.substr(1, descriptor.size() - 2));
        for (char& c : name)
            if (c == '/')
                c = '.';
        appendShown(t, name);
    } else {
        appendShown(t, descriptor);
    }
}

// Builds both forms of one annotation (or element value) as the walk hands its parts over:
// raw, "#14(#44=I#45,#46=s#47)", and pretty, the lines "Ann(", "  i=7", ")".
struct AnnotationWriter {
    AnnotationWriter(const Printer& printer, std::size_t indent) : p(printer), baseIndent(indent) {}
    const Printer& p;
    // One walk fills both texts, so a callback that adds to one must also consider the other; the
    // functions below copy them to the printer's text only after the walk has succeeded.
    Text raw, pretty;
    // One annotation that is still open. It keeps the column of its closing parenthesis, and its
    // pair count tells endAnnotation whether a parenthesis was opened at all.
    struct Frame {
        std::size_t indent;
        u2 pairs;
    };
    std::vector<Frame> frames;
    // The column where the caller puts the first pretty line. The writer does not write those
    // blanks itself, only those of the lines after it, so the caller must append the same number.
    std::size_t baseIndent;
    // Set by value for tag '@' and used up by the next annotation call, which then writes '@'
    // before the type name; an outermost annotation gets none.
    bool nextIsNested = false;

    void newLine(std::size_t indent) {
        pretty.s += '\n';
        pretty.s.append(indent, ' ');
    }
    void annotation(const Annotation& a) {
        // With baseIndent 6 the outermost annotation closes at column 6 and its pairs stand at 8;
        // an annotation nested in one of those pairs takes 6 + 2 = 8 as its own indent, so its
        // pairs stand at 10 and its closing parenthesis at 8.
        const std::size_t indent = frames.empty() ? baseIndent : frames.back().indent + 2;
        raw << '#' << static_cast<unsigned>(a.type_index) << '(';
        if (nextIsNested)
            pretty << '@';
        nextIsNested = false;
        appendTypeName(pretty, poolString(p.cf, a.type_index));
        // Without pairs the pretty form is the bare type name, while the raw form keeps its empty
        // parentheses, as in "#14()".
        if (a.num_element_value_pairs > 0)
            pretty << '(';
        frames.push_back({indent, a.num_element_value_pairs});
    }
    void pair(u2 k, u2 name) {
        raw << (k > 0 ? "," : "") << '#' << static_cast<unsigned>(name) << '=';
        newLine(frames.back().indent + 2);
        appendShown(pretty, poolString(p.cf, name));
        pretty << '=';
    }
    void endAnnotation(const Annotation&) {
        raw << ')';
        // A copy, not a reference: pop_back destroys the element, and its indent and pair count
        // are needed afterwards.
        const Frame f = frames.back();
        frames.pop_back();
        if (f.pairs > 0) {
            newLine(f.indent);
            pretty << ')';
        }
    }
    void value(const ElementValue& v) {
        const u2 index = v.const_value_index;
        // The numeric tags, 'C' and 'Z' read c; 's' reads the text at index directly, because its
        // index names a Utf8 entry and not a String constant.
        const ConstantView c = resolveConstant(p.cf, index);
        switch (v.tag) {
        case 'B': case 'C': case 'D': case 'F': case 'I': case 'J': case 'S': case 'Z': case 's':
            raw << static_cast<char>(v.tag) << '#' << static_cast<unsigned>(index);
            break;
        case 'e':
            raw << "e#" << static_cast<unsigned>(v.enum_const_value.type_name_index) << ".#"
                << static_cast<unsigned>(v.enum_const_value.const_name_index);
            break;
        case 'c': raw << "c#" << static_cast<unsigned>(v.class_info_index); break;
        // For '@' and '[' only the opening is written; the contents arrive through further
        // callbacks, and endAnnotation or endValue closes them.
        case '@': raw << '@'; break;
        case '[': raw << '['; break;
        default: break;
        }
        // Byte, short, int, char and boolean values are all held as 32-bit integers, so the low
        // half of c.value is taken and its sign restored: 0xFFFFFFFF gives -1. Long and double
        // below use the whole of c.value.
        const auto number = static_cast<std::int32_t>(c.value);
        switch (v.tag) {
        case 'B': pretty << "(byte) " << static_cast<std::int64_t>(number); break;
        case 'S': pretty << "(short) " << static_cast<std::int64_t>(number); break;
        case 'I': pretty << static_cast<std::int64_t>(number); break;
        case 'Z': pretty << (number != 0 ? "true" : "false"); break;
        case 'C':
            pretty << '\'';
            appendQuotedChar(pretty, static_cast<unsigned>(number) & 0xFFFF);
            pretty << '\'';
            break;
        case 'J': pretty << static_cast<std::int64_t>(c.value) << 'l'; break;
        case 'F': pretty << javaFloat(static_cast<std::uint32_t>(c.value)) << 'f'; break;
        case 'D': pretty << javaDouble(c.value) << 'd'; break;
        case 's': appendQuoted(pretty, poolString(p.cf, index), '"', true); break;
        case 'e':
            // The enum type keeps its descriptor form, unlike an annotation's type name:
            // "Lp/Color;.RED".
            appendShown(pretty, poolString(p.cf, v.enum_const_value.type_name_index));
            pretty << '.';
            appendShown(pretty, poolString(p.cf, v.enum_const_value.const_name_index));
            break;
        case 'c':
            pretty << "class ";
            appendShown(pretty, poolString(p.cf, v.class_info_index));
            break;
        case '@': nextIsNested = true; break;
        case '[': pretty << '['; break;
        default: break;
        }
    }
    void element(u2 k) {
        if (k > 0) {
            raw << ',';
            pretty << ',';
        }
    }
    void endValue(const ElementValue& v) {
        // Only an array needs closing here, since a nested annotation is closed by endAnnotation
        // and the other values have no end mark.
        if (v.tag == '[') {
            raw << ']';
            pretty << ']';
        }
    }

    // Writes the pretty form's lines to t.
    void writePretty(Text& t) {
        // Cuts pretty at its line breaks so that each line ends through t.endLine(). The text
        // "Ann(", break, "  i=7", break, ")" makes three lines, and a text without a break makes
        // one.
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = pretty.s.find('\n', from);
            t << std::string_view(pretty.s).substr(from, at == std::string::npos ? std::string::npos : at - from);
            t.endLine();
            if (at == std::string::npos)
                break;
            from = at + 1;
        }
    }
};

std::string_view targetName(u1 type) {
    switch (type) {
    case TARGET_CLASS_TYPE_PARAMETER: return "CLASS_TYPE_PARAMETER";
    case TARGET_METHOD_TYPE_PARAMETER: return "METHOD_TYPE_PARAMETER";
    case TARGET_CLASS_EXTENDS: return "CLASS_EXTENDS";
    case TARGET_CLASS_TYPE_PARAMETER_BOUND: return "CLASS_TYPE_PARAMETER_BOUND";
    case TARGET_METHOD_TYPE_PARAMETER_BOUND: return "METHOD_TYPE_PARAMETER_BOUND";
    case TARGET_FIELD: return "FIELD";
    case TARGET_METHOD_RETURN: return "METHOD_RETURN";
    case TARGET_METHOD_RECEIVER: return "METHOD_RECEIVER";
    case TARGET_METHOD_FORMAL_PARAMETER: return "METHOD_FORMAL_PARAMETER";
    case TARGET_THROWS: return "THROWS";
    case TARGET_LOCAL_VARIABLE: return "LOCAL_VARIABLE";
    case TARGET_RESOURCE_VARIABLE: return "RESOURCE_VARIABLE";
    case TARGET_EXCEPTION_PARAMETER: return "EXCEPTION_PARAMETER";
    case TARGET_INSTANCEOF: return "INSTANCEOF";
    case TARGET_NEW: return "NEW";
    case TARGET_CONSTRUCTOR_REFERENCE: return "CONSTRUCTOR_REFERENCE";
    case TARGET_METHOD_REFERENCE: return "METHOD_REFERENCE";
    case TARGET_CAST: return "CAST";
    case TARGET_CONSTRUCTOR_INVOCATION_TYPE_ARGUMENT: return "CONSTRUCTOR_INVOCATION_TYPE_ARGUMENT";
    case TARGET_METHOD_INVOCATION_TYPE_ARGUMENT: return "METHOD_INVOCATION_TYPE_ARGUMENT";
    case TARGET_CONSTRUCTOR_REFERENCE_TYPE_ARGUMENT: return "CONSTRUCTOR_REFERENCE_TYPE_ARGUMENT";
    case TARGET_METHOD_REFERENCE_TYPE_ARGUMENT: return "METHOD_REFERENCE_TYPE_ARGUMENT";
    default: return "UNKNOWN";
    }
}

// A type annotation: the annotation's raw form, then ": TARGET, info, location=[...]".
struct TypeAnnotationWriter : AnnotationWriter {
    using AnnotationWriter::AnnotationWriter;
    // Kept apart from raw because the class file stores target and type path before the
    // annotation, whereas the listing shows them after it.
    Text target;
    bool anyLocal = false;

    void typeAnnotation(const TypeAnnotation& ta) {
        const TargetInfo& i = ta.target_info;
        target << ": " << targetName(ta.target_type);
        switch (targetInfoKind(ta.target_type)) {
        case TargetInfoKind::TypeParameter: target << ", param_index=" << static_cast<unsigned>(i.type_parameter_index); break;
        case TargetInfoKind::Supertype: target << ", type_index=" << static_cast<unsigned>(i.supertype_index); break;
        case TargetInfoKind::TypeParameterBound:
            target << ", param_index=" << static_cast<unsigned>(i.type_parameter_index)
                   << ", bound_index=" << static_cast<unsigned>(i.bound_index);
            break;
        case TargetInfoKind::FormalParameter:
            target << ", param_index=" << static_cast<unsigned>(i.formal_parameter_index);
            break;
        case TargetInfoKind::Throws: target << ", type_index=" << static_cast<unsigned>(i.throws_type_index); break;
        case TargetInfoKind::Catch:
            target << ", exception_index=" << static_cast<unsigned>(i.exception_table_index);
            break;
        case TargetInfoKind::Offset: target << ", offset=" << static_cast<unsigned>(i.offset); break;
        case TargetInfoKind::TypeArgument:
            target << ", offset=" << static_cast<unsigned>(i.offset)
                   << ", type_index=" << static_cast<unsigned>(i.type_argument_index);
            break;
        case TargetInfoKind::Localvar:
        case TargetInfoKind::Empty:
        case TargetInfoKind::Unknown: break;
        }
    }
    void localvar(u2, const LocalvarTargetEntry& e) {
        target << ", {start_pc=" << static_cast<unsigned>(e.start_pc) << ", length=" << static_cast<unsigned>(e.length)
               << ", index=" << static_cast<unsigned>(e.index) << '}';
    }
    void typePath(u1 length) {
        // A path of length zero leaves out the whole location part. The length is kept because
        // pathStep must know which step is last, so this call has to come before the steps.
        if (length > 0)
            target << ", location=[";
        pathLength = length;
    }
    void pathStep(u1 k, const TypePathEntry& e) {
        target << (k > 0 ? ", " : "");
        switch (e.type_path_kind) {
        case TYPE_PATH_ARRAY: target << "ARRAY"; break;
        case TYPE_PATH_INNER_TYPE: target << "INNER_TYPE"; break;
        case TYPE_PATH_WILDCARD: target << "WILDCARD"; break;
        default: target << "TYPE_ARGUMENT(" << static_cast<unsigned>(e.type_argument_index) << ')'; break;
        }
        // The last step closes the bracket: with length 2, step 0 writes "ARRAY" and step 1 writes
        // ", TYPE_ARGUMENT(0)" and then ']', since 1 + 1 == 2. The sum is computed as int, so it
        // does not wrap at 255.
        if (k + 1 == pathLength)
            target << ']';
    }
    u1 pathLength = 0;
};

// count annotations from in, numbered, at indent.
template <typename Writer>
void printAnnotations(const Printer& p, StoredBytes in, std::size_t count, std::size_t indent) {
    Text& t = p.t;
    for (std::size_t k = 0; k < count; ++k) {
        // A fresh writer for each annotation, as its texts and frames hold one annotation's state.
        // Its base column is indent + 2, which must equal the blanks appended before writePretty
        // below.
        Writer w(p, indent + 2);
        StatusCode s;
        if constexpr (std::is_same_v<Writer, TypeAnnotationWriter>)
            s = walkTypeAnnotation(in, w);
        else
            s = walkAnnotation(in, 1, w);
        // After a failed walk the start of the next annotation is not known, so the remaining ones
        // cannot be read. The half-built texts are dropped, and the annotations printed before
        // stay.
        if (s != STATUS_OK)
            return;
        t.s.append(indent, ' ');
        t << static_cast<std::int64_t>(k) << ": " << w.raw.s;
        if constexpr (std::is_same_v<Writer, TypeAnnotationWriter>)
            t << w.target.s;
        t.endLine();
        t.s.append(indent + 2, ' ');
        w.writePretty(t);
    }
}

} // namespace

bool printAnnotationAttribute(const Printer& p, const Attribute& a, std::size_t indent) {
    Text& t = p.t;
    const std::string_view name = attribute_names[static_cast<std::size_t>(a.kind)];
    switch (a.kind) {
    case AttributeKind::RuntimeVisibleAnnotations:
    case AttributeKind::RuntimeInvisibleAnnotations: {
        const auto* body = attributeBody<AnnotationsAttribute>(a);
        t.s.append(indent, ' ');
        t << name << ':';
        t.endLine();
        printAnnotations<AnnotationWriter>(p, body->annotations(), body->num_annotations(), indent + 2);
        return true;
    }
    case AttributeKind::RuntimeVisibleTypeAnnotations:
    case AttributeKind::RuntimeInvisibleTypeAnnotations: {
        const auto* body = attributeBody<TypeAnnotationsAttribute>(a);
        t.s.append(indent, ' ');
        t << name << ':';
        t.endLine();
        printAnnotations<TypeAnnotationWriter>(p, body->annotations(), body->num_annotations(), indent + 2);
        return true;
    }
    case AttributeKind::RuntimeVisibleParameterAnnotations:
    case AttributeKind::RuntimeInvisibleParameterAnnotations: {
        const auto* body = attributeBody<ParameterAnnotationsAttribute>(a);
        t.s.append(indent, ' ');
        t << name << ':';
        t.endLine();
        StoredBytes in = body->parameter_annotations();
        for (unsigned k = 0; k < body->num_parameters(); ++k) {
            t.s.append(indent + 2, ' ');
            t << "parameter " << k << ':';
            t.endLine();
            u2 count = 0;
            get_unsigned_word(in, &count);
            // Each annotation is walked once: the printer's walk moves in past it.
            for (u2 i = 0; i < count; ++i) {
                AnnotationWriter w(p, indent + 6);
                // The start of the next annotation, and with it the next parameter, is lost after
                // a failure, so the whole attribute ends here. The result stays true: it tells
                // that the kind was handled, not that all was printed.
                if (walkAnnotation(in, 1, w) != STATUS_OK)
                    return true;
                t.s.append(indent + 4, ' ');
                t << static_cast<unsigned>(i) << ": " << w.raw.s;
                t.endLine();
                t.s.append(indent + 6, ' ');
                w.writePretty(t);
            }
        }
        return true;
    }
    case AttributeKind::AnnotationDefault: {
        const auto* body = attributeBody<AnnotationDefaultAttribute>(a);
        t.s.append(indent, ' ');
        t << "AnnotationDefault:";
        t.endLine();
        // The default is a bare element value without an annotation around it, so frames starts
        // out empty; an annotation inside it then falls back on this base column.
        AnnotationWriter w(p, indent + 4);
        StoredBytes in = body->default_value();
        if (walkElementValue(in, 1, w) != STATUS_OK)
            return true;
        t.s.append(indent + 2, ' ');
        t << "default_value: " << w.raw.s;
        t.endLine();
        t.s.append(indent + 4, ' ');
        w.writePretty(t);
        return true;
    }
    default: return false;
    }
}

} // namespace tessor::javap
