// The per-batch scan thread: created at time-critical priority when a batch
// starts, it calls the driver's scan operations in order and puts the page
// data, the tags and its markers into the driver's scan queue.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>

namespace orv::kit {

class SDKDriverBaseC;
class SDKTagBaseC;

class SDKScanThreadC {
public:
    explicit SDKScanThreadC(SDKDriverBaseC* driver);
    ~SDKScanThreadC();  // finishes the batch when still running
    SDKScanThreadC(const SDKScanThreadC&) = delete;
    SDKScanThreadC& operator=(const SDKScanThreadC&) = delete;

    // Starts the thread and runs ScanBatchStart; 0 or its ISIS code.
    int Start();
    // Sets the driver's Window tag to the page's number in the batch, then
    // ScanPageLoaded; when it answers no, ScanPageStart decides (-4401: no
    // page). With a page the thread goes on to scan it (ScanPageStart unless
    // it ran, ScanForwardTags, ScanReadData until the end, ScanPageFinish).
    int NextPage(BOOL* loaded);
    // The application has taken the page: ScanPageToAppFinish.
    void PageTaken();
    // ScanCancel (when cancel) and ScanBatchFinish; waits for the thread.
    void Finish(bool cancel);
    DWORD ThreadId() const { return m_threadId; }

private:
    enum Command { kIdle, kNextPage, kPageTaken, kFinish, kFinishCancel };
    static DWORD WINAPI Main(void* self);
    void Run();
    int AskNextPage(BOOL* loaded, bool* started);
    void ScanPage(bool started);
    SDKTagBaseC* WindowTag();
    int Post(Command command, bool waitReply);
    Command Take();

    SDKDriverBaseC* m_driver;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_command = nullptr;  // auto-reset: commands are waiting
    HANDLE m_reply = nullptr;    // auto-reset: the command's reply is ready
    CRITICAL_SECTION m_cs;       // guards m_commands
    std::deque<Command> m_commands;
    volatile int m_result = 0;
    volatile bool m_exited = false;
    int32_t m_page = 0;  // pages asked for in this batch
};

}  // namespace orv::kit
