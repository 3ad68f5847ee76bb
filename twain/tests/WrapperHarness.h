// PLT470.ds as the data source manager reaches it, under a test base name:
// the built wrapper copied beside the test program as <name>.ds, with the
// recording double as <install><name>\<name>.ds.org, a PFS.ini and the core
// double magpie.dll in that folder.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ContainerBytes.h"
#include "Doubles.h"

namespace dstest {

constexpr const char* kInstallFolder = "C:\\Program Files\\Norvi Electronics\\";

enum class SourceKind { Recording, WithoutEntry, Missing };
enum class CoreKind { Loaded, InFolderOnly, LoadedWithoutInfo, None };

struct Fixture {
    std::string pfs;  // lines of [PFS]
    SourceKind source = SourceKind::Recording;
    CoreKind core = CoreKind::Loaded;
    std::string wrapper = "PLT470.ds";  // the build of the wrapper beside the program
};

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class WrapperHarness : public ::testing::Test {
protected:
    explicit WrapperHarness(std::string name) : m_name(std::move(name)) {}
    void TearDown() override;

    // Lays out the fixture; false when a file could not be placed.
    void Install(const Fixture& fixture);
    // LoadLibrary of <name>.ds; null when the load fails.
    HMODULE Load();
    void Unload();
    void InstallAndLoad(const Fixture& fixture = Fixture());

    std::string Folder() const { return std::string(kInstallFolder) + m_name + "\\"; }
    std::string WrapperPath() const;

    TW_UINT16 Call(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data);
    int State();

    SourceState& Source() { return *m_source; }
    MagpieState& Core() { return *m_core; }
    // Calls the source received from `from` on.
    std::vector<CallRecord> CallsSince(int from) const;
    // A scripted return code.
    void Answer(TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc);

    std::string m_name;
    HMODULE m_wrapper = nullptr;
    HMODULE m_coreModule = nullptr;
    SourceState* m_source = nullptr;
    twaintest::MagpieRecord m_coreRecord;
    MagpieState* m_core = nullptr;  // the record, while the core double is loaded
    DSENTRYPROC m_entry = nullptr;
    TW_IDENTITY m_app{};
};

// Container bytes as an application or data source lays them out.
using twaintest::Array16;
using twaintest::Enum16;
using twaintest::OneValue;
// Step 1, the current value as given.
std::vector<uint8_t> Range(TW_UINT16 itemType, uint32_t min, uint32_t max, uint32_t current);
void AddCapAnswer(SourceState& source, TW_UINT16 cap, TW_UINT16 conType, const std::vector<uint8_t>& bytes);

}  // namespace dstest
