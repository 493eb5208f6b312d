// The decoder of every attribute kind's body, the one its row of the attribute table names:
// each reads the kind's structure from the input (which ends at the attribute's length by the
// later rules) and hands the visitor what it holds, as values. Tables are gathered as their
// rows arrive (a hostile count costs no more than the bytes behind it) and handed over whole.
//
// The visitor's handlers, by kind:
//   body(head, record)                      SourceFile, ConstantValue, NestHost, EnclosingMethod,
//                                           Signature, ModuleMainClass, and NoBody (Synthetic,
//                                           Deprecated)
//   table(head, record, rows)               the records of one list (Exceptions, the line,
//                                           local variable and inner class tables, ...): the
//                                           record with its count, and its rows
//   beginCode(head, code, bytes), exceptionTable(rows), then the Code's attribute list,
//   endCode(head); the code bytes are the input's and last only for the call
//   beginBootstrapMethods(head, count), bootstrapMethod(ref, arguments), endBootstrapMethods(head)
//   beginRecord(head, count), component(c) and its attribute list, endComponent(), endRecord(head)
//   debugExtension(head, bytes)
// and for the bodies that are walked by the reader's walkers (stack-map frames, annotations,
// the Module), begin...(head[, count]), the parts through the visitor that frameParts(),
// elementParts(), typeAnnotationParts() or moduleParts() gives, then end...(head, bytes): the
// bytes their structure took, captured where V::capturesStored. Where V::readsRows is false
// the rows of a table are not read, only found to be there, and table() is not called.
#pragma once
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "reader/annotation_records.h"
#include "reader/later_records.h"

