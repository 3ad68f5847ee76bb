/*
 * Owns a GDI object through m_hObject and deletes it at the end, with CFont adding ways to create
 * a font. Creation goes through Attach, and Detach gives the ownership back.
 */
#include "mfc/Gdi.h"

#include <cstring>

#include "ModuleHandles.h"

namespace mfc {

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // On FALSE the object is not taken over and still belongs to the caller.
    if (!object || m_hObject) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detach clears m_hObject first, so the destructor does not delete the same object twice.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, LPVOID buffer) const { return ::GetObject(m_hObject, size, buffer); }

BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
    if (!font) return FALSE;
    return Attach(::CreateFontIndirect(font));
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName) {
    LOGFONT font{};
    font.lfCharSet = DEFAULT_CHARSET;
    if (faceName) lstrcpyn(font.lfFaceName, faceName, LF_FACESIZE);
    // Example: 90 tenths (9 points) at 96 pixels per inch give 90 * 96 / 720 = 12, so lfHeight is
    // -12. The minus sign asks for character height, not cell height.
    HDC screen = GetDC(nullptr);
    // Tenths of a point to the screen's pixels, rounded.
    font.lfHeight = -MulDiv(pointSize, GetDeviceCaps(screen, LOGPIXELSY), 720);
    ReleaseDC(nullptr, screen);
    return CreateFontIndirect(&font);
}

int CFont::GetLogFont(LOGFONT* font) const { return GetObject(sizeof(LOGFONT), font); }

CFont* CFont::FromHandle(HFONT font) { return font ? handles::TemporaryFont(font) : nullptr; }

}  // namespace mfc
