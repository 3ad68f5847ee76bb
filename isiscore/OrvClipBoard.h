// A small store of interface pointers shared through the driver adapter;
// entry CLP_ID_PANELCTRL holds the panel scan control.
#pragma once

#include <map>

#include "orv/OrvSDKDriver.h"

namespace orv::core {

class COrvClipBoard final : public IOrvClipBoard {
public:
    COrvClipBoard() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int STDMETHODCALLTYPE get_from_clipboad(int id, IUnknown** out) override;
    int STDMETHODCALLTYPE set_to_clipboad(int id, IUnknown* value) override;

private:
    ~COrvClipBoard();

    volatile LONG m_ref = 1;
    std::map<int, IUnknown*> m_entries;
};

}  // namespace orv::core
