// A chart is drawn as its file describes it: the sample chart and one small chart per branch
// arrangement (with a department group and a co-manager group among ordinary siblings) are
// opened the way the program opens a file, laid out and painted onto a recording device, and
// what comes out is checked by its geometry: boxes apart, every box joined to its manager by a
// line, every text and picture of the file drawn where it belongs, nothing painted over a text.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ArrangementCharts.h"
#include "FirstLightSupport.h"
#include "RecordingPaintDevice.h"
#include "TestFiles.h"
#include "app/CQuorvinReaderApp.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "model/XChPosition.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnector.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/CQVFreeObjBox.h"
#include "scene/CQVTitle.h"

using namespace ywx;

namespace {

constexpr double kDrawnLineTouch =
    0.02;  // inches: how near a line's end must come to a box or line
constexpr double kDrawnSlack = 1e-6;

// A box's own rectangle, without the shadow that its bounds reach out to.
CDRect DrawnBoxRect(const CQVBox& box)
{
    CDRect r;
    box.GetRect(r, false);
    return r;
}

bool DrawnRectsOverlap(const CDRect& a, const CDRect& b)
{
    return a.left < b.right - kDrawnSlack && b.left < a.right - kDrawnSlack &&
           a.top < b.bottom - kDrawnSlack && b.top < a.bottom - kDrawnSlack;
}

bool DrawnRectHolds(const CDRect& outer, const CDRect& inner)
{
    return inner.left >= outer.left - kDrawnSlack && inner.right <= outer.right + kDrawnSlack &&
           inner.top >= outer.top - kDrawnSlack && inner.bottom <= outer.bottom + kDrawnSlack;
}

bool DrawnIsEmptyRect(const CDRect& r)
{
    return !(r.right - r.left > kDrawnSlack) || !(r.bottom - r.top > kDrawnSlack);
}

double DrawnPointToRect(const CDPoint& p, const CDRect& r)
{
    const double dx = std::max({r.left - p.x, 0.0, p.x - r.right});
    const double dy = std::max({r.top - p.y, 0.0, p.y - r.bottom});
    return std::hypot(dx, dy);
}

double DrawnPointToSegment(const CDPoint& p, const CDPoint& a, const CDPoint& b)
{
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double length = vx * vx + vy * vy;
    double t = length > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * vx - p.x, a.y + t * vy - p.y);
}

struct SDrawnLine {
    CDPoint a;
    CDPoint b;
};

bool DrawnLinesMeet(const SDrawnLine& s, const SDrawnLine& t)
{
    return DrawnPointToSegment(s.a, t.a, t.b) <= kDrawnLineTouch ||
           DrawnPointToSegment(s.b, t.a, t.b) <= kDrawnLineTouch ||
           DrawnPointToSegment(t.a, s.a, s.b) <= kDrawnLineTouch ||
           DrawnPointToSegment(t.b, s.a, s.b) <= kDrawnLineTouch;
}

bool DrawnLineTouches(const SDrawnLine& s, const CDRect& r)
{
    return DrawnPointToRect(s.a, r) <= kDrawnLineTouch ||
           DrawnPointToRect(s.b, r) <= kDrawnLineTouch;
}

// The boxes a reader sees, co-boxes apart: a co-box only carries the shared reports of its
// co-managers.
struct SDrawnShownBoxes {
    std::vector<CQVBox*> boxes;
    std::vector<CQVBox*> coBoxes;
};

SDrawnShownBoxes DrawnShownBoxes(const CQVChart& chart)
{
    CQVBoxList list;
    chart.CollectBoxes(list, false);
    SDrawnShownBoxes shown;
    for (CQVBox* box : list) {
        if (box->IsHidden()) {
            continue;
        }
        (box->IsCoBox() ? shown.coBoxes : shown.boxes).push_back(box);
    }
    return shown;
}

bool DrawnIsInBranch(const CQVGroupBox* box, const CQVGroupBox* root)
{
    for (const CQVGroupBox* up = box; up != nullptr; up = up->GetParent()) {
        if (up == root) {
            return true;
        }
    }
    return false;
}

