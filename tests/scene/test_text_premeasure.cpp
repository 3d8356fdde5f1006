#include <gtest/gtest.h>

#include <QFont>
#include <QString>
#include <vector>

#include "platform/text/TestGuiApp.h"
#include "scene/TextDrawing.h"
#include "scene/TextPremeasure.h"

using namespace ywx;

namespace {

class TextPremeasureTest : public ::testing::Test {
protected:
    void SetUp() override { qvtest::EnsureGuiApp(); }

    static QFont Font(const char* family, double points, bool bold, bool italic)
    {
        QFont font{QString::fromLatin1(family)};
        font.setPointSizeF(points);
        font.setBold(bold);
        font.setItalic(italic);
        font.setKerning(false);
        return QFont(font, TextLayoutDevice());
    }

    static STextFormat Format(int align, bool trailingSpaces)
    {
        STextFormat format;
        format.align = align;
        format.lineAlign = align;
        format.measureTrailingSpaces = trailingSpaces;
        return format;
    }
};

// Texts in several scripts, with trailing spaces and line ends: what fields hold.
const std::vector<QString>& Texts()
{
    static const std::vector<QString> texts = {
        QStringLiteral("Smith "),
        QStringLiteral("a.b@example.com"),
        QStringLiteral("+1 555 0100"),
        QString::fromUtf8("Пётр Ильич"),
        QString::fromUtf8("Αθηνά"),
        QString::fromUtf8("山田太郎"),
        QString::fromUtf8("مدير المبيعات"),
        QStringLiteral("two\r\nlines"),
        QStringLiteral("W"),
    };
    return texts;
}

TEST_F(TextPremeasureTest, WorkersMeasureAsTheLayoutThreadDoes)
{
    const std::vector<QFont> fonts = {Font("Arial", 9, true, false),
                                      Font("Tahoma", 7, false, false),
                                      Font("Times New Roman", 16, false, true)};
    const std::vector<STextFormat> formats = {Format(kPlaceNear, true), Format(kPlaceCenter, false),
                                              Format(kPlaceFar, false)};
    CTextPremeasure table;
    for (const QFont& font : fonts) {
        const uint32_t number = table.AddFont(font);
        for (const STextFormat& format : formats) {
            for (const QString& text : Texts()) {
                ASSERT_TRUE(table.Add(number, format, text));
            }
        }
    }
    ASSERT_GT(table.Start(3), 0);
    table.Finish();
    EXPECT_EQ(table.GetMadeCount(), table.GetCount());

    const CTextPremeasureScope scope(&table);
    for (const QFont& font : fonts) {
        const int32_t number = table.FindFont(font);
        ASSERT_GE(number, 0);
        for (const STextFormat& format : formats) {
            uint32_t bits = 0;
            ASSERT_TRUE(PackMeasureFormat(format, bits));
            for (const QString& text : Texts()) {
                SCOPED_TRACE(text.toStdString());
                SLineMeasure worker;
                ASSERT_TRUE(table.Find(static_cast<uint32_t>(number), bits, text, worker));
                // Exactly the numbers of this thread's own layout.
                const SLineMeasure here = MeasureTextLineFresh(font, text, format);
                EXPECT_EQ(worker.bounds, here.bounds);
                EXPECT_EQ(worker.lines, here.lines);
            }
        }
    }
}

TEST_F(TextPremeasureTest, MeasuringFindsTheWorkersAnswersUnchanged)
{
    const QFont font = Font("Arial", 8, false, true);
    const STextFormat format = Format(kPlaceCenter, false);
    std::vector<double> before;
    int linesBefore = 0;
    for (const QString& text : Texts()) {
        before.push_back(WidestWordWidth(font, text, &format));
        int lines = 0;
        MeasureLaidOutText(font, text, format, 0, &lines);
        linesBefore += lines;
    }

    CTextPremeasure table;
    const uint32_t number = table.AddFont(font);
    for (const QString& text : Texts()) {
        table.Add(number, format, text);
        ForEachMeasuredWord(text, [&](QStringView word) { table.Add(number, format, word); });
    }
    table.Start(2);
    table.Finish();
    const CTextPremeasureScope scope(&table);
    int linesAfter = 0;
    for (size_t i = 0; i < Texts().size(); ++i) {
        EXPECT_EQ(WidestWordWidth(font, Texts()[i], &format), before[i]);
        int lines = 0;
        MeasureLaidOutText(font, Texts()[i], format, 0, &lines);
        linesAfter += lines;
    }
    EXPECT_EQ(linesAfter, linesBefore);
}

TEST_F(TextPremeasureTest, WithoutWorkersTheCallingThreadMeasures)
{
    CTextPremeasure table;
    const uint32_t number = table.AddFont(Font("Arial", 10, false, false));
    const STextFormat format = Format(kPlaceNear, false);
    ASSERT_TRUE(table.Add(number, format, u"alpha"));
    ASSERT_TRUE(table.Add(number, format, u"alpha"));  // listed once
    EXPECT_EQ(table.GetCount(), 1u);
    // Texts that are not listed: too long, empty, a font not added.
    EXPECT_FALSE(table.Add(number, format, QString(CTextPremeasure::kLongestText + 1, u'x')));
    EXPECT_FALSE(table.Add(number, format, u""));
    EXPECT_FALSE(table.Add(number + 1, format, u"beta"));

    uint32_t bits = 0;
    ASSERT_TRUE(PackMeasureFormat(format, bits));
    SLineMeasure out;
    EXPECT_FALSE(table.Find(number, bits, u"alpha", out));  // not started
    EXPECT_EQ(table.Start(0), 0);
    EXPECT_FALSE(table.Find(number, bits, u"alpha", out));  // nobody measured it yet
    table.Finish();
    ASSERT_TRUE(table.Find(number, bits, u"alpha", out));
    EXPECT_GT(out.bounds.width(), 0);
    EXPECT_FALSE(table.Find(number, bits, u"gamma", out));
    EXPECT_FALSE(table.Add(number, format, u"late"));  // the list is fixed once started
}

TEST_F(TextPremeasureTest, StoppingLeavesTheRestToTheLayout)
{
    CTextPremeasure table;
    const uint32_t number = table.AddFont(Font("Arial", 10, false, false));
    const STextFormat format = Format(kPlaceNear, false);
    for (int i = 0; i < 2000; ++i) {
        table.Add(number, format, QString::number(i));
    }
    table.Start(2);
    table.Stop();
    EXPECT_LE(table.GetMadeCount(), table.GetCount());
}

}  // namespace
