// The one structural parser of a class file after its constant pool: members, attribute lists
// and every attribute kind's structure, handed part by part to a visitor. The model builder
// (model_builder.h) and JSON lines are its two visitors, so both take a class to hold exactly
// the same parts, and fail at the same byte. The pool is read before (readConstantPool): every
// part after it looks names up there.
//
// A visitor V has, besides the handlers of parse_bodies.h:
//   static constexpr bool readsRows    false: a table's rows are only found to be there
//   static constexpr bool keepsBytes   true: what the parse passes over reaches it as spans
//                                      (unknownBytes, endAttribute's leftover, endClass); the
//                                      input must then be in memory. false: passed over unread
//   classHead(access, this, super, interfaces)
//   beginMembers(methods, count), member(head), endMember(), endMembers()
//   classAttributes(count)                           before the class's own attribute list
//   beginAttributes(count), endAttributes()          around every attribute list
//   unknownAttribute(head)                           before an unknown one is passed over
//   unknownBytes(head, bytes)                        (keepsBytes) its bytes
//   beginAttribute(head), endAttribute(head, left)   around a known one's body; left: the
//                                                    bytes its length holds after the body
//   leftOver(head, n)                                n bytes after a body, before they go
//   endClass(rest)                                   rest: the bytes after the last attribute
//                                                    (keepsBytes; empty otherwise)
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "reader/classfile.h"
#include "reader/getbytes.h"
#include "reader/read_support.h"

namespace tessor {

// Code attributes (and Records) nested deeper than this inside one another fail the read
// with code 8.
constexpr int MAX_CODE_NESTING = 1024;

// With the rules' notes, the "-v" line of an unknown attribute passed over, and of the n bytes
// after an attribute's structure: the visitors that take a class for the run's listings say
// them (the model builder, the head-only check).
void noteUnknownAttribute(const ClassFile& cf, const AttributeHead& h);
void noteLeftOver(const ClassFile& cf, const AttributeHead& h, std::uint64_t n);

// The next n bytes of in as a span, where the input holds them in its window (a memory input
// always does); empty and code 4 where it does not.
inline StatusCode takeSpan(Input& in, std::uint64_t n, std::span<const u1>& bytes) {
    if (n > in.len - in.pos)
        return STATUS_EOF;
    bytes = {in.window + in.pos, static_cast<std::size_t>(n)};
    in.pos += static_cast<std::size_t>(n);
    return STATUS_OK;
}

// The next n bytes as a span: from the window where it holds them, otherwise read into
// scratch (a run that grows with what arrives, so a hostile count costs the input's size).
inline StatusCode takeRun(Input& in, u4 n, std::vector<u1>& scratch, std::span<const u1>& bytes) {
    if (n <= in.len - in.pos)
        return takeSpan(in, n, bytes);
    TRY(readByteRun(in, scratch, n));
    bytes = scratch;
    return STATUS_OK;
}

template <typename V>
StatusCode parseAttributeList(Input& in, const ClassFile& cf, V& v, u2 count, int nesting);

} // namespace tessor

#include "reader/parse_bodies.h"