// The lines a connector element draws (its segments, unless its lines are hidden).
void DrawnCollectLines(const CQVGroupBox& element, std::vector<SDrawnLine>& lines)
{
    const CQVConnector& connector = element.GetConnector();
    for (int i = 0; i < connector.GetSegmentCount(); ++i) {
        const CQVConnectorSegment* s = connector.GetConnectorSegment(i);
        if (s != nullptr) {
            lines.push_back({s->GetStartPoint(), s->GetEndPoint()});
        }
    }
}

// Whether the lines join the two rectangles: a chain of lines, each meeting the next, from one
// that touches the first rectangle to one that touches the second.
bool DrawnLinesJoin(const std::vector<SDrawnLine>& lines, const CDRect& from,
                    const std::vector<CDRect>& to)
{
    const auto arrives = [&to](const SDrawnLine& line) {
        return std::any_of(to.begin(), to.end(),
                           [&line](const CDRect& r) { return DrawnLineTouches(line, r); });
    };
    std::vector<bool> reached(lines.size(), false);
    std::vector<size_t> stack;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (DrawnLineTouches(lines[i], from)) {
            reached[i] = true;
            stack.push_back(i);
        }
    }
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        if (arrives(lines[i])) {
            return true;
        }
        for (size_t j = 0; j < lines.size(); ++j) {
            if (!reached[j] && DrawnLinesMeet(lines[i], lines[j])) {
                reached[j] = true;
                stack.push_back(j);
            }
        }
    }
    return false;
}

// Where a line reaches a manager: at its box, or at the assistants that stand on its stem (their
// boxes and the frame of their list), through which the stem goes on to its other reports.
std::vector<CDRect> DrawnManagerReach(const CQVBox& manager)
{
    std::vector<CDRect> reach = {DrawnBoxRect(manager)};
    XPtr<XChPosition> assistants;
    if (manager.GetPosition() == nullptr ||
        !manager.GetPosition()->GetAssistantGroup(&assistants)) {
        return reach;
    }
    for (const CQVGroupBox* group : manager.GetChildren()) {
        if (group->GetData() != static_cast<XObj*>(assistants.Get())) {
            continue;
        }
        if (!DrawnIsEmptyRect(group->GetGroupFrameRect())) {
            reach.push_back(group->GetGroupFrameRect());
        }
        for (const CQVGroupBox* assistant : group->GetChildren()) {
            if (assistant->GetKind() == ekBox) {
                reach.push_back(DrawnBoxRect(*static_cast<const CQVBox*>(assistant)));
            }
        }
    }
    return reach;
}

// The lines that may join a box to the box above it: those of every element on the way from
// one to the other through the tree, and of the groups that hang from them (a manager's stem
// past its assistants is drawn by the assistants' group).
std::vector<SDrawnLine> DrawnLinesBetween(const CQVGroupBox& child, const CQVGroupBox& parent)
{
    std::vector<const CQVGroupBox*> way;
    const CQVGroupBox* common = &parent;
    while (common != nullptr && !DrawnIsInBranch(&child, common)) {
        way.push_back(common);
        common = common->GetParent();
    }
    for (const CQVGroupBox* up = &child; up != nullptr; up = up->GetParent()) {
        way.push_back(up);
        if (up == common) {
            break;
        }
    }
    std::vector<SDrawnLine> lines;
    for (const CQVGroupBox* element : way) {
        DrawnCollectLines(*element, lines);
        for (const CQVGroupBox* hanging : element->GetChildren()) {
            if (hanging->GetKind() == ekGroupBox) {
                DrawnCollectLines(*hanging, lines);
            }
        }
    }
    return lines;
}

// What painting a chart onto a recording device left, and where the chart's inches went.
struct SDrawnPainted {
    std::vector<qvtest::SRecordedPrimitive> primitives;
    QTransform toDevice;
    QString texts;  // every text drawn, one item a line

    QRectF Device(const CDRect& r) const
    {
        return toDevice.mapRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)));
    }
};

