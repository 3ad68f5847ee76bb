/*
 * Lets the wrapped data source answer an open or an identity request first and, only after
 * TWRC_SUCCESS, applies the presets through PresetTarget or sets the product name in the answered
 * record.
 */
#include "Identity.h"

#include "ApiHook.h"
#include "CapabilityAccess.h"
#include "DsModule.h"
#include "OpenPresets.h"

namespace orv::ds {

namespace {

// The presets' way into the wrapped data source: under the application's origin.
class PresetTarget final : public twain::IPresetTarget {
public:
    PresetTarget(IDS_EntryCallback& own, TW_IDENTITY* origin) : m_own(own), m_origin(origin) {}
    TW_UINT16 SetCapabilityOneValue(TW_UINT16 cap, const twain::TwainValue& value) override {
        return ds::SetCapabilityOneValue(m_own, m_origin, cap, value);
    }
    // The ds:: prefix is needed: the bare name would find this method and call itself without end.
    void InstallRedirection() override { ds::InstallRedirection(); }

private:
    // A reference and a bare pointer are kept, so both constructor arguments must outlive the
    // object.
    IDS_EntryCallback& m_own;
    TW_IDENTITY* m_origin;
};

twain::SourcePlaces Places() { return twain::SourcePlaces{InstallFolder(), BaseName()}; }

}  // namespace

TW_UINT16 IdentityOnOpenDS(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                           IDS_EntryCallback* wrapped, BYTE* passThrough) {
    const TW_UINT16 rc = wrapped->DS_Entry(origin, group, dat, msg, data);
    if (rc != TWRC_SUCCESS) return rc;
    CDsEntryWrapper own(passThrough, wrapped, origin);
    PresetTarget target(own, origin);
    // The presets' result becomes the answer to the open.
    return twain::ApplyOpenPresets(Places(), target);
}

TW_UINT16 IdentityOnGet(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                        IDS_EntryCallback* wrapped, BYTE*) {
    const TW_UINT16 rc = wrapped->DS_Entry(origin, group, dat, msg, data);
    if (rc != TWRC_SUCCESS) return rc;
    return twain::SetIdentityProductName(static_cast<TW_IDENTITY*>(data), Places());
}

}  // namespace orv::ds
