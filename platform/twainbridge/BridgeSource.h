// The TWAIN source over one ISIS driver: the states 3 to 7, the source's own
// capabilities and those mapped to the driver's tags, the page's transfers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Containers.h"
#include "DibImage.h"
#include "IsisSession.h"
#include "orv/Twain.h"

namespace orv::twainbridge {

class BridgeSource {
public:
    // A driver tag's choices: a range, a list, or (neither) any value.
    struct TagChoices {
        bool range = false;
        int32_t low = 0, high = 0, step = 0;
        std::vector<int32_t> list;
    };

    // driver: the ISIS driver's name (the source's own base name).
    explicit BridgeSource(std::string driver) : m_driver(std::move(driver)) {}
    ~BridgeSource() { Close(); }

    // A driver session is open (MSG_OPENDS without its MSG_CLOSEDS).
    bool SessionOpen() const { return m_sessionOpen; }

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data);

private:
    TW_UINT16 Fail(TW_UINT16 condition) {
        m_condition = condition;
        return TWRC_FAILURE;
    }
    TW_UINT16 Dispatch(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data);
    TW_UINT16 Identity(TW_UINT16 msg, TW_IDENTITY* identity);
    TW_UINT16 Open(TW_IDENTITY* identity);
    void Close();
    TW_UINT16 UserInterface(TW_IDENTITY* origin, TW_UINT16 msg, TW_USERINTERFACE* ui);
    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap);
    // What a capability holds, holds by default and allows (a range, a list,
    // or any value); numbers as the item type holds them (FIX32 x 65536).
    struct Offer {
        uint16_t type = TWTY_UINT16;
        Item current, fallback;
        bool range = false;
        int32_t low = 0, high = 0, step = 0;
        std::vector<int32_t> list;
        // A tag's choices as the capability's items (`item` turns a tag value into one).
        template <typename Convert>
        void Allow(const TagChoices& c, Convert item) {
            range = c.range;
            low = item(c.low);
            high = item(c.high);
            step = item(c.step);
            for (int32_t v : c.list) list.push_back(item(v));
        }
    };
    void Describe(uint16_t id, uint16_t otherTag, Offer* offer);
    int SetValue(uint16_t id, uint16_t otherTag, const Item& value);  // 0 or an ISIS code
    int ResetValue(uint16_t id, uint16_t otherTag);
    TagChoices Choices(uint16_t tag);
    int32_t TagDefault(uint16_t tag, int32_t fallback);
    TW_UINT16 ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT* layout);
    TW_UINT16 PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending);
    TW_UINT16 ImageInfo(TW_IMAGEINFO* info);
    TW_UINT16 NativeTransfer(TW_UINT32* handle);
    TW_UINT16 DecodedDib(std::vector<uint8_t>* dib);  // the JPEG page's DIB
    RowImage PageImage() const;  // the page's rows as the driver described them
    TW_UINT16 FileTransfer();
    TW_UINT16 MemoryTransfer(TW_IMAGEMEMXFER* strip);
    TW_UINT16 SetupMemory(TW_SETUPMEMXFER* setup);

    // The driver's side.
    int SendIsis(uint16_t message, int32_t p1, int32_t p2);
    bool PageWaiting();
    TW_UINT16 ReadPage();  // the page held whole once its first transfer or information is asked
    void DropPage();
    void ApplyFrame();
    void ToDsm(TW_UINT16 msg);
    int32_t FrameTag(uint16_t tag, int32_t fallback);  // the driver's value; while it scans, the kept one
    void KeepScanValues();
    int32_t JpegCompression();
    uint16_t TagForCapability(uint16_t cap);
    TW_UINT16 IsisFailure(int code);

    std::string m_driver;
    int m_state = 3;
    TW_UINT16 m_condition = TWCC_SUCCESS;
    TW_IDENTITY m_self{};
    TW_IDENTITY m_app{};
    TW_ENTRYPOINT m_dsm{};
    std::vector<HMODULE> m_runtime;
    isisscan::IsisSession m_session;
    bool m_sessionOpen = false;

    // Capabilities the source keeps itself.
    int32_t m_xferCount = -1;
    uint16_t m_xferMech = TWSX_NATIVE;
    uint16_t m_fileFormat = TWFF_TIFF;
    std::string m_fileName = "TWAIN.TMP";
    bool m_frameSet = false;
    TW_FRAME m_frame{};
    std::map<uint16_t, uint16_t> m_twainInfoTags;  // capability -> tag, from 0x315
    bool m_twainInfoRead = false;
    std::map<uint16_t, int32_t> m_scanValues;  // tag -> value at MSG_ENABLEDS, answering reads in states 5 to 7

    // The page in hand (states 6 and 7).
    int m_pending = 0;
    int m_transferred = 0;
    bool m_pageRead = false;
    bool m_pageRefused = false;  // read, but its layout cannot be handed out
    bool m_jpeg = false;
    isisscan::PageFormat m_format;
    std::vector<uint8_t> m_page;
    size_t m_sent = 0;  // bytes of the page the memory strips have taken
};

}  // namespace orv::twainbridge