namespace tessor {

namespace parse_detail {

// A record of words read in file order into the given fields, handed as body(head, record).
template <typename R, typename V, typename... Fields>
StatusCode inlineWords(Input& in, V& v, const AttributeHead& h, Fields R::*... fields) {
    R r{};
    TRY(readWords(in, (r.*fields)...));
    v.body(h, r);
    return STATUS_OK;
}

// A record of one list: its count into the field count of head, then the rows by readRow,
// handed as table(head, record, rows).
template <typename Row, typename R, typename Count, typename V, typename ReadRow>
StatusCode rowTable(Input& in, V& v, const AttributeHead& h, R& head, Count& count, ReadRow readRow) {
    static_assert(sizeof(Row) % sizeof(u2) == 0 && std::is_trivially_copyable_v<Row>, "a row of words as the file holds it");
    if constexpr (!V::readsRows) {
        // A visitor that looks at no row: the rows, of fixed size, need only be there.
        if constexpr (sizeof(Count) == 1)
            TRY(get_unsigned_byte(in, &count));
        else
            TRY(get_unsigned_word(in, &count));
        return skip_present_bytes(in, std::uint64_t{count} * sizeof(Row));
    }
    // One list for every table of its rows, kept from attribute to attribute: a row's reader
    // reads numbers only, so that no other table of the type is read meanwhile.
    thread_local std::vector<Row> rows;
    rows.clear();
    TRY(readTable(in, count, rows, readRow));
    v.table(h, head, std::span<const Row>(rows));
    return STATUS_OK;
}

// A table of pool indexes: a word count and that many words.
template <typename R, typename V>
StatusCode indexTable(Input& in, V& v, const AttributeHead& h, R& head, u2& count) {
    return rowTable<u2>(in, v, h, head, count, [&](u2& index) { return get_unsigned_word(in, &index); });
}

// A body walked by walk(source), from a capture of the input where the visitor keeps the
// bytes the structure took (handed to end(bytes)), from the input itself otherwise.
template <typename V, typename Walk, typename End>
StatusCode storedBody(Input& in, Walk walk, End end) {
    if constexpr (V::capturesStored) {
        thread_local std::vector<u1> bytes; // no stored body holds another
        bytes.clear();
        CapturingInput c{in, bytes};
        TRY(walk(c));
        end(std::span<const u1>(bytes));
    } else {
        TRY(walk(in));
        end(std::span<const u1>{});
    }
    return STATUS_OK;
}

template <typename Source>
StatusCode countWord(Source& in, u2& count) {
    return get_unsigned_word(in, &count);
}

} // namespace parse_detail

// ---------------------------------------------------------------- the early kinds

template <typename V>
StatusCode decodeSourceFile(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::inlineWords(in, v, h, &SourceFileAttribute::sourcefile_index);
}

template <typename V>
StatusCode decodeConstantValue(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::inlineWords(in, v, h, &ConstantValueAttribute::constantvalue_index);
}

template <typename V>
StatusCode decodeCode(Input& in, const ClassFile& cf, V& v, const AttributeHead& h, int nesting) {
    CodeAttribute c;
    TRY(get_unsigned_word(in, &c.max_stack));
    TRY(get_unsigned_word(in, &c.max_locals));
    TRY(get_unsigned_dword(in, &c.code_length));
    {
        std::vector<u1> scratch;
        std::span<const u1> code;
        TRY(takeRun(in, c.code_length, scratch, code));
        v.beginCode(h, c, code); // before any other read: the bytes may be the input's window
    }
    if constexpr (V::readsRows) {
        std::vector<ExceptionTableEntry> table;
        TRY(readTable(in, c.exception_table_length, table, [&](ExceptionTableEntry& e) {
            return readWords(in, e.start_pc, e.end_pc, e.handler_pc, e.catch_type);
        }));
        v.exceptionTable(std::span<const ExceptionTableEntry>(table));
    } else {
        TRY(get_unsigned_word(in, &c.exception_table_length));
        TRY(skip_present_bytes(in, std::uint64_t{c.exception_table_length} * sizeof(ExceptionTableEntry)));
    }
    TRY(get_unsigned_word(in, &c.attributes_count));
    TRY(parseAttributeList(in, cf, v, c.attributes_count, nesting));
    v.endCode(h);
    return STATUS_OK;
}

template <typename V>
StatusCode decodeExceptions(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    ExceptionsAttribute t;
    return parse_detail::indexTable(in, v, h, t, t.number_of_exceptions);
}

template <typename V>
StatusCode decodeLineNumberTable(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    LineNumberTableAttribute t;
    return parse_detail::rowTable<LineNumberTableEntry>(
        in, v, h, t, t.line_number_table_length,
        [&](LineNumberTableEntry& e) { return readWords(in, e.start_pc, e.line_number); });
}

template <typename V>
StatusCode decodeLocalVariableTable(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    LocalVariableTableAttribute t;
    return parse_detail::rowTable<LocalVariableTableEntry>(
        in, v, h, t, t.local_variable_table_length, [&](LocalVariableTableEntry& e) {
            return readWords(in, e.start_pc, e.length, e.name_index, e.descriptor_index, e.index);
        });
}

// ---------------------------------------------------------------- the later kinds

template <typename V>
StatusCode decodeStackMapTable(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::storedBody<V>(
        in,
        [&](auto& source) -> StatusCode {
            u2 count;
            TRY(parse_detail::countWord(source, count));
            v.beginFrames(h, count);
            auto& parts = v.frameParts();
            for (u2 i = 0; i < count; ++i) {
                StackMapFrame f;
                TRY(readFrame(source, f, parts));
                parts.endFrame();
            }
            return STATUS_OK;
        },
        [&](std::span<const u1> bytes) { v.endFrames(h, bytes); });
}

template <typename V>
StatusCode decodeBootstrapMethods(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    u2 count;
    TRY(get_unsigned_word(in, &count));
    v.beginBootstrapMethods(h, count);
    thread_local std::vector<u2> arguments; // a method's, handed over before the next is read
    for (u2 i = 0; i < count; ++i) {
        u2 ref, n;
        TRY(readWords(in, ref, n));
        arguments.clear();
        reserveFor(arguments, n);
        for (u2 k = 0; k < n; ++k)
            TRY(get_unsigned_word(in, &arguments.emplace_back()));
        v.bootstrapMethod(ref, std::span<const u2>(arguments));
    }
    v.endBootstrapMethods(h);
    return STATUS_OK;
}

template <typename V>
StatusCode decodeNestHost(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::inlineWords(in, v, h, &NestHostAttribute::host_class_index);
}

template <typename V>
StatusCode decodeNestMembers(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    NestMembersAttribute t;
    return parse_detail::indexTable(in, v, h, t, t.number_of_classes);
}

template <typename V>
StatusCode decodePermittedSubclasses(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    PermittedSubclassesAttribute t;
    return parse_detail::indexTable(in, v, h, t, t.number_of_classes);
}

template <typename V>
StatusCode decodeInnerClasses(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    InnerClassesAttribute t;
    return parse_detail::rowTable<InnerClassEntry>(in, v, h, t, t.number_of_classes, [&](InnerClassEntry& e) {
        return readWords(in, e.inner_class_info_index, e.outer_class_info_index, e.inner_name_index,
                         e.inner_class_access_flags);
    });
}

template <typename V>
StatusCode decodeEnclosingMethod(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::inlineWords(in, v, h, &EnclosingMethodAttribute::class_index,
                                     &EnclosingMethodAttribute::method_index);
}

template <typename V>
StatusCode decodeNoBody(Input&, const ClassFile&, V& v, const AttributeHead& h, int) {
    v.body(h, NoBody{});
    return STATUS_OK;
}

template <typename V>
StatusCode decodeSignature(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::inlineWords(in, v, h, &SignatureAttribute::signature_index);
}

template <typename V>
StatusCode decodeRecord(Input& in, const ClassFile& cf, V& v, const AttributeHead& h, int nesting) {
    u2 count;
    TRY(get_unsigned_word(in, &count));
    v.beginRecord(h, count);
    for (u2 i = 0; i < count; ++i) {
        RecordComponentInfo c;
        TRY(readWords(in, c.name_index, c.descriptor_index, c.attributes_count));
        v.component(c);
        TRY(parseAttributeList(in, cf, v, c.attributes_count, nesting));
        v.endComponent();
    }
    v.endRecord(h);
    return STATUS_OK;
}

// Its whole length is its text.
template <typename V>
StatusCode decodeSourceDebugExtension(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    std::vector<u1> scratch;
    std::span<const u1> bytes;
    TRY(takeRun(in, h.length, scratch, bytes));
    v.debugExtension(h, bytes);
    return STATUS_OK;
}

template <typename V>
StatusCode decodeLocalVariableTypeTable(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    LocalVariableTypeTableAttribute t;
    return parse_detail::rowTable<LocalVariableTypeTableEntry>(
        in, v, h, t, t.local_variable_type_table_length, [&](LocalVariableTypeTableEntry& e) {
            return readWords(in, e.start_pc, e.length, e.name_index, e.signature_index, e.index);
        });
}

// An annotation list: a word count, then the annotations.
template <typename Source, typename Parts>
StatusCode walkAnnotationList(Source& in, u2 count, Parts& parts) {
    for (u2 i = 0; i < count; ++i)
        TRY(walkAnnotation(in, 1, parts));
    return STATUS_OK;
}

template <typename V>
StatusCode decodeAnnotations(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::storedBody<V>(
        in,
        [&](auto& source) -> StatusCode {
            u2 count;
            TRY(parse_detail::countWord(source, count));
            v.beginAnnotations(h, count);
            return walkAnnotationList(source, count, v.elementParts());
        },
        [&](std::span<const u1> bytes) { v.endAnnotations(h, bytes); });
}

template <typename V>
StatusCode decodeParameterAnnotations(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::storedBody<V>(
        in,
        [&](auto& source) -> StatusCode {
            u1 parameters;
            TRY(get_unsigned_byte(source, &parameters));
            v.beginParameterAnnotations(h, parameters);
            for (u1 p = 0; p < parameters; ++p) {
                u2 count;
                TRY(parse_detail::countWord(source, count));
                v.beginParameter(count);
                TRY(walkAnnotationList(source, count, v.elementParts()));
                v.endParameter();
            }
            return STATUS_OK;
        },
        [&](std::span<const u1> bytes) { v.endParameterAnnotations(h, bytes); });
}

template <typename V>
StatusCode decodeTypeAnnotations(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::storedBody<V>(
        in,
        [&](auto& source) -> StatusCode {
            u2 count;
            TRY(parse_detail::countWord(source, count));
            v.beginTypeAnnotations(h, count);
            auto& parts = v.typeAnnotationParts();
            for (u2 i = 0; i < count; ++i) {
                TRY(walkTypeAnnotation(source, parts));
                v.endTypeAnnotation();
            }
            return STATUS_OK;
        },
        [&](std::span<const u1> bytes) { v.endTypeAnnotations(h, bytes); });
}

template <typename V>
StatusCode decodeAnnotationDefault(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::storedBody<V>(
        in,
        [&](auto& source) -> StatusCode {
            v.beginAnnotationDefault(h);
            return walkElementValue(source, 1, v.elementParts());
        },
        [&](std::span<const u1> bytes) { v.endAnnotationDefault(h, bytes); });
}

template <typename V>
StatusCode decodeMethodParameters(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    MethodParametersAttribute t;
    return parse_detail::rowTable<MethodParameter>(in, v, h, t, t.parameters_count, [&](MethodParameter& p) {
        return readWords(in, p.name_index, p.access_flags);
    });
}

template <typename V>
StatusCode decodeModule(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::storedBody<V>(
        in,
        [&](auto& source) -> StatusCode {
            v.beginModule(h);
            return readModuleBody(source, v.moduleParts());
        },
        [&](std::span<const u1> bytes) { v.endModule(h, bytes); });
}

template <typename V>
StatusCode decodeModulePackages(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    ModulePackagesAttribute t;
    return parse_detail::indexTable(in, v, h, t, t.package_count);
}

template <typename V>
StatusCode decodeModuleMainClass(Input& in, const ClassFile&, V& v, const AttributeHead& h, int) {
    return parse_detail::inlineWords(in, v, h, &ModuleMainClassAttribute::main_class_index);
}

} // namespace tessor
