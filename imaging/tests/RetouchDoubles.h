// Test doubles of the image processing library's surroundings: a scripted
// scan information, an information store in memory, images that count
// themselves, and a spy step that does what a test tells it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Img.h"
#include "OrvIPModule.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"

namespace retouchtest {

// Answers from plain fields: the geometry and depth of each side, and the
// values of the current window. Lives on the test's stack.
class ScriptedAlmanac final : public orv::IOrvAlmanac {
public:
    struct Side {
        int32_t xres = 300;
        int32_t yres = 300;
        int32_t left = 0;     // pixels, whatever mud asks
        int32_t top = 0;
        int32_t width = 2480;
        int32_t length = 3508;
        int32_t spp = 3;
        int32_t bps = 8;
        int32_t bpp = 24;
    };

    ScriptedAlmanac() = default;
    // Depth of one side: 1, 8 or 24 bits.
    ScriptedAlmanac& depth(int32_t side, int32_t bpp);
    ScriptedAlmanac& value(int32_t key, int32_t v) {
        values[key] = v;
        return *this;
    }

    Side sides[2];
    std::map<int32_t, int32_t> values;
    int32_t brightness = 128;
    int32_t contrast = 128;
    std::map<int32_t, std::vector<uint8_t>> strings;  // get_string's answers; null for other keys
    bool unitFails = false;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    int STDMETHODCALLTYPE Init(orv::IOrvSDKDriverC*) override { return 0; }
    int STDMETHODCALLTYPE Uninit() override { return 0; }
    int STDMETHODCALLTYPE select_window(int32_t) override { return 0; }
    int32_t STDMETHODCALLTYPE get_xres(int32_t side) override { return at(side).xres; }
    int32_t STDMETHODCALLTYPE get_yres(int32_t side) override { return at(side).yres; }
    int32_t STDMETHODCALLTYPE get_left(int32_t side, uint8_t) override { return at(side).left; }
    int32_t STDMETHODCALLTYPE get_top(int32_t side, uint8_t) override { return at(side).top; }
    int32_t STDMETHODCALLTYPE get_width(int32_t side, uint8_t) override { return at(side).width; }
    int32_t STDMETHODCALLTYPE get_length(int32_t side, uint8_t) override { return at(side).length; }
    int32_t STDMETHODCALLTYPE get_spp(int32_t side) override { return at(side).spp; }
    int32_t STDMETHODCALLTYPE get_bps(int32_t side) override { return at(side).bps; }
    int32_t STDMETHODCALLTYPE get_bpp(int32_t side) override { return at(side).bpp; }
    int32_t STDMETHODCALLTYPE get_brightness(int32_t) override { return brightness; }
    int32_t STDMETHODCALLTYPE get_contrast(int32_t) override { return contrast; }
    // Throws std::bad_alloc while `unitFails` is set, as an answer that finds
    // no memory would.
    int32_t STDMETHODCALLTYPE get_unit() override;
    int32_t STDMETHODCALLTYPE get_value(int32_t side, int32_t key) override;
    // The bytes kept for the key, or null.
    const uint8_t* STDMETHODCALLTYPE get_string(int32_t, int32_t key) override;

    ULONG refs = 1;

private:
    Side& at(int32_t side) { return sides[side == orv::ALMANAC_APP ? 1 : 0]; }
};

// Keys to interface pointers, each entry holding one reference.
class MemoryStore final : public orv::IOrvInformationStore {
public:
    ~MemoryStore();
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    int STDMETHODCALLTYPE get_information(int32_t key, IUnknown** out) override;
    int STDMETHODCALLTYPE set_information(int32_t key, IUnknown* object) override;
    int STDMETHODCALLTYPE Reserved5(LONG, LONG) override { return -4433; }
    int STDMETHODCALLTYPE Reserved6(LONG, LONG) override { return -4433; }
    int STDMETHODCALLTYPE Reserved7(LONG, LONG) override { return -4433; }
    int STDMETHODCALLTYPE Reserved8(LONG, LONG) override { return -4433; }

    // A value object at the key (pages typed colour or gray by the detection).
    void set_long(int32_t key, int32_t value);
    void clear();

    ULONG refs = 1;
    std::map<int32_t, IUnknown*> entries;
};

// A page image with its own pixels and a label; counts the images alive.
class CountedImage final : public orv::IOrvImage {
public:
    CountedImage(std::string label, int32_t bpp = 8, int32_t width = 4, int32_t length = 2);
    static int alive;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override;
    uint8_t* STDMETHODCALLTYPE get_data() override { return m_pixels.data(); }
    int32_t STDMETHODCALLTYPE get_width() override { return m_width; }
    int32_t STDMETHODCALLTYPE get_length() override { return m_length; }
    int32_t STDMETHODCALLTYPE get_sync() override { return m_sync; }
    int32_t STDMETHODCALLTYPE get_xres() override { return 300; }
    int32_t STDMETHODCALLTYPE get_yres() override { return 300; }
    int32_t STDMETHODCALLTYPE get_spp() override { return m_bpp == 24 ? 3 : 1; }
    int32_t STDMETHODCALLTYPE get_bps() override { return m_bpp == 1 ? 1 : 8; }
    int32_t STDMETHODCALLTYPE get_bpp() override { return m_bpp; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override { return 0; }
    int32_t STDMETHODCALLTYPE get_reserved() override { return 0; }

    const std::string& label() const { return m_label; }
    ULONG refs() const { return m_refs; }

private:
    ~CountedImage() { --alive; }
    ULONG m_refs = 1;
    std::string m_label;
    int32_t m_bpp;
    int32_t m_width;
    int32_t m_length;
    int32_t m_sync;
    std::vector<uint8_t> m_pixels;
};

// The log file of this program's log (OpenInfoLog first), a file's text, and
// the line of a text holding `text` (empty when there is none).
std::string LogFilePath();
std::string FileText(const std::string& path);
std::string LineWith(const std::string& log, const std::string& text);
// Temporary files of a prefix ("tjp", "rm", ...) in the library's temporary folder.
int TempFilesOf(const char* prefix);

// A new image of the library's own kinds with its own (uncleared) pixels.
orv::CImg* NewImage(int32_t bpp, int32_t width, int32_t length, int32_t dpi);

// The label of an image (a CountedImage's own; "-" for null).
std::string LabelOf(orv::IOrvImage* image);

// A step that records what it receives and answers as told.
class SpyStep final : public orv::COrvIPModule {
public:
    enum class Act {
        Same,  // hands its input on
        New,   // hands out a new image labelled after the step
        None,  // hands out nothing and leaves the input current
        Keep,  // holds the input without clearing it; gives it back at the end of the page
        Take,  // takes the input over and clears it; gives it back at the end of the page
        Fail,  // answers the code
    };

    SpyStep(const char* name, Act act, std::vector<std::string>* record, int code = 0, int32_t kind = 0)
        : COrvIPModule(name), m_act(act), m_record(record), m_code(code), m_kind(kind) {}
    ~SpyStep() override;

    int32_t get_kind() override { return m_kind; }
    int Init(orv::IOrvAlmanac*) override { return m_act == Act::Fail ? m_code : 0; }
    int execute(orv::IOrvImage*& in, orv::IOrvImage** out, orv::IOrvInformationStore*) override;
    int execute_end(orv::IOrvImage*& in, orv::IOrvImage** out, orv::IOrvInformationStore*) override;

private:
    Act m_act;
    std::vector<std::string>* m_record;
    int m_code;
    int32_t m_kind;
    std::vector<orv::IOrvImage*> m_held;
};

}  // namespace retouchtest
