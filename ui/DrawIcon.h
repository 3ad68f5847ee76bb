// The icons beside the main dialog's brightness and contrast sliders: each
// lays a "STATIC" child window over a frame item, subclasses it and paints
// with GDI. One process-wide list maps a child window to its icon, so one
// window procedure serves them all.
#pragma once

#include <windows.h>

namespace orv::ui {

class CDrawIcon {
public:
    CDrawIcon() = default;
    virtual ~CDrawIcon() = default;
    CDrawIcon(const CDrawIcon&) = delete;
    CDrawIcon& operator=(const CDrawIcon&) = delete;

    virtual void Subclass(WNDPROC procedure);
    virtual void Unsubclass();
    // 1 when the icon lies over item `id` of `dialog`; 0 when the item is
    // missing or the child window could not be made (the icon has then
    // deleted itself).
    virtual int Attach(HWND dialog, int id, LONG reserved = 0);
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Paint(HWND window, WPARAM wParam, LPARAM lParam) = 0;
    virtual void GetIconRect(RECT* rect, RECT* copy = nullptr);
    // The window's size grown by one: (0, 0, width + 1, height + 1).
    virtual void GetWindowRectFrom(RECT* rect, HWND window, RECT* copy = nullptr);

    HWND window() const { return m_window; }
    int item() const { return m_id; }

protected:
    HWND m_window = nullptr;
    HWND m_itemWindow = nullptr;
    HWND m_dialog = nullptr;
    int m_id = -1;
    WNDPROC m_previous = nullptr;
    LONG m_reserved = 0;
};

class CDrawIconDark : public CDrawIcon {
public:
    void Paint(HWND window, WPARAM wParam, LPARAM lParam) override;
};
class CDrawIconBright : public CDrawIcon {
public:
    void Paint(HWND window, WPARAM wParam, LPARAM lParam) override;
};
class CDrawIconContrastLow : public CDrawIcon {
public:
    void Paint(HWND window, WPARAM wParam, LPARAM lParam) override;
};
class CDrawIconContrastHigh : public CDrawIcon {
public:
    void Paint(HWND window, WPARAM wParam, LPARAM lParam) override;
};

// A doubly linked list of pointers with a count and a lock word.
class COrvList {
public:
    COrvList() = default;
    virtual ~COrvList() = default;
    COrvList(const COrvList&) = delete;
    COrvList& operator=(const COrvList&) = delete;
    virtual LONG Count() const { return m_count; }
    virtual bool IsEmpty() const { return m_count == 0; }

protected:
    struct Node {
        Node* previous;
        Node* next;
        void* item;
    };
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    LONG m_count = 0;
    volatile LONG m_lock = 0;
};

class CDrawIconList : public COrvList {
public:
    ~CDrawIconList() override;

    // A spin lock shared by the process's threads (1 ms between tries).
    void Lock();
    void Unlock();
    void Add(CDrawIcon* icon);
    // From the head, skipping `skip` nodes: the first whose icon's child
    // window is `window`. No lock taken.
    Node* FindNode(HWND window, int skip = 0) const;
    CDrawIcon* FindIcon(HWND window, int skip = 0) const;
    // Unlinks the icon's node and deletes the icon (also when not listed).
    void Remove(CDrawIcon* icon);
    // Frees every node, tail first; the icons stay.
    void Clear();
};

// The library's one list (a static object: built at load, cleared at unload).
CDrawIconList& DrawIconList();

// The main dialog's four icons over 5027, 5028, 5029 and 5030.
void AttachSliderIcons(HWND dialog);

}  // namespace orv::ui
