// What the parts of javap's listing share: the class, the options and the text being built.
#pragma once
#include <span>
#include <string_view>

#include "javap/javap.h"
#include "javap/text.h"
#include "reader/classfile.h"
#include "view/constant.h"

namespace tessor::javap {

// -v: comments in the class's head and its attributes start at indent + 40.
constexpr std::size_t COMMENT_TAB = 40;

struct AttributeBytes;

struct Printer {
    const ClassFile& cf;
    const Options& options;
    Text& t;
    bool& failed;       // set by a part that wrote one of javap's error lines
    Writer& diagnostics; // standard error, for the lines javap writes there
    bool& stopped;       // set where javap gives up on the class: nothing more is written
    std::span<const u1> bytes; // the class file
    AttributeBytes& raw;       // its attributes walked in its bytes, when -v needs them
};

// True when the access level shows a member (or an inner class) of these flags.
bool accessShows(Access level, u2 flags);

// The comment javap gives a constant in code ("Method java/lang/Object.\"<init>\":()V",
// "class java/lang/String", "int 5"), or in the constant pool (inPool: without the kind's
// word, the owner named even when it is this class).
void appendConstantComment(const Printer& p, u2 index, bool inPool);
// A member reference's "Owner.name:descriptor" as the comments show it.
void appendMemberComment(const Printer& p, const ConstantView& v, bool ownerAlways);

// The Code attribute of a method: instructions, exception table, and the tables the options
// ask for; indented below the method.
void printCode(const Printer& p, const MemberInfo& method, const CodeAttribute& code);

// -v: the class's numbers and constant pool, after its declaration line.
void printClassHead(const Printer& p);
// -v: a member's descriptor, flags and attributes (Code among them); isMethod tells the flags.
void printMemberVerbose(const Printer& p, const MemberInfo& m, bool isMethod);
// -v: the attributes of the class, after its closing brace.
void printClassAttributes(const Printer& p);
// -v: the "stack=..., locals=..., args_size=..." line of a method's code.
void printCodeHeadVerbose(const Printer& p, const MemberInfo& method, const CodeAttribute& code);
// The tables of a Code attribute after the exception table, in file order: with -l the line
// number and local variable tables, with -v every table javap shows.
void printCodeAttributes(const Printer& p, const MemberInfo& method, const CodeAttribute& code);

} // namespace tessor::javap
