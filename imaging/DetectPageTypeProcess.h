// The page-type pipeline: a front list that learns whether the page is
// colour, gray or black-and-white, then one of three page lists built for
// those outputs, each over a view of the scan information.
#pragma once

#include "AlmanacWrapper.h"
#include "ProcessBase.h"
#include "StepList.h"

namespace orv {

class CDetectPageTypeProcess final : public CProcessBase {
public:
    int STDMETHODCALLTYPE Init(IOrvAlmanac* info) override;
    int STDMETHODCALLTYPE UnInit() override;
    int STDMETHODCALLTYPE execute_last(IOrvImage** out, IOrvInformationStore* store) override;
    int STDMETHODCALLTYPE execute(IOrvImage** in, IOrvImage** out, IOrvInformationStore* store) override;

    const CStepList& front() const { return m_front; }
    const CStepList& colour() const { return m_colour; }
    const CStepList& gray() const { return m_gray; }
    const CStepList& binary() const { return m_binary; }

    // What the detection left in the store (keys 4 and 7): a missing or
    // unreadable entry counts as yes.
    static bool IsColor(IOrvInformationStore* store);
    static bool IsGray(IOrvInformationStore* store);

private:
    ~CDetectPageTypeProcess() override;
    int build_front(IOrvAlmanac* info);
    void release_views();

    CStepList m_front;
    CStepList m_colour;
    CStepList m_gray;
    CStepList m_binary;
    CAlmanacWrapper* m_colourView = nullptr;
    CAlmanacWrapper* m_grayView = nullptr;
    CAlmanacWrapper* m_binaryView = nullptr;
    IOrvAlmanac* m_info = nullptr;
};

}  // namespace orv
