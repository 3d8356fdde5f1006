#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "scene/TextMeasureTable.h"

namespace {

using ywx::CTextMeasureTable;
using ywx::SKeptTextMeasure;
using ywx::STextMeasureKey;

// A measurement told apart by its width alone.
SKeptTextMeasure TableMeasureOfWidth(double width)
{
    return SKeptTextMeasure{QRectF(0, 0, width, 12), 1};
}

double TableFoundWidth(CTextMeasureTable& table, const STextMeasureKey& key)
{
    SKeptTextMeasure found;
    return table.Find(key, found) ? found.bounds.width() : -1.0;
}

QString TableNumberedText(int n)
{
    return QStringLiteral("text %1").arg(n);
}

}  // namespace

// Every part of the key keeps measurements apart, and the text is the table's own copy.
TEST(TextMeasureTable, EachPartOfTheKeyKeepsMeasurementsApart)
{
    CTextMeasureTable table;
    const QRectF wide(0, 0, 100, 10000);
    const QString text = QStringLiteral("alpha beta");
    struct SCase {
        const char* what;
        STextMeasureKey key;
    };
    const QString prefix = QStringLiteral("alpha bet");
    const QString longer = QStringLiteral("alpha beta ");
    // Texts that differ in one unit at either side of eight units, or by a trailing zero unit.
    const QString eight = QStringLiteral("abcdefgh");
    const QString eightChanged = QStringLiteral("abcdefgH");
    const QString nine = QStringLiteral("abcdefghi");
    const QString nineChanged = QStringLiteral("abcdefghI");
    const QString withZero = QStringLiteral("alpha beta") + QChar(u'\0');
    const std::vector<SCase> cases = {
        {"base", STextMeasureKey(1, 0, wide, text)},
        {"font", STextMeasureKey(2, 0, wide, text)},
        {"format", STextMeasureKey(1, 1u << 25, wide, text)},
        // A hair wider may wrap differently: no tolerance.
        {"width", STextMeasureKey(1, 0, QRectF(0, 0, 100 + 1e-9, 10000), text)},
        {"no rectangle", STextMeasureKey(1, 0, QRectF(), text)},
        {"origin", STextMeasureKey(1, 0, QRectF(1, 0, 100, 10000), text)},
        {"prefix", STextMeasureKey(1, 0, wide, prefix)},
        {"longer", STextMeasureKey(1, 0, wide, longer)},
        {"empty", STextMeasureKey(1, 0, wide, QStringView())},
        {"eight units", STextMeasureKey(1, 0, wide, eight)},
        {"eighth unit", STextMeasureKey(1, 0, wide, eightChanged)},
        {"nine units", STextMeasureKey(1, 0, wide, nine)},
        {"ninth unit", STextMeasureKey(1, 0, wide, nineChanged)},
        {"trailing zero", STextMeasureKey(1, 0, wide, withZero)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(TableFoundWidth(table, cases[i].key), -1.0);
        table.Keep(cases[i].key, TableMeasureOfWidth(static_cast<double>(i)));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(TableFoundWidth(table, cases[i].key), static_cast<double>(i));
    }
    // Found by a text equal to the one kept, not by the same string.
    {
        QString copy = QStringLiteral("alpha ") + QStringLiteral("beta");
        SKeptTextMeasure found;
        ASSERT_TRUE(table.Find(STextMeasureKey(1, 0, wide, copy), found));
        EXPECT_EQ(found.bounds.width(), 0.0);
        EXPECT_EQ(found.lines, 1);
    }
    // A text changed after it was kept does not change what was kept.
    QString changing = QStringLiteral("gamma");
    table.Keep(STextMeasureKey(1, 0, wide, changing), TableMeasureOfWidth(50));
    changing[0] = u'G';
    EXPECT_EQ(TableFoundWidth(table, STextMeasureKey(1, 0, wide, changing)), -1.0);
    EXPECT_EQ(TableFoundWidth(table, STextMeasureKey(1, 0, wide, u"gamma")), 50.0);

    table.Clear();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(TableFoundWidth(table, cases[0].key), -1.0);
}

// A rectangle is found by its value: a coordinate of zero found whatever its sign.
TEST(TextMeasureTable, ZerosOfEitherSignAreTheSameRectangle)
{
    CTextMeasureTable table;
    table.Keep(STextMeasureKey(1, 0, QRectF(-0.0, 0.0, 100, 10000), u"signed"),
               TableMeasureOfWidth(3));
    EXPECT_EQ(
        TableFoundWidth(table, STextMeasureKey(1, 0, QRectF(0.0, -0.0, 100, 10000), u"signed")),
        3.0);
    table.Keep(STextMeasureKey(1, 0, QRectF(0.0, 0.0, -0.0, 0.0), u"empty"),
               TableMeasureOfWidth(4));
    EXPECT_EQ(TableFoundWidth(table, STextMeasureKey(1, 0, QRectF(), u"empty")), 4.0);
}

// Texts measured again stay through the generations; one-off texts pass through, and the table
// never holds more than two generations.
TEST(TextMeasureTable, RepeatedTextsStayWhileOneOffTextsPassThrough)
{
    constexpr size_t kGeneration = 8;
    CTextMeasureTable table(kGeneration);
    const QString caption = QStringLiteral("Caption");
    const STextMeasureKey captionKey(0, 0, QRectF(), caption);
    table.Keep(captionKey, TableMeasureOfWidth(7));
    std::vector<QString> texts;
    for (int n = 0; n < 100; ++n) {
        texts.push_back(TableNumberedText(n));
        table.Keep(STextMeasureKey(0, 0, QRectF(), texts.back()), TableMeasureOfWidth(n));
        // The caption is measured once in every few texts.
        if (n % 5 == 0) {
            EXPECT_EQ(TableFoundWidth(table, captionKey), 7.0) << n;
        }
        EXPECT_LE(table.GetCount(), 2 * kGeneration);
    }
    EXPECT_EQ(TableFoundWidth(table, captionKey), 7.0);
    // The last texts are kept, the first ones are gone.
    EXPECT_EQ(TableFoundWidth(table, STextMeasureKey(0, 0, QRectF(), texts.back())), 99.0);
    EXPECT_EQ(TableFoundWidth(table, STextMeasureKey(0, 0, QRectF(), texts.front())), -1.0);
}

// The table grows with what it keeps: everything kept before a growth is found after it.
TEST(TextMeasureTable, EverythingKeptIsFoundAsTheTableGrows)
{
    CTextMeasureTable table;
    std::vector<QString> texts;
    constexpr int kCount = 5000;
    for (int n = 0; n < kCount; ++n) {
        texts.push_back(TableNumberedText(n));
        table.Keep(STextMeasureKey(0, 0, QRectF(), texts.back()), TableMeasureOfWidth(n));
    }
    EXPECT_EQ(table.GetCount(), static_cast<size_t>(kCount));
    for (int n = 0; n < kCount; ++n) {
        ASSERT_EQ(TableFoundWidth(table, STextMeasureKey(0, 0, QRectF(), texts[n])), n) << n;
    }
}

// Long texts are bounded by their characters as well as by their number: the table's text
// stays within two generations' room, and a text too long to keep is measured each time.
TEST(TextMeasureTable, LongTextsKeepTheTableBounded)
{
    CTextMeasureTable table;
    const size_t longest = CTextMeasureTable::kLongestKeptText;
    const QString buffer(static_cast<qsizetype>(longest + 32), u'x');
    QString varied = buffer;
    for (int n = 0; n < 24; ++n) {
        varied[n] = u'y';
        const QStringView text = QStringView(varied).left(static_cast<qsizetype>(longest));
        table.Keep(STextMeasureKey(0, 0, QRectF(), text), TableMeasureOfWidth(n));
        EXPECT_EQ(TableFoundWidth(table, STextMeasureKey(0, 0, QRectF(), text)), n);
        EXPECT_LE(table.GetCount() * longest, 2 * CTextMeasureTable::kTextRoom);
    }
    const QStringView tooLong = QStringView(buffer).left(static_cast<qsizetype>(longest + 1));
    table.Keep(STextMeasureKey(0, 0, QRectF(), tooLong), TableMeasureOfWidth(1));
    EXPECT_EQ(TableFoundWidth(table, STextMeasureKey(0, 0, QRectF(), tooLong)), -1.0);
}

// Texts long enough to lie outside their entries are compared to their last character, and a
// text found again in the old generation moves back once: finding it again and again neither
// fills the young generation nor loses it.
TEST(TextMeasureTable, LongTextsCompareWholeAndFoundTextsMoveBackOnce)
{
    constexpr size_t kGeneration = 16;
    CTextMeasureTable table(kGeneration);
    const QString longText = QStringLiteral("Head of research and development, Europe");
    QString lastDiffers = longText;
    lastDiffers.back() = u'f';
    const STextMeasureKey longKey(0, 0, QRectF(), longText);
    table.Keep(longKey, TableMeasureOfWidth(40));
    EXPECT_EQ(TableFoundWidth(table, STextMeasureKey(0, 0, QRectF(), lastDiffers)), -1.0);
    EXPECT_EQ(TableFoundWidth(table, longKey), 40.0);

    // Fill the young generation so the long text turns old, then find it many times.
    std::vector<QString> texts;
    for (size_t n = 0; n < kGeneration; ++n) {
        texts.push_back(TableNumberedText(static_cast<int>(n)));
        table.Keep(STextMeasureKey(0, 0, QRectF(), texts.back()),
                   TableMeasureOfWidth(static_cast<double>(n)));
    }
    const size_t before = table.GetCount();
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(TableFoundWidth(table, longKey), 40.0) << i;
    }
    EXPECT_EQ(table.GetCount(), before + 1);
    // Everything kept is still found.
    for (size_t n = 0; n < kGeneration; ++n) {
        EXPECT_EQ(TableFoundWidth(table, STextMeasureKey(0, 0, QRectF(), texts[n])),
                  static_cast<double>(n));
    }
}