SDrawnPainted DrawnPaintChart(CQVChart& chart)
{
    const QRectF frame = chart.GetOutputPageFrame();
    qvtest::CRecordingPaintDevice device(static_cast<int>(std::ceil(frame.width() * 96)),
                                         static_cast<int>(std::ceil(frame.height() * 96)), 96);
    SDrawnPainted painted;
    {
        QPainter painter(&device);
        qvplatform::CGraphics g(painter, 96, 96);
        chart.PrepareGraphics(g, nullptr, nullptr);
        painted.toDevice = g.GetDeviceTransform();
    }
    qvtest::PaintWholeChart(chart, device);
    painted.primitives = device.Primitives();
    for (const qvtest::SRecordedPrimitive& p : painted.primitives) {
        if (p.kind == qvtest::EPrimitive::Text) {
            painted.texts += p.text + QLatin1Char('\n');
        }
    }
    return painted;
}

class ChartAsDrawnTest : public ::testing::Test {
protected:
    ChartAsDrawnTest()
    {
        qvtest::EnsureReaderStarted();
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        m_app->SetCreatesWindows(false);
        // What the program starts before it opens a file: page texts need the rich text.
        EXPECT_TRUE(m_app->InitServices());
    }
    ~ChartAsDrawnTest() override { m_app->EndServices(); }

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

    std::unique_ptr<CQVChart> OpenArrangement(const qvtest::SArrangement& arrangement,
                                              qvtest::SArrangementChart& made,
                                              const qvtest::SArrangement* reports = nullptr)
    {
        made = qvtest::ArrangementChart(arrangement, reports);
        const QString path = m_dir.filePath(QStringLiteral("arrangement-%1-%2.qvml")
                                                .arg(arrangement.code)
                                                .arg(reports != nullptr ? reports->code : -1));
        qvtest::WriteFile(path, QByteArray(made.xml.data(), qsizetype(made.xml.size())));
        return OpenAndLayOut(path);
    }

    QTemporaryDir m_dir;
    XPtr<CQuorvinReaderApp> m_app;
};

// No two shown boxes overlap; a co-box lies only under its own co-managers, and the frame a
// box list draws around a branch holds that branch alone.
void DrawnExpectBoxesApart(const CQVChart& chart)
{
    const SDrawnShownBoxes shown = DrawnShownBoxes(chart);
    const auto name = [](const CQVBox* box) { return box->GetText().toStdString(); };
    for (size_t i = 0; i < shown.boxes.size(); ++i) {
        const CDRect a = DrawnBoxRect(*shown.boxes[i]);
        EXPECT_FALSE(DrawnIsEmptyRect(a)) << name(shown.boxes[i]) << " has no size";
        for (size_t j = i + 1; j < shown.boxes.size(); ++j) {
            EXPECT_FALSE(DrawnRectsOverlap(a, DrawnBoxRect(*shown.boxes[j])))
                << name(shown.boxes[i]) << " and " << name(shown.boxes[j]) << " overlap";
        }
    }
    for (const CQVBox* coBox : shown.coBoxes) {
        const CDRect c = DrawnBoxRect(*coBox);
        for (const CQVBox* box : shown.boxes) {
            const bool coManager = box->GetParent() == coBox->GetParent();
            if (!coManager) {
                EXPECT_FALSE(DrawnRectsOverlap(c, DrawnBoxRect(*box)))
                    << "the co-box of "
                    << name(static_cast<const CQVBox*>(coBox->GetParent()->GetChildAfter(coBox)))
                    << " overlaps " << name(box);
            }
        }
    }
    CQVBoxList list;
    chart.CollectBoxes(list, false);
    std::vector<const CQVGroupBox*> framed;
    for (const CQVBox* box : list) {
        framed.push_back(box);
        if (box->GetParent() != nullptr && box->GetParent()->GetKind() == ekGroupBox) {
            framed.push_back(box->GetParent());
        }
    }
    for (const CQVGroupBox* owner : framed) {
        const CDRect frame = owner->GetGroupFrameRect();
        if (DrawnIsEmptyRect(frame)) {
            continue;
        }
        // The frame of a group (assistants in a list under their manager) takes the manager's
        // box as its head.
        const CQVGroupBox* head = owner->GetKind() == ekGroupBox ? owner->GetParent() : owner;
        for (const CQVBox* box : shown.boxes) {
            if (!DrawnIsInBranch(box, owner) && box != head) {
                EXPECT_FALSE(DrawnRectsOverlap(frame, DrawnBoxRect(*box)))
                    << "a frame around a branch overlaps " << name(box);
            }
        }
    }
}

