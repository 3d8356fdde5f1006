// The whole road from a chart file to pixels, without a window: the sample chart is opened as
// the program opens a file, its current chart becomes a scene that is laid out and painted, and
// what comes out is checked against what the file says.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../storage/xml/ContentChartBuilder.h"
#include "FirstLightSupport.h"
#include "RecordingPaintDevice.h"
#include "TestFiles.h"
#include "app/CQuorvinReaderApp.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "model/XChPosition.h"
#include "scene/CQVConnector.h"
#include "scene/CQVConnectorSegment.h"

using namespace ywx;

namespace {

constexpr double kTouch = 0.02;  // inches: how near a line's end must come to a box

// The persons of the sample with boxes on its main chart; those of the Finance sub-chart have
// boxes on its own page only.
const QStringList kMainChartNames = {
    "Ava Lindqvist", "Ben Okafor",     "Carla Mendes",   "Daniel Ruiz",   "Elif Yilmaz",
    "Felix Brandt",  "Gita Rao",       "Hugo Lefevre",   "Ingrid Holm",   "Jamal Carter",
    "Keiko Sato",    "Luca Romano",    "Mira Petrova",   "Nils Andersen", "Olga Ivanova",
    "Pedro Alves",   "Quinn Walsh",    "Rosa Jimenez",   "Yusuf Demir",   "Zoe Martin",
    "Aaron Blake",   "Bianca Costa",   "Chen Wei",       "Dana Levi",     "Emil Novak",
    "Fatima Zahra",  "Goran Petrovic", "Hanna Virtanen", "Ivan Horvat",   "Julia Weber",
    "Kwame Asante",  "Lucia Ferrari",  "Marco Bianchi",  "Nadia Rahman"};
const QStringList kSubChartNames = {"Samir Haddad",  "Tara Quinn",   "Umar Siddiqui",
                                    "Vera Kowalski", "Wim de Vries", "Xia Chen"};

CDRect RectOf(const CQVGroupBox& box)
{
    CDRect r;
    box.GetRect(r);
    return r;
}

double DistanceToRect(const CDPoint& p, const CDRect& r)
{
    const double dx = std::max({r.left - p.x, 0.0, p.x - r.right});
    const double dy = std::max({r.top - p.y, 0.0, p.y - r.bottom});
    return std::hypot(dx, dy);
}

bool Overlap(const CDRect& a, const CDRect& b)
{
    constexpr double kSlack = 1e-6;
    return a.left < b.right - kSlack && b.left < a.right - kSlack && a.top < b.bottom - kSlack &&
           b.top < a.bottom - kSlack;
}

// The boxes a reader sees: a co-box only carries the reports of co-managers.
std::vector<CQVBox*> VisibleBoxes(const CQVChart& chart)
{
    CQVBoxList list;
    chart.CollectBoxes(list, false);
    std::vector<CQVBox*> boxes;
    for (CQVBox* box : list) {
        if (!box->IsCoBox() && !box->IsHidden()) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

// The nearest box above a box, and every group element on the way to it (the box included):
// the connecting line to the box is made by one of them.
CQVGroupBox* BoxAbove(const CQVGroupBox& box, std::vector<const CQVGroupBox*>& way)
{
    way.clear();
    for (CQVGroupBox* up = box.GetParent(); up; up = up->GetParent()) {
        way.push_back(up);
        if (up->GetKind() == ekBox && !up->IsCoBox()) {
            // A manager's stem past its assistants is drawn by its assistants group.
            XPtr<XChPosition> assistants;
            if (up->GetPosition() && up->GetPosition()->GetAssistantGroup(&assistants)) {
                for (const CQVGroupBox* child : up->GetChildren()) {
                    if (child->GetData() == static_cast<XObj*>(assistants.Get())) {
                        way.push_back(child);
                    }
                }
            }
            return up;
        }
    }
    return nullptr;
}

bool LineTouches(const std::vector<const CQVGroupBox*>& way, const CDRect& rect)
{
    for (const CQVGroupBox* element : way) {
        const CQVConnector& connector = element->GetConnector();
        for (int i = 0; i < connector.GetSegmentCount(); ++i) {
            const CQVConnectorSegment* segment = connector.GetConnectorSegment(i);
            if (DistanceToRect(segment->GetStartPoint(), rect) <= kTouch ||
                DistanceToRect(segment->GetEndPoint(), rect) <= kTouch) {
                return true;
            }
        }
    }
    return false;
}

class FirstLightTest : public ::testing::Test {
protected:
    FirstLightTest()
    {
        qvtest::EnsureReaderStarted();
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        m_app->SetCreatesWindows(false);
    }

    // Opens the file through the program's open and lays its current chart out.
    std::unique_ptr<CQVChart> OpenAndLayOut(const QString& path)
    {
        if (!m_app->OpenDocumentFile(path)) {
            ADD_FAILURE() << m_app->GetStartError().toStdString();
            return nullptr;
        }
        auto chart = std::make_unique<CQVChart>(m_app->GetOpenChart());
        chart->Rebuild();
        return chart;
    }

    QTemporaryDir m_dir;
    XPtr<CQuorvinReaderApp> m_app;
};

}  // namespace

TEST_F(FirstLightTest, TheSampleChartIsLaidOutAsItsFileSays)
{
    const std::unique_ptr<CQVChart> chart = OpenAndLayOut(qvtest::SampleChartPath());
    ASSERT_TRUE(chart);
    const std::vector<CQVBox*> boxes = VisibleBoxes(*chart);
    // One box per position of the main chart; the sub-chart's reports stay on their own page.
    EXPECT_EQ(boxes.size(), static_cast<size_t>(kMainChartNames.size()));

    for (size_t i = 0; i < boxes.size(); ++i) {
        const CDRect a = RectOf(*boxes[i]);
        EXPECT_GT(a.right - a.left, 0.0);
        EXPECT_GT(a.bottom - a.top, 0.0);
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const CDRect b = RectOf(*boxes[j]);
            EXPECT_FALSE(Overlap(a, b)) << "boxes " << i << " and " << j << " overlap";
        }
    }

    int linked = 0;
    std::vector<const CQVGroupBox*> way;
    for (const CQVBox* box : boxes) {
        const CQVGroupBox* above = BoxAbove(*box, way);
        if (!above) {
            continue;
        }
        ++linked;
        const CDRect child = RectOf(*box);
        const CDRect parent = RectOf(*above);
        const bool below = child.top >= parent.bottom - 1e-6;
        const bool beside = child.left >= parent.right - 1e-6 || child.right <= parent.left + 1e-6;
        EXPECT_TRUE(below || beside) << "a box stands above or inside its manager's";
        // Its connecting line runs from the manager's box to this one.
        EXPECT_TRUE(LineTouches(way, child)) << "no line reaches a box";
        EXPECT_TRUE(LineTouches(way, parent)) << "no line leaves a manager's box";
    }
    EXPECT_EQ(linked, static_cast<int>(boxes.size()) - 1);
}

TEST_F(FirstLightTest, TheSamplePaintsItsPeopleAndItsTopBox)
{
    const std::unique_ptr<CQVChart> chart = OpenAndLayOut(qvtest::SampleChartPath());
    ASSERT_TRUE(chart);
    const QRectF frame = chart->GetOutputPageFrame();
    ASSERT_GT(frame.width(), 0);
    const QSize pixels(static_cast<int>(std::ceil(frame.width() * 96)),
                       static_cast<int>(std::ceil(frame.height() * 96)));

    qvtest::CRecordingPaintDevice device(pixels.width(), pixels.height(), 96);
    qvtest::PaintWholeChart(*chart, device);
    QString drawn;
    QPointF rootText(-1, -1);
    for (const qvtest::SRecordedPrimitive& p : device.Primitives()) {
        if (p.kind == qvtest::EPrimitive::Text) {
            drawn += p.text + QLatin1Char('\n');
            if (p.text.contains(QLatin1String("Ava Lindqvist"))) {
                rootText = p.points.value(0);
            }
        }
    }
    for (const QString& name : kMainChartNames) {
        EXPECT_TRUE(drawn.contains(name)) << name.toStdString() << " is not drawn";
    }
    for (const QString& name : kSubChartNames) {
        EXPECT_FALSE(drawn.contains(name)) << name.toStdString() << " belongs to the sub-chart";
    }
    // Values of every kind: a date kept as text, a number and money in their formats.
    EXPECT_TRUE(drawn.contains(QLatin1String("2012-04-02")));
    EXPECT_TRUE(drawn.contains(QLatin1String("$240,000")));

    // The same paint in pixels: the top box is not blank where its name stands.
    QImage image(pixels, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    image.fill(Qt::white);
    qvtest::PaintWholeChart(*chart, image);
    // A band along the start of the name's base line, inside the top box.
    ASSERT_GE(rootText.x(), 0);
    const QRect area =
        QRect(rootText.toPoint() - QPoint(0, 10), QSize(60, 12)).intersected(image.rect());
    ASSERT_FALSE(area.isEmpty());
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            inked += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(inked, area.width() * area.height() / 4);
}

TEST_F(FirstLightTest, AChainOneHundredThousandDeepOpensLaysOutAndPaints)
{
    constexpr int kDepth = 100000;
    const QString path = m_dir.filePath(QStringLiteral("chain.qvml"));
    const std::string text = qvtest::CContentChartBuilder::DeepChain(kDepth);
    qvtest::WriteFile(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    const std::unique_ptr<CQVChart> chart = OpenAndLayOut(path);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->GetMaxDepth(), kDepth);
    CQVBoxList boxes;
    chart->CollectBoxes(boxes, false);
    ASSERT_EQ(boxes.GetCount(), static_cast<size_t>(kDepth));
    // The last box of the chain stands below the first.
    EXPECT_GT(RectOf(*boxes.GetTail()).top, RectOf(*boxes.GetHead()).bottom);
    // A small picture of the top of the chart: painting walks the whole tree.
    QImage image(QSize(200, 200), QImage::Format_RGB32);
    image.fill(Qt::white);
    qvtest::PaintWholeChart(*chart, image);
    SUCCEED();
}

// The top box's assistants group holds one assistant, though a position's own child listing
// leaves the group out: the assistant's box hangs beside the chief executive's stem, below her
// box and above the row of her other reports.
TEST_F(FirstLightTest, TheAssistantHasItsBox)
{
    const std::unique_ptr<CQVChart> chart = OpenAndLayOut(qvtest::SampleChartPath());
    ASSERT_TRUE(chart);
    // The one box of the sample whose position has assistants.
    CQVGroupBox* top = nullptr;
    XPtr<XChPosition> assistants;
    for (CQVBox* box : VisibleBoxes(*chart)) {
        if (box->GetPosition() && box->GetPosition()->GetAssistantGroup(&assistants)) {
            ASSERT_EQ(top, nullptr);
            top = box;
        }
    }
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->GetPosition()->GetAssistantGroup(&assistants));
    ASSERT_FALSE(top->GetChildren().empty());
    const CQVGroupBox* group = top->GetChildren().front();
    EXPECT_EQ(group->GetData(), static_cast<XObj*>(assistants.Get()));
    ASSERT_EQ(group->GetChildren().size(), 1u);
    const CDRect assistant = RectOf(*group->GetChildren().front());
    EXPECT_GE(assistant.top, RectOf(*top).bottom - 1e-6);
    for (const CQVGroupBox* report : top->GetChildren()) {
        if (report != group && report->GetKind() == ekBox) {
            EXPECT_GE(RectOf(*report).top, assistant.bottom - 1e-6);
        }
    }
}
