// javap -v: the Module attribute as its numbered tables (each count, then its entries with their
// constant numbers and comments), and the ModulePackages and ModuleMainClass attributes.
#include <array>
#include <cstdio>

#include "javap/module.h"
#include "reader/later_records.h"
#include "render/declarations.h"

namespace tessor::javap {

namespace {

// printModuleVerbose reads the attribute body twice, because a table's count is printed above its
// entries: TableCounter tallies the records, then TableWriter prints them. The enumerators index
// both the counts and the names, and their order is the order in which the count lines appear. It
// has to match the order in which the reader delivers the tables, since TableWriter writes the
// headings as it reaches them.
enum Table : unsigned { Requires, Exports, Opens, Uses, Provides, TableCount };
constexpr std::array<std::string_view, TableCount> TABLE_NAMES = {"requires", "exports", "opens", "uses", "provides"};

struct FlagWord {
    u2 bit;
    std::string_view name;
};
constexpr FlagWord MODULE_FLAGS[] = {{0x0020, "ACC_OPEN"}, {0x1000, "ACC_SYNTHETIC"}, {0x8000, "ACC_MANDATED"}};
constexpr FlagWord REQUIRES_FLAGS[] = {
    {0x0020, "ACC_TRANSITIVE"}, {0x0040, "ACC_STATIC_PHASE"}, {0x1000, "ACC_SYNTHETIC"}, {0x8000, "ACC_MANDATED"}};
// Exports and opens share these words.
constexpr FlagWord PACKAGE_FLAGS[] = {{0x1000, "ACC_SYNTHETIC"}, {0x8000, "ACC_MANDATED"}};

// The number of entries of each table, counted before the tables are written.
struct TableCounter {
    std::array<unsigned, TableCount> count{};
    // The module record and the targets in index belong to no table of their own, so they are not
    // counted.
    void module(u2, u2, u2) {}
    void requirement(const ModuleRequires&) { ++count[Requires]; }
    void packages(ModulePackageTable table, const ModulePackageTargets&) {
        ++count[table == ModulePackageTable::Exports ? Exports : Opens];
    }
    void index(u2) {}
    void uses(u2) { ++count[Uses]; }
    void provides(const ModuleProvides&) { ++count[Provides]; }
};

struct TableWriter {
    const Printer& p;
    const std::array<unsigned, TableCount>& count;
    Text& t = p.t;
    unsigned headed = 0; // the tables whose count line is written
    // Set by the last exports, opens or provides entry, and used by index both as the printed word
    // and to choose the kind of constant to expect.
    const char* listWord = "to";

    // The indent is added to the tab, so comments of nested entries shift right by as much as the
    // entries do.
    void comment(std::size_t indent) {
        t.tabTo(indent + COMMENT_TAB);
        t << "// ";
    }
    void name(u2 index, PoolTag tag) {
        const ConstantView v = resolveConstant(p.cf, index);
        // A constant of the wrong kind leaves the name empty, but the entry and its number are
        // still written.
        const std::string_view text = v.tag == tag ? v.text : std::string_view{};
        if (tag == CONSTANT_Module)
            appendCheckedName(t, text, false);
        else
            appendShown(t, text);
    }
    // A bit with no word in the list is passed over here; it still shows in the hexadecimal value
    // that numbered writes.
    void flags(u2 value, std::span<const FlagWord> words) {
        for (const FlagWord& w : words)
            if (value & w.bit)
                t << ' ' << w.name;
    }
    void numbered(std::size_t indent, u2 index, u2 flagValue) {
        // A 16-bit value takes at most four hexadecimal digits and the terminator, so it fits.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(flagValue));
        // The index is decimal and the flags are hexadecimal without a prefix: index 5 with flags
        // 0x0020 gives "#5,20". The line stays open for the name and flag words.
        t << std::string(indent, ' ') << '#' << static_cast<unsigned>(index) << ',' << hex;
        comment(indent);
    }
    void version(std::size_t indent, u2 index) {
        t << std::string(indent, ' ') << '#' << static_cast<unsigned>(index);
        // Index 0 means that no version was recorded, so the number stands without a comment.
        if (index != 0) {
            comment(indent);
            appendShown(t, resolveConstant(p.cf, index).text);
        }
        t.endLine();
    }
    // The count lines of the tables up to and including table.
    void headUpTo(unsigned table) {
        // Since headed persists between calls, each count line is written once, and tables without
        // entries get theirs too. If the first record is a uses entry, the zero counts of
        // requires, exports and opens come out before the count of uses.
        for (; headed <= table && headed < TableCount; ++headed) {
            t << "  " << count[headed];
            comment(2);
            t << TABLE_NAMES[headed];
            t.endLine();
        }
    }

