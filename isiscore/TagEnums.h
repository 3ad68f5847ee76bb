// The choice lists that tag objects build and hand to the driver module
// through IOrvTagHook. Each is counted: a list the driver module still holds
// outlives the tag object that built it.
#pragma once

#include <string>
#include <vector>

#include "orv/IsisCore.h"

namespace orv::core {

class CEnumLong final : public IEnumLong {
public:
    // Null when the list cannot be allocated.
    static CEnumLong* Create(std::vector<LONG> values, LONG current);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    int STDMETHODCALLTYPE GetCount() override;
    LONG STDMETHODCALLTYPE GetAt(int index, BYTE* isCurrent) override;

    const std::vector<LONG>& Values() const { return m_values; }
    LONG Current() const { return m_current; }

private:
    CEnumLong(std::vector<LONG> values, LONG current) : m_values(std::move(values)), m_current(current) {}
    ~CEnumLong() = default;

    volatile LONG m_ref = 1;
    std::vector<LONG> m_values;
    LONG m_current;
};

struct PageSizeEntry {
    std::string name;
    LONG width;   // packed inches: low 16 bits numerator, high 16 bits denominator
    LONG length;
};

class CEnumPageSize final : public IEnumPageSize {
public:
    static CEnumPageSize* Create(std::vector<PageSizeEntry> entries, std::string current);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    int STDMETHODCALLTYPE GetCount() override;
    const char* STDMETHODCALLTYPE GetName(int index, BYTE* isCurrent) override;
    LONG STDMETHODCALLTYPE GetWidth(int index) override;
    LONG STDMETHODCALLTYPE GetLength(int index) override;

    const std::vector<PageSizeEntry>& Entries() const { return m_entries; }
    const std::string& Current() const { return m_current; }
    void SetCurrent(const std::string& name) { m_current = name; }
    bool Contains(const std::string& name) const;

private:
    CEnumPageSize(std::vector<PageSizeEntry> entries, std::string current)
        : m_entries(std::move(entries)), m_current(std::move(current)) {}
    ~CEnumPageSize() = default;
    bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < m_entries.size(); }

    volatile LONG m_ref = 1;
    std::vector<PageSizeEntry> m_entries;
    std::string m_current;
};

// Puts list into *slot (taking over its reference) and releases what the
// slot held.
template <typename List>
void ReplaceList(List** slot, List* list) {
    List* old = *slot;
    *slot = list;
    if (old) old->Release();
}

// *out := list with an added reference (null stays null).
template <typename Interface, typename List>
void HandOut(List* list, Interface** out) {
    *out = list;
    if (list) list->AddRef();
}

}  // namespace orv::core