// Every shown box but the top one is joined to the box above it by lines; a box inside the
// frame of a box list is joined through that frame.
void DrawnExpectBoxesJoined(const CQVChart& chart)
{
    const SDrawnShownBoxes shown = DrawnShownBoxes(chart);
    int tops = 0;
    for (const CQVBox* box : shown.boxes) {
        const CQVBox* parent = box->FindSuperiorBox(false);
        if (parent == nullptr) {
            ++tops;
            continue;
        }
        const CDRect child = DrawnBoxRect(*box);
        CDRect target = child;
        bool insideFrame = false;
        for (const CQVGroupBox* up = box->GetParent(); up != nullptr; up = up->GetParent()) {
            const CDRect frame = up->GetGroupFrameRect();
            if (!DrawnIsEmptyRect(frame) && DrawnRectHolds(frame, child)) {
                target = frame;
                insideFrame = DrawnRectHolds(frame, DrawnBoxRect(*parent));
                break;
            }
            if (up == parent) {
                break;
            }
        }
        if (insideFrame) {
            continue;  // the parent heads the frame the box stands in
        }
        std::vector<CDRect> reach = DrawnManagerReach(*parent);
        // An assistant's own box, or the frame it stands in, is no way to its manager.
        reach.erase(std::remove_if(reach.begin() + 1, reach.end(),
                                   [&](const CDRect& r) { return r == child || r == target; }),
                    reach.end());
        EXPECT_TRUE(DrawnLinesJoin(DrawnLinesBetween(*box, *parent), target, reach))
            << box->GetText().toStdString() << " is not joined to "
            << parent->GetText().toStdString();
    }
    EXPECT_EQ(tops, 1);
}

// No box stands on a bar: every box that a bar leads to hangs from it by a drop of some length.
void DrawnExpectNoBoxOnABar(const CQVChart& chart)
{
    CQVBoxList all;
    chart.CollectBoxes(all, false);
    std::vector<SDrawnLine> bars;
    std::vector<const CQVGroupBox*> stack = {chart.GetRootGroupBox()};
    while (!stack.empty()) {
        const CQVGroupBox* element = stack.back();
        stack.pop_back();
        if (element == nullptr) {
            continue;
        }
        std::vector<SDrawnLine> lines;
        DrawnCollectLines(*element, lines);
        for (const SDrawnLine& line : lines) {
            if (std::fabs(line.a.y - line.b.y) < kDrawnSlack &&
                std::fabs(line.a.x - line.b.x) > kDrawnLineTouch) {
                bars.push_back(line);
            }
        }
        for (const CQVGroupBox* child : element->GetChildren()) {
            stack.push_back(child);
        }
    }
    for (const CQVBox* box : DrawnShownBoxes(chart).boxes) {
        const CDRect r = DrawnBoxRect(*box);
        for (const SDrawnLine& bar : bars) {
            const double left = std::min(bar.a.x, bar.b.x);
            const double right = std::max(bar.a.x, bar.b.x);
            const bool along = std::fabs(bar.a.y - r.top) < kDrawnLineTouch / 2 &&
                               right > r.left + kDrawnLineTouch && left < r.right - kDrawnLineTouch;
            EXPECT_FALSE(along) << box->GetText().toStdString() << " stands on a bar";
        }
    }
}

// The free objects of the file lie clear of the boxes: none covers a box or hides under one.
void DrawnExpectFreeObjectsClear(CQVChart& chart)
{
    const SDrawnShownBoxes shown = DrawnShownBoxes(chart);
    for (CQVFreeObjList* list : {&chart.GetChartFreeObjects(), &chart.GetPageFreeObjects()}) {
        for (const CQVFreeObj* object : *list) {
            CDRect r;
            object->GetRect(r);
            for (const CQVBox* box : shown.boxes) {
                EXPECT_FALSE(DrawnRectsOverlap(r, DrawnBoxRect(*box)))
                    << "a free object overlaps " << box->GetText().toStdString();
            }
        }
    }
}

