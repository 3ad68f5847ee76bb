// The dispatch rules that need no driver: error composition, what a settings
// dialog receives, and the shape of the message table.
#include <gtest/gtest.h>

#include <set>

#include "CoreMessages.h"
#include "MessageDispatch.h"
#include "MessageTable.h"
#include "orv/IsisMessages.h"

using namespace orv::core;

namespace {

// As a 16-bit value -4502 is 0xEE6A, so with driver 0x1234 it becomes 0xEE6A1234. A result that is
// already composed keeps its high word and only has its low word replaced. Zero and positive
// results pass unchanged, without the identifier.
TEST(ErrorComposition, CodeInHighWordDriverIdInLowWord) {
    struct Case {
        int32_t result;
        uint16_t driverId;
        uint32_t expected;
    } cases[] = {
        {-4502, 0x1234, 0xEE6A1234u},                          // plain code moves up
        {-4433, 0x0001, 0xEEAF0001u},
        {static_cast<int32_t>(0xEE6A0007u), 0x1234, 0xEE6A1234u},  // composed: new identifier
        {0, 0x1234, 0u},
        {5, 0x1234, 5u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, static_cast<uint32_t>(ComposeHandlerResult(c.result, c.driverId))) << c.result;
    }
}

// A composed error gives its code back from the high word, sign-extended: 0xEE6A1234 becomes
// -4502. A plain -4502 is 0xFFFFEE6A, whose high word 0xFFFF would read as -1, so the two forms
// must be told apart.
TEST(ErrorComposition, DialogsReceiveThePlainCode) {
    EXPECT_EQ(0, ResultForDialog(0));
    EXPECT_EQ(-4502, ResultForDialog(static_cast<int32_t>(0xEE6A1234u)));
    EXPECT_EQ(-4433, ResultForDialog(static_cast<int32_t>(0xEEAF0001u)));
    // The kit's own answer is not composed: it must not become -1.
    EXPECT_EQ(-4502, ResultForDialog(-4502));
    EXPECT_EQ(-4526, ResultForDialog(-4526));
}

// Walks the table up to the row with id 0, which ends it, so no message may use that id.
TEST(MessageTable, EveryRowIsReachableAndConsistent) {
    std::set<uint16_t> ids;
    size_t rows = 0;
    for (const MessageEntry* entry = kMessageTable; entry->id != 0; ++entry, ++rows) {
        SCOPED_TRACE(entry->name);
        // insert reports false for an id seen before.
        EXPECT_TRUE(ids.insert(static_cast<uint16_t>(entry->id)).second) << "a second row would never be reached";
        // A row lacks a handler exactly when the kit's default runs instead of one; either without
        // the other fails.
        EXPECT_EQ(entry->handler == nullptr, entry->kitDefault == KitDefault::Instead);
        // Compares addresses, so the lookup must return this very row and not one with equal
        // contents.
        EXPECT_EQ(entry, FindMessage(static_cast<WORD>(entry->id)));
    }
    // The end row is not counted. Adding or removing a message means changing this number.
    EXPECT_EQ(63u, rows);
    EXPECT_EQ(nullptr, FindMessage(0x999));
    EXPECT_EQ(nullptr, FindMessage(0x313)) << "0x313 is not a message of the table";
}

// Pins how chosen messages share work with the kit's default handling, so that a changed mode in
// the table shows up here.
TEST(MessageTable, RowsOfTheIsisMessages) {
    using namespace orv::isis;
    struct Case {
        WORD msg;
        KitDefault kit;
    } cases[] = {
        {PIX_DRV_GET_STRING, KitDefault::AsHandlerDecides}, {PIX_DRV_SET_DIALOG, KitDefault::Never},
        {PIX_DRV_ABOUT, KitDefault::InsideHandler},         {PIX_TAG_CREATE, KitDefault::Instead},
        {PIX_TAG_SET_LONG, KitDefault::AsHandlerDecides},   {PIX_TAG_SAVE_VALUE, KitDefault::InsideHandler},
        {PIX_TAG_CHECK, KitDefault::Instead},               {PIX_TAG_SET_BYTE_MANY, KitDefault::Instead},
        {PIX_CHOICE_MAXID, KitDefault::Instead},            {PIX_CHOICE_GET_FLAGS, KitDefault::AsHandlerDecides},
        {PIX_CHOICE_SET_NEXT, KitDefault::Instead},         {PIX_CHOICE_KIT_425, KitDefault::Never},
        {PIX_DRV_SENDPARAMS, KitDefault::Never},            {PIX_DRV_SPAGE, KitDefault::Instead},
    };
    for (const Case& c : cases) {
        const MessageEntry* entry = FindMessage(c.msg);
        // ASSERT leaves the test on a missing row, because the next line dereferences the entry.
        ASSERT_NE(nullptr, entry) << std::hex << c.msg;
        EXPECT_EQ(c.kit, entry->kitDefault) << entry->name;
    }
}

}  // namespace
