// A large chart's first measure pass measures its boxes on several threads ahead of the walk;
// the chart must come out exactly as measured on one thread: every box's size and content, every
// element's place, and the picture.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../bench/ChartXmlGenerator.h"
#include "../storage/xml/ContentReadFixture.h"
#include "boxes/CQVBox.h"
#include "boxes/MeasureAhead.h"
#include "boxes/content/CQVBoxElement.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "core/CDataUnknown.h"
#include "core/CurrentChart.h"
#include "layout/ChartReadScope.h"
#include "model/XChart.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CQVChart.h"
#include "scene/ChartPicture.h"
#include "storage/FileResult.h"
#include "storage/xml/CAscii85.h"
#include "styles/CShadowStyle.h"

namespace measureahead {

using namespace ywx;

struct SLaidOut {
    // Per box in tree order: its rectangle, measured and content sizes, and the rectangles of
    // its elements.
    std::vector<double> numbers;
    size_t boxes = 0;
    QImage picture;
    SMeasureAheadCounts counts;
};

void AddRect(std::vector<double>& numbers, const CDRect& rect)
{
    numbers.insert(numbers.end(), {rect.left, rect.top, rect.right, rect.bottom});
}

class MeasureAheadTest : public qvtest::ContentReadTest {
protected:
    void SetUp() override { qvtest::EnsureGuiApp(); }
    void TearDown() override { SetMeasureThreads(0); }

    void LoadGenerated(bool realistic, int persons)
    {
        qvbench::CChartXmlGenerator generator(7);
        generator.SetRealistic(realistic);
        ASSERT_EQ(Load(generator.Generate(persons)), kFileOk);
        ASSERT_TRUE(GetCurrentChart(*m_project, &m_model));
    }

