/*
 * Holds a library from the program's folder loaded for the lifetime of one object.
 */
#include "ModuleDoubles.h"

#include "RegistryGuard.h"

namespace orvtest {

LoadedDouble::LoadedDouble(const char* name) {
    if (name) m_module = LoadLibraryA((ProgramFolder() + name).c_str());
}

LoadedDouble::~LoadedDouble() {
    if (m_module) FreeLibrary(m_module);
}

}  // namespace orvtest
