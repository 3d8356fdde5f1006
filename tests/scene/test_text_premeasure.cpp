// Texts measured ahead on worker threads must answer exactly as the layout's thread measures
// them, and a chart laid out with them must draw as one laid out without; a guess that does not
// fit the chart only leaves the layout to measure.

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QString>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../bench/ChartXmlGenerator.h"
#include "../storage/xml/ContentReadFixture.h"
#include "core/CurrentChart.h"
#include "model/XChart.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CQVChart.h"
#include "scene/ChartPicture.h"
#include "scene/ChartTextPremeasure.h"
#include "scene/TextDrawing.h"
#include "scene/TextPremeasure.h"
#include "storage/FileResult.h"

namespace textpremeasure {

using namespace ywx;

QFont LayoutFont(const char* family, double points, bool bold, bool italic)
{
    QFont font{QString::fromLatin1(family)};
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(false);
    return QFont(font, TextLayoutDevice());
}

STextFormat Format(int align, bool trailingSpaces)
{
    STextFormat format;
    format.align = align;
    format.lineAlign = align;
    format.measureTrailingSpaces = trailingSpaces;
    return format;
}

// Texts in several scripts, with trailing spaces, breaks and line ends: what fields hold.
const std::vector<QString>& Texts()
{
    static const std::vector<QString> texts = {
        QStringLiteral("Smith "),
        QStringLiteral("a.b@example.com"),
        QStringLiteral("+1 555 0100"),
        QString::fromUtf8("Пётр Ильич Чайковский"),
        QString::fromUtf8("Αθηνά"),
        QString::fromUtf8("山田太郎"),
        QString::fromUtf8("مدير المبيعات الإقليمي"),
        QString::fromUtf8("José\u00A0María"),
        QStringLiteral("two\r\nlines"),
        QStringLiteral("  W  "),
    };
    return texts;
}

// What a label measures of a text, as MeasureTextBlock asks for it: the widest word, then the
// text wrapped at that width and the pad, or the whole text on one line.
struct SLabelMeasure {
    double widest = 0;
    QSizeF size;
    int lines = 0;
    bool operator==(const SLabelMeasure&) const = default;
};

SLabelMeasure MeasureAsALabel(const QFont& font, const STextFormat& format, bool wraps, double pad,
                              const QString& value)
{
    const QString text = value.trimmed();
    SLabelMeasure out;
    if (!wraps) {
        out.size = MeasureLaidOutText(font, text, format, 0, &out.lines);
        return out;
    }
    out.widest = WidestWordWidth(font, text, &format);
    const double width = out.widest + pad;
    out.lines = 1;
    if (!MeasureOneWordText(font, text, format, width, out.size)) {
        out.size = MeasureLaidOutText(font, text, format, width, &out.lines);
    }
    return out;
}

// Runs work on a thread of its own, whose kept measurements start empty: what it measures is
// laid out or found ahead, never found among measurements another part of the test kept.
template <class Work>
auto OnFreshThread(Work work) -> decltype(work())
{
    decltype(work()) result{};
    std::thread thread([&] { result = work(); });
    thread.join();
    return result;
}

class TextPremeasureTest : public ::testing::Test {
protected:
    void SetUp() override { qvtest::EnsureGuiApp(); }
};

TEST_F(TextPremeasureTest, WorkersMeasureAsTheLayoutThreadDoes)
{
    struct SWayCase {
        QFont font;
        STextFormat format;
        bool wraps;
        double pad;
    };
    const std::vector<SWayCase> ways = {
        {LayoutFont("Arial", 9, true, false), Format(kPlaceNear, true), false, 0},
        {LayoutFont("Tahoma", 7, false, false), Format(kPlaceCenter, false), true, 2.25},
        {LayoutFont("Times New Roman", 16, false, true), Format(kPlaceFar, false), true, 0},
        {LayoutFont("DejaVu Sans", 11, false, false), Format(kPlaceCenter, false), false, 0},
    };
    // Each way's answers, measured by one thread alone, or with the table's.
    const auto measureAll = [&ways](CTextPremeasure* table) {
        const CTextPremeasureScope scope(table);
        std::vector<std::vector<SLabelMeasure>> out;
        for (const SWayCase& way : ways) {
            out.emplace_back();
            for (const QString& text : Texts()) {
                out.back().push_back(
                    MeasureAsALabel(way.font, way.format, way.wraps, way.pad, text));
            }
        }
        return out;
    };
    const std::vector<std::vector<SLabelMeasure>> alone =
        OnFreshThread([&] { return measureAll(nullptr); });

    CTextPremeasure table;
    for (const SWayCase& way : ways) {
        const int number = table.AddWay(way.font, way.format, way.wraps, way.pad);
        ASSERT_GE(number, 0);
        for (const QString& text : Texts()) {
            table.Add(number, text);
        }
    }
    ASSERT_GT(table.Start(3), 0);
    table.Finish();
    EXPECT_GT(table.GetMadeCount(), Texts().size());

    const std::vector<std::vector<SLabelMeasure>> ahead =
        OnFreshThread([&] { return measureAll(&table); });
    for (size_t w = 0; w < ways.size(); ++w) {
        for (size_t t = 0; t < Texts().size(); ++t) {
            SCOPED_TRACE(Texts()[t].toStdString() + " in way " + std::to_string(w));
            EXPECT_EQ(ahead[w][t], alone[w][t]);
        }
    }
    // The answers came from the workers: only the text with line ends that does not wrap is
    // left to this thread.
    EXPECT_GT(table.GetFoundCount(), ways.size() * (Texts().size() - 1));

    // And each one is exactly this thread's own layout of it.
    for (const SWayCase& way : ways) {
        uint32_t bits = 0;
        ASSERT_TRUE(PackMeasureFormat(way.format, bits));
        const int font = table.FindFont(way.font);
        ASSERT_GE(font, 0);
        for (const QString& text : Texts()) {
            const QString word = text.trimmed().section(u' ', 0, 0);
            SMeasuredText ahead;
            if (table.Find(static_cast<uint32_t>(font), bits, QRectF(), word, ahead)) {
                const SMeasuredText here = MeasureTextFresh(way.font, word, way.format, QRectF());
                EXPECT_EQ(ahead.bounds, here.bounds) << word.toStdString();
                EXPECT_EQ(ahead.lines, here.lines) << word.toStdString();
            }
        }
    }
}

// A wrapping text of several words is found whole, with its widest word, and in a room that
// holds it on one line as it lies unwrapped: each answer is the one the words and a layout at
// that width give.
TEST_F(TextPremeasureTest, WrappedTextsAreFoundWholeAsTheirWordsAndLayoutGiveThem)
{
    struct SWayCase {
        QFont font;
        STextFormat format;
        double pad;
    };
    const std::vector<SWayCase> ways = {
        {LayoutFont("Tahoma", 7, false, false), Format(kPlaceCenter, false), 2.25},
        {LayoutFont("Times New Roman", 16, false, true), Format(kPlaceFar, false), 0},
    };
    CTextPremeasure table;
    for (const SWayCase& way : ways) {
        const int number = table.AddWay(way.font, way.format, true, way.pad);
        ASSERT_GE(number, 0);
        for (const QString& text : Texts()) {
            table.Add(number, text);
        }
    }
    ASSERT_GT(table.Start(2), 0);
    table.Finish();

    for (const SWayCase& way : ways) {
        for (const QString& value : Texts()) {
            const QString text = value.trimmed();
            SCOPED_TRACE(text.toStdString());
            const SLabelMeasure alone = OnFreshThread(
                [&] { return MeasureAsALabel(way.font, way.format, true, way.pad, text); });
            // Found ahead, then kept by the thread: the same answer both times.
            const size_t foundBefore = table.GetFoundCount();
            for (int time = 0; time < 2; ++time) {
                SWrappedText wrapped;
                const bool found = OnFreshThread([&] {
                    const CTextPremeasureScope scope(&table);
                    bool any = MeasureWrappedText(way.font, text, way.format, way.pad, wrapped);
                    if (time == 1) {
                        any = MeasureWrappedText(way.font, text, way.format, way.pad, wrapped);
                    }
                    return any;
                });
                ASSERT_EQ(found, !IsOneMeasuredWord(text));
                if (!found) {
                    continue;
                }
                EXPECT_EQ(wrapped.widestWord, alone.widest);
                EXPECT_EQ(wrapped.size, alone.size);
                EXPECT_EQ(wrapped.lines, alone.lines);
                EXPECT_GT(table.GetFoundCount(), foundBefore);
            }
            if (IsOneMeasuredWord(text)) {
                continue;
            }
            // Rooms from just too narrow for the spare em to far wider: one that holds the text
            // answers as the layout at that width does, on one line.
            const SMeasuredText flat = MeasureTextFresh(way.font, text, way.format, QRectF());
            const double em = way.font.pointSizeF();
            for (const double room : {flat.bounds.width() + em - 0.5, flat.bounds.width() + em,
                                      flat.bounds.width() + 4 * em}) {
                QSizeF size;
                const bool holds = OnFreshThread([&] {
                    const CTextPremeasureScope scope(&table);
                    return MeasureOneLineText(way.font, text, way.format, room, size);
                });
                EXPECT_EQ(holds, flat.lines == 1 && room >= flat.bounds.width() + em) << room;
                if (holds) {
                    const SMeasuredText laidOut = MeasureTextFresh(
                        way.font, text, way.format, QRectF(0, 0, room, kTextMeasureHeight));
                    EXPECT_EQ(size, laidOut.bounds.size()) << room;
                    EXPECT_EQ(laidOut.lines, 1) << room;
                }
            }
        }
    }
}

// A text the layout's threads lay out before any worker reaches it is handed to the table: the
// workers find it there and do not lay it out again, and other threads find it as laid out.
TEST_F(TextPremeasureTest, TextsTheLayoutMeasuresFirstAreLaidOutOnce)
{
    const QFont font = LayoutFont("Tahoma", 8, false, false);
    const STextFormat format = Format(kPlaceCenter, false);
    struct SWayCase {
        bool wraps;
        double pad;
    };
    const std::vector<SWayCase> ways = {{false, 0}, {true, 1.75}};
    const auto measureAll = [&](CTextPremeasure* table) {
        const CTextPremeasureScope scope(table);
        std::vector<SLabelMeasure> out;
        for (const SWayCase& way : ways) {
            for (const QString& text : Texts()) {
                out.push_back(MeasureAsALabel(font, format, way.wraps, way.pad, text));
            }
        }
        return out;
    };
    const std::vector<SLabelMeasure> alone = OnFreshThread([&] { return measureAll(nullptr); });

    // Each way's texts, listed in two tables: the layout measures before the workers start in
    // one, and after they have finished in the other.
    const auto makeTable = [&](CTextPremeasure& table) {
        for (const SWayCase& way : ways) {
            const int number = table.AddWay(font, format, way.wraps, way.pad);
            for (const QString& text : Texts()) {
                table.Add(number, text);
            }
        }
        table.Start(0);
    };
    CTextPremeasure workersFirst;
    makeTable(workersFirst);
    workersFirst.Finish();
    const size_t workersAlone = workersFirst.GetLaidOutCount();
    EXPECT_GT(workersAlone, Texts().size());

    CTextPremeasure layoutFirst;
    makeTable(layoutFirst);
    EXPECT_EQ(OnFreshThread([&] { return measureAll(&layoutFirst); }), alone);
    layoutFirst.Finish();
    // Left to the workers: the texts the layout measured in no way they list (the whole of a
    // wrapping text on one line, one with line ends), a small share.
    EXPECT_LT(layoutFirst.GetLaidOutCount(), workersAlone / 2);
    // What the layout handed over is found by other threads, as laid out.
    const size_t foundBefore = layoutFirst.GetFoundCount();
    EXPECT_EQ(OnFreshThread([&] { return measureAll(&layoutFirst); }), alone);
    EXPECT_GT(layoutFirst.GetFoundCount(), foundBefore + Texts().size());
    // Stopped, the table takes no more texts from the layout: it only finds.
    CTextPremeasure stopped;
    makeTable(stopped);
    stopped.Stop();
    EXPECT_EQ(OnFreshThread([&] { return measureAll(&stopped); }), alone);
    EXPECT_EQ(stopped.GetMadeCount(), 0u);
}

TEST_F(TextPremeasureTest, AWrongGuessCostsOnlyMisses)
{
    const QFont font = LayoutFont("Arial", 8, false, true);
    const STextFormat format = Format(kPlaceCenter, false);
    const auto measureAll = [&](CTextPremeasure* table) {
        const CTextPremeasureScope scope(table);
        std::vector<SLabelMeasure> out;
        for (const QString& text : Texts()) {
            out.push_back(MeasureAsALabel(font, format, true, 1.5, text));
        }
        return out;
    };
    const std::vector<SLabelMeasure> alone = OnFreshThread([&] { return measureAll(nullptr); });

    // Listed in another size, another format, and with another pad: none is what is asked.
    CTextPremeasure table;
    const int otherSize = table.AddWay(LayoutFont("Arial", 9, false, true), format, true, 1.5);
    const int otherFormat = table.AddWay(font, Format(kPlaceNear, true), true, 1.5);
    const int otherPad = table.AddWay(font, format, true, 3.0);
    // The table measures the listed texts where they are: they outlive it.
    std::vector<QString> otherTexts;
    for (const QString& text : Texts()) {
        otherTexts.push_back(text + QStringLiteral("x"));
    }
    for (size_t t = 0; t < Texts().size(); ++t) {
        table.Add(otherSize, Texts()[t]);
        table.Add(otherFormat, otherTexts[t]);
        table.Add(otherPad, Texts()[t]);
    }
    table.Start(2);
    table.Finish();
    EXPECT_EQ(OnFreshThread([&] { return measureAll(&table); }), alone);
    // Only the words, which the wrong pad does not change, were found.
    const size_t foundWords = table.GetFoundCount();
    EXPECT_GT(foundWords, 0u);
    CTextPremeasure none;
    none.AddWay(LayoutFont("Arial", 9, false, true), format, true, 1.5);
    none.Start(1);
    none.Finish();
    EXPECT_EQ(OnFreshThread([&] { return measureAll(&none); }), alone);
    EXPECT_EQ(none.GetFoundCount(), 0u);
}

TEST_F(TextPremeasureTest, WithoutWorkersOrStoppedTheCallingThreadMeasures)
{
    const QFont font = LayoutFont("Arial", 10, false, false);
    const STextFormat format = Format(kPlaceNear, false);
    uint32_t bits = 0;
    ASSERT_TRUE(PackMeasureFormat(format, bits));

    CTextPremeasure table;
    const int way = table.AddWay(font, format, false, 0);
    const QString longText(CTextPremeasure::kLongestText + 1, u'x');
    table.Add(way, u"alpha");
    table.Add(way, longText);
    EXPECT_EQ(table.AddWay(font, format, false, 0), way);
    STextFormat outOfRange = format;
    outOfRange.align = 300;
    EXPECT_EQ(table.AddWay(font, outOfRange, false, 0), -1);

    SMeasuredText out;
    EXPECT_FALSE(table.Find(0, bits, QRectF(), u"alpha", out));  // not started
    EXPECT_EQ(table.Start(0), 0);
    EXPECT_FALSE(table.Find(0, bits, QRectF(), u"alpha", out));  // nobody measured it yet
    table.Finish();
    ASSERT_TRUE(table.Find(0, bits, QRectF(), u"alpha", out));
    EXPECT_EQ(out.bounds, MeasureTextFresh(font, u"alpha", format, QRectF()).bounds);
    // A text too long is left to the layout, as is any rectangle but the two measured ahead.
    EXPECT_FALSE(table.Find(0, bits, QRectF(), longText, out));
    EXPECT_FALSE(table.Find(0, bits, QRectF(1, 0, 0, 0), u"alpha", out));
    EXPECT_EQ(table.GetMadeCount(), 1u);
    // Released, it finds nothing, and a cache keyed by its serial never takes it for another.
    table.Release();
    EXPECT_FALSE(table.Find(0, bits, QRectF(), u"alpha", out));

    CTextPremeasure stopped;
    EXPECT_NE(stopped.GetSerial(), table.GetSerial());
    const int number = stopped.AddWay(font, format, false, 0);
    std::vector<QString> numbers;
    for (int i = 0; i < 5000; ++i) {
        numbers.push_back(QString::number(i));
    }
    for (const QString& text : numbers) {
        stopped.Add(number, text);
    }
    stopped.Start(2);
    stopped.Stop();
    EXPECT_LE(stopped.GetMadeCount(), stopped.GetTextCount());
}

// A realistic chart laid out with its texts measured ahead draws as one laid out without.
class ChartPremeasureTest : public qvtest::ContentReadTest {
protected:
    void SetUp() override
    {
        qvtest::EnsureGuiApp();
        qvbench::CChartXmlGenerator generator(21);
        generator.SetRealistic(true);
        ASSERT_EQ(Load(generator.Generate(120)), kFileOk);
        ASSERT_TRUE(GetCurrentChart(*m_project, &m_model));
    }

