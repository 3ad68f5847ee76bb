// GDI objects: the font a window uses, owned or borrowed.
#pragma once

#include <windows.h>

#include "mfc/Object.h"

namespace mfc {

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    // Deletes the object it owns.
    ~CGdiObject() override;

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    int GetObject(int size, LPVOID buffer) const;

    HGDIOBJ m_hObject = nullptr;
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    CFont() = default;

    BOOL CreateFontIndirect(const LOGFONT* font);
    // A font of `pointSize` tenths of a point, on the screen.
    BOOL CreatePointFont(int pointSize, LPCTSTR faceName);
    int GetLogFont(LOGFONT* font) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }

    // The object for `font`: a borrowed one that never deletes the font. It
    // stays valid while the font exists.
    static CFont* FromHandle(HFONT font);
};

}  // namespace mfc
