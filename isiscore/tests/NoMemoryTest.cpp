// The core's interface methods without memory: a copy of magpie.dll whose
// operator new fails on request (common/tests/FailingAllocation.cpp) stands in
// for the real one. Each allocation of a call in turn fails, and all after
// it; the call answers -4500 instead of letting std::bad_alloc into the driver
// module, and the driver goes on working once memory is back.
#include <functional>
#include <vector>

#include "TagTestSupport.h"

namespace orvtest {
namespace {

constexpr int kOutOfMemory = -4500;

class CoreWithoutMemory : public TagCore {
protected:
    void SetUp() override {
        TagCore::SetUp();
        UseCoreCopy("magpie_failing.dll");
        Start();
        m_failAfter = reinterpret_cast<void(__cdecl*)(long)>(reinterpret_cast<void*>(Loaded()->Entry("OrvFailAllocationAfter")));
        m_failed = reinterpret_cast<long(__cdecl*)()>(reinterpret_cast<void*>(Loaded()->Entry("OrvFailedAllocations")));
        ASSERT_TRUE(m_failAfter && m_failed);
    }

    // Runs `call` with allocation n failing, for n = 0, 1, ... until a run
    // meets no failure; `call` gives the method's answer and whether it handed
    // out an object. Returns how often the method was refused.
    int EveryAllocationFailing(const char* what, const std::function<int(bool*)>& call) {
        int refused = 0;
        for (long n = 0;; ++n) {
            if (n >= 500) {
                ADD_FAILURE() << what << ": never got through";
                return refused;
            }
            bool handedOut = false;
            m_failAfter(n);
            const int rc = call(&handedOut);
            const long failed = m_failed();
            m_failAfter(-1);
            if (rc == kOutOfMemory) {
                ++refused;
                EXPECT_FALSE(handedOut) << what << ", allocation " << n << ": refused yet handed out";
            } else {
                EXPECT_EQ(0, rc) << what << ", allocation " << n;
                EXPECT_TRUE(handedOut) << what << ", allocation " << n;
            }
            if (failed == 0) return refused;
        }
    }

    void (__cdecl* m_failAfter)(long) = nullptr;
    long (__cdecl* m_failed)() = nullptr;
};

// The scan-ahead list is built anew on every call (the other lists are built
// with the tags and only handed out).
TEST_F(CoreWithoutMemory, TheScanAheadListAnswersMinus4500) {
    const int refused = EveryAllocationFailing("GetScanAheadList", [&](bool* handedOut) {
        orv::IEnumLong* list = nullptr;
        const int rc = Hook()->GetScanAheadList(&list);
        if ((*handedOut = list != nullptr)) list->Release();
        return rc;
    });
    EXPECT_GT(refused, 0) << "no allocation failed";
    // Memory back: the list is whole again.
    orv::IEnumLong* list = nullptr;
    ASSERT_EQ(0, Hook()->GetScanAheadList(&list));
    LONG current = -1;
    EXPECT_EQ((std::vector<LONG>{0, 1}), Values(list, &current));
    EXPECT_EQ(1, current) << "the feeder's default scan-ahead";
    list->Release();
}

}  // namespace
}  // namespace orvtest