    XPtr<XChart> m_model;
};

TEST_F(ChartPremeasureTest, AChartLaidOutWithTheWorkersDrawsTheSame)
{
    constexpr int kPictureSide = 1600;
    // Each chart is laid out and drawn by a thread of its own, one after the other: the model
    // is only ever used by one thread at a time.
    const auto drawChart = [this](CTextPremeasure* table) {
        const CTextPremeasureScope scope(table);
        CQVChart chart(m_model.Get());
        chart.Rebuild();
        return RenderChartPicture(chart, true, kPictureSide);
    };
    const QImage drawn = OnFreshThread([&] { return drawChart(nullptr); });
    ASSERT_FALSE(drawn.isNull());

    // Under the threshold of boxes the chart is measured on this thread alone.
    EXPECT_EQ(PremeasureChartTexts(m_model.Get(), m_model->GetRootPosition()), nullptr);
    const std::unique_ptr<CTextPremeasure> ahead =
        PremeasureChartTexts(m_model.Get(), m_model->GetRootPosition(), 3, 1);
    ASSERT_NE(ahead, nullptr);
    const size_t listed = ahead->GetTextCount();
    EXPECT_GT(listed, 0u);
    ahead->Finish();
    EXPECT_TRUE(OnFreshThread([&] { return drawChart(ahead.get()); }) == drawn);
    // The guess was right for most texts, and the layout gave the table back once it had
    // measured them.
    EXPECT_GT(ahead->GetFoundCount(), listed / 2);
    EXPECT_EQ(ahead->GetTextCount(), 0u);
}

}  // namespace textpremeasure
