// The page pipeline: one list of steps run over a whole page.
#pragma once

#include "ProcessBase.h"
#include "StepList.h"

namespace orv {

class COrvPageProcess final : public CProcessBase {
public:
    int STDMETHODCALLTYPE Init(IOrvAlmanac* info) override;
    int STDMETHODCALLTYPE UnInit() override;
    // -4433: the page kinds have no end of page.
    int STDMETHODCALLTYPE execute_last(IOrvImage** out, IOrvInformationStore* store) override;
    int STDMETHODCALLTYPE execute(IOrvImage** in, IOrvImage** out, IOrvInformationStore* store) override;

    const CStepList& steps() const { return m_steps; }

private:
    CStepList m_steps;
    IOrvAlmanac* m_info = nullptr;  // the caller keeps it alive until UnInit
};

}  // namespace orv