// Every text of the file is drawn, field codes expanded, and no filled shape painted later
// lies over a text.
void DrawnExpectTextsDrawn(const SDrawnPainted& painted, const QStringList& texts)
{
    // Words of a text may be drawn on lines of their own.
    QString drawn = painted.texts;
    drawn.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString& text : texts) {
        QString words = text;
        words.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(drawn.contains(words)) << text.toStdString() << " is not drawn";
    }
    EXPECT_FALSE(painted.texts.contains(QLatin1String("&["))) << "a field code is drawn as is";
    const auto& all = painted.primitives;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind != qvtest::EPrimitive::Text || all[i].text.trimmed().isEmpty()) {
            continue;
        }
        const QPointF at = all[i].points.value(0) + QPointF(1, -2);
        for (size_t j = i + 1; j < all.size(); ++j) {
            const qvtest::SRecordedPrimitive& p = all[j];
            const bool filled =
                p.brushStyle != Qt::NoBrush && p.brushColor.alpha() > 0 &&
                (p.kind == qvtest::EPrimitive::Rect || p.kind == qvtest::EPrimitive::Polygon ||
                 p.kind == qvtest::EPrimitive::Path);
            if (filled && p.bounds.contains(at) &&
                (p.kind != qvtest::EPrimitive::Path || p.path.contains(at))) {
                ADD_FAILURE() << all[i].text.toStdString() << " is painted over";
                break;
            }
        }
    }
}

// A picture is drawn inside the rectangle (device pixels, a pixel of rounding allowed): placed
// in it, or larger (a background shared by the page) and cut to it.
bool DrawnPictureDrawnIn(const SDrawnPainted& painted, const QRectF& rect)
{
    const QRectF room = rect.adjusted(-1, -1, 1, 1);
    return std::any_of(painted.primitives.begin(), painted.primitives.end(), [&](const auto& p) {
        if (p.kind != qvtest::EPrimitive::Pixmap && p.kind != qvtest::EPrimitive::Image) {
            return false;
        }
        const QRectF shown = p.clipped ? p.bounds.intersected(p.clipBounds) : p.bounds;
        return shown.width() > 1 && shown.height() > 1 && room.contains(shown);
    });
}

CQVFreeObjBox* DrawnFreePicture(CQVChart& chart)
{
    for (CQVFreeObjList* list : {&chart.GetChartFreeObjects(), &chart.GetPageFreeObjects()}) {
        for (CQVFreeObj* object : *list) {
            if (object->IsPicture()) {
                return dynamic_cast<CQVFreeObjBox*>(object);
            }
        }
    }
    return nullptr;
}

CQVBox* DrawnBoxNamed(const CQVChart& chart, const QString& name)
{
    for (CQVBox* box : DrawnShownBoxes(chart).boxes) {
        if (box->GetText() == name) {
            return box;
        }
    }
    return nullptr;
}

}  // namespace

TEST_F(ChartAsDrawnTest, TheSampleIsDrawnAsItsFileSays)
{
    const std::unique_ptr<CQVChart> chart = OpenAndLayOut(qvtest::SampleChartPath());
    ASSERT_TRUE(chart);
    DrawnExpectBoxesApart(*chart);
    DrawnExpectBoxesJoined(*chart);
    DrawnExpectNoBoxOnABar(*chart);
    DrawnExpectFreeObjectsClear(*chart);

    const SDrawnPainted painted = DrawnPaintChart(*chart);
    QStringList texts = {QStringLiteral("Northwind Fabrication"), QStringLiteral("Page 1"),
                         QStringLiteral("Organisation as of 1 March 2026")};
    for (const CQVBox* box : DrawnShownBoxes(*chart).boxes) {
        texts << box->GetText();
    }
    DrawnExpectTextsDrawn(painted, texts);

    // The top box's photo inside the top box, the logo in its rectangle.
    const CQVBox* top = DrawnBoxNamed(*chart, QStringLiteral("Ava Lindqvist"));
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(DrawnPictureDrawnIn(painted, painted.Device(DrawnBoxRect(*top))));
    CQVFreeObjBox* logo = DrawnFreePicture(*chart);
    ASSERT_NE(logo, nullptr);
    CDRect logoRect;
    logo->GetContentRect(logoRect);
    EXPECT_NEAR(logoRect.right - logoRect.left, 0.5, 0.02);
    EXPECT_NEAR(logoRect.bottom - logoRect.top, 0.5, 0.02);
    EXPECT_TRUE(DrawnPictureDrawnIn(painted, painted.Device(logoRect)));
}

