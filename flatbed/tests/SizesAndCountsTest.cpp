// Counts that must end and sizes that must fit: the page counter without a
// readable window count, and page sizes beyond a 32-bit count of bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "ControlDoubles.h"
#include "PageCtrl.h"
#include "PageDoubles.h"
#include "PageImageFacade.h"
#include "PieceImageList.h"

using namespace glassbed;
using namespace glassbedtest;

TEST(PageCounter, WithoutAReadableWindowCountTheBatchHasOnePage) {
    AdapterDouble adapter;
    adapter.windowCountReadable = false;
    for (LONG window : {0, 1, 3}) {
        adapter.window = window;
        CPageCtrl pages;
        pages.reset(&adapter);
        EXPECT_TRUE(pages.OK()) << window << ": the first page";
        EXPECT_FALSE(pages.OK()) << window << ": no second page";
        EXPECT_TRUE(pages.OK()) << window << ": the next batch starts again";
    }
}

TEST(PageSizes, MoreThanA32BitCountOfBytesIsRefused) {
    // 40000 bytes x 110000 lines: 4.4e9 bytes, which a 32-bit product wraps to a plausible size.
    SizedImage huge(40000, 110000);
    EXPECT_EQ(-1, ImageByteCount(&huge));
    SizedImage fits(40000, 50000);  // 2e9 bytes
    EXPECT_EQ(2000000000, ImageByteCount(&fits));

    // Two halves of the same page in the in-memory list.
    SizedImage half(40000, 55000);
    CPieceImageList* list = new CPieceImageList();
    half.AddRef();
    ASSERT_EQ(0, list->add(&half));
    half.AddRef();
    ASSERT_EQ(0, list->add(&half));
    ASSERT_EQ(0, list->done());
    EXPECT_EQ(-1, list->get_total_size());
    list->Release();
}
