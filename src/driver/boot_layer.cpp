// Module descriptors read from module-info classes, and the boot layer resolved from them as
// java.lang.module's resolver resolves it for the class path (resolveAndBind of the default
// roots, incubating modules not bound).
#include "driver/boot_layer.h"

#include <deque>
#include <unordered_map>

#include "reader/getbytes.h"
#include "reader/later_records.h"
#include "reader/reclass.h"

namespace tessor {

namespace {

constexpr u2 ACC_STATIC_PHASE = 0x0040; // requires static: needed at compile time only

// The texts that the Module body's indexes name, gathered into the descriptor.
struct DescriptorVisit {
    const ClassFile& cf;
    ModuleDescriptor& d;
    bool ok = true;

    // The name of the Utf8 entry that a constant of kind tag at index names.
    std::string nameOf(u2 index, u1 tag) {
        const ConstantPoolEntry* e = poolEntryOfKind(cf, index, tag);
        const ConstantPoolEntry* text = e != nullptr ? poolEntryOfKind(cf, e->index1, CONSTANT_Utf8) : nullptr;
        if (text == nullptr) {
            ok = false;
            return {};
        }
        return {reinterpret_cast<const char*>(text->bytes), text->length};
    }

    void module(u2 name, u2, u2) { d.name = nameOf(name, CONSTANT_Module); }
    void requirement(const ModuleRequires& r) {
        std::string name = nameOf(r.requires_index, CONSTANT_Module);
        if (!(r.requires_flags & ACC_STATIC_PHASE))
            d.required.push_back(std::move(name));
    }
    void packages(ModulePackageTable table, const ModulePackageTargets& e) {
        if (table == ModulePackageTable::Exports && e.to_count == 0)
            d.exportsToAll = true;
    }
    void index(u2) {} // a module an export is limited to, or a provider's class
    void uses(u2 i) { d.uses.push_back(nameOf(i, CONSTANT_Class)); }
    void provides(const ModuleProvides& p) { d.provides.push_back(nameOf(p.provides_index, CONSTANT_Class)); }
};

// The next n bytes of a memory input, taken; false when fewer are left.
bool take(Input& in, std::size_t n, std::span<const u1>* bytes) {
    if (in.len - in.pos < n)
        return false;
    *bytes = {in.window + in.pos, n};
    in.pos += n;
    return true;
}

} // namespace

bool readModuleDescriptor(std::span<const std::uint8_t> bytes, ModuleDescriptor* d) {
    *d = ModuleDescriptor{};
    Input in;
    memoryInput(in, bytes.data(), bytes.size());
    ClassFile cf;
    cf.rules.later = true; // a module-info class is a later class file
    auto word = [&in](u2* w) { return get_unsigned_word(in, w) == STATUS_OK; };
    u4 magic = 0;
    u2 unused = 0, count = 0;
    // The magic number and the versions; the pool; the flags, this class and the superclass.
    if (get_unsigned_dword(in, &magic) != STATUS_OK || magic != 0xCAFEBABE || !word(&unused) || !word(&unused) ||
        !word(&cf.constant_pool_count) || readConstantPool(in, cf) != STATUS_OK || !word(&unused) ||
        !word(&unused) || !word(&unused))
        return false;
    // A module-info class has no interfaces, fields or methods.
    for (int table = 0; table < 3; ++table)
        if (!word(&count) || count != 0)
            return false;
    if (!word(&count))
        return false;
    bool module = false;
    for (u2 i = 0; i < count; ++i) {
        u2 nameIndex = 0;
        u4 length = 0;
        std::span<const u1> body;
        if (!word(&nameIndex) || get_unsigned_dword(in, &length) != STATUS_OK ||
            !take(in, length, &body))
            return false;
        Input part;
        memoryInput(part, body.data(), body.size());
        if (poolTextIs(cf, nameIndex, "Module")) {
            DescriptorVisit visit{cf, *d};
            if (module || readModuleBody(part, visit) != STATUS_OK || !visit.ok || part.pos != part.len)
                return false;
            module = true;
        } else if (poolTextIs(cf, nameIndex, "ModuleResolution")) {
            if (length != 2 || get_unsigned_word(part, &d->resolution) != STATUS_OK)
                return false;
        }
    }
    return module && in.pos == in.len;
}

bool isDefaultRoot(const ModuleDescriptor& d) {
    return d.exportsToAll && !(d.resolution & DO_NOT_RESOLVE_BY_DEFAULT);
}

std::vector<bool> bootLayer(const std::vector<ModuleDescriptor>& modules) {
    std::unordered_map<std::string_view, std::size_t> byName;
    std::unordered_map<std::string_view, std::vector<std::size_t>> providers;
    for (std::size_t m = 0; m < modules.size(); ++m) {
        byName.emplace(modules[m].name, m);
        if (!(modules[m].resolution & WARN_INCUBATING))
            for (const std::string& service : modules[m].provides)
                providers[service].push_back(m);
    }
    std::vector<bool> in(modules.size(), false);
    std::deque<std::size_t> queue;
    auto add = [&](std::size_t m) {
        if (!in[m]) {
            in[m] = true;
            queue.push_back(m);
        }
    };
    // Each module added and every module it requires, in turn; the modules so added, in order.
    auto resolve = [&]() {
        std::vector<std::size_t> resolved;
        while (!queue.empty()) {
            const std::size_t m = queue.front();
            queue.pop_front();
            for (const std::string& name : modules[m].required)
                if (const auto found = byName.find(name); found != byName.end())
                    add(found->second);
            resolved.push_back(m);
        }
        return resolved;
    };
    for (std::size_t m = 0; m < modules.size(); ++m)
        if (isDefaultRoot(modules[m]))
            add(m);
    // Service binding: the providers of the services that the modules resolved last use.
    for (std::vector<std::size_t> consumers = resolve(); !consumers.empty(); consumers = resolve())
        for (std::size_t m : consumers)
            for (const std::string& service : modules[m].uses)
                if (const auto found = providers.find(service); found != providers.end())
                    for (std::size_t provider : found->second)
                        add(provider);
    return in;
}

namespace {

enum class Descriptor { Read, Missing, Unreadable };

// The descriptor of the image's module, from its MODULE/module-info.class, its cost taken from
// *budget: a name without one is no module to the JVM.
Descriptor readImageDescriptor(archive::ImageArchive& image, const std::string& module, ModuleDescriptor* d,
                               std::uint64_t* budget, std::string* unreadable) {
    const std::string name = module + "/module-info.class";
    if (!image.only(name))
        return Descriptor::Missing;
    if (image.readCost(0) > *budget) {
        unreadable->clear();
        return Descriptor::Unreadable;
    }
    *budget -= image.readCost(0);
    const std::uint8_t* bytes = nullptr;
    std::size_t n = 0;
    archive::Warnings ignored = 0;
    if (image.read(0, &bytes, &n, &ignored).ok() && readModuleDescriptor({bytes, n}, d) && d->name == module)
        return Descriptor::Read;
    *unreadable = name;
    return Descriptor::Unreadable;
}

} // namespace

BootLayerAnswer inBootLayer(archive::ImageArchive& image, const std::string& module, std::uint64_t budget,
                            std::string* unreadable) {
    // A default root is in the layer whatever the others say.
    ModuleDescriptor own;
    switch (readImageDescriptor(image, module, &own, &budget, unreadable)) {
    case Descriptor::Missing: return BootLayerAnswer::Out;
    case Descriptor::Unreadable: return BootLayerAnswer::Unreadable;
    case Descriptor::Read: break;
    }
    if (isDefaultRoot(own))
        return BootLayerAnswer::In;
    std::vector<std::string> names;
    if (!image.moduleNames(&names)) {
        unreadable->clear();
        return BootLayerAnswer::Unreadable;
    }
    std::vector<ModuleDescriptor> modules;
    modules.reserve(names.size());
    std::size_t at = names.size();
    for (const std::string& name : names) {
        ModuleDescriptor d;
        switch (readImageDescriptor(image, name, &d, &budget, unreadable)) {
        case Descriptor::Missing: continue;
        case Descriptor::Unreadable: return BootLayerAnswer::Unreadable;
        case Descriptor::Read: break;
        }
        if (name == module)
            at = modules.size();
        modules.push_back(std::move(d));
    }
    return at < modules.size() && bootLayer(modules)[at] ? BootLayerAnswer::In : BootLayerAnswer::Out;
}

} // namespace tessor
