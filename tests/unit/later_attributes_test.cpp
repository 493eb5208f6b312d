// The later attributes other than annotations (read with -m): each kind read into its record
// from small hand-built bytes and shown in the default listing; the failures of broken
// bodies; and nothing of it without -m.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/options.h"
#include "jasmin/kinds_jasmin.h"
#include "reader/later_records.h"
#include "support/model.h"
#include "support/run.h"

using namespace testing_support;
using namespace tessor;

namespace {

// Writes each value as one two-byte class-file quantity, so words({7}) is the bytes 0, 7. Counts,
// pool indexes and flags of the bodies below are mostly laid down this way; one-byte fields are
// spliced in through cat.
Bytes words(std::initializer_list<unsigned> ws) {
    Out o;
    for (unsigned w : ws)
        o.u2(w);
    return o.b;
}

// A part may be a braced list of single bytes: in cat({{2}, words({5})}) the first part is one
// byte of value 2, not two bytes, and the result is 2, 0, 5.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Reads bytes with the given options in force.
Model readWith(const Bytes& bytes, std::uint8_t opts, int* status) {
    // The scope has to be a named local: it lives until the return, so the options hold for the
    // whole of readModel. An unnamed temporary would end before the read began.
    const OptionScope scope(opts);
    return readModel(bytes, status);
}

// A class "p/C" with one method m()V whose Code (a return) carries codeAttributes, the
// method carrying methodAttributes, one field carrying fieldAttributes, and the class
// carrying classAttributes. Each list is made by the case from the builder it is given.
struct Later {
    ClassBuilder b;
    using Make = std::function<std::vector<Bytes>(ClassBuilder&)>;
    // All makers write to the one builder, so they share a constant pool, and an index that one
    // stores through a captured reference has its value only after build has run. A maker passed
    // as {} is an empty function and adds no attributes.
    Bytes build(const Make& classAttributes, const Make& methodAttributes = {}, const Make& codeAttributes = {},
                const Make& fieldAttributes = {}) {
        // The class's own index is set before any maker runs, because everyClassKind puts
        // b.thisClass into its InnerClasses entry.
        b.thisClass = b.cls("p/C");
        b.superClass = b.cls("java/lang/Object");
        // The nested attributes are made first, since the Code attribute takes their finished
        // bytes into its own body.
        std::vector<Bytes> code = codeAttributes ? codeAttributes(b) : std::vector<Bytes>{};
        // Code takes the first place in the method's list, so what methodAttributes returns begins
        // at slot 1. BodylessAttributesShareOneRecordPerKind relies on this when it looks at
        // method[1] and method[2].
        std::vector<Bytes> method = {b.code(1, 2, {0xB1}, {}, code)};
        if (methodAttributes)
            for (Bytes& a : methodAttributes(b))
                method.push_back(a);
        b.methods.push_back({0x0001, b.utf8("m"), b.utf8("()V"), method});
        // The access flags 0x0002 are private and the descriptor is int; when the field also
        // carries the Signature TT;, the listing is expected to show it as "private T f".
        b.fields.push_back({0x0002, b.utf8("f"), b.utf8("I"), fieldAttributes ? fieldAttributes(b) : std::vector<Bytes>{}});
        if (classAttributes)
            b.attributes = classAttributes(b);
        return b.build();
    }
};

// The body of the first attribute of kind T among slots.
template <typename T>
const T* bodyIn(std::span<const AttributeSlot> slots) {
    // A slot is null where an attribute was not read into a record, as for the later kinds without
    // -m, so null slots are passed over rather than followed. With no match the result is null,
    // which callers must check before using it.
    for (AttributeSlot s : slots)
        if (s != nullptr)
            if (const T* t = attributeBody<T>(*s))
                return t;
    return nullptr;
}

// The body bytes of the first attribute of kind among the code's: its attribute_length.
std::size_t bytesOf(const CodeAttribute& code, AttributeKind kind) {
    // The sum covers the six header bytes too, a two-byte name index and a four-byte length. A
    // caller that wants the body alone takes 6 off again. An attribute that is absent gives 0.
    const Attribute* a = findAttributeOfKind(code.attributes, kind);
    return a != nullptr ? a->attribute_length + 6 : 0;
}

// ---------------------------------------------------------------- reading each kind

// A StackMapTable of seven frames, one of every frame type, using every verification type.
Bytes everyFrame(ClassBuilder& b, unsigned& string) {
    // The class index goes out through the parameter so that a test can compare it with the
    // decoded Object entry; it is set when the maker runs inside build.
    string = b.cls("java/lang/String");
    Out f;
    // For types 0 to 63 the type byte is itself the offset delta, so this frame is a single byte.
    f.u1(5);                                      // same, offset_delta 5
    // Types 64 to 127 hold the delta as type minus 64, here 3, and are followed by one
    // verification type for the stack.
    f.u1(64 + 3).u1(ITEM_Integer);                // same_locals_1_stack_item
    // Type 247 has its delta in two bytes of its own, which allows 300, and an Object type is
    // followed by the pool index of its class.
    f.u1(247).u2(300).u1(ITEM_Object).u2(string); // ..._extended
    // A chop frame drops 251 minus the type locals: 251 - 249 = 2.
    f.u1(249).u2(2);                              // chop 2
    f.u1(251).u2(1000);                           // same_frame_extended
    // An append frame adds the type minus 251 locals, 253 - 251 = 2, so exactly two verification
    // types must follow the delta.
    f.u1(253).u2(1).u1(ITEM_Float).u1(ITEM_Long); // append 2
    // The full frame gives its delta 4 and then a count before each list: two locals here, three
    // stack items on the next line. Uninitialized is followed by a two-byte code offset, 7, where
    // Null and Double have the tag alone.
    f.u1(255).u2(4).u2(2).u1(ITEM_Top).u1(ITEM_UninitializedThis);
    f.u2(3).u1(ITEM_Null).u1(ITEM_Uninitialized).u2(7).u1(ITEM_Double); // full
    // The count in front must equal the number of frames written above, since readers take their
    // number of frames from it. The offsets run far beyond the one-byte code of the method, and
    // the tests still expect the class to be read.
    return b.attribute("StackMapTable", cat({words({7}), f.b}));
}

// MethodParameters begins with a one-byte count, unlike the two-byte counts of most tables, hence
// the separate part {2}. Then come pairs of name index and flags: "a" with 0x0010 (final), and
// index 0, which means no name, with 0x8000 (mandated).
std::vector<Bytes> methodKinds(ClassBuilder& b) {
    return {b.attribute("MethodParameters", cat({{2}, words({b.utf8("a"), 0x0010, 0, 0x8000})})),
            b.attribute("Signature", words({b.utf8("<T:Ljava/lang/Object;>()V")}))};
}

std::vector<Bytes> codeKinds(ClassBuilder& b) {
    // One entry: start 0, length 1, name t, signature TT; and slot 1. The default listing shows
    // the same numbers as "0 1 1 t:TT;".
    return {b.attribute("LocalVariableTypeTable", words({1, 0, 1, b.utf8("t"), b.utf8("TT;"), 1}))};
}


TEST(LaterAttributes, StackMapTableReadsEveryFrameAndVerificationType) {
    Later l;
    unsigned string = 0;
    // The lambda stores the String class's index in string while build runs, so the comparison
    // further down sees the real index and not 0.
    Bytes bytes = l.build({}, {}, [&](ClassBuilder& b) { return std::vector<Bytes>{everyFrame(b, string)}; });
    int status = -1;
    Model m = readWith(bytes, OPT_MODERN, &status);
    // A failed read gives no model, so the test has to stop here before it follows m.
    ASSERT_EQ(status, 0);
    const auto* code = findAttributeBody<CodeAttribute>(m->methods[0].attributes, AttributeKind::Code);
    ASSERT_NE(code, nullptr);
    const auto* t = bodyIn<StackMapTableAttribute>(code->attributes);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->number_of_entries(), 7);
    // The stored bytes decode frame by frame as the reader checked them.
    struct Collect {
        // This is the visitor that readFrame calls back. The three vectors grow together, one
        // element per frame, so that index i means the same frame in each of them.
        std::vector<StackMapFrame> frames;
        std::vector<std::vector<VerificationTypeInfo>> locals, stack;
        std::vector<VerificationTypeInfo>* into = nullptr;
        // Opens an empty pair of lists for the new frame even when it has no types. This must come
        // before list, which takes the last element of each vector.
        void frame(const StackMapFrame& f) {
            frames.push_back(f);
            locals.emplace_back();
            stack.emplace_back();
        }
        // Selects where the following types go: "locals" means the locals, and whatever else is
        // named counts as the stack.
        void list(std::string_view name) { into = name == "locals" ? &locals.back() : &stack.back(); }
        // Follows into without a check, so it may be called only between list and end.
        void type(const VerificationTypeInfo& v) { into->push_back(v); }
        // Dropping the pointer matters because the next frame call may move the inner vectors when
        // the outer ones grow, which would leave it dangling.
        void end() { into = nullptr; }
    } got;
    // This cursor is handed to every readFrame call and moves on through the body. Its final
    // position is compared with the end of the attribute at the close of the test.
    StoredBytes frames = t->frames();
    for (u2 i = 0; i < t->number_of_entries(); ++i) {
        StackMapFrame f;
        ASSERT_EQ(readFrame(frames, f, got), STATUS_OK);
        got.frames.back() = f; // with the counts its lists gave
    }
    struct Expect {
        u1 type;
        u2 delta;
        std::vector<u1> locals, stack;
    };
    // The deltas are the decoded ones, whether they came from the type byte (67 - 64 = 3) or from
    // a field of their own (247 with 300). Only the tags of the types are listed; their values are
    // checked separately below.
    const Expect expect[] = {
        {5, 5, {}, {}},
        {67, 3, {}, {ITEM_Integer}},
        {247, 300, {}, {ITEM_Object}},
        {249, 2, {}, {}},
        {251, 1000, {}, {}},
        {253, 1, {ITEM_Float, ITEM_Long}, {}},
        {255, 4, {ITEM_Top, ITEM_UninitializedThis}, {ITEM_Null, ITEM_Uninitialized, ITEM_Double}},
    };
    // The loop below indexes got and expect up to 6, so a wrong number of frames must stop the
    // test here.
    ASSERT_EQ(got.frames.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        const StackMapFrame& f = got.frames[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(f.frame_type, expect[i].type);
        EXPECT_EQ(f.offset_delta, expect[i].delta);
        std::vector<u1> locals, stack;
        for (const auto& v : got.locals[i])
            locals.push_back(v.tag);
        for (const auto& v : got.stack[i])
            stack.push_back(v.tag);
        EXPECT_EQ(locals, expect[i].locals);
        EXPECT_EQ(stack, expect[i].stack);
    }
    // The value beside a tag depends on the tag: for Object it is the pool index of the class, and
    // for the Uninitialized of the last frame, checked below, it is the code offset 7.
    EXPECT_EQ(got.stack[2][0].value, string);
    EXPECT_EQ(got.frames[6].number_of_locals, 2);
    EXPECT_EQ(got.frames[6].number_of_stack_items, 3);
    EXPECT_EQ(got.stack[6][1].value, 7);
    // bytesOf includes the six header bytes while t->bytes starts at the body, hence the
    // subtraction. A decoder that read too little or too much in any frame would miss this
    // address.
    EXPECT_EQ(frames.at, t->bytes + (bytesOf(*code, AttributeKind::StackMapTable) - 6)) << "the frames end where the body does";
}

// The pool indexes that everyClassKind hands out.
struct ClassKinds {
    // The order of the fields is part of the contract: they are unpacked by position in structured
    // bindings, and all have the same type, so swapping two of them would still compile and would
    // silently exchange their meaning.
    unsigned host = 0, member = 0, sub = 0, inner = 0, handle = 0, arg = 0, sig = 0, mod = 0, pkg = 0, main = 0;
};

// One attribute of every class-level kind, in the order the tests expect. Without later
// constants the handle, module and package entries are texts instead (a pool that the
// early format reads).
std::vector<Bytes> everyClassKind(ClassBuilder& b, ClassKinds& k, bool laterConstants = true) {
    // Puts the tag in front of the entry's contents and adds it to the pool as raw bytes. With
    // laterConstants false a text is added in its place, so the caller still gets a valid pool
    // index, though to an entry of another kind.
    auto entry = [&](u1 tag, Bytes rest) {
        rest.insert(rest.begin(), tag);
        return laterConstants ? b.raw(rest) : b.utf8("stands in");
    };
    // The names refer to the fields of k, so each assignment below also fills the caller's record.
    auto& [host, member, sub, inner, handle, arg, sig, mod, pkg, main] = k;
    host = b.cls("p/Host");
    member = b.cls("p/C$M");
    sub = b.cls("p/Sub");
    inner = b.cls("p/C$In");
    unsigned bsm = b.methodref("p/Boot", "bsm", "()V");
    // Tag 15 is a MethodHandle: one byte of reference kind, 6 for REF_invokeStatic, and then the
    // index of the method, high byte first. The listing test expects it as "REF_invokeStatic
    // p.Boot.bsm():void".
    handle = entry(15, {6, static_cast<u1>(bsm >> 8), static_cast<u1>(bsm)});
    arg = b.integer(9);
    sig = b.utf8("<T:Ljava/lang/Object;>Ljava/lang/Object;");
    unsigned modName = b.utf8("m.x"), base = b.utf8("java.base"), ver = b.utf8("1.0");
    // Tag 19 is a Module and tag 20, used below for the package, a Package; each holds just the
    // index of its name text.
    mod = entry(19, {static_cast<u1>(modName >> 8), static_cast<u1>(modName)});
    unsigned baseMod = entry(19, {static_cast<u1>(base >> 8), static_cast<u1>(base)});
    unsigned pkgName = b.utf8("p");
    pkg = entry(20, {static_cast<u1>(pkgName >> 8), static_cast<u1>(pkgName)});
    main = b.cls("p/Main");
    unsigned compSig = b.utf8("TT;");
    // One record component: name, descriptor and an attribute count of 1, which the nested
    // Signature attribute must then make good.
    Bytes component = cat({words({b.utf8("x"), b.utf8("Ljava/lang/Object;"), 1}),
                           b.attribute("Signature", words({compSig}))});
    // The head is name, flags (0x0020, open) and version, followed by five tables, each with its
    // own count. An exports or opens entry is package, flags, number of targets and the targets; a
    // provides entry is the service, the number of implementations and those classes.
    Bytes module = cat({words({mod, 0x0020, ver}),
                        words({1, baseMod, 0x8000, 0}),            // requires
                        words({1, pkg, 0, 1, baseMod}),            // exports ... to
                        words({1, pkg, 0x1000, 0}),                // opens
                        words({1, host}),                          // uses
                        words({1, host, 2, sub, member})});        // provides ... with
    // The order is fixed by the tests: ClassLevelKindsReadIntoTheirRecords looks for Synthetic in
    // slot 5 and Deprecated in slot 6, and the listing test expects the class's sections in this
    // order as one text.
    return std::vector<Bytes>{
        b.attribute("NestHost", words({host})),
        b.attribute("NestMembers", words({2, member, inner})),
        b.attribute("PermittedSubclasses", words({1, sub})),
        b.attribute("InnerClasses", words({1, inner, b.thisClass, b.utf8("In"), 0x0008})),
        b.attribute("EnclosingMethod", words({host, 0})),
        b.attribute("Synthetic", {}),
        b.attribute("Deprecated", {}),
        b.attribute("Signature", words({sig})),
        b.attribute("BootstrapMethods", words({2, handle, 1, arg, handle, 0})),
        b.attribute("Record", cat({words({1}), component})),
        b.attribute("SourceDebugExtension", {'S', 'M', 'A', 'P', '\n', 'x', '\\', 'y', '\n'}),
        b.attribute("Module", module),
        b.attribute("ModulePackages", words({1, pkg})),
        b.attribute("ModuleMainClass", words({main})),
    };
}

TEST(LaterAttributes, ClassLevelKindsReadIntoTheirRecords) {
    Later l;
    ClassKinds k;
    // k is filled inside this call. Comparing against it any earlier would compare with zeros.
    Bytes bytes = l.build([&](ClassBuilder& b) { return everyClassKind(b, k); });
    auto& [host, member, sub, inner, handle, arg, sig, mod, pkg, main] = k;
    int status = -1;
    Model m = readWith(bytes, OPT_MODERN, &status);
    ASSERT_EQ(status, 0);
    const auto& slots = m->attributes;
    // The number matches the list that everyClassKind returns, so a kind added there has to be
    // counted here as well.
    ASSERT_EQ(slots.size(), 14u);
    for (AttributeSlot s : slots)
        EXPECT_NE(s, nullptr);
    EXPECT_EQ(bodyIn<NestHostAttribute>(slots)->host_class_index, host);
    // Copies a span into a vector, because spans have no equality operator and the expectations
    // compare whole lists.
    auto list = [](auto span) { return std::vector<u2>(span.begin(), span.end()); };
    EXPECT_EQ(list(bodyIn<NestMembersAttribute>(slots)->classes()), (std::vector<u2>{static_cast<u2>(member), static_cast<u2>(inner)}));
    EXPECT_EQ(bodyIn<PermittedSubclassesAttribute>(slots)->number_of_classes, 1);
    const auto* ic = bodyIn<InnerClassesAttribute>(slots);
    ASSERT_EQ(ic->classes().size(), 1u);
    EXPECT_EQ(ic->classes()[0].inner_class_info_index, inner);
    EXPECT_EQ(ic->classes()[0].inner_class_access_flags, 0x0008);
    EXPECT_EQ(bodyIn<EnclosingMethodAttribute>(slots)->class_index, host);
    // These two are found by position and kind because they have no body from which a value could
    // be checked.
    EXPECT_EQ(slots[5]->kind, AttributeKind::Synthetic);
    EXPECT_EQ(slots[6]->kind, AttributeKind::Deprecated);
    EXPECT_EQ(bodyIn<SignatureAttribute>(slots)->signature_index, sig);
    const auto* bm = bodyIn<BootstrapMethodsAttribute>(slots);
    // The two entries differ in length, one argument and then none. The second can be right only
    // if the reader steps over the first one's argument.
    ASSERT_EQ(bm->bootstrap_methods().size(), 2u);
    EXPECT_EQ(bm->bootstrap_methods()[0].bootstrap_method_ref, handle);
    EXPECT_EQ(list(bm->bootstrap_methods()[0].bootstrap_arguments()), (std::vector<u2>{static_cast<u2>(arg)}));
    EXPECT_EQ(bm->bootstrap_methods()[1].num_bootstrap_arguments, 0);
    EXPECT_TRUE(bm->bootstrap_methods()[1].bootstrap_arguments().empty());
    const auto* rec = bodyIn<RecordAttribute>(slots);
    ASSERT_EQ(rec->components().size(), 1u);
    ASSERT_EQ(rec->components()[0].attributes().size(), 1u);
    const std::span<AttributeSlot> componentSlots = rec->components()[0].attributes();
    EXPECT_NE(bodyIn<SignatureAttribute>(std::vector<AttributeSlot>(componentSlots.begin(), componentSlots.end())), nullptr);
    const Attribute* sde = findAttributeOfKind(slots, AttributeKind::SourceDebugExtension);
    // The bytes are expected exactly as stored, with the newlines and the single backslash.
    // Escaping belongs to the listing, where the same text shows two backslashes.
    const std::span<const u1> debug = debugExtension(*sde, *attributeBody<SourceDebugExtensionAttribute>(*sde));
    EXPECT_EQ(std::vector<u1>(debug.begin(), debug.end()), (std::vector<u1>{'S', 'M', 'A', 'P', '\n', 'x', '\\', 'y', '\n'}));
    // The Module's stored body decodes part by part in file order: constants by their names.
    struct Parts {
        // This is the visitor for readModuleBody. Each callback appends one piece to text, so a
        // single comparison at the end checks the values, the nesting and the order of the calls.
        const ClassFile& cf;
        std::string text;
        // Resolves an index to a readable name: a Utf8 entry gives its own text, while a module,
        // package or class entry is followed through index1 to the text of its name. An index with
        // no entry gives "?" and so shows up in the comparison.
        std::string name(u2 index) const {
            const ConstantPoolEntry* e = poolEntry(cf, index);
            if (e == nullptr)
                return "?";
            return std::string(e->tag == CONSTANT_Utf8 ? poolString(cf, index) : poolString(cf, e->index1));
        }
        void module(u2 n, u2 flags, u2 version) { text += "module " + name(n) + " " + std::to_string(flags) + " " + name(version) + ";"; }
        void requirement(const ModuleRequires& r) { text += "requires " + name(r.requires_index) + " " + std::to_string(r.requires_flags) + ";"; }
        void packages(ModulePackageTable table, const ModulePackageTargets& e) {
            text += std::string(table == ModulePackageTable::Exports ? "exports " : "opens ") + name(e.index) + " " + std::to_string(e.flags) + " " + std::to_string(e.to_count) + ";";
        }
        // Receives the targets that follow an entry's head, so "exports p 0 1;" is followed by one
        // "index java.base;" and "provides p/Host 2;" by two such pieces.
        void index(u2 i) { text += "index " + name(i) + ";"; }
        void uses(u2 i) { text += "uses " + name(i) + ";"; }
        void provides(const ModuleProvides& p) { text += "provides " + name(p.provides_index) + " " + std::to_string(p.provides_with_count) + ";"; }
    } parts{*m, {}};
    const auto* mo = bodyIn<ModuleAttribute>(slots);
    EXPECT_EQ(mo->module_name_index(), mod);
    StoredBytes body = mo->body();
    ASSERT_EQ(readModuleBody(body, parts), STATUS_OK);
    // The cursor must stop at the end of the stored body, which shows that all five tables were
    // consumed and nothing beyond them.
    EXPECT_EQ(body.at, mo->bytes + findAttributeOfKind(slots, AttributeKind::Module)->attribute_length);
    // The flags appear in decimal: 0x0020 is 32 for the open module, 0x8000 is 32768 for the
    // mandated requires, and 0x1000 is 4096 for the synthetic opens.
    EXPECT_EQ(parts.text, "module m.x 32 1.0;requires java.base 32768;exports p 0 1;index java.base;opens p 4096 0;"
                          "uses p/Host;provides p/Host 2;index p/Sub;index p/C$M;");
    EXPECT_EQ(list(bodyIn<ModulePackagesAttribute>(slots)->package_index()), (std::vector<u2>{static_cast<u2>(pkg)}));
    EXPECT_EQ(bodyIn<ModuleMainClassAttribute>(slots)->main_class_index, main);
}

// Attributes without a body cost their slot alone: all Synthetic and all Deprecated
// attributes share one record per kind, as do the empty SourceDebugExtensions.
TEST(LaterAttributes, BodylessAttributesShareOneRecordPerKind) {
    Later l;
    Bytes bytes = l.build(
        [](ClassBuilder& b) {
            return std::vector<Bytes>{b.attribute("Deprecated", {}), b.attribute("Synthetic", {}),
                                      b.attribute("SourceDebugExtension", {}), b.attribute("SourceDebugExtension", {'x'})};
        },
        [](ClassBuilder& b) { return std::vector<Bytes>{b.attribute("Synthetic", {}), b.attribute("Deprecated", {})}; },
        {}, [](ClassBuilder& b) { return std::vector<Bytes>{b.attribute("SourceDebugExtension", {}), b.attribute("Deprecated", {1, 2})}; });
    int status = -1;
    Model m = readWith(bytes, OPT_MODERN, &status);
    ASSERT_EQ(status, 0);
    const auto& cls = m->attributes;
    const auto& method = m->methods[0].attributes;
    const auto& field = m->fields[0].attributes;
    ASSERT_EQ(cls.size(), 4u);
    // Slots are pointers, so equality here means the very same record and not merely equal
    // contents. In the method slot 0 is the Code, which puts Synthetic at 1 and Deprecated at 2.
    EXPECT_EQ(cls[0], method[2]) << "Deprecated";
    // The field's Deprecated is written with two body bytes and still shares the record, whose
    // attribute_length is 0 as checked below. The length in a shared record is therefore not
    // necessarily the one stored in the file.
    EXPECT_EQ(cls[0], field[1]) << "Deprecated with bytes after it";
    EXPECT_EQ(cls[1], method[1]) << "Synthetic";
    EXPECT_EQ(cls[2], field[0]) << "empty SourceDebugExtension";
    EXPECT_NE(cls[3], field[0]) << "a SourceDebugExtension with a body has its own";
    EXPECT_EQ(cls[3]->attribute_length, 1u);
    for (const Attribute* a : {cls[0], cls[1], cls[2]})
        EXPECT_EQ(a->attribute_length, 0u);
}

TEST(LaterAttributes, MethodAndCodeKindsReadIntoTheirRecords) {
    Later l;
    Bytes bytes = l.build({}, methodKinds, codeKinds);
    int status = -1;
    Model m = readWith(bytes, OPT_MODERN, &status);
    ASSERT_EQ(status, 0);
    const auto* mp = bodyIn<MethodParametersAttribute>(m->methods[0].attributes);
    ASSERT_NE(mp, nullptr);
    EXPECT_EQ(mp->parameters_count, 2);
    ASSERT_EQ(mp->parameters().size(), 2u);
    EXPECT_EQ(mp->parameters()[0].access_flags, 0x0010);
    // Name index 0 stands for a parameter without a name and must come through as 0, not be
    // refused.
    EXPECT_EQ(mp->parameters()[1].name_index, 0);
    EXPECT_EQ(mp->parameters()[1].access_flags, 0x8000);
    const auto* code = findAttributeBody<CodeAttribute>(m->methods[0].attributes, AttributeKind::Code);
    const auto* lvtt = bodyIn<LocalVariableTypeTableAttribute>(code->attributes);
    ASSERT_NE(lvtt, nullptr);
    ASSERT_EQ(lvtt->local_variable_type_table().size(), 1u);
    EXPECT_EQ(lvtt->local_variable_type_table()[0].index, 1);
}

// ---------------------------------------------------------------- broken bodies

// A class whose last bytes are one class attribute named name with body body, written with
// the given length (the body's own by default).
Bytes withClassAttribute(const std::string& name, const Bytes& body, std::int64_t length = -1) {
    // The attribute ends the file, so a body that needs more than it has runs into the end of the
    // bytes. The length is 64 bits wide so that 0xFFFFFFFF can be asked for and still differ from
    // the default -1; in a 32-bit signed type the two would be the same.
    ClassBuilder b;
    b.thisClass = b.cls("p/C");
    unsigned n = b.utf8(name);
    Out a;
    a.u2(n).u4(length < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(length)).raw(body);
    b.attributes = {a.b};
    return b.build();
}

// Record attributes nested depth deep, each with one component holding the next.
Bytes nestedRecords(int depth) {
    // Builds from the inside out, because each outer length depends on the finished size of what
    // it holds. The name indexes are taken once and reused at every level.
    ClassBuilder b;
    b.thisClass = b.cls("p/C");
    const unsigned record = b.utf8("Record"), x = b.utf8("x"), i = b.utf8("I");
    Out inner;
    // The innermost Record has a body of two bytes, a component count of 0. It already counts as
    // depth 1, so the loop adds depth - 1 levels.
    inner.u2(record).u4(2).u2(0);
    for (int d = 1; d < depth; ++d) {
        Out body;
        body.u2(1).u2(x).u2(i).u2(1).raw(inner.b);
        Out outer;
        outer.u2(record).u4(static_cast<std::uint32_t>(body.b.size())).raw(body.b);
        inner = outer;
    }
    b.attributes = {inner.b};
    return b.build();
}

TEST(LaterAttributes, BrokenBodiesEndTheReadWithTheirCode) {
    struct Case {
        const char* what;
        Bytes bytes;
        int status;
    };
    Bytes frames = cat({words({3}), {0, 64, ITEM_Integer}});
    Bytes cutFrames = withClassAttribute("StackMapTable", frames);
    // The length field is left as it was, so the attribute still claims five bytes while three
    // remain, and the file ends inside its body.
    cutFrames.resize(cutFrames.size() - 2); // the second frame's verification type is cut
    // The fourth value claims three requires entries, which take three values each, but two values
    // follow.
    Bytes cutModule = withClassAttribute("Module", words({1, 0, 0, 3, 1, 0}));
    // One method that claims 65535 arguments and has two. The read must end with STATUS_EOF.
    Bytes cutBootstrap = withClassAttribute("BootstrapMethods", words({1, 1, 65535, 1, 2}));
    // The expected codes fall into groups: a body that runs out of bytes gives STATUS_EOF, a value
    // the format does not define (frame types 128 to 246, tags 9 and 200) gives STATUS_READ_ERROR,
    // and nesting beyond 1024 records gives STATUS_NO_MEMORY. The pair 1025 and 1024 pins that
    // limit on both sides.
    const Case cases[] = {
        {"a frame cut short", cutFrames, STATUS_EOF},
        {"frames claimed beyond the file", withClassAttribute("StackMapTable", words({65535, 0})), STATUS_EOF},
        {"a reserved frame type", withClassAttribute("StackMapTable", {0, 2, 0, 128}), STATUS_READ_ERROR},
        {"the last reserved frame type", withClassAttribute("StackMapTable", {0, 1, 246, 0, 0}), STATUS_READ_ERROR},
        {"an unknown verification tag", withClassAttribute("StackMapTable", {0, 1, 64, 9}), STATUS_READ_ERROR},
        {"an unknown tag in a full frame", withClassAttribute("StackMapTable", {0, 1, 255, 0, 0, 0, 1, 200, 0, 0}),
         STATUS_READ_ERROR},
        {"requires cut short", cutModule, STATUS_EOF},
        {"bootstrap arguments beyond the file", cutBootstrap, STATUS_EOF},
        {"debug extension longer than the file", withClassAttribute("SourceDebugExtension", {'a', 'b'}, 0xFFFFFFFF),
         STATUS_EOF},
        {"a record component cut short", withClassAttribute("Record", words({2, 1, 1, 0, 1})), STATUS_EOF},
        {"method parameters beyond the file", withClassAttribute("MethodParameters", {200, 0, 1}), STATUS_EOF},
        {"records nested 1025 deep", nestedRecords(1025), STATUS_NO_MEMORY},
        {"records nested 1024 deep", nestedRecords(1024), STATUS_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        Model m = readWith(c.bytes, OPT_MODERN, &status);
        EXPECT_EQ(status, c.status);
        // A model comes back exactly when the read succeeded; a broken body must not leave a
        // half-read class in the caller's hands.
        EXPECT_EQ(m != nullptr, c.status == STATUS_OK);
        // Without -m each of them is an unrecognised attribute, skipped as before.
        Model early = readWith(c.bytes, 0, &status);
        // This holds even where the attribute claims more bytes than the file has, such as a
        // length of 0xFFFFFFFF with two bytes present: as an unrecognised attribute at the end of
        // the class it does not fail the read.
        EXPECT_EQ(status, STATUS_OK);
        ASSERT_TRUE(early);
        for (AttributeSlot s : early->attributes)
            EXPECT_EQ(s, nullptr);
    }
}

// Each later attribute is read from exactly its attribute_length bytes: the JVM takes the
// next attribute where the length says, so padding is passed over, never read as attributes.
TEST(LaterAttributes, BodyIsReadWithinItsLength) {
    ClassBuilder b;
    b.thisClass = b.cls("p/C");
    unsigned host = b.cls("p/H");
    // Padding that holds what would read as a SourceFile attribute.
    Bytes hidden = b.sourceFile("Hidden.java");
    Out a;
    // The length covers the two bytes of the host index and the hidden attribute as well, so the
    // next attribute begins after both.
    a.u2(b.utf8("NestHost")).u4(static_cast<std::uint32_t>(2 + hidden.size())).u2(host).raw(hidden);
    b.attributes = {a.b, b.sourceFile("C.java")};
    int status = -1;
    Model m = readWith(b.build(), OPT_MODERN, &status);
    ASSERT_EQ(status, 0);
    // A reader that went on right after the host index would take the hidden bytes for an
    // attribute, and the file name checked below would no longer be C.java.
    ASSERT_EQ(m->attributes.size(), 2u);
    EXPECT_EQ(bodyIn<NestHostAttribute>(m->attributes)->host_class_index, host);
    const auto* sf = findAttributeBody<SourceFileAttribute>(m->attributes, AttributeKind::SourceFile);
    ASSERT_NE(sf, nullptr);
    EXPECT_EQ(poolString(*m, sf->sourcefile_index), "C.java");
}

TEST(LaterAttributes, StructureThatNeedsMoreThanItsLengthEndsTheRead) {
    struct Case {
        const char* what;
        std::string name;
        Bytes body;
        std::uint32_t length;
    };
    // In most cases the needed bytes are present in the file but lie outside the given length: the
    // annotation takes 6 bytes and is allowed 5, the frame table takes 4 and is allowed 3. The
    // error must therefore come from the length and not from the end of the file.
    const Case cases[] = {
        {"a NestHost of one byte", "NestHost", words({1}), 1},
        {"a Signature of length 0", "Signature", words({1}), 0},
        {"an EnclosingMethod of 3 bytes", "EnclosingMethod", words({1, 0}), 3},
        {"annotations that need one byte more", "RuntimeVisibleAnnotations", words({1, 1, 0}), 5},
        {"a frame that needs one byte more", "StackMapTable", {0, 1, 64, ITEM_Integer}, 3},
        {"a record component's attribute that overruns the record", "Record",
         cat({words({1, 1, 1, 1}), words({1}), {0, 0, 0, 9}}), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        Model m = readWith(withClassAttribute(c.name, c.body, c.length), OPT_MODERN, &status);
        EXPECT_EQ(status, STATUS_EOF);
        EXPECT_EQ(m, nullptr);
    }
}

// A nested attribute whose length runs past its parent's end is cut short by the parent, also
// when bytes follow (another attribute of the class, or bytes after the class file) that
// would give it the length it claims.
TEST(LaterAttributes, NestedLengthPastItsParentEndsTheRead) {
    // Fourteen bytes: one component with one attribute, whose header claims a body of 9 bytes, and
    // there the record ends. The length 14 given to the Record below is exactly this size.
    const Bytes record = cat({words({1, 1, 1, 1}), words({1}), {0, 0, 0, 9}});
    Bytes trailing = withClassAttribute("Record", record, 14);
    // These 64 zeros are more than the nine bytes claimed, so a reader that checked only against
    // the end of the input would accept the nested attribute.
    trailing.insert(trailing.end(), 64, 0);
    ClassBuilder b;
    b.thisClass = b.cls("p/C");
    Out a;
    a.u2(b.utf8("Record")).u4(14).raw(record);
    b.attributes = {a.b, b.sourceFile("C.java")};
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {{"bytes after the class", trailing}, {"another attribute after it", b.build()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        Model m = readWith(c.bytes, OPT_MODERN, &status);
        EXPECT_EQ(status, STATUS_EOF);
        EXPECT_EQ(m, nullptr);
    }
}

// ---------------------------------------------------------------- the default listing's sections

// The whole class with every kind: class sections, a field's, a method's and its Code's.
Bytes everyKind(ClassKinds& k, bool laterConstants = true) {
    // The String index is of no interest to the listing tests, which see the class by its name, so
    // it ends with this function; the class-level indexes go out through k.
    Later l;
    unsigned string = 0;
    return l.build([&](ClassBuilder& b) { return everyClassKind(b, k, laterConstants); }, methodKinds,
                   [&](ClassBuilder& b) {
                       std::vector<Bytes> a = codeKinds(b);
                       // StackMapTable goes in front of LocalVariableTypeTable because the listing
                       // test expects the two sections in that order as one text.
                       a.insert(a.begin(), everyFrame(b, string));
                       return a;
                   },
                   [](ClassBuilder& b) {
                       return std::vector<Bytes>{b.attribute("Signature", words({b.utf8("TT;")})),
                                                 b.attribute("Deprecated", {})};
                   });
}

TEST(LaterAttributes, EverySectionInTheDefaultListing) {
    ClassKinds k;
    const std::string listing = listInProcess(everyKind(k), {"-m"});
    // The argument's index is known only once everyKind has filled k, so it is read after the
    // listing has been made.
    const std::string arg = std::to_string(k.arg);
    // The pc column is computed: the first frame is at its delta, and each later one at the
    // previous pc plus its delta plus 1. That gives 5, 5+3+1 = 9, 9+300+1 = 310, then 313, 1314,
    // 1316 and 1321.
    const std::string sections[] = {
        // the field's, under its line
        "    private T f;\n        Signature: TT;\n        Deprecated: true\n",
        // the Code attribute's, after the code
        "    0 return\nStackMapTable: number_of_entries = 7\n"
        "    pc   type  delta  frame\n"
        "     5      5      5  same\n"
        "     9     67      3  same_locals_1_stack_item stack=[int]\n"
        "   310    247    300  same_locals_1_stack_item_extended stack=[java.lang.String]\n"
        "   313    249      2  chop k=2\n"
        "  1314    251   1000  same_frame_extended\n"
        "  1316    253      1  append locals=[float,long]\n"
        "  1321    255      4  full_frame locals=[top,uninitialized_this] stack=[null,uninitialized 7,double]\n"
        "LocalVariableTypeTable:\n  start length   slot\n     0      1      1  t:TT;\n",
        // then the method's
        "MethodParameters:\n  0: final a\n  1: mandated\nSignature: <T:Ljava/lang/Object;>()V\n",
        // the class's, before the closing brace
        "NestHost: p.Host\nNestMembers:\n  p.C$M\n  p.C$In\nPermittedSubclasses:\n  p.Sub\n"
        "InnerClasses:\n  static class p.C$In of p.C as In\nEnclosingMethod: p.Host\n"
        "Synthetic: true\nDeprecated: true\nSignature: <T:Ljava/lang/Object;>Ljava/lang/Object;\n"
        "BootstrapMethods:\n  0: REF_invokeStatic p.Boot.bsm():void\n    #" + arg + " <Int 9>\n"
        "  1: REF_invokeStatic p.Boot.bsm():void\n"
        "Record:\n  java.lang.Object x\n    descriptor: Ljava/lang/Object;\n    Signature: TT;\n"
        "SourceDebugExtension:\n  SMAP\n  x\\\\y\n"
        "Module: open m.x@1.0\n  requires mandated java.base\n  exports p to java.base\n  opens synthetic p\n"
        "  uses p.Host\n  provides p.Host with p.Sub,p.C$M\n"
        "ModulePackages:\n  p\nModuleMainClass: p.Main\n}\n",
    };
    // Each text is looked for from the start of the listing, so order is checked within a text but
    // not between two of them.
    for (const std::string& section : sections)
        EXPECT_NE(listing.find(section), std::string::npos) << section << "\nin:\n" << listing;
    // No empty line inside or between sections.
    for (const auto& [from, to] : {std::pair{"StackMapTable:", "Signature: <T:Ljava/lang/Object;>()V"}, std::pair{"NestHost:", "}"}}) {
        // If the first text is missing, start is npos and the search for the second one fails too,
        // so the one assertion below covers both.
        const std::size_t start = listing.find(from), end = listing.find(to, start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(listing.substr(start, end - start).find("\n\n"), std::string::npos) << from;
    }
}

TEST(LaterAttributes, LocalVariableTypeTableFollowsTheLocalTableOption) {
    ClassKinds k;
    const Bytes bytes = everyKind(k);
    EXPECT_NE(listInProcess(bytes, {"-m"}).find("LocalVariableTypeTable:"), std::string::npos);
    const std::string without = listInProcess(bytes, {"-m", "-n", "lvt"});
    EXPECT_EQ(without.find("LocalVariableTypeTable:"), std::string::npos);
    // A check that the option takes away the one table and leaves the neighbouring section of the
    // same Code attribute.
    EXPECT_NE(without.find("StackMapTable:"), std::string::npos);
}

TEST(LaterAttributes, WithoutTheOptionNothingChanges) {
    ClassKinds k;
    Later bare;
    // The same members and code without any later attribute.
    const Bytes plain = bare.build([](ClassBuilder&) { return std::vector<Bytes>{}; });
    // Built without the later constants, because this class is read without -m and the early
    // format has to get through its pool. It has many more pool entries than the plain class, and
    // the listings must still be equal.
    const Bytes rich = everyKind(k, false);
    for (const std::vector<std::string>& opts :
         {std::vector<std::string>{}, {"-o", "jasmin"}, {"-f"}, {"-n", "lvt"}, {"-n", "lnt"}})
        EXPECT_EQ(listInProcess(rich, opts), listInProcess(plain, opts));
}

TEST(LaterAttributes, BadPoolIndexesPrintNothing) {
    // Every index points outside the pool, or at an entry of the wrong kind.
    const Bytes bytes = withClassAttribute("BootstrapMethods", words({1, 999, 2, 999, 1}));
    const std::string listing = listInProcess(bytes, {"-m"});
    EXPECT_NE(listing.find("BootstrapMethods:\n  0: \n    #999 <Unknown: 0>\n    #1 <"), std::string::npos) << listing;
    // Index 0, which names no constant, and 999, beyond the pool, each still take a line holding
    // just the indent, so the number of lines matches the count in the attribute.
    const Bytes hosts = withClassAttribute("NestMembers", words({2, 0, 999}));
    EXPECT_NE(listInProcess(hosts, {"-m"}).find("NestMembers:\n  \n  \n}"), std::string::npos);
}

TEST(LaterAttributes, AMethodHandleNamingAHandlePrintsNoMember) {
    // A handle whose reference is itself: the constant printer must not follow it.
    ClassBuilder b;
    b.thisClass = b.cls("p/C");
    // The pool count is one more than the last index in use, so it is the index the next entry
    // will get. Nothing may be added to the pool between this line and the raw entry, or the
    // handle would no longer refer to itself.
    const unsigned self = b.poolCount();
    b.raw({15, 6, static_cast<u1>(self >> 8), static_cast<u1>(self)});
    // The code is ldc_w of the handle, pop and return. The ldc_w makes the listing print the
    // constant, which is where following the reference would go round without end.
    b.methods.push_back({0x0009, b.utf8("m"), b.utf8("()V"),
                         {b.code(1, 0, {0x13, static_cast<u1>(self >> 8), static_cast<u1>(self), 0x57, 0xB1})}});
    const std::string listing = listInProcess(b.build(), {"-m"});
    // The space before the closing bracket is where the member would stand; it is expected to be
    // empty.
    EXPECT_NE(listing.find("ldc_w #" + std::to_string(self) + " <MethodHandle REF_invokeStatic >"), std::string::npos)
        << listing;
}

} // namespace

// Every kind of the assembler listing's table that the whole class holds is either written
// (its directive stands in the listing) or named by a loss line, and a kind no directive list has
// nowhere is always named lost: none disappears without a trace. The annotation kinds, which
// this class does not hold, have tests of their own.
TEST(LaterAttributes, EveryKindWrittenOrNamedLost) {
    ClassKinds k;
    const std::string listing = listInProcess(everyKind(k), {"-m", "-o", "jasmin"});
    // The text whose presence counts as evidence that a kind was written. A held kind without an
    // entry here can pass only through its loss line.
    const std::map<std::string_view, std::string_view> directives = {
        {"Synthetic", ".synthetic"},   {"Deprecated", ".deprecated"},
        {"Signature", ".signature_attr"}, {"InnerClasses", ".inner_class_attr"},
        {"EnclosingMethod", ".enclosing_method_attr"}, {"BootstrapMethods", "invokedynamic"},
    };
    // These names must match both the table's spelling and what everyKind builds: the fourteen
    // class-level kinds, the two of the Code attribute and MethodParameters. A kind added to the
    // class should be added here too.
    const std::set<std::string_view> held = {
        "StackMapTable", "BootstrapMethods", "NestHost", "NestMembers", "PermittedSubclasses", "InnerClasses",
        "EnclosingMethod", "Synthetic", "Signature", "Record", "SourceDebugExtension", "LocalVariableTypeTable",
        "Deprecated", "MethodParameters", "Module", "ModulePackages", "ModuleMainClass"};
    // Counts the held kinds that the table really contains. Without the comparison at the end, a
    // name misspelled in held or absent from the table would be skipped unnoticed.
    std::size_t checked = 0;
// Expands to one block for each kind in the table and does nothing for kinds not in held. A kind
// that writtenOn_jasmin gives 0 for must have a loss line; for the others either a loss line or
// the directive's text will do.
#define KIND(name, loss)                                                                        \
    if (const unsigned written = writtenOn_jasmin(AttributeKind::name); held.count(#name) != 0) { \
        SCOPED_TRACE(#name);                                                                    \
        const bool lost = listing.find("; lost: " #name) != std::string::npos;                  \
        const auto d = directives.find(#name);                                                  \
        const bool shown = d != directives.end() && listing.find(d->second) != std::string::npos; \
        EXPECT_TRUE(lost || ((written) != 0 && shown));                                         \
        if ((written) == 0) {                                                                   \
            EXPECT_TRUE(lost);                                                                  \
        }                                                                                       \
        ++checked;                                                                              \
    }
    TESSOR_JASMIN_KINDS(KIND)
#undef KIND
    EXPECT_EQ(checked, held.size());
}
