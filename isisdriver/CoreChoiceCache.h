// The choice items a tag fetches from the ISIS core's tag hook (page sizes,
// resolutions, document places, scan-ahead and scan-type values): fetched
// once, kept until the side changes (message 0xFFFF, InitSTI) or the tag
// goes. The scan thread builds lists from the items in guarded reads while
// the application's thread may drop them, so load, build and drop are
// serialised per cache; the core is never called under the cache's lock
// (the core calls into the kit under its own lock).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "SDKChoice.h"
#include "orv/IsisCore.h"

namespace orv::pxn {

// A reference the core handed over, released at the end of the scope.
template <typename T>
struct HeldRef {
    T* p = nullptr;
    HeldRef() = default;
    HeldRef(const HeldRef&) = delete;
    HeldRef& operator=(const HeldRef&) = delete;
    ~HeldRef() {
        if (p) p->Release();
    }
};

struct CoreChoiceItem {
    std::string name;   // page sizes
    int32_t value = 0;  // values and resolutions; a page size's width
    int32_t length = 0; // a page size's length
};

// Where the items come from: exactly one of the two hook operations.
struct CoreChoiceSource {
    int (*longs)(IOrvTagHook* hook, IEnumLong** out) = nullptr;
    int (*pageSizes)(IOrvTagHook* hook, IEnumPageSize** out) = nullptr;
};

enum class CoreChoiceKind { kValues, kPageSizes, kResolutions };

class CCoreChoiceCache {
public:
    CCoreChoiceCache(CoreChoiceKind kind, CoreChoiceSource source) : m_kind(kind), m_source(source) {}

    // A new choice object of the kept items (loading them first when there are
    // none); null when the hook is missing, fails or has no items.
    kit::SDKChoiceC* MakeChoices(IOrvTagHook* hook);
    void Drop();

private:
    // The hook's items and the index of the current one (the last reported wins).
    bool Fetch(IOrvTagHook* hook, std::vector<CoreChoiceItem>* items, size_t* current) const;
    kit::SDKChoiceC* Build(const std::vector<CoreChoiceItem>& items, size_t current) const;

    const CoreChoiceKind m_kind;
    const CoreChoiceSource m_source;
    std::mutex m_lock;
    std::vector<CoreChoiceItem> m_items;
    size_t m_current = 0;
    uint32_t m_drops = 0;  // a fetch that a drop overtook is not kept
};

}  // namespace orv::pxn
