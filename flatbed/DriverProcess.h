// The last stage of a flatbed page's pipeline and the page's iterator at once:
// on the kit's scan thread it pulls queue B only when asked for tags or data,
// gathers the page's images into a piece list and hands them out in pieces.
#pragma once

#include <unknwn.h>

#include <cstdint>

#include "ComRef.h"
#include "ImgIterator.h"
#include "OrvProcess.h"
#include "PieceImageList.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvInformationStore.h"
#include "orv/OrvSDKDriver.h"

namespace glassbed {

// The page's bytes copied into a buffer of its own.
class CPageImgPieceFromProcess final : public CImgPiece {
public:
    const uint8_t* get_data() override { return m_buffer; }
    int32_t get_size() override { return m_size; }
    uint8_t* buffer() { return m_buffer; }
    void set_size(int32_t size) { m_size = size; }

private:
    uint8_t m_buffer[8192];
    int32_t m_size = sizeof(m_buffer);
};

class CDriverProcess final : public CImgIterator, public COrvProcess {
public:
    CDriverProcess(CMsgOrvQueue* input, IUnknown* driver, orv::IOrvAlmanac* scanInformation);
    ~CDriverProcess() override;

    int forward_tags() override;
    BOOL has_next() override;
    CImgPiece* next() override;
    int reason_of_no_next() override;
    int backward_tags() override;
    int get_store(orv::IOrvInformationStore** out) override;

    void OnImageStart(COrvMsg* message) override;
    void OnImageData(COrvMsg* message) override;
    void OnImageDone(COrvMsg* message) override;
    void OnPointer(COrvMsg* message) override;

    // The list chosen for the current page (null before forward_tags).
    IPieceImageList* piece_list() const { return m_img.get(); }

private:
    int get_images();
    int put_barcode_information();
    int get_information_store();
    // One message from queue B; a null entry counts as the batch end.
    void pull();
    void set_error(int code);

    ComRef<orv::IOrvSDKDriverC2> m_driver;
    ComRef<orv::IOrvAlmanac> m_psinfo;
    ComRef<IPieceImageList> m_img;
    ComRef<orv::IOrvInformationStore> m_store;
    int32_t m_bytes_left = 0;
    bool m_read_failed = false;
};

// Whether a page of the current window goes to a spool file, with the reason
// for the log: (1) a colour page above 600 dpi, not JPEG, under the TWAIN
// bridge; (2) low-memory mode.
int SpoolReason(orv::IOrvAlmanac* scanInformation);

}  // namespace glassbed