class ArrangementDrawnTest : public ChartAsDrawnTest,
                             public ::testing::WithParamInterface<qvtest::SArrangement> {};

TEST_P(ArrangementDrawnTest, GroupsAmongSiblingsAreDrawnAsTheFileSays)
{
    qvtest::SArrangementChart made;
    const std::unique_ptr<CQVChart> chart = OpenArrangement(GetParam(), made);
    ASSERT_TRUE(chart);
    const SDrawnShownBoxes shown = DrawnShownBoxes(*chart);
    EXPECT_EQ(shown.boxes.size(), static_cast<size_t>(made.names.size()));
    DrawnExpectBoxesApart(*chart);
    DrawnExpectBoxesJoined(*chart);
    DrawnExpectNoBoxOnABar(*chart);
    DrawnExpectFreeObjectsClear(*chart);

    const SDrawnPainted painted = DrawnPaintChart(*chart);
    DrawnExpectTextsDrawn(painted, made.names + made.texts);
    // The photo of the top box, the picture behind a box (unless the arrangement lists the box
    // as a line of text without a fill), the free picture.
    for (const QString& name : {made.names.front(), QStringLiteral("Beta Lead")}) {
        const CQVBox* box = DrawnBoxNamed(*chart, name);
        ASSERT_NE(box, nullptr);
        if (box != DrawnBoxNamed(*chart, made.names.front()) &&
            (box->GetLayoutFlags() & kLayoutShapeSwitch) == 0) {
            continue;
        }
        EXPECT_TRUE(DrawnPictureDrawnIn(painted, painted.Device(DrawnBoxRect(*box))))
            << "no picture in " << name.toStdString();
    }
    CQVFreeObjBox* logo = DrawnFreePicture(*chart);
    ASSERT_NE(logo, nullptr);
    CDRect logoRect;
    logo->GetContentRect(logoRect);
    EXPECT_TRUE(DrawnPictureDrawnIn(painted, painted.Device(logoRect)));

    // The cells of the top box's one row are lines of one column: the photo, the name below
    // it and the title below the name, all within the box, which stays narrow unless it heads
    // the frame of its reports.
    const CQVBox* root = DrawnBoxNamed(*chart, made.names.front());
    ASSERT_NE(root, nullptr);
    const QRectF box = painted.Device(DrawnBoxRect(*root));
    if (DrawnIsEmptyRect(root->GetGroupFrameRect())) {
        EXPECT_LT(box.width(), 2.0 * 96);
    }
    const auto lineOf = [&](const QString& word) {
        for (const qvtest::SRecordedPrimitive& p : painted.primitives) {
            if (p.kind == qvtest::EPrimitive::Text && p.text.contains(word) &&
                box.contains(p.points.value(0))) {
                return p.points.value(0);
            }
        }
        return QPointF(-1, -1);
    };
    const QPointF name = lineOf(QStringLiteral("Root"));
    const QPointF title = lineOf(QStringLiteral("Role"));
    ASSERT_GE(name.y(), 0);
    ASSERT_GE(title.y(), 0);
    EXPECT_GT(title.y(), name.y() + 5) << "the title stands beside the name";
}

INSTANTIATE_TEST_SUITE_P(EveryArrangement, ArrangementDrawnTest,
                         ::testing::ValuesIn(qvtest::FileArrangements()),
                         [](const ::testing::TestParamInfo<qvtest::SArrangement>& info) {
                             return "Code" + std::to_string(info.param.code);
                         });

