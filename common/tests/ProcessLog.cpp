/*
 * Gets the log's path once, at construction, and reads the file afresh for every query, so a size
 * taken earlier marks where later text begins.
 */
#include "ProcessLog.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "InfoLog.h"

namespace orvtest {

ProcessLog::ProcessLog() {
    orv::CInfoLogger& logger = orv::CInfoLogger::Instance();
    if (!logger.handle()) orv::OpenInfoLog(GetModuleHandleA(nullptr));
    char path[MAX_PATH] = {};
    // Without this entry point the path stays empty and queries find no text.
    if (logger.dll().OrvInfoGetLogPathA) logger.dll().OrvInfoGetLogPathA(logger.handle(), path, MAX_PATH);
    m_path = path;
}

size_t ProcessLog::Size() { return TextSince(0).size(); }

std::string ProcessLog::TextSince(size_t offset) {
    std::ifstream in(m_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return offset < all.size() ? all.substr(offset) : std::string();
}

}  // namespace orvtest
