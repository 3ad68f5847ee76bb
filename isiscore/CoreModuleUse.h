// What magpie.dll keeps while any of its objects lives: the module's log and
// the help library orvhelp.dll. The first use loads them, the last one frees
// them; the loader lock of DllMain never sees either.
#pragma once

namespace orv::core {

void AcquireCoreModuleUse();
void ReleaseCoreModuleUse();
// The number of uses held, for the tests.
int CoreModuleUses();

// One use for the life of a scope.
class CCoreModuleUse {
public:
    CCoreModuleUse() { AcquireCoreModuleUse(); }
    ~CCoreModuleUse() { ReleaseCoreModuleUse(); }
    CCoreModuleUse(const CCoreModuleUse&) = delete;
    CCoreModuleUse& operator=(const CCoreModuleUse&) = delete;
};

}  // namespace orv::core
