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

constexpr DWORD kPollMs = 50;

}  // namespace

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
    std::ifstream in(m_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return offset < all.size() ? all.substr(offset) : std::string();
}

BoxAnswerer::BoxAnswerer(const char* title) : m_title(title) {
    m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

BoxAnswerer::~BoxAnswerer() {
    InterlockedExchange(&m_stop, 1);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
}

DWORD WINAPI BoxAnswerer::Run(void* self) {
    auto* me = static_cast<BoxAnswerer*>(self);
    while (!me->m_stop) {
        HWND box = FindWindowA(nullptr, me->m_title.c_str());
        if (box && IsWindowVisible(box)) {
            // The message text is the box's static control.
            HWND label = FindWindowExA(box, nullptr, "Static", nullptr);
            while (label) {
                char text[256] = {};
                GetWindowTextA(label, text, sizeof(text));
                if (text[0]) me->m_text = text;
                label = FindWindowExA(box, label, "Static", nullptr);
            }
            HWND button = FindWindowExA(box, nullptr, "Button", nullptr);
            if (button) {
                // Counted before the click: once the box closes, its caller may look at the count at once.
                InterlockedIncrement(&me->m_answered);
                SendMessageA(button, BM_CLICK, 0, 0);
                for (int i = 0; i < 40 && IsWindow(box); ++i) Sleep(kPollMs);
            }
        }
        Sleep(kPollMs);
    }
    return 0;
}

}  // namespace robintest