namespace tessor {

// The body of a known attribute, by the decoder its kind's row names.
template <typename V>
[[gnu::always_inline]] inline StatusCode parseBody(Input& in, const ClassFile& cf, V& v, const AttributeHead& h,
                                                   int nesting) {
    switch (h.kind) {
#define KIND(name, record, place, owners, decode, ...)                                          \
    case AttributeKind::name: return decode(in, cf, v, h, nesting);
        TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
    case AttributeKind::Unknown: break; // passed over before it gets here
    }
    return STATUS_OK;
}

// Passes over n bytes of in: to the visitor as a span where it keeps them; otherwise unread,
// and by the later rules they must be there.
template <typename V>
StatusCode passOver(Input& in, const ClassFile& cf, std::uint64_t n, std::span<const u1>& bytes) {
    if constexpr (V::keepsBytes) {
        return takeSpan(in, n, bytes);
    } else {
        if (cf.rules.later)
            return skip_present_bytes(in, n);
        skip_bytes(in, n);
        return STATUS_OK;
    }
}

// One attribute. An unknown one is passed over by its length (the early format passes over
// whatever is there; inside a later attribute, one longer than what is left of it overruns
// it). A known one's body is read by its structure; by the later rules from exactly its
// attribute_length bytes, as the JVM takes it: a structure that needs more ends the read (code
// 4), bytes after it are passed over, and the next attribute begins where the length says.
template <typename V>
StatusCode parseAttribute(Input& in, const ClassFile& cf, V& v, int nesting) {
    AttributeHead h;
    TRY(get_unsigned_word(in, &h.name_index));
    h.kind = attributeKindOf(cf, h.name_index);
    std::span<const u1> bytes;
    if (h.kind == AttributeKind::Unknown) {
        TRY(get_unsigned_dword(in, &h.length));
        if (h.length > bytesToLimit(in))
            return STATUS_EOF;
        v.unknownAttribute(h);
        TRY(passOver<V>(in, cf, h.length, bytes));
        if constexpr (V::keepsBytes)
            v.unknownBytes(h, bytes);
        return STATUS_OK;
    }
    // Code and Record attributes hold attribute lists of their own, nested to any depth.
    const bool nests = h.kind == AttributeKind::Code || h.kind == AttributeKind::Record;
    if (nests && nesting >= MAX_CODE_NESTING)
        return STATUS_NO_MEMORY;
    TRY(get_unsigned_dword(in, &h.length));
    const int inner = nests ? nesting + 1 : nesting;
    if (!cf.rules.later) {
        v.beginAttribute(h);
        TRY(parseBody(in, cf, v, h, inner));
        v.endAttribute(h, bytes);
        return STATUS_OK;
    }
    if (h.length > bytesToLimit(in))
        return STATUS_EOF;
    const std::uint64_t end = inputOffset(in) + h.length;
    const std::uint64_t outer = setInputLimit(in, end);
    v.beginAttribute(h);
    StatusCode s = parseBody(in, cf, v, h, inner);
    if (s == STATUS_OK && inputOffset(in) < end) {
        const std::uint64_t left = end - inputOffset(in);
        v.leftOver(h, left);
        s = passOver<V>(in, cf, left, bytes);
    }
    setInputLimit(in, outer);
    TRY(s);
    v.endAttribute(h, bytes);
    return STATUS_OK;
}

template <typename V>
StatusCode parseAttributeList(Input& in, const ClassFile& cf, V& v, u2 count, int nesting) {
    v.beginAttributes(count);
    for (u2 i = 0; i < count; ++i)
        TRY(parseAttribute(in, cf, v, nesting));
    v.endAttributes();
    return STATUS_OK;
}

template <typename V>
StatusCode parseMembers(Input& in, const ClassFile& cf, V& v, bool methods) {
    u2 count;
    TRY(get_unsigned_word(in, &count));
    v.beginMembers(methods, count);
    for (u2 i = 0; i < count; ++i) {
        MemberHead m;
        TRY(readWords(in, m.access_flags, m.name_index, m.descriptor_index, m.attributes_count));
        v.member(m);
        TRY(parseAttributeList(in, cf, v, m.attributes_count, 0));
        v.endMember();
    }
    v.endMembers();
    return STATUS_OK;
}

// The class after its constant pool: its head, interfaces, fields, methods and attributes,
// then (to a visitor that keeps bytes) the bytes after them.
template <typename V>
StatusCode parseAfterPool(Input& in, const ClassFile& cf, V& v) {
    u2 access, thisClass, superClass, count;
    TRY(readWords(in, access, thisClass, superClass, count));
    {
        thread_local std::vector<u2> interfaces;
        interfaces.clear();
        reserveFor(interfaces, count);
        for (u2 i = 0; i < count; ++i)
            TRY(get_unsigned_word(in, &interfaces.emplace_back()));
        v.classHead(access, thisClass, superClass, std::span<const u2>(interfaces));
    }
    TRY(parseMembers(in, cf, v, false));
    TRY(parseMembers(in, cf, v, true));
    TRY(get_unsigned_word(in, &count));
    v.classAttributes(count);
    TRY(parseAttributeList(in, cf, v, count, 0));
    std::span<const u1> rest;
    if constexpr (V::keepsBytes)
        TRY(takeSpan(in, in.len - in.pos, rest));
    v.endClass(rest);
    return STATUS_OK;
}


} // namespace tessor
