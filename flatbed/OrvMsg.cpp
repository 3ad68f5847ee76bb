/*
 * Releases whatever reference a message still owns when it is deleted, and holds the switch that
 * makes AllocateMsg return null.
 */
#include "OrvMsg.h"

#include <atomic>

namespace glassbed {

namespace {

std::atomic<bool> g_allocationFailing{false};

template <typename Interface>
void ReleaseHeld(Interface*& pointer) {
    // Null after a take, or when the message was built with null.
    if (pointer) pointer->Release();
    pointer = nullptr;
}

}  // namespace

COrvImgMsg::~COrvImgMsg() { ReleaseHeld(m_image); }

COrvImgsMsg::~COrvImgsMsg() { ReleaseHeld(m_images); }

COrvTagPtrMsg::~COrvTagPtrMsg() { ReleaseHeld(m_pointer); }

void SetMessageAllocationFailing(bool failing) { g_allocationFailing = failing; }

bool MessageAllocationFailing() { return g_allocationFailing; }

}  // namespace glassbed
