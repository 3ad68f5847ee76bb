// The scan information inside sparrow: every getter asks the client over the
// call-back pipe, which answers from the caller's own scan information.
#pragma once

#include <windows.h>

#include <array>
#include <map>

#include "OutprocessPipe.h"
#include "orv/OrvAlmanac.h"

namespace orv {

class CAlmanacBetweenClientAndSparrow final : public IOrvAlmanac {
public:
    // `pipe` is the tool's call-back pipe member, not owned; null once uninit freed it.
    explicit CAlmanacBetweenClientAndSparrow(CPipeStream** pipe) : m_pipe(pipe) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int STDMETHODCALLTYPE Init(IOrvSDKDriverC*) override { return 0; }
    int STDMETHODCALLTYPE Uninit() override { return 0; }
    int STDMETHODCALLTYPE select_window(int32_t) override { return 0; }
    int32_t STDMETHODCALLTYPE get_xres(int32_t side) override;
    int32_t STDMETHODCALLTYPE get_yres(int32_t side) override;
    int32_t STDMETHODCALLTYPE get_left(int32_t side, uint8_t mud) override;
    int32_t STDMETHODCALLTYPE get_top(int32_t side, uint8_t mud) override;
    int32_t STDMETHODCALLTYPE get_width(int32_t side, uint8_t mud) override;
    int32_t STDMETHODCALLTYPE get_length(int32_t side, uint8_t mud) override;
    int32_t STDMETHODCALLTYPE get_spp(int32_t side) override;
    int32_t STDMETHODCALLTYPE get_bps(int32_t side) override;
    int32_t STDMETHODCALLTYPE get_bpp(int32_t side) override;
    int32_t STDMETHODCALLTYPE get_brightness(int32_t side) override;
    int32_t STDMETHODCALLTYPE get_contrast(int32_t side) override;
    int32_t STDMETHODCALLTYPE get_unit() override;
    int32_t STDMETHODCALLTYPE get_value(int32_t side, int32_t key) override;
    const uint8_t* STDMETHODCALLTYPE get_string(int32_t side, int32_t key) override;

private:
    ~CAlmanacBetweenClientAndSparrow() = default;
    // One request whose answer is an int32; 0 when the client's result is negative.
    int32_t ask(int32_t type, int32_t side = 0, int32_t flag = 0, int32_t key = 0);
    CPipeStream* pipe() const { return m_pipe ? *m_pipe : nullptr; }

    LONG m_refs = 1;
    CPipeStream** m_pipe;
    // 256 bytes of answer and a zero byte that always follows them.
    std::map<int32_t, std::array<uint8_t, toolpipe::kStringAnswerBytes + 1>> m_strings;
};

}  // namespace orv
