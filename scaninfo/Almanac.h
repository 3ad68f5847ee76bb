// The scan information of one batch (IOrvAlmanac).
#pragma once

#include <vector>

#include "WindowSettings.h"
#include "orv/OrvAlmanac.h"

namespace orv {

// The largest area the windows may take, 1/1200 inch: the current edge plus
// the widest width or longest length the driver allows.
class CRotateArea {
public:
    explicit CRotateArea(IOrvSDKDriverC* driver);
    int32_t max_width() const { return m_maxWidth; }
    int32_t max_length() const { return m_maxLength; }

private:
    int32_t m_maxWidth = 0;
    int32_t m_maxLength = 0;
};

// A COM object that starts with one reference and has a private destructor, so code outside the
// class can neither delete it nor place it on the stack. Its answers come from two places: window
// data stored in the vectors and tag reads made through m_driver at the time of the query.
class CAlmanac final : public IOrvAlmanac {
public:
    CAlmanac();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int STDMETHODCALLTYPE Init(IOrvSDKDriverC* driver) override;
    int STDMETHODCALLTYPE Uninit() override;
    int STDMETHODCALLTYPE select_window(int32_t n) override;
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
    int32_t STDMETHODCALLTYPE get_unit() override { return m_unit; }
    // Not const because a query can change the object: asking for AV_CUSTOM_GAMMA rewrites the
    // gamma tables of the current window.
    int32_t STDMETHODCALLTYPE get_value(int32_t side, int32_t key) override;
    // The pointer leads into this object, either to a gamma table of the current window or to
    // m_barcodeArea. The caller must not free it or keep it past the object's life, and a later
    // query can change the bytes behind it.
    const uint8_t* STDMETHODCALLTYPE get_string(int32_t side, int32_t key) override;

private:
    ~CAlmanac();

    // Init's work once the driver is known to answer; throws ISIS codes.
    int read_windows(IOrvSDKDriverC* driver);
    void read_window(IOrvSDKDriverC* driver, int32_t window, const CRotateArea& area);
    void read_options(WindowSettings& settings, WindowOptions& options);
    void apply_auto_size(IOrvSDKDriverC* driver, WindowSettings& settings);
    void merge_windows();
    void dump(const char* title, const WindowSettings& s);
    const WindowSettings* side(int32_t which) const;

    // Values of get_value (AlmanacValues.cpp).
    int32_t value_of(int32_t key);
    int32_t get_dither();
    int32_t get_edge();
    int32_t get_detect_page_type_param();
    int32_t get_custom_gamma();
    int32_t get_text_enhance_param();
    int32_t get_barcode_area();
    int32_t get_barcode_orientation();
    int32_t get_barcode_count();
    int32_t get_barcode_option(int32_t key);
    int32_t get_detect_page_type_binary_mode();
    int32_t get_detect_page_type_binary_mode_new();
    int32_t get_detect_page_type_binary_mode_old();
    int32_t get_tag_value(const char* name, uint16_t tag, int32_t def);
    int32_t get_page_type_param2();

    // Starts at 1 because CreateAlmanac hands the new object over without calling AddRef.
    LONG m_refs = 1;
    std::vector<WindowSettings> m_settings;  // 0: SCANNER, 1..count: the windows
    std::vector<WindowOptions> m_options;
    WindowSettings* m_scanner = nullptr;
    WindowSettings* m_app = nullptr;
    // While this is null, get_value answers 0 for the stored keys, custom gamma reports off and
    // get_string returns null for the gamma tables.
    WindowOptions* m_current = nullptr;
    // get_value reports this inverted: false gives 1 for AV_WINDOWS_NOT_READ.
    bool m_windowsRead = false;
    // Backing store for the AV area pointer that get_string returns; a local there would be gone
    // by the time the caller reads it.
    BarcodeSearchArea m_barcodeArea = {};
    int32_t m_unit = kAlmanacUnit;
    int32_t m_windowCount = 1;
    int32_t m_currentWindow = 1;
    // Many get_value keys read through this pointer on each call, so the driver has to outlive the
    // last query, not just Init.
    IOrvSDKDriverC* m_driver = nullptr;  // no reference: the caller keeps it alive
};

}  // namespace orv
