// Where the runtime finds a driver module by name.
#pragma once

#include <string>

namespace orv::isis::runtime {

// The registry key whose values map a driver name to its module's path.
constexpr const char* kDriversKey = "SOFTWARE\\ISIS\\Drivers";

// "<name>.pxn": a name with a folder is taken as it is; a bare name is looked
// up under kDriversKey (HKLM), then in the application's folder, then in the
// runtime's own folder. Empty when the module exists nowhere.
std::string FindDriverModule(const std::string& name);
// The name without folder and extension.
std::string BaseName(const std::string& name);

}  // namespace orv::isis::runtime
