// One ISIS driver instance as an application drives it: loaded and started
// through the ISIS runtime, with isisscan's own mini driver linked behind it
// to receive the page's tags.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TiffWriter.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace isisscan {

class IsisSession {
public:
    IsisSession() = default;
    ~IsisSession();
    IsisSession(const IsisSession&) = delete;
    IsisSession& operator=(const IsisSession&) = delete;

    // Loads the runtime and the driver and starts it; 0 or an ISIS code.
    int Open(const std::string& driver);
    void Close();

    int Send(uint16_t msg, int32_t p1, int32_t p2);
    // A tag set from text by the tag's type; 0 or an ISIS code.
    int SetTag(uint16_t tag, uint16_t index, const std::string& value);
    // One line per tag: number, type, value and choices.
    std::vector<std::string> ListTags();
    // A tag's number value (a rational as its quotient); 0 or an ISIS code.
    int GetLong(uint16_t tag, int32_t* value);
    // Sets a long or a rational tag to a whole number; 0 or an ISIS code.
    int SetLong(uint16_t tag, int32_t value);
    // The tag's type (kTagTypeLong, ...); 0 when the driver has no such tag.
    uint16_t TagType(uint16_t tag);
    // The numbers of the driver's tags, in its order.
    std::vector<uint16_t> TagNumbers();

    // PIX_DRV_STACK: is a page loaded?
    int PageLoaded(bool* loaded);
    // Reads one page, handing its bytes to `sink` as they come (the image
    // tags the driver sent are in ReceivedTags by then); a sink that answers
    // false ends the page with kSinkFailed. The application's cancel: `cancel`
    // set between the page's pieces, or `cancelBeforeData` answering true once
    // the page is open and the unit scans it (before its tags and data, which
    // wait for the scanned page); either ends the batch with kCancelled.
    using PageSink = std::function<bool(const uint8_t* data, size_t size)>;
    static constexpr int kSinkFailed = -1;
    int ReadPage(const PageSink& sink, volatile LONG* cancel, const std::function<bool()>& cancelBeforeData = {});
    PageFormat Format();
    bool IsJpeg();
    int ClearScanAhead();

    // Tags received by the mini driver for the current page.
    static std::map<uint16_t, int32_t>& ReceivedTags();

private:
    int LinkMiniDriver();
    std::string ValueText(uint16_t tag, uint16_t type);
    std::string ChoicesText(uint16_t tag, uint16_t type);
    int32_t TagLong(uint16_t tag, int32_t fallback);

    HMODULE m_runtime = nullptr;
    HMODULE m_kitRuntime = nullptr;
    orv::isis::runtime::PixDrvLoadFn m_load = nullptr;
    orv::isis::runtime::PixDrvInitializeFn m_init = nullptr;
    orv::isis::runtime::PixDrvUnloadFn m_unload = nullptr;
    orv::isis::PixDrvHandle m_driver{};
    orv::isis::PixDrvHandle m_mini{};
    bool m_linked = false;
};

}  // namespace isisscan