    SLaidOut LayOut(int threads)
    {
        SetMeasureThreads(threads);
        CQVChart chart(m_model.Get());
        chart.Rebuild();
        SLaidOut out;
        out.counts = LastMeasureAheadCounts();
        std::vector<CQVGroupBox*> pending{chart.GetRootGroupBox()};
        while (!pending.empty()) {
            CQVGroupBox* group = pending.back();
            pending.pop_back();
            if (group == nullptr) {
                continue;
            }
            if (!group->IsGroup()) {
                auto* box = static_cast<CQVBox*>(group);
                ++out.boxes;
                CDRect rect;
                AddRect(out.numbers, box->GetRect(rect, false));
                const CDSize measured = box->GetMeasuredSize();
                const CDSize content = box->GetContentSize();
                out.numbers.insert(out.numbers.end(),
                                   {measured.cx, measured.cy, content.cx, content.cy});
                if (CQVBoxLayoutInfo* layout = box->GetActiveLayout()) {
                    out.numbers.push_back(layout->GetElementCount());
                    for (int i = 0; i < layout->GetElementCount(); ++i) {
                        if (CQVBoxElement* element = layout->GetElement(i)) {
                            AddRect(out.numbers, element->GetRect(rect));
                        }
                    }
                }
            }
            const std::vector<CQVGroupBox*>& children = group->GetChildren();
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        out.picture = RenderChartPicture(chart, true, kPictureSide);
        return out;
    }

    // Lays the chart out on one thread and on several, and expects the same.
    void ExpectTheSameOnThreads(size_t leastBoxes)
    {
        const SLaidOut alone = LayOut(1);
        EXPECT_EQ(alone.counts.measuredAhead, 0u);
        ASSERT_GE(alone.boxes, leastBoxes);
        ASSERT_FALSE(alone.picture.isNull());
        for (int threads : {2, 4}) {
            SCOPED_TRACE(threads);
            const SLaidOut shared = LayOut(threads);
            EXPECT_EQ(shared.counts.threads, threads);
            // Most boxes were measured ahead (not the first one, nor those of collapsed
            // branches, which the pass leaves).
            EXPECT_GT(shared.counts.measuredAhead, alone.boxes / 2);
            // Each box is measured about once on the threads, and the walk measures few again.
            EXPECT_LT(shared.counts.measures, shared.counts.measuredAhead * 3 / 2);
            EXPECT_LT(shared.counts.measuredAgain, shared.counts.measuredAhead / 10);
            // The model's reference counts are plain again once the threads are done.
            EXPECT_FALSE(g_sharedRefCounts);
            ASSERT_EQ(shared.boxes, alone.boxes);
            EXPECT_TRUE(shared.numbers == alone.numbers);
            EXPECT_TRUE(shared.picture == alone.picture);
        }
    }

    static constexpr int kPictureSide = 2400;
    XPtr<XChart> m_model;
};

// A picture of its own size and colours in the format, as a file holds it.
QByteArray PictureBytes(const char* format, int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 120, 220));
    image.setDotsPerMeterX(3780 + seed % 5 * 400);
    image.setDotsPerMeterY(3780);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The bytes in the document's Ascii85 form, "]]" split so that the CDATA section holds.
std::string Ascii85Text(const QByteArray& bytes)
{
    const QByteArray encoded = QV4::CAscii85::Encode(
        reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    std::string text;
    for (const char c : encoded) {
        if (c == ']' && !text.empty() && text.back() == ']') {
            text.push_back(' ');
        }
        text.push_back(c);
    }
    return text;
}

// Replaces each photo's file element of a generated chart by what make gives for its number;
// answers how many there were.
int ReplacePhotoFiles(std::string& text, const std::function<std::string(int)>& make)
{
    static const std::string kOpen = "<qvml:fileInfo id=\"Photo_";
    static const std::string kClose = "</qvml:fileInfo>";
    int count = 0;
    for (size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at)) {
        const size_t end = text.find(kClose, at);
        if (end == std::string::npos) {
            break;
        }
        const int number = std::stoi(text.substr(at + kOpen.size()));
        const std::string element = "<qvml:fileInfo id=\"Photo_" + std::to_string(number) + "\"" +
                                    make(number) + "</qvml:fileInfo>";
        text.replace(at, end + kClose.size() - at, element);
        at += element.size();
        ++count;
    }
    return count;
}

// Photos of every kind, the first measure of each on whichever thread meets it first: embedded
// pictures measured from their headers, an embedded picture decoded to be measured (a GIF),
// embedded bytes that are no picture, files measured from their headers or decoded, one missing
// file and one broken file that many boxes share. The chart comes out as laid out on one thread
// of a project of its own.
TEST_F(MeasureAheadTest, ManyKindsOfPicturesMeasureAsOnOneThread)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const auto writeFile = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(writeFile(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\nno more")));
    const std::string missing = dir.filePath(QStringLiteral("missing.png")).toStdString();
    const std::string broken = dir.filePath(QStringLiteral("broken.png")).toStdString();
    int kinds[7] = {};
    const auto make = [&](int number) -> std::string {
        const int kind = number % 7;
        ++kinds[kind];
        const int width = 24 + number % 29;
        const int height = 30 + number % 23;
        switch (kind) {
            case 0:
                return " type=\"bmp\"><![CDATA[" +
                       Ascii85Text(PictureBytes("BMP", width, height, number)) + "]]>";
            case 1:
                // The type says JPEG; the content decides.
                return " type=\"jpeg\"><![CDATA[" +
                       Ascii85Text(PictureBytes("GIF", width, height, number)) + "]]>";
            case 2:
                return " type=\"bmp\"><![CDATA[" + Ascii85Text(QByteArray("BM no picture")) + "]]>";
            case 3:
            case 4: {
                const QString name =
                    QStringLiteral("photo%1.%2").arg(number).arg(kind == 3 ? "png" : "gif");
                const bool written =
                    writeFile(name, PictureBytes(kind == 3 ? "PNG" : "GIF", width, height, number));
                EXPECT_TRUE(written);
                return " url=\"" + dir.filePath(name).toStdString() + "\">";
            }
            case 5:
                return " url=\"" + missing + "\">";
            default:
                return " url=\"" + broken + "\">";
        }
    };
    qvbench::CChartXmlGenerator generator(7);
    generator.SetRealistic(true);
    std::string text = generator.Generate(2500);
    ASSERT_GT(ReplacePhotoFiles(text, make), 70);
    for (const int count : kinds) {
        ASSERT_GT(count, 5);
    }

    const auto layOutFresh = [&](int threads) {
        m_model = {};
        m_project = XPtr<CProject>(new CProject(m_host.Get()));
        m_project->Attach();
        EXPECT_EQ(Load(text), kFileOk);
        EXPECT_TRUE(GetCurrentChart(*m_project, &m_model));
        return LayOut(threads);
    };
    const SLaidOut shared = layOutFresh(4);
    const SLaidOut alone = layOutFresh(1);
    EXPECT_EQ(shared.counts.threads, 4);
    EXPECT_GT(shared.counts.measuredAhead, alone.boxes / 2);
    ASSERT_EQ(shared.boxes, alone.boxes);
    EXPECT_TRUE(shared.numbers == alone.numbers);
    EXPECT_TRUE(shared.picture == alone.picture);
}

// Eight fields a box, photos, texts in several scripts that wrap, one design shared by most
// boxes, boxes of automatic width whose levels widen as the walk goes.
TEST_F(MeasureAheadTest, ARealisticChartComesOutAsOnOneThread)
{
    LoadGenerated(true, 2500);
    ExpectTheSameOnThreads(kLeastBoxesMeasuredAhead);
}

TEST_F(MeasureAheadTest, AGeneratedChartComesOutAsOnOneThreadAndASmallOneStaysOnOne)
{
    LoadGenerated(false, 2000);
    ExpectTheSameOnThreads(kLeastBoxesMeasuredAhead);
    if (std::getenv("QV_LAYOUT_THREADS") == nullptr) {
        // Unless told otherwise, one thread a processor, up to eight.
        const int processors = static_cast<int>(std::thread::hardware_concurrency());
        EXPECT_EQ(LayOut(0).counts.threads, std::clamp(processors, 1, 8));
    }

    LoadGenerated(false, 200);
    const SLaidOut small = LayOut(4);
    EXPECT_EQ(small.counts.measuredAhead, 0u);
}

// What the layout's walks ask of each box the makers are made for, in tree order.
std::vector<double> WalkValues(CQVChart& chart)
{
    std::vector<double> values;
    std::vector<CQVGroupBox*> pending{chart.GetRootGroupBox()};
    while (!pending.empty()) {
        CQVGroupBox* box = pending.back();
        pending.pop_back();
        int regular = 0;
        int assistants = 0;
        box->GetChildCounts(&regular, &assistants);
        int code = 0;
        box->GetArrangementCode(&code);
        nsLayout::BranchSpacing s;
        box->GetBranchSpacing(&s);
        CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
        const bool shadowed = box->GetBoxShadowPlacement(shadow);
        double left = 0.0;
        double right = 0.0;
        box->GetHorizontalSpan(0.0, 0.0, &left, &right);
        const double state = box->GetPositionState(false);
        const double effective = box->GetPositionState(true);
        const double kind = box->GetPositionKind();
        values.insert(values.end(), {state, effective, kind, double(regular), double(assistants)});
        values.insert(values.end(), {double(code), s.topSpacing, s.bottomSpacing, s.horizSpacing});
        values.insert(values.end(), {s.vertSpacing, s.grpDistance, s.extraRoom.x, s.extraRoom.y});
        values.insert(values.end(), {s.displacement.x, s.displacement.y, double(shadowed)});
        values.insert(values.end(), {double(shadow.style), shadow.offsetX, shadow.offsetY});
        values.insert(values.end(), {double(shadow.direction), left, right});
        if (!box->IsCollapsed()) {
            const std::vector<CQVGroupBox*>& children = box->GetChildren();
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
    return values;
}

// The layout reads what its walks ask of every box's position on the threads too, before the
// walks. Assistants' groups, designs shared by most boxes, boxes whose shapes and shadows
// differ: the values kept from those reads, taken up again in a scope that goes on with them,
// are those a scope of its own reads afresh.
TEST_F(MeasureAheadTest, ValuesReadAsideAreThoseReadAfresh)
{
    LoadGenerated(true, 1500);
    SetMeasureThreads(4);
    CQVChart chart(m_model.Get());
    chart.Rebuild();
    ASSERT_NE(chart.GetRootGroupBox(), nullptr);
    // The reads took shared counts for their time only.
    EXPECT_FALSE(g_sharedRefCounts);

    std::vector<double> kept;
    {
        const CQVGroupBox::CReadScope reads(ReadScopeOwner(chart), ReadScopeConditions(chart));
        kept = WalkValues(chart);
    }
    std::vector<double> fresh;
    {
        const CQVGroupBox::CReadScope reads;
        fresh = WalkValues(chart);
    }
    ASSERT_GT(kept.size(), kLeastBoxesMeasuredAhead);
    EXPECT_TRUE(kept == fresh);
}

}  // namespace measureahead