    void module(u2 nameIndex, u2 flagValue, u2 versionIndex) {
        numbered(2, nameIndex, flagValue);
        name(nameIndex, CONSTANT_Module);
        flags(flagValue, MODULE_FLAGS);
        t.endLine();
        version(2, versionIndex);
    }
    void requirement(const ModuleRequires& r) {
        headUpTo(Requires);
        numbered(4, r.requires_index, r.requires_flags);
        name(r.requires_index, CONSTANT_Module);
        flags(r.requires_flags, REQUIRES_FLAGS);
        t.endLine();
        version(4, r.requires_version_index);
    }
    void packages(ModulePackageTable table, const ModulePackageTargets& e) {
        headUpTo(table == ModulePackageTable::Exports ? Exports : Opens);
        numbered(4, e.index, e.flags);
        name(e.index, CONSTANT_Package);
        flags(e.flags, PACKAGE_FLAGS);
        // The number of targets is mentioned only when there are some; the index calls then list
        // them one to a line.
        if (e.to_count != 0)
            t << " to ... " << static_cast<unsigned>(e.to_count);
        t.endLine();
        listWord = "to";
    }
    void index(u2 i) {
        t << "      #" << static_cast<unsigned>(i);
        comment(6);
        t << "... " << listWord << ' ';
        // The targets of exports and opens are modules, and those of provides are the implementing
        // classes.
        name(i, std::string_view(listWord) == "to" ? CONSTANT_Module : CONSTANT_Class);
        t.endLine();
    }
    void uses(u2 i) {
        headUpTo(Uses);
        t << "    #" << static_cast<unsigned>(i);
        comment(4);
        name(i, CONSTANT_Class);
        t.endLine();
    }
    void provides(const ModuleProvides& e) {
        headUpTo(Provides);
        t << "    #" << static_cast<unsigned>(e.provides_index);
        comment(4);
        name(e.provides_index, CONSTANT_Class);
        t << " with ... " << static_cast<unsigned>(e.provides_with_count);
        t.endLine();
        listWord = "with";
    }
};

} // namespace

void printModuleVerbose(const Printer& p, const ModuleAttribute& m) {
    TableCounter counter;
    StoredBytes counted = m.body();
    readModuleBody(counted, counter);
    p.t << "Module:";
    p.t.endLine();
    // The writer keeps a reference to the counts, so counter has to outlive it.
    TableWriter w{p, counter.count};
    // The second pass takes a fresh body, starting again from the first byte.
    StoredBytes in = m.body();
    readModuleBody(in, w);
    // Empty tables after the last entry have had no record to trigger their count lines, so they
    // are written here. With no records at all, this writes all five.
    w.headUpTo(TableCount - 1);
}

void printModulePackages(const Printer& p, const ModulePackagesAttribute& m) {
    Text& t = p.t;
    t << "ModulePackages:";
    t.endLine();
    for (u2 i : m.package_index()) {
        t << "  #" << static_cast<unsigned>(i);
        t.tabTo(2 + COMMENT_TAB);
        t << "// ";
        const ConstantView v = resolveConstant(p.cf, i);
        // An index that is not a package constant gives an empty name after the comment marks.
        appendShown(t, dottedClassName(v.tag == CONSTANT_Package ? v.text : std::string_view{}));
        t.endLine();
    }
}

void printModuleMainClass(const Printer& p, const ModuleMainClassAttribute& m) {
    Text& t = p.t;
    t << "ModuleMainClass: #" << static_cast<unsigned>(m.main_class_index);
    // The tab has no indent added because this line starts at the margin.
    t.tabTo(COMMENT_TAB);
    t << "// ";
    appendShown(t, dottedClassName(classNameAt(p.cf, m.main_class_index)));
    t.endLine();
}

} // namespace tessor::javap
