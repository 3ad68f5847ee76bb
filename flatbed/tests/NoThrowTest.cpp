// Running out of memory while a page grows: the page's list of images
// answers it with -4500 instead of letting std::bad_alloc leave the call, and
// the queue between the stages needs no memory at all. The program's own operator new fails
// on request.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <new>
#include <vector>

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

// The queue never needs memory to take a message: a batch end pushed while
// nothing can be allocated still reaches the stage below.
TEST(NoThrow, AQueueTakesEveryMessageWhileNothingCanBeAllocated) {
    glassbed::CMsgOrvQueue queue;
    ASSERT_TRUE(queue.create_semaphores());
    std::vector<glassbed::COrvMsg*> messages;
    for (int i = 0; i < 600; ++i) messages.push_back(new glassbed::COrvMsg(3));
    int refused = 0;
    bool thrown = false;
    {
        NoMemory failing;
        try {
            // One at a time and ten at a time, round the queue's storage many times over.
            for (int i = 0; i < 300; ++i) {
                if (!queue.push(messages[i])) ++refused;
                else if (queue.pop_within(0) != messages[i]) ++refused;
            }
            for (int i = 300; i < 600; i += 10) {
                for (int j = i; j < i + 10; ++j) refused += queue.push(messages[j]) ? 0 : 1;
                for (int j = i; j < i + 10; ++j) refused += queue.pop_within(0) == messages[j] ? 0 : 1;
            }
        } catch (...) {
            thrown = true;
        }
    }
    EXPECT_FALSE(thrown);
    EXPECT_EQ(0, refused);
    for (glassbed::COrvMsg* message : messages) delete message;
    // Left in the queue at its end, messages go with it.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(queue.push(new glassbed::COrvMsg(3)));
}
