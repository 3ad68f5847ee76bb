/*
 * Finds the profile paths, records the messages a driver passes down its chain, and cuts new text
 * out of the process log. RecorderEntry appends to the shared g_received in arrival order, and the
 * fixture's SetUp empties it. A LogWatch must be constructed before the calls it observes, since
 * its constructor marks where the old text ends.
 */
#include "DriverModuleHarness.h"

#include <shlobj.h>

#include <fstream>
#include <sstream>

namespace pxntest {

std::string WindowsFolder() {
    char folder[MAX_PATH] = "";
    GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\";
}

std::string KitProfileFile() {
    char folder[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    const std::string drivers = std::string(folder) + "\\ISIS Drivers";
    CreateDirectoryA(drivers.c_str(), nullptr);
    return drivers + "\\setscan.ini";
}

std::vector<Received> g_received;

int32_t ORV_STDCALL RecorderEntry(uint32_t, uint32_t message, int32_t p1, int32_t p2) {
    const uint16_t msg = static_cast<uint16_t>(message);
    if (msg == PIX_DRV_NDRIVER || msg == PIX_DRV_SDRIVER || msg == PIX_DRV_EDRIVER) return kOk;
    Received r{msg, TagOf(p1), p2, 0};
    // For a rational, p2 is the address of two 32-bit integers, so the pair replaces the address
    // stored above; a null p2 leaves 0 and 0.
    if (msg == PIX_TAG_SET_RATIONAL && p2) {
        r.value = reinterpret_cast<const int32_t*>(static_cast<intptr_t>(p2))[0];
        r.denominator = reinterpret_cast<const int32_t*>(static_cast<intptr_t>(p2))[1];
    }
    g_received.push_back(r);
    return kOk;
}

LogWatch::LogWatch() {
    CInfoLogger& logger = CInfoLogger::Instance();
    if (logger.handle() && logger.dll().OrvInfoGetLogPathA)
        logger.dll().OrvInfoGetLogPathA(logger.handle(), m_path, MAX_PATH);
    // A log that cannot be opened reads as empty, which puts the mark at 0.
    m_start = Read().size();
}

std::string LogWatch::Since() const {
    const std::string all = Read();
    return all.size() > m_start ? all.substr(m_start) : std::string();
}

std::string LogWatch::Read() const {
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t Find(const std::string& text, const std::string& what) {
    const size_t at = text.find(what);
    // One past the size sorts after every real match, even an empty one at the end: a miss in
    // "abc" gives 4.
    return at == std::string::npos ? text.size() + 1 : at;
}

}  // namespace pxntest
