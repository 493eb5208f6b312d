// The modules of the JVM's boot layer for an application on the class path, worked out from
// the module descriptors of the runtime image as the JVM works them out when it starts: the
// default root modules (each that exports a package to all modules and is not marked "do not
// resolve by default"), the modules they require (not those required only statically), and
// the modules bound for services (each that provides a service which a module of the layer
// uses, incubating modules left out), with what those require, until nothing is added. Only
// the packages of these modules are the image's to the system class loader; a class of any
// other package comes from the class path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/image.h"

namespace tessor {

// What a module-info class says about how its module resolves.
struct ModuleDescriptor {
    std::string name;
    std::uint16_t resolution = 0; // the ModuleResolution attribute's flags, 0 without one
    bool exportsToAll = false;    // an exports entry without "to"
    std::vector<std::string> required; // "requires", without "requires static"
    std::vector<std::string> uses;     // internal names of the services
    std::vector<std::string> provides; // internal names of the services
};

// The ModuleResolution flags that decide resolution.
constexpr std::uint16_t DO_NOT_RESOLVE_BY_DEFAULT = 0x0001;
constexpr std::uint16_t WARN_INCUBATING = 0x0008;

// The descriptor of a module-info class file (modified UTF-8 names as the pool holds them);
// false when the bytes are no module-info class: no Module attribute, fields, methods or
// interfaces, a constant of the wrong kind, bytes missing or a ModuleResolution not of two.
bool readModuleDescriptor(std::span<const std::uint8_t> bytes, ModuleDescriptor* d);

// A module of the default root modules for the class path.
bool isDefaultRoot(const ModuleDescriptor& d);

// Which of the modules (one descriptor each, in any order) are in the boot layer: true at each
// one's place. A required module that is not among them is passed over.
std::vector<bool> bootLayer(const std::vector<ModuleDescriptor>& modules);

// Whether the module of the image (whose index image has open) is in the boot layer: In; Out
// (a module without a module-info class among them: no module to the JVM); or Unreadable when
// a module-info class that decides it does not read (its resource name, MODULE/module-info.class,
// in *unreadable) or the image's tree of modules does not (*unreadable empty). The
// descriptors read, stored and expanded, may cost at most budget bytes (the image's size: a
// tree whose descriptors overlap beyond that is damage, *unreadable empty), so the time is
// linear in the image.
enum class BootLayerAnswer { In, Out, Unreadable };
BootLayerAnswer inBootLayer(archive::ImageArchive& image, const std::string& module, std::uint64_t budget,
                            std::string* unreadable);

} // namespace tessor
