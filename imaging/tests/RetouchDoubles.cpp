#include "RetouchDoubles.h"

#include <fstream>
#include <new>
#include <sstream>

#include "ImageFactory.h"
#include "InfoLog.h"
#include "LongData.h"
#include "PfsConfig.h"

#include <windows.h>

using namespace orv;

namespace retouchtest {

CImg* NewImage(int32_t bpp, int32_t width, int32_t length, int32_t dpi) {
    ImageInfo info;
    info.width = width;
    info.length = length;
    info.xres = info.yres = dpi;
    info.bpp = bpp;
    return create_image(info);
}

int TempFilesOf(const char* prefix) {
    char folder[MAX_PATH] = {};
    OrvGetTempPath(folder);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + prefix + "*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    // FindFirstFileA has already delivered the first match, so counting starts before
    // FindNextFileA is asked for another.
    do ++count;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

ScriptedAlmanac& ScriptedAlmanac::depth(int32_t side, int32_t bpp) {
    Side& s = at(side);
    s.bpp = bpp;
    s.spp = bpp == 24 ? 3 : 1;
    // The three depths stay consistent: 24 gives 3 samples of 8 bits, 8 gives 1 of 8, and 1 gives
    // 1 of 1.
    s.bps = bpp == 1 ? 1 : 8;
    return *this;
}

HRESULT STDMETHODCALLTYPE ScriptedAlmanac::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvAlmanac)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
}

int32_t STDMETHODCALLTYPE ScriptedAlmanac::get_unit() {
    if (unitFails) throw std::bad_alloc();
    return orv::kAlmanacUnit;
}

int32_t STDMETHODCALLTYPE ScriptedAlmanac::get_value(int32_t, int32_t key) {
    // Looking up with find keeps a query from adding an entry; an unset key reads as 0.
    auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
}

const uint8_t* STDMETHODCALLTYPE ScriptedAlmanac::get_string(int32_t, int32_t key) {
    auto it = strings.find(key);
    return it == strings.end() ? nullptr : it->second.data();
}

std::string LogFilePath() {
    char path[MAX_PATH] = {};
    CInfoLogDll& dll = CInfoLogger::Instance().dll();
    // Without this entry point the zeroed buffer yields an empty path.
    if (dll.OrvInfoGetLogPathA) dll.OrvInfoGetLogPathA(CInfoLogger::Instance().handle(), path, MAX_PATH);
    return path;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string LineWith(const std::string& log, const std::string& text) {
    const size_t at = log.find(text);
    if (at == std::string::npos) return {};
    const size_t start = log.rfind('\n', at);
    // The result runs from the line's start to the end of the match, not to the line's end. In
    // "ab\ncd L2 hi." the text "hi." is at 9 and the newline at 2, so 9 characters from 3 are
    // returned. On the first line npos + 1 wraps to 0.
    return log.substr(start == std::string::npos ? 0 : start + 1, at + text.size() - (start + 1));
}

MemoryStore::~MemoryStore() { clear(); }

void MemoryStore::clear() {
    for (auto& [key, object] : entries)
        if (object) object->Release();
    entries.clear();
}

HRESULT STDMETHODCALLTYPE MemoryStore::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvInformationStore)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
}

int STDMETHODCALLTYPE MemoryStore::get_information(int32_t key, IUnknown** out) {
    *out = nullptr;
    auto it = entries.find(key);
    // A key set to null counts as absent, just like one never set.
    if (it == entries.end() || !it->second) return -4514;
    *out = it->second;
    (*out)->AddRef();
    return 0;
}

int STDMETHODCALLTYPE MemoryStore::set_information(int32_t key, IUnknown* object) {
    // Taking the new reference before dropping the old keeps an object alive when it is set again
    // at its own key.
    if (object) object->AddRef();
    IUnknown*& entry = entries[key];
    if (entry) entry->Release();
    entry = object;
    return 0;
}

void MemoryStore::set_long(int32_t key, int32_t value) {
    CLongData* data = new CLongData;
    data->set_long(value);
    set_information(key, data);
    // The entry holds its own reference by now, so the creator's is given up.
    data->Release();
}

int CountedImage::alive = 0;

CountedImage::CountedImage(std::string label, int32_t bpp, int32_t width, int32_t length)
    : m_label(std::move(label)), m_bpp(bpp), m_width(width), m_length(length) {
    // Rows are packed without padding: 4 pixels take 1 byte at 1 bit, 4 at 8 bits and 12 at 24
    // bits.
    m_sync = bpp == 1 ? (width + 7) / 8 : width * (bpp / 8);
    m_pixels.assign(static_cast<size_t>(m_sync) * length, 0x80);
    ++alive;
}

HRESULT STDMETHODCALLTYPE CountedImage::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvImage)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CountedImage::Release() {
    if (--m_refs) return m_refs;
    delete this;
    return 0;
}

std::string LabelOf(IOrvImage* image) {
    if (!image) return "-";
    auto* counted = dynamic_cast<CountedImage*>(image);
    return counted ? counted->label() : "?";
}

SpyStep::~SpyStep() {
    for (IOrvImage* image : m_held) image->Release();
}

int SpyStep::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    // Recorded before acting, because Take clears the input.
    m_record->push_back(std::string(class_name()) + ":" + LabelOf(in));
    switch (m_act) {
    // Input and output now share one reference, as nothing is added here.
    case Act::Same: *out = in; return 0;
    case Act::New: *out = new CountedImage(LabelOf(in) + "+" + class_name()); return 0;
    case Act::None: *out = nullptr; return 0;
    case Act::Keep:
        if (in) m_held.push_back(in);  // the loop leaves it alone: this step answers for it
        *out = nullptr;
        return 0;
    case Act::Take:
        if (in) m_held.push_back(in);
        in = nullptr;
        *out = nullptr;
        return 0;
    case Act::Fail: *out = nullptr; return m_code;
    }
    return 0;
}

int SpyStep::execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    if (m_act != Act::Keep && m_act != Act::Take) return execute(in, out, store);
    m_record->push_back(std::string(class_name()) + " end:" + LabelOf(in));
    // Whatever comes in is passed on only when nothing is held.
    if (m_held.empty()) {
        *out = in;
        return 0;
    }
    // A late page queues behind those held, so pages come back in arrival order: with A held and B
    // arriving, A goes out and B waits for the next call.
    if (in) {
        m_held.push_back(in);
        in = nullptr;
    }
    *out = m_held.front();
    m_held.erase(m_held.begin());
    return 0;
}

}  // namespace retouchtest
