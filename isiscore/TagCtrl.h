// Base of the core's tag objects: one object answers the messages of one tag.
#pragma once

#include <windows.h>

namespace orv::core {

class CTagCtrl {
public:
    explicit CTagCtrl(WORD tag) : m_tag(tag) {}
    virtual ~CTagCtrl() = default;
    CTagCtrl(const CTagCtrl&) = delete;
    CTagCtrl& operator=(const CTagCtrl&) = delete;

    WORD Tag() const { return m_tag; }

private:
    WORD m_tag;
};

}  // namespace orv::core
