/*
 * Turns the core's enumerations into new kit choice objects and keeps the fetched items per
 * document place. MakeChoices answers from kept items when it can; otherwise it fetches with the
 * lock released and takes the lock again to store the result. Both ways end in Build.
 */
#include "CoreChoiceCache.h"

#include <algorithm>

namespace orv::pxn {

bool CCoreChoiceCache::Fetch(IOrvTagHook* hook, std::vector<CoreChoiceItem>* items, size_t* current) const {
    *current = 0;
    if (!hook) return false;
    if (m_source.longs) {
        HeldRef<IEnumLong> e;
        // HeldRef releases the enumeration on each return, including this one.
        if (m_source.longs(hook, &e.p) != 0 || !e.p) return false;
        const int count = e.p->GetCount();
        for (int i = 0; i < count; ++i) {
            BYTE isCurrent = 0;
            CoreChoiceItem item;
            item.value = e.p->GetAt(i, &isCurrent);
            items->push_back(std::move(item));
            if (isCurrent) *current = static_cast<size_t>(i);
        }
    } else if (m_source.pageSizes) {
        HeldRef<IEnumPageSize> e;
        if (m_source.pageSizes(hook, &e.p) != 0 || !e.p) return false;
        const int count = e.p->GetCount();
        for (int i = 0; i < count; ++i) {
            BYTE isCurrent = 0;
            CoreChoiceItem item;
            const char* name = e.p->GetName(i, &isCurrent);
            item.name = name ? name : "";
            item.value = e.p->GetWidth(i);
            item.length = e.p->GetLength(i);
            items->push_back(std::move(item));
            if (isCurrent) *current = static_cast<size_t>(i);
        }
    }
    return !items->empty();
}

kit::SDKChoiceC* CCoreChoiceCache::Build(const std::vector<CoreChoiceItem>& items, size_t current) const {
    // An index past the items names the empty spare item.
    const CoreChoiceItem spare;
    const CoreChoiceItem& chosen = current < items.size() ? items[current] : spare;
    switch (m_kind) {
    case CoreChoiceKind::kPageSizes: {
        std::vector<kit::SDKChoiceItemC> list;
        for (const CoreChoiceItem& item : items) list.push_back({item.name, item.value, item.length});
        // With three items and current 5, the page size list gets index -1, while the other kinds
        // get the spare item's value 0.
        return new kit::SDKChoiceListAsciiC(std::move(list), current < items.size() ? static_cast<int>(current) : -1, 0);
    }
    case CoreChoiceKind::kResolutions: {
        std::vector<kit::Rational> list;
        for (const CoreChoiceItem& item : items) list.push_back({item.value, 1});
        return new kit::SDKChoiceListRatC(std::move(list), kit::Rational{chosen.value, 1}, 0);
    }
    case CoreChoiceKind::kValues:
    default: {
        std::vector<int32_t> list;
        for (const CoreChoiceItem& item : items) list.push_back(item.value);
        return new kit::SDKChoiceListLongC(std::move(list), chosen.value, 0);
    }
    }
}

kit::SDKChoiceC* CCoreChoiceCache::MakeChoices(IOrvTagHook* hook, const std::function<int32_t()>& place) {
    const int32_t asked = place();
    auto keptFor = [this](int32_t at) {
        return std::find_if(m_kept.begin(), m_kept.end(), [at](const Kept& k) { return k.place == at; });
    };
    uint32_t drops;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto kept = keptFor(asked);
        if (kept != m_kept.end()) return Build(kept->items, kept->current);
        // Read under the same lock as the failed lookup, so a Drop from here on changes the count
        // and is noticed below.
        drops = m_drops;
    }
    std::vector<CoreChoiceItem> items;
    size_t current = 0;
    if (!Fetch(hook, &items, &current)) return nullptr;
    const int32_t after = place();
    std::lock_guard<std::mutex> hold(m_lock);
    // If the place read 1 before the fetch and 2 after it, the items could belong to either and
    // are not kept. The last condition avoids a second entry when another thread stored the same
    // place meanwhile.
    if (m_drops == drops && after == asked && keptFor(asked) == m_kept.end()) {
        // The entry stored first goes; being used does not renew an entry.
        if (m_kept.size() >= kMostPlacesKept) m_kept.erase(m_kept.begin());
        m_kept.push_back({asked, items, current});
    }
    return Build(items, current);
}

void CCoreChoiceCache::Drop() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_kept.clear();
    ++m_drops;
}

}  // namespace orv::pxn
