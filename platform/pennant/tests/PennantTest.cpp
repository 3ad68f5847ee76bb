// The one-touch notification stand-in as the core finds it: through the
// shared library search in the installed image.
#include <gtest/gtest.h>

#include "SharedLibrary.h"
#include "orv/OutsideLibraries.h"

namespace {

constexpr const char* kPennantKey = "Software\\Norvi Electronics Inc.\\Pennant";
constexpr const char* kScanner = "KS-TEST";

DWORD StateOf(const char* scanner) {
    // Preset to a number that is neither state, so a missing registry value cannot pass for 0 or
    // 1.
    DWORD value = 0xFFFFFFFF;
    DWORD size = sizeof(value);
    RegGetValueA(HKEY_CURRENT_USER, kPennantKey, scanner, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

TEST(Pennant, RecordsStartAndEndPerScanner) {
    HMODULE module = orv::LoadSharedLibrary("Pennant.dll");
    ASSERT_NE(nullptr, module);
    // Both exports must write the same registry value. The second round starts with the 1 left by
    // the first, so reading 0 after the start call proves a new write.
    for (const char* entry : {"Pennant3", "Pennant"}) {
        auto notify = reinterpret_cast<orv::PennantFn>(reinterpret_cast<void*>(GetProcAddress(module, entry)));
        ASSERT_NE(nullptr, notify) << entry;
        EXPECT_EQ(0, notify(kScanner, orv::kPennantDriverStarted));
        EXPECT_EQ(0u, StateOf(kScanner)) << entry;
        EXPECT_EQ(0, notify(kScanner, orv::kPennantDriverEnded));
        EXPECT_EQ(1u, StateOf(kScanner)) << entry;
    }
    FreeLibrary(module);
    // Removes only the test's own value; the key stays, as other scanners may have values under
    // it.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kPennantKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, kScanner);
        RegCloseKey(key);
    }
}

}  // namespace
