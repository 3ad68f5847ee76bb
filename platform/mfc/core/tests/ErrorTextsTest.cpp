// Our own error texts: a file exception's cause from a Win32 error and its
// text with the file's name, and the COM error object's fallback text.
#include <gtest/gtest.h>

#include <string>

#include "ErrorTexts.h"

namespace {

using namespace mfc::core;

TEST(FileErrors, Win32CodesMapToTheirCauses) {
    const struct {
        uint32_t code;
        int cause;
    } cases[] = {
        {0, kNone},          {2, kFileNotFound},      {3, kBadPath},           {4, kTooManyOpenFiles},
        {5, kAccessDenied},  {6, kInvalidFile},       {32, kSharingViolation}, {33, kLockViolation},
        {38, kEndOfFile},    {39, kDiskFull},         {112, kDiskFull},        {123, kBadPath},
        {80, kAccessDenied}, {87, kGenericException}, {0xFFFFFFFFu, kGenericException},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.cause, FileCauseOfOsError(c.code));
    }
}

TEST(FileErrors, TextsNameTheFileOrSayTheFile) {
    EXPECT_EQ("\"C:\\fw\\a.mcs\" is in use by another program.",
              FillFileName(FileErrorPattern(kSharingViolation), std::string("C:\\fw\\a.mcs")));
    EXPECT_EQ("The file is in use by another program.", FillFileName(FileErrorPattern(kSharingViolation), std::string()));
    EXPECT_EQ("Access to the file was denied.", FillFileName(FileErrorPattern(kAccessDenied), std::string()));
    EXPECT_EQ(u"\"b\u00e9.mcs\" was not found.", FillFileName(FileErrorPattern(kFileNotFound), std::u16string(u"b\u00e9.mcs")));
    // Every cause has a text of its own, and an unknown cause the generic one.
    for (int cause = kNone; cause <= kEndOfFile; ++cause) {
        SCOPED_TRACE(cause);
        const std::string text = FileErrorPattern(cause);
        EXPECT_FALSE(text.empty());
        if (cause != kGenericException) { EXPECT_NE(FileErrorPattern(kGenericException), text); }
    }
    EXPECT_EQ(FileErrorPattern(kGenericException), FileErrorPattern(99));
}

TEST(ComErrors, FallbackTextAndDispatchCode) {
    EXPECT_EQ("Unknown error 0x805B0001", ComErrorFallback(0x805B0001u));
    EXPECT_EQ("Unknown error 0x800401FF", ComErrorFallback(0x800401FFu));
    EXPECT_EQ("Dispatch error #512", ComErrorFallback(0x80040200u));
    EXPECT_EQ("Dispatch error #65535", ComErrorFallback(0x8004FFFFu));
    EXPECT_EQ(0, ComErrorWCode(0x80070005u));
    EXPECT_EQ(0x1234, ComErrorWCode(0x80041234u));
}

}  // namespace
