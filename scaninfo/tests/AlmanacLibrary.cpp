/*
 * Gives the test program its own copy of the Almanac module, loaded from a test folder, and the
 * two factories resolved from it by ordinal. One shared instance does this on first use; later
 * set_pfs calls rewrite the PFS.ini beside the copy.
 */
#include "AlmanacLibrary.h"

#include <string>

namespace almanactest {

AlmanacLibrary& AlmanacLibrary::Instance() {
    static AlmanacLibrary library;
    return library;
}

AlmanacLibrary::AlmanacLibrary() {
    CreateDirectoryA("C:\\orvtest", nullptr);
    CreateDirectoryA(kTestFolder, nullptr);
    CopyFileA(kInstalledAlmanac, kTestAlmanac, FALSE);
    set_pfs();
    m_module = LoadLibraryA(kTestAlmanac);
    // A failed load leaves both factory pointers null.
    if (!m_module) return;
    create_almanac = reinterpret_cast<orv::CreateAlmanacFn>(reinterpret_cast<void*>(GetProcAddress(m_module, MAKEINTRESOURCEA(1))));
    create_store =
        reinterpret_cast<orv::CreateInformationStoreFn>(reinterpret_cast<void*>(GetProcAddress(m_module, MAKEINTRESOURCEA(2))));
}

void AlmanacLibrary::set_pfs(const std::map<std::string, int>& values) {
    std::map<std::string, int> all = {
        {"change_res_mode", 0},     {"change_area_mode", 0},           {"rotate_type", 0},
        {"SupportAutosizeArea", 0}, {"FLATBED_MAX_WIDTH_1200MUD", 10224}, {"FLATBED_MAX_LENGTH_1200MUD", 16800},
    };
    // Given values replace defaults, so calling without arguments undoes an earlier test's keys.
    for (const auto& [key, value] : values) all[key] = value;
    for (const auto& [key, value] : all)
        WritePrivateProfileStringA("PFS", key.c_str(), std::to_string(value).c_str(), kTestPfs);
}

}  // namespace almanactest
