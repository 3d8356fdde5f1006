// Reordering mixed left-to-right and right-to-left text into display order.
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "util/BidiReorder.h"

namespace {

// Hebrew letters alef, bet, gimel.
const QString kBidiAlef = QString(QChar(0x05D0));
const QString kBidiBet = QString(QChar(0x05D1));
const QString kBidiGimel = QString(QChar(0x05D2));

std::vector<uint32_t> BidiIndexValues(qsizetype n)
{
    std::vector<uint32_t> values(static_cast<size_t>(n));
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<uint32_t>(i);
    }
    return values;
}

}  // namespace

TEST(BidiReorderTest, TextWithoutComplexCharactersStaysAsItIs)
{
    for (const QString& plain :
         {QStringLiteral("Latin"), QStringLiteral("Two words (and brackets) 123"), QString()}) {
        SCOPED_TRACE(plain.toStdString());
        QString text = plain;
        std::vector<uint32_t> values = BidiIndexValues(text.size());
        EXPECT_FALSE(ywx::ReorderTextToVisual(text, values));
        EXPECT_EQ(text, plain);
        EXPECT_EQ(values, BidiIndexValues(text.size()));
    }
    EXPECT_TRUE(ywx::IsComplexText(kBidiAlef));
    EXPECT_TRUE(ywx::IsComplexText(QString(QChar(0x0E01))));  // Thai ko kai: shaped
    EXPECT_TRUE(ywx::IsComplexText(QString(QChar(0x0661))));  // Arabic-Indic digit one
    EXPECT_FALSE(ywx::IsComplexText(QStringLiteral("a-b c")));
}

TEST(BidiReorderTest, RightToLeftRunsAreReversedInDisplayOrder)
{
    const struct {
        QString logical;
        QString visual;
        std::vector<uint32_t> order;
    } cases[] = {
        // A Hebrew word, then a Latin one: the Hebrew letters reversed, the Latin word kept.
        {kBidiAlef + kBidiBet + kBidiGimel + QStringLiteral(" abc"),
         kBidiGimel + kBidiBet + kBidiAlef + QStringLiteral(" abc"),
         {2, 1, 0, 3, 4, 5, 6}},
        // A Latin word, then a Hebrew one.
        {QStringLiteral("ab ") + kBidiAlef + kBidiBet,
         QStringLiteral("ab ") + kBidiBet + kBidiAlef,
         {0, 1, 2, 4, 3}},
        // Brackets inside a Hebrew run still enclose their content on screen.
        {kBidiAlef + QStringLiteral("(") + kBidiBet + QStringLiteral(")") + kBidiGimel,
         kBidiGimel + QStringLiteral("(") + kBidiBet + QStringLiteral(")") + kBidiAlef,
         {4, 3, 2, 1, 0}},
        // Digits inside a Hebrew run keep their own order.
        {kBidiAlef + QStringLiteral(" 12 ") + kBidiBet,
         kBidiBet + QStringLiteral(" 12 ") + kBidiAlef,
         {5, 4, 2, 3, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logical.toStdString());
        QString text = c.logical;
        std::vector<uint32_t> values = BidiIndexValues(text.size());
        ASSERT_TRUE(ywx::ReorderTextToVisual(text, values));
        EXPECT_EQ(text, c.visual);
        EXPECT_EQ(values, c.order);
        // Without values the text comes out the same.
        QString alone = c.logical;
        EXPECT_TRUE(ywx::ReorderTextToVisual(alone));
        EXPECT_EQ(alone, c.visual);
    }
}

TEST(BidiReorderTest, SurrogatePairsAndBadValueArraysAreKept)
{
    // A character beyond the basic plane inside a Hebrew run stays a valid pair.
    const QString face = QString::fromUcs4(U"\U0001F600");
    QString text = kBidiAlef + face + kBidiBet;
    std::vector<uint32_t> values = BidiIndexValues(text.size());
    ASSERT_TRUE(ywx::ReorderTextToVisual(text, values));
    EXPECT_EQ(text, kBidiBet + face + kBidiAlef);
    EXPECT_EQ(values, (std::vector<uint32_t>{3, 1, 2, 0}));

    // Values of another length are refused and nothing changes.
    const QString logical = kBidiAlef + kBidiBet;
    QString refused = logical;
    std::vector<uint32_t> shortValues{7};
    EXPECT_FALSE(ywx::ReorderTextToVisual(refused, shortValues));
    EXPECT_EQ(refused, logical);
    EXPECT_EQ(shortValues, std::vector<uint32_t>{7});
}
