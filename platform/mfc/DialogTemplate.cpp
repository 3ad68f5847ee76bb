/*
 * Keeps a private copy of a dialog template in movable global memory, reads facts from it and
 * changes its font. Load finds a dialog resource and hands it to SetTemplate, which parses it
 * before Replace stores a copy; SetFont and SetSystemFont end in Replace too. The getters lock the
 * block through Locked and parse it anew on each call. m_hTemplate and m_dwTemplateSize describe
 * one block and must change together.
 */
#include "mfc/DialogTemplate.h"

#include <cstring>
#include <span>
#include <vector>

#include "DialogTemplateRecords.h"
#include "mfc/ModuleState.h"

namespace mfc {

namespace {

std::u16string Wide(LPCTSTR text) {
    if (!text) return {};
    const std::wstring wide = AfxToWide(text);
    return std::u16string(wide.begin(), wide.end());
}

tstring Narrow(const std::u16string& text) { return AfxFromWide(std::wstring(text.begin(), text.end())); }

// The template's bytes while locked.
class Locked {
public:
    // A null handle gives an empty span, so the methods below need no check of their own before
    // they parse.
    explicit Locked(HGLOBAL memory, DWORD size)
        : m_memory(memory), m_bytes(memory ? static_cast<const uint8_t*>(GlobalLock(memory)) : nullptr), m_size(size) {}
    ~Locked() {
        if (m_bytes) GlobalUnlock(m_memory);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    std::span<const uint8_t> Bytes() const { return m_bytes ? std::span(m_bytes, m_size) : std::span<const uint8_t>(); }

private:
    HGLOBAL m_memory;
    const uint8_t* m_bytes;
    DWORD m_size;
};

}  // namespace

CDialogTemplate::CDialogTemplate(const DLGTEMPLATE* dialogTemplate, UINT maxSize) {
    if (!dialogTemplate) return;
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(dialogTemplate), maxSize);
    // maxSize is an upper bound for the parser: with a bound of 4096 and a record of 300 bytes,
    // 300 bytes are copied. Input that does not parse stores nothing.
    if (const auto record = core::ReadDialogTemplate(bytes)) Replace(bytes.data(), record->size);
}

CDialogTemplate::~CDialogTemplate() {
    if (m_hTemplate) GlobalFree(m_hTemplate);
}

BOOL CDialogTemplate::Replace(const void* bytes, size_t size) {
    // The new block is filled before the old one is freed, so a failed allocation leaves the
    // current template in place.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return FALSE;
    void* target = GlobalLock(memory);
    std::memcpy(target, bytes, size);
    GlobalUnlock(memory);
    if (m_hTemplate) GlobalFree(m_hTemplate);
    m_hTemplate = memory;
    m_dwTemplateSize = DWORD(size);
    return TRUE;
}

BOOL CDialogTemplate::Load(LPCTSTR templateName) {
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC resource = FindResource(instance, templateName, MAKEINTRESOURCE(5) /* RT_DIALOG */);
    if (!resource) return FALSE;
    HGLOBAL loaded = LoadResource(instance, resource);
    const auto* bytes = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (!bytes) return FALSE;
    return SetTemplate(bytes, SizeofResource(instance, resource));
}

BOOL CDialogTemplate::SetTemplate(const DLGTEMPLATE* dialogTemplate, UINT size) {
    if (!dialogTemplate) return FALSE;
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(dialogTemplate), size);
    const auto record = core::ReadDialogTemplate(bytes);
    if (!record) return FALSE;
    m_bSystemFont = FALSE;
    return Replace(bytes.data(), record->size);
}

BOOL CDialogTemplate::SetFont(LPCTSTR faceName, WORD fontSize) {
    // The changed template is built apart from the stored one, and the inner scope ends the lock
    // before Replace frees the old block.
    std::vector<uint8_t> changed;
    {
        Locked locked(m_hTemplate, m_dwTemplateSize);
        changed = core::WithDialogFont(locked.Bytes(), Wide(faceName), fontSize);
    }
    if (changed.empty()) return FALSE;
    return Replace(changed.data(), changed.size());
}

BOOL CDialogTemplate::SetSystemFont(WORD fontSize) {
    LOGFONT font{};
    if (!GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) return FALSE;
    // Zero asks for the system font's own size, turned from pixels into points. A height of -11 at
    // 96 pixels per inch gives 11 * 72 / 96 = 8.25, which MulDiv rounds to 8.
    if (fontSize == 0) {
        HDC screen = GetDC(nullptr);
        const int perInch = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        const int height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
        fontSize = WORD(perInch > 0 ? MulDiv(height, 72, perInch) : 8);
    }
    if (!SetFont(font.lfFaceName, fontSize)) return FALSE;
    m_bSystemFont = TRUE;
    return TRUE;
}

BOOL CDialogTemplate::GetFont(tstring& faceName, WORD& fontSize) const {
    Locked locked(m_hTemplate, m_dwTemplateSize);
    const auto record = core::ReadDialogTemplate(locked.Bytes());
    if (!record || !record->hasFont) return FALSE;
    faceName = Narrow(record->face);
    fontSize = record->pointSize;
    return TRUE;
}

void CDialogTemplate::GetSizeInDialogUnits(SIZE* size) const {
    if (!size) return;
    Locked locked(m_hTemplate, m_dwTemplateSize);
    const auto record = core::ReadDialogTemplate(locked.Bytes());
    size->cx = record ? record->cx : 0;
    size->cy = record ? record->cy : 0;
}

int CDialogTemplate::GetItemCount() const {
    Locked locked(m_hTemplate, m_dwTemplateSize);
    const auto record = core::ReadDialogTemplate(locked.Bytes());
    return record ? int(record->itemCount) : 0;
}

// The caller takes over the memory and must free it with GlobalFree; the destructor then finds
// nothing to free.
HGLOBAL CDialogTemplate::Detach() {
    HGLOBAL memory = m_hTemplate;
    m_hTemplate = nullptr;
    m_dwTemplateSize = 0;
    return memory;
}

BOOL CDialogTemplate::IsDialogEx(const DLGTEMPLATE* dialogTemplate) {
    if (!dialogTemplate) return FALSE;
    // An extended template starts with version word 1 and signature word 0xFFFF, where a plain one
    // has its 32-bit style. Four bytes must be readable.
    const auto* words = reinterpret_cast<const WORD*>(dialogTemplate);
    return words[0] == 1 && words[1] == 0xFFFF;
}

}  // namespace mfc
