/*
 * Lays out a copy of the wrapper with doubles for its data source and core, loads it, and lets
 * tests call into it and see what the source received. Install places the files; Load follows and
 * fills in the entry point and the source's state, which Call, CallsSince and Answer rely on.
 * TearDown undoes both, modules before files.
 */
#include "WrapperHarness.h"

#include <cstring>
#include <fstream>

#include "RegistryGuard.h"

namespace dstest {

// Fields go in TW_RANGE order and the default equals min: Range(t, 0, 100, 50) gives 0, 100, step
// 1, default 0, current 50.
std::vector<uint8_t> Range(TW_UINT16 itemType, uint32_t min, uint32_t max, uint32_t current) {
    return twaintest::Bytes().u16(itemType).u32(min).u32(max).u32(1).u32(min).u32(current).get();
}

// Both checks come before capCount moves, so a refused answer uses up no slot.
void AddCapAnswer(SourceState& source, TW_UINT16 cap, TW_UINT16 conType, const std::vector<uint8_t>& bytes) {
    ASSERT_LT(source.capCount, kMaxCaps);
    ASSERT_LE(bytes.size(), sizeof source.caps[0].bytes);
    CapAnswer& a = source.caps[source.capCount++];
    a.cap = cap;
    a.conType = conType;
    a.size = static_cast<uint32_t>(bytes.size());
    std::memcpy(a.bytes, bytes.data(), bytes.size());
}

std::string WrapperHarness::WrapperPath() const { return orvtest::ProgramFolder() + m_name + ".ds"; }

void WrapperHarness::Install(const Fixture& fixture) {
    // A core still loaded from an earlier fixture would keep magpie.dll from being replaced.
    if (m_coreModule) FreeLibrary(m_coreModule);
    m_coreModule = nullptr;
    m_core = nullptr;
    ASSERT_TRUE(CopyFileA((orvtest::ProgramFolder() + fixture.wrapper).c_str(), WrapperPath().c_str(), FALSE))
        << GetLastError();
    const std::string folder = Folder();
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string source = folder + m_name + ".ds.org";
    // Clears what an earlier fixture left, so SourceKind::Missing really finds no source.
    DeleteFileA(source.c_str());
    if (fixture.source == SourceKind::Recording) orvtest::CopyFixture("recsource.dll", source);
    if (fixture.source == SourceKind::WithoutEntry) orvtest::CopyFixture("recsource_noentry.dll", source);
    {
        // The inner block closes the stream, so PFS.ini is written out before the wrapper is
        // loaded.
        std::ofstream pfs(folder + "PFS.ini", std::ios::binary | std::ios::trunc);
        pfs << "[PFS]\r\n" << fixture.pfs;
    }
    const std::string core = folder + "magpie.dll";
    DeleteFileA(core.c_str());
    if (fixture.core == CoreKind::None) return;
    orvtest::CopyFixture(fixture.core == CoreKind::LoadedWithoutInfo ? "magpiedouble_noinfo.dll" : "magpiedouble.dll",
                         core);
    if (fixture.core == CoreKind::InFolderOnly) return;
    // Each fixture starts with a core that has parked nothing and been asked nothing.
    ASSERT_NE(m_coreRecord.get(), nullptr);
    m_coreRecord.Reset();
    m_coreModule = LoadLibraryA(core.c_str());
    ASSERT_NE(m_coreModule, nullptr);
    m_core = m_coreRecord.get();
}

HMODULE WrapperHarness::Load() {
    m_wrapper = LoadLibraryA(WrapperPath().c_str());
    if (!m_wrapper) return nullptr;
    m_entry = Export<DSENTRYPROC>(m_wrapper, "DS_Entry");
    // Only looks up the module the wrapper loaded and takes no reference, so m_source must not be
    // used after Unload.
    const HMODULE source = GetModuleHandleA((Folder() + m_name + ".ds.org").c_str());
    if (source) m_source = Export<SourceStateFn>(source, "RecordingSourceState")();
    return m_wrapper;
}

void WrapperHarness::InstallAndLoad(const Fixture& fixture) {
    Install(fixture);
    ASSERT_NE(Load(), nullptr) << GetLastError();
    ASSERT_NE(m_source, nullptr);
}

void WrapperHarness::Unload() {
    if (m_wrapper) FreeLibrary(m_wrapper);
    m_wrapper = nullptr;
    m_entry = nullptr;
    m_source = nullptr;
}

void WrapperHarness::TearDown() {
    Unload();
    if (m_coreModule) FreeLibrary(m_coreModule);
    m_coreModule = nullptr;
    m_core = nullptr;
    // Windows deletes no loaded image, so the modules had to go first; the folder comes after its
    // files because it must be empty.
    const std::string folder = Folder();
    DeleteFileA((folder + m_name + ".ds.org").c_str());
    DeleteFileA((folder + "PFS.ini").c_str());
    DeleteFileA((folder + "magpie.dll").c_str());
    RemoveDirectoryA(folder.c_str());
    DeleteFileA(WrapperPath().c_str());
    // A null key removes the whole section.
    WritePrivateProfileStringA(m_name.c_str(), nullptr, nullptr, "setscan.ini");
}

TW_UINT16 WrapperHarness::Call(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return m_entry(&m_app, group, dat, msg, data);
}

int WrapperHarness::State() { return Export<int(WINAPI*)()>(m_wrapper, "GetCurrentState")(); }

// Copies the records, so later calls don't change the result; from == callCount gives an empty
// vector.
std::vector<CallRecord> WrapperHarness::CallsSince(int from) const {
    return std::vector<CallRecord>(m_source->calls + from, m_source->calls + m_source->callCount);
}

void WrapperHarness::Answer(TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc) {
    ASSERT_LT(m_source->ruleCount, kMaxRules);
    m_source->rules[m_source->ruleCount++] = Rule{dat, msg, rc};
}

}  // namespace dstest
