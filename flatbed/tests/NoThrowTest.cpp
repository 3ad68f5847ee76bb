// Running out of memory while a page grows: the queue and the page's list of
// images answer it as a failure (-4500, or a message not queued) instead of
// letting std::bad_alloc leave the call. The program's own operator new fails
// on request.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <new>

#include "MsgOrvQueue.h"
#include "OrvMsg.h"
#include "PageDoubles.h"
#include "PieceImageList.h"
#include "orv/IsisErrors.h"

namespace {

volatile bool g_failing = false;

// Fails every allocation while it lives.
struct NoMemory {
    NoMemory() { g_failing = true; }
    ~NoMemory() { g_failing = false; }
};

}  // namespace

void* operator new(size_t size) {
    if (g_failing) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

TEST(NoThrow, TheListOfAPagesImagesAnswersMemoryWithItsCode) {
    glassbedtest::SizedImage image(4, 2);
    auto* list = new glassbed::CPieceImageList();
    int refused = 0;
    bool thrown = false;
    // The list's storage grows in steps as images come: somewhere in these it must grow.
    for (int i = 0; i < 600 && refused == 0 && !thrown; ++i) {
        const LONG before = image.references();
        image.AddRef();
        int result = 0;
        {
            NoMemory failing;
            try {
                result = list->add(&image);
            } catch (...) {
                thrown = true;
            }
        }
        if (result != 0) {
            ++refused;
            EXPECT_EQ(orv::isis::kOutOfMemory, result);
            EXPECT_EQ(before, image.references()) << "the image it could not hold is given back";
        }
    }
    EXPECT_FALSE(thrown);
    EXPECT_EQ(1, refused);
    image.AddRef();
    EXPECT_EQ(0, list->add(&image)) << "with memory again the list works";
    list->Release();
    EXPECT_EQ(1, image.references());
}

TEST(NoThrow, AQueueThatCannotGrowRefusesTheMessageAndKeepsWorking) {
    glassbed::CMsgOrvQueue queue;
    ASSERT_TRUE(queue.create_semaphores());
    int refused = 0;
    bool thrown = false;
    // The queue's storage grows in steps as messages pass: somewhere in these it must grow.
    for (int i = 0; i < 600 && refused == 0 && !thrown; ++i) {
        auto* message = new glassbed::COrvMsg(3);
        bool pushed = false;
        {
            NoMemory failing;
            try {
                pushed = queue.push(message);
            } catch (...) {
                thrown = true;
            }
        }
        if (!pushed) {
            ++refused;
            delete message;
        } else {
            delete queue.pop();
        }
    }
    EXPECT_FALSE(thrown);
    EXPECT_EQ(1, refused);
    // The refused push gave its slot back: ten messages still fit.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(queue.push(new glassbed::COrvMsg(3))) << i;
    for (int i = 0; i < 10; ++i) delete queue.pop_within(0);
}
