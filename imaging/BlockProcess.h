// The band pipeline: a shorter list run over each band of lines as it
// arrives, and an end of page that flushes what the steps still hold.
#pragma once

#include "ProcessBase.h"
#include "StepList.h"

namespace orv {

class COrvBlockProcess final : public CProcessBase {
public:
    int STDMETHODCALLTYPE Init(IOrvAlmanac* info) override;
    int STDMETHODCALLTYPE UnInit() override;
    // At most one image per call; the caller repeats it until none comes.
    int STDMETHODCALLTYPE execute_last(IOrvImage** out, IOrvInformationStore* store) override;
    int STDMETHODCALLTYPE execute(IOrvImage** in, IOrvImage** out, IOrvInformationStore* store) override;

    const CStepList& steps() const { return m_steps; }

private:
    CStepList m_steps;
    IOrvAlmanac* m_info = nullptr;
};

}  // namespace orv
