/*
 * Checks that detection takes the code page of a text's first run and reports the charset that
 * goes with it, and that both are 0 when no page holds the character.
 */
#include <gtest/gtest.h>

#include "util/TextCodePage.h"

using namespace ywx;

TEST(DetectTextCodePage, PicksThePageAndCharsetOfTheText)
{
    struct Case {
        const char16_t* text;
        int codePage;
        int charset;
    };
    const Case cases[] = {
        {u"Hello", 1252, 0},          {u"\u03b1\u03b2\u03b3", 1253, 161},
        {u"\u05d0\u05d1", 1255, 177}, {u"\u03b1\u05d0", 1253, 161},  // the first run decides
        {u"\u0416\u0418", 1251, 204},
    };
    for (const Case& c : cases) {
        // No row expects 0xFF, so a charset that the call leaves unwritten fails the check.
        uint8_t charset = 0xFF;
        EXPECT_EQ(DetectTextCodePage(QStringView(c.text), &charset), c.codePage);
        EXPECT_EQ(charset, c.charset);
        EXPECT_EQ(DetectTextCharset(QStringView(c.text)), c.charset);
    }
}

TEST(DetectTextCodePage, UnknownTextGivesZero)
{
    uint8_t charset = 0xFF;
    // A character no Windows code page holds.
    EXPECT_EQ(DetectTextCodePage(u"\U0001F600", &charset), 0);
    EXPECT_EQ(charset, 0);
    // The charset pointer may be null.
    EXPECT_EQ(DetectTextCodePage(u"abc", nullptr), 1252);
}