// The frame of a box list or superior box keeps clear of the boxes beside and below its branch
// in the arrangements that put siblings below it (columns, staggered rows, lists).
TEST_F(ChartAsDrawnTest, BoxListsInsideOtherArrangementsKeepTheirFramesClear)
{
    const auto byCode = [](int code) {
        for (const qvtest::SArrangement& a : qvtest::FileArrangements()) {
            if (a.code == code) {
                return a;
            }
        }
        return qvtest::FileArrangements().front();
    };
    for (const int outerCode : {3, 6, 10, 12, 16}) {
        for (const int innerCode : {16, 17, 18, 19}) {
            const qvtest::SArrangement outer = byCode(outerCode);
            const qvtest::SArrangement inner = byCode(innerCode);
            SCOPED_TRACE(std::to_string(outerCode) + " holding " + std::to_string(innerCode));
            qvtest::SArrangementChart made;
            const std::unique_ptr<CQVChart> chart = OpenArrangement(outer, made, &inner);
            ASSERT_TRUE(chart);
            DrawnExpectBoxesApart(*chart);
            DrawnExpectBoxesJoined(*chart);
            DrawnExpectNoBoxOnABar(*chart);
        }
    }
}

// The assistants of box_assistants stand in a list under their manager, whose box heads the
// list's frame: the frame casts the manager's shadow outside it, and nothing of that shadow
// shows inside, between the manager and the list.
TEST_F(ChartAsDrawnTest, TheFrameOfAManagersAssistantsCastsItsShadowOutsideIt)
{
    constexpr int kBoxAssistants = 245;
    qvtest::SArrangementChart made;
    const qvtest::SArrangement* arrangement = nullptr;
    for (const qvtest::SArrangement& a : qvtest::FileArrangements()) {
        if (a.code == kBoxAssistants) {
            arrangement = &a;
        }
    }
    ASSERT_NE(arrangement, nullptr);
    const std::unique_ptr<CQVChart> chart = OpenArrangement(*arrangement, made);
    ASSERT_TRUE(chart);
    const CQVBox* root = DrawnBoxNamed(*chart, made.names.front());
    const CQVBox* first = DrawnBoxNamed(*chart, QStringLiteral("Assistant One"));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(first, nullptr);
    const CDRect frame = first->GetParent()->GetGroupFrameRect();
    ASSERT_FALSE(DrawnIsEmptyRect(frame));

    const SDrawnPainted painted = DrawnPaintChart(*chart);
    const QRectF page = chart->GetOutputPageFrame();
    QImage image(QSize(int(std::ceil(page.width() * 96)), int(std::ceil(page.height() * 96))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    qvtest::PaintWholeChart(*chart, image);
    const auto pixel = [&](double x, double y) {
        return QColor(image.pixel(painted.toDevice.map(QPointF(x, y)).toPoint()));
    };
    const QColor shadow(0x99, 0x99, 0x99);
    const double middle = (frame.left + frame.right) / 2;
    // Between the manager's box and the first assistant, inside the frame.
    const double gap = (DrawnBoxRect(*root).bottom + DrawnBoxRect(*first).top) / 2;
    EXPECT_NE(pixel(middle, gap), shadow);
    // Just beyond the frame's right edge, halfway down: the shadow.
    EXPECT_EQ(pixel(frame.right + 0.02, (frame.top + frame.bottom) / 2), shadow);
}

// A chart read by a program that never started its drawing services (a tool, a worker) keeps
// its title, footer and free texts: the texts go through rich text as the file is read. The
// check runs in a process of its own, where nothing was started before.
TEST(ChartAsDrawnAloneTest, PageTextsSurviveAReadBeforeTheStartUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qvtest::EnsureReaderStarted();
            QTemporaryDir dir;
            XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), dir.path()));
            app->SetCreatesWindows(false);
            bool ok = app->OpenDocumentFile(qvtest::SampleChartPath());
            if (ok) {
                CQVChart chart(app->GetOpenChart());
                chart.Rebuild();
                const SDrawnPainted painted = DrawnPaintChart(chart);
                ok = painted.texts.contains(QLatin1String("Northwind Fabrication")) &&
                     painted.texts.contains(QLatin1String("Page 1")) &&
                     painted.texts.contains(QLatin1String("Organisation as of 1 March 2026"));
            }
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
