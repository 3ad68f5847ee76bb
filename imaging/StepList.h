// An ordered list of owned steps, with the few edits the list builders make
// and the loops the pipelines run over it.
#pragma once

#include <vector>

#include "OrvIPModule.h"
#include "StepMakers.h"

namespace orv {

class CStepList {
public:
    CStepList() = default;
    // Frees the cells; a list destroyed without destroy_all also deletes its
    // steps, so that nothing leaks.
    ~CStepList() { destroy_all(); }
    CStepList(const CStepList&) = delete;
    CStepList& operator=(const CStepList&) = delete;

    // Makes the step and appends it; -4500 without memory (the list keeps
    // what it had).
    int append(StepId id, int32_t parameter = 0);
    // Takes over a step made elsewhere; -4500 (the step deleted) without memory.
    int append(COrvIPModule* step);
    // Removes and destroys every step of the kind.
    void remove_kind(int32_t kind);
    // Moves the first step of the kind behind the last step.
    void move_first_of_kind_to_end(int32_t kind);

    // Each step's Init in list order; the first failure is returned.
    int init_all(IOrvAlmanac* info);
    // Each step's UnInit and then its destruction, in list order; the list is empty afterwards.
    void uninit_all();
    void destroy_all();

    size_t size() const { return m_steps.size(); }
    bool empty() const { return m_steps.empty(); }
    COrvIPModule* at(size_t index) const { return m_steps[index]; }
    const std::vector<COrvIPModule*>& steps() const { return m_steps; }

private:
    std::vector<COrvIPModule*> m_steps;
};

// Builds a pipeline's list and calls each step's Init, logging as both list
// pipelines do; the first failure is returned.
using ListBuilder = int (*)(IOrvAlmanac* info, CStepList& list);
int BuildAndInitList(ListBuilder build, IOrvAlmanac* info, CStepList& list);

// The page loop: every step in order on the page. Takes over `cur`; on 0 it
// holds the result (possibly null), on a failure it has been released.
int RunPageSteps(const CStepList& list, IOrvImage*& cur, IOrvInformationStore* store);
// The band loop: as the page loop, but a step that hands out no band while
// the band is still current keeps it: the loop stops with no output, result 0.
int RunBandSteps(const CStepList& list, IOrvImage*& cur, IOrvInformationStore* store);
// The end of a page in band mode: each step's execute_end on what the step
// before it flushed; cur starts null. At most one image comes out.
int RunBandEnd(const CStepList& list, IOrvImage*& cur, IOrvInformationStore* store);

}  // namespace orv
