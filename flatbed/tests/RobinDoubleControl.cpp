/*
 * Loads a scriptable robin.dll at run time and binds its control functions to pointers, through
 * which a test scripts the double and reads back the calls it received. Binding happens once, in
 * the constructor. After a failed load the pointers stay null, so callers check loaded() first.
 */
#include "RobinDoubleControl.h"

#include <sstream>

namespace glassbedtest {

namespace {

template <typename Fn>
void Bind(HMODULE module, Fn& fn, const char* name) {
    // A name the library does not export leaves fn null; OnRead tests for that before calling.
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\') + 1);
}

RobinDoubleControl::RobinDoubleControl() : RobinDoubleControl(ProgramFolder() + "robin.dll") {}

RobinDoubleControl::RobinDoubleControl(const std::string& path) {
    m_module = LoadLibraryA(path.c_str());
    if (!m_module) return;
    Bind(m_module, m_fail, "RobinDoubleFail");
    Bind(m_module, m_setStatus, "RobinDoubleSetStatus");
    Bind(m_module, m_setFoundName, "RobinDoubleSetFoundName");
    Bind(m_module, m_setPage, "RobinDoubleSetPage");
    Bind(m_module, m_setAbility, "RobinDoubleSetAbility");
    Bind(m_module, m_pressButton, "RobinDoublePressButton");
    Bind(m_module, m_setCalibrationStatus, "RobinDoubleSetCalibrationStatus");
    Bind(m_module, m_setExtendedFlags, "RobinDoubleSetExtendedFlags");
    Bind(m_module, m_takeCalls, "RobinDoubleTakeCalls");
    Bind(m_module, m_scanParameters, "RobinDoubleScanParameters");
    Bind(m_module, m_onRead, "RobinDoubleOnRead");
}

RobinDoubleControl::~RobinDoubleControl() {
    if (m_module) FreeLibrary(m_module);
}

std::vector<std::string> RobinDoubleControl::TakeCalls() {
    constexpr uint32_t kRoom = 1 << 20;  // far more than one test's calls
    std::string text(kRoom, '\0');
    const uint32_t length = m_takeCalls(text.data(), kRoom);
    // Drops the unused zeros, which would otherwise end up in the last line.
    text.resize(length < kRoom ? length : kRoom - 1);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int RobinDoubleControl::Count(const std::vector<std::string>& calls, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : calls) n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}

std::vector<orv::ScanParameter> RobinDoubleControl::ScanParameters() {
    // Offering no room first yields the count that sizes the vector.
    const uint32_t count = m_scanParameters(nullptr, 0);
    std::vector<orv::ScanParameter> records(count);
    if (count) m_scanParameters(records.data(), count);
    return records;
}

}  // namespace glassbedtest
