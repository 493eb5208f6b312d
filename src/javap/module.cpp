// A module's directives, walked with the reader's decoder of the Module attribute.
#include "javap/module.h"

#include "reader/later_records.h"
#include "render/declarations.h"

namespace tessor::javap {

namespace {

// readModuleBody walks the attribute and calls this writer for each record, which becomes one
// statement of the declaration. An exports, opens or provides record with targets leaves its
// statement open and sets left and targets, and the index calls that follow finish it. Those two
// fields are therefore valid only between such a record and its last target.
struct ModuleWriter {
    const Printer& p;
    Text& t = p.t;
    // The list of modules or implementations being written: how many are left, and the word
    // that ends the line before them ("to", "with").
    u2 left = 0;

    void name(u2 index, PoolTag tag) {
        const ConstantView v = resolveConstant(p.cf, index);
        // A constant of another kind than expected gives an empty name. Module names are kept as
        // stored, while package and class names are converted to dotted form.
        std::string text(v.tag == tag ? v.text : std::string_view{});
        if (tag != CONSTANT_Module)
            text = dottedClassName(text);
        appendShown(t, text);
    }
    void module(u2, u2, u2) {}
    void requirement(const ModuleRequires& r) {
        t << "  requires ";
        if (r.requires_flags & 0x0040)
            t << "static ";
        if (r.requires_flags & 0x0020)
            t << "transitive ";
        name(r.requires_index, CONSTANT_Module);
        t << ';';
        t.endLine();
    }
    void packages(ModulePackageTable table, const ModulePackageTargets& e) {
        t << (table == ModulePackageTable::Exports ? "  exports " : "  opens ");
        name(e.index, CONSTANT_Package);
        left = e.to_count;
        if (left == 0) {
            // Without targets no index call will close the statement, so the semicolon is written
            // here.
            t << ';';
            t.endLine();
            return;
        }
        t << " to";
        t.endLine();
        targets = CONSTANT_Module;
    }
    void index(u2 i) {
        t << "    ";
        name(i, targets);
        // The last target ends the statement: with two of them, left goes from 2 to 1 and writes a
        // comma, then to 0 and writes the semicolon.
        t << (--left == 0 ? ";" : ",");
        t.endLine();
    }
    void uses(u2 i) {
        t << "  uses ";
        name(i, CONSTANT_Class);
        t << ';';
        t.endLine();
    }
    void provides(const ModuleProvides& e) {
        t << "  provides  ";
        name(e.provides_index, CONSTANT_Class);
        left = e.provides_with_count;
        if (left == 0) {
            t << ';';
            t.endLine();
            return;
        }
        t << " with";
        t.endLine();
        targets = CONSTANT_Class;
    }
    PoolTag targets = CONSTANT_Module;
};

} // namespace

void printModuleBody(const Printer& p) {
    const auto* m = findAttributeBody<ModuleAttribute>(p.cf.attributes, AttributeKind::Module);
    if (m == nullptr)
        return;
    ModuleWriter w{p};
    StoredBytes in = m->body();
    readModuleBody(in, w);
}

} // namespace tessor::javap
