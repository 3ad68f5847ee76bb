/*
 * Owns the steps of a pipeline and runs images through them. BuildAndInitList fills a list and
 * initialises it; the run loops then hand each step's output to the next as `cur`, releasing an
 * image once a step has put another in its place. The loops do not change the list, so it can be
 * run again until uninit_all or destroy_all deletes the steps.
 */
#include "StepList.h"

#include <algorithm>
#include <new>

#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv {

int CStepList::append(StepId id, int32_t parameter) { return append(MakeStep(id, parameter)); }

int CStepList::append(COrvIPModule* step) {
    // MakeStep answers null when it has no memory.
    if (!step) return isis::kOutOfMemory;
    try {
        m_steps.push_back(step);
    } catch (const std::bad_alloc&) {
        delete step;
        return isis::kOutOfMemory;
    }
    return 0;
}

void CStepList::remove_kind(int32_t kind) {
    // stable_partition keeps the order of the remaining steps and moves the others whole to the
    // tail, where they can still be deleted.
    auto kept = std::stable_partition(m_steps.begin(), m_steps.end(),
                                      [kind](COrvIPModule* step) { return step->get_kind() != kind; });
    for (auto it = kept; it != m_steps.end(); ++it) delete *it;
    m_steps.erase(kept, m_steps.end());
}

void CStepList::move_first_of_kind_to_end(int32_t kind) {
    auto first = std::find_if(m_steps.begin(), m_steps.end(),
                              [kind](COrvIPModule* step) { return step->get_kind() == kind; });
    // With K1 the first of its kind, A K1 B K2 becomes A B K2 K1.
    if (first != m_steps.end()) std::rotate(first, first + 1, m_steps.end());
}

int CStepList::init_all(IOrvAlmanac* info) {
    for (COrvIPModule* step : m_steps)
        if (int result = step->Init(info); result != 0) return result;
    return 0;
}

void CStepList::uninit_all() {
    for (COrvIPModule* step : m_steps) {
        step->UnInit();
        delete step;
    }
    m_steps.clear();
}

void CStepList::destroy_all() {
    for (COrvIPModule* step : m_steps) delete step;
    m_steps.clear();
}

int BuildAndInitList(ListBuilder build, IOrvAlmanac* info, CStepList& list) {
    LogTrace("make list start");
    if (int result = build(info, list); result != 0) {
        LogTrace("create_ip_list error %d", result);
        return result;
    }
    LogTrace("make list end");
    LogTrace("Init start");
    // Steps initialised before the failure stay in the list, and cleaning up is left to the
    // caller.
    if (int result = list.init_all(info); result != 0) return result;
    LogTrace("Init end");
    return 0;
}

int RunPageSteps(const CStepList& list, IOrvImage*& cur, IOrvInformationStore* store) {
    for (COrvIPModule* step : list.steps()) {
        IOrvImage* next = nullptr;
        if (int result = step->execute(cur, &next, store); result != 0) {
            ReleaseInterface(cur);
            return result;
        }
        // A step that passes its input on answers the same pointer with the same reference, so
        // releasing it here would take the image from the next step.
        if (next != cur && cur) cur->Release();
        cur = next;
    }
    return 0;
}

int RunBandSteps(const CStepList& list, IOrvImage*& cur, IOrvInformationStore* store) {
    for (COrvIPModule* step : list.steps()) {
        IOrvImage* next = nullptr;
        if (int result = step->execute(cur, &next, store); result != 0) {
            ReleaseInterface(cur);
            return result;
        }
        if (!next) {
            // The step keeps the band it did not clear: it answers for it now.
            if (cur) {
                cur = nullptr;
                return 0;
            }
            // The step took the band by clearing cur; the later steps still run, with a null
            // input.
            continue;
        }
        if (next != cur && cur) cur->Release();
        cur = next;
    }
    return 0;
}

int RunBandEnd(const CStepList& list, IOrvImage*& cur, IOrvInformationStore* store) {
    cur = nullptr;
    for (COrvIPModule* step : list.steps()) {
        IOrvImage* next = nullptr;
        if (int result = step->execute_end(cur, &next, store); result != 0) {
            ReleaseInterface(cur);
            return result;
        }
        if (cur && cur != next) cur->Release();
        cur = next;
    }
    return 0;
}

}  // namespace orv
