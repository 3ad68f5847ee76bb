// The choice items a tag fetches from the ISIS core's tag hook (page sizes,
// resolutions, document places, scan-ahead and scan-type values): fetched
// once per document place, kept until the side changes (message 0xFFFF,
// InitSTI) or the tag goes. The core hands out the lists of the place that
// the kit's DocumentPlace holds, and a settings restore checks a section's
// values while that tag holds the section's place: items kept for one place
// never answer for another. The scan thread builds lists from the items in
// guarded reads while the application's thread may drop them, so load,
// build and drop are serialised per cache; the core is never called under
// the cache's lock (the core calls into the kit under its own lock).
#pragma once

#include <cstdint>
#include <functional>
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

    // A new choice object of the items kept for the place `place` reads
    // (loading them first when there are none); null when the hook is
    // missing, fails or has no items. A load that a drop or a change of the
    // place overtook is handed out but not kept.
    kit::SDKChoiceC* MakeChoices(IOrvTagHook* hook, const std::function<int32_t()>& place);
    void Drop();

private:
    // The hook's items and the index of the current one (the last reported wins).
    bool Fetch(IOrvTagHook* hook, std::vector<CoreChoiceItem>* items, size_t* current) const;
    kit::SDKChoiceC* Build(const std::vector<CoreChoiceItem>& items, size_t current) const;

    const CoreChoiceKind m_kind;
    const CoreChoiceSource m_source;
    struct Kept {
        int32_t place = 0;
        std::vector<CoreChoiceItem> items;
        size_t current = 0;
    };
    // The places a tag meets: automatic, flatbed, feeder, and none stored yet.
    static constexpr size_t kMostPlacesKept = 4;

    std::mutex m_lock;
    std::vector<Kept> m_kept;
    uint32_t m_drops = 0;  // a fetch that a drop overtook is not kept
};

}  // namespace orv::pxn
