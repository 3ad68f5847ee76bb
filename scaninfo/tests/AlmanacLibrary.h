// The Almanac library as the tests load it: a copy of the installed module in
// a folder of its own, so that its PFS.ini is the test's alone.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "orv/OrvAlmanac.h"
#include "orv/OrvInformationStore.h"

namespace almanactest {

constexpr char kInstalledAlmanac[] = "C:\\Program Files\\Norvi Electronics\\PLT470\\Almanac.dll";
constexpr char kTestFolder[] = "C:\\orvtest\\almanac";
constexpr char kTestAlmanac[] = "C:\\orvtest\\almanac\\Almanac.dll";
constexpr char kTestPfs[] = "C:\\orvtest\\almanac\\PFS.ini";

class AlmanacLibrary {
public:
    // Loads the private copy once for the test program.
    static AlmanacLibrary& Instance();

    HMODULE module() const { return m_module; }
    orv::CreateAlmanacFn create_almanac = nullptr;
    orv::CreateInformationStoreFn create_store = nullptr;

    // Writes every [PFS] key the library reads: its default unless given.
    void set_pfs(const std::map<std::string, int>& values = {});

private:
    AlmanacLibrary();
    HMODULE m_module = nullptr;
};

}  // namespace almanactest
