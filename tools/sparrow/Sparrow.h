// The image-processing host's tool object: one page through the Retouch
// pipeline, with every setting asked of the client over the call-back pipe.
#pragma once

#include <windows.h>

#include "AlmanacProxy.h"
#include "Img.h"
#include "OutprocessPipe.h"
#include "ToolLoaders.h"

namespace orv {

class CSparrow {
public:
    // `commandPipe` is the pipe the commands come on; its client must be the
    // process that command 1 names.
    explicit CSparrow(CPipeStream& commandPipe) : m_command(commandPipe) {}
    ~CSparrow();
    CSparrow(const CSparrow&) = delete;
    CSparrow& operator=(const CSparrow&) = delete;

    int32_t init(int32_t clientProcessId);
    int32_t uninit();
    int32_t execute();
    int32_t from_client();
    int32_t to_client();

private:
    int32_t set_src_image();
    int32_t set_backimage();
    int32_t set_orientation();
    int32_t get_result_image();
    int32_t get_barcode_result();
    int32_t get_orientation();
    int32_t get_src_image();

    // Request 16 or 17: the header and the lines into a new image. A refused
    // header closes the call-back pipe (nothing after it can be trusted); an
    // image that cannot be made has its lines and result read and dropped.
    int32_t receive_image(int32_t type, CImg** out);
    int32_t read_result();
    int32_t send_request(int32_t type);
    // The entry of a store key, or null.
    IUnknown* stored(int32_t key);

    CPipeStream& m_command;
    CPipeStream* m_pPipe = nullptr;
    IOrvImage* m_src = nullptr;
    IOrvImage* m_result = nullptr;
    IOrvRetouch* m_ip = nullptr;
    COrvRetouchDll m_retouchdll;
    CAlmanacDll m_almanacdll;
    IOrvInformationStore* m_store = nullptr;
    CAlmanacBetweenClientAndSparrow* m_proxy = nullptr;
};

}  // namespace orv
