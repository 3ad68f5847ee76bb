/*
 * Loads a driver DLL and resolves its exports into typed function pointers, and gives access to
 * this process's log text by byte offset. When the load fails, the pointers stay null and the
 * Windows error is kept, so callers check loaded() before calling through them. A log reader takes
 * Size() as a mark and later passes it to TextSince() to get only what was appended in between.
 */
#include "RobinLibrary.h"

#include <fstream>
#include <sstream>

#include "InfoLog.h"

namespace robintest {

namespace {

template <typename Fn>
void Bind(HMODULE module, Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

// One argument names both the member and the export string, so a member must be spelled exactly
// like its export.
#define ROBIN_BIND(name) Bind(m_module, name, #name)

RobinLibrary::RobinLibrary(const char* path) {
    m_module = LoadLibraryA(path);
    if (!m_module) {
        m_loadError = GetLastError();
        return;
    }
    ROBIN_BIND(InitializeDriver);
    ROBIN_BIND(InitializeScanner);
    ROBIN_BIND(TerminateDriver);
    ROBIN_BIND(GetScannerAbilityEx);
    ROBIN_BIND(SetScanParameter);
    ROBIN_BIND(GetScanParameter);
    ROBIN_BIND(StartScanEx);
    ROBIN_BIND(ReadScan);
    ROBIN_BIND(StopScanEx);
    ROBIN_BIND(GetScannerStatus);
    ROBIN_BIND(ReadPushButton);
    ROBIN_BIND(SetSecondGamma);
    ROBIN_BIND(SetPowerOffTime);
    ROBIN_BIND(GetServiceParameter);
    ROBIN_BIND(SetServiceParameter);
}

RobinLibrary::~RobinLibrary() {
    if (m_module) FreeLibrary(m_module);
}

int RobinLibrary::StatusByte() {
    uint8_t status = 0;
    // A byte widens to 0..255, so -1 cannot be mistaken for a status.
    return GetScannerStatus(&status) ? status : -1;
}

ProcessLog::ProcessLog() {
    orv::CInfoLogger& logger = orv::CInfoLogger::Instance();
    if (!logger.handle()) orv::OpenInfoLog(GetModuleHandleA(nullptr));
    char path[MAX_PATH] = {};
    if (logger.dll().OrvInfoGetLogPathA) logger.dll().OrvInfoGetLogPathA(logger.handle(), path, MAX_PATH);
    m_path = path;
}

size_t ProcessLog::Size() { return TextSince(0).size(); }

std::string ProcessLog::TextSince(size_t offset) {
    // Binary mode keeps offsets equal to bytes in the file.
    std::ifstream in(m_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return offset < all.size() ? all.substr(offset) : std::string();
}

}  // namespace robintest
