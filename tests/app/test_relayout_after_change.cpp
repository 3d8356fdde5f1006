// A chart laid out again after a change of its model ends as a chart laid out afresh from the
// changed model: nothing a layout keeps from the last one stands in for what changed.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "FirstLightSupport.h"
#include "app/CQuorvinReaderApp.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVBoxCommands.h"
#include "boxes/CQVGroupBox.h"
#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "layout/CLayoutInfo.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVConnector.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/ChartDrawContext.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"

using namespace ywx;

namespace {

// A rectangle's edges as they are, without the tolerance of CDRect's comparison.
using SRelayoutEdges = std::array<double, 4>;
SRelayoutEdges RelayoutEdgesOf(const CDRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Where a layout left one box of the tree and its connecting lines.
struct SRelayoutPlace {
    XObj* shows = nullptr;
    SRelayoutEdges bounds{};  // with the shadow
    SRelayoutEdges layout{};
    SRelayoutEdges alternate{};
    SRelayoutEdges frame{};  // when the box has a group frame
    CDPoint origin;
    uint32_t flags = 0;
    int32_t linkMode = 0;
    std::vector<CDPoint> lineEnds;
    bool operator==(const SRelayoutPlace&) const = default;
};

struct SRelayoutResult {
    std::vector<SRelayoutPlace> boxes;
    CDSize content;
    bool operator==(const SRelayoutResult&) const = default;
};

SRelayoutResult RelayoutResultOf(const CQVChart& chart)
{
    SRelayoutResult result;
    result.content = chart.GetContentSize();
    CQVGroupBox* root = chart.GetRootGroupBox();
    if (root == nullptr) {
        return result;
    }
    // What the layout places: the boxes below a collapsed one and hidden boxes keep where an
    // earlier layout left them.
    root->ForEachBox(
        [](CQVGroupBox* box, void* context) {
            SRelayoutPlace place;
            place.shows = box->GetData();
            CDRect bounds;
            box->GetRect(bounds);
            place.bounds = RelayoutEdgesOf(bounds);
            place.layout = RelayoutEdgesOf(box->GetLayoutRect());
            place.alternate = RelayoutEdgesOf(box->GetAlternateRect());
            // A box without a group frame keeps no frame rectangle of its own: the moves of
            // each layout carry an old one along.
            if (box->GetGroupFrameSource() != kGroupFrameNone) {
                place.frame = RelayoutEdgesOf(box->GetGroupFrameRect());
            }
            place.origin = box->GetOrigin();
            place.flags = box->GetLayoutFlags();
            place.linkMode = box->GetLinkMode();
            const CQVConnector& lines = box->GetConnector();
            for (int i = 0; i < lines.GetSegmentCount(); ++i) {
                if (const CQVConnectorSegment* segment = lines.GetConnectorSegment(i)) {
                    place.lineEnds.push_back(segment->GetStartPoint());
                    place.lineEnds.push_back(segment->GetEndPoint());
                }
            }
            static_cast<SRelayoutResult*>(context)->boxes.push_back(place);
        },
        kWalkInner, &result);
    return result;
}

// Gives the position a style as the program's box commands do: one command of the project.
template <class T>
void ApplyRelayoutStyle(CProject& project, CDataUnknown& position, const T& record, int kind)
{
    XPtr<XProperty> property;
    T* typed = CreateProperty(&property, kind) ? RecordOf<T>(property.Get()) : nullptr;
    ASSERT_NE(typed, nullptr);
    typed->CopyFrom(record);
    property->SetMask(record.mask);
    project.ExecuteCommand(XCommand::InitKind6WithObject(property.Get(), &position));
}

// The first ordinary box with at least two children: the changes below act on its position.
CQVBox* RelayoutTarget(const CQVChart& chart)
{
    CQVBoxList list;
    chart.CollectBoxes(list, false);
    for (CQVBox* box : list) {
        if (!box->IsCoBox() && box->GetChildCount() >= 2 && box->GetPosition() != nullptr) {
            return box;
        }
    }
    return nullptr;
}

// The sample chart opened by a program of its own, and laid out once.
struct SRelayoutSample {
    SRelayoutSample()
    {
        qvtest::EnsureReaderStarted();
        app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), dir.path()));
        app->SetCreatesWindows(false);
        if (!app->OpenDocumentFile(qvtest::SampleChartPath())) {
            ADD_FAILURE() << app->GetStartError().toStdString();
            return;
        }
        chart = std::make_unique<CQVChart>(app->GetOpenChart());
        chart->Rebuild();
    }

    QTemporaryDir dir;
    XPtr<CQuorvinReaderApp> app;
    std::unique_ptr<CQVChart> chart;
};

// A change of the position's state, one of the sub-chart design that the position's branch
// spacing reads, and changes of some fields of the position's own shadow and spacing records
// (the fields not given stay as they were).
enum class ERelayoutChange { kNone, kCollapse, kGroupDistance, kShadowOffsets, kBoxSpacing };

}  // namespace

TEST(RelayoutAfterChangeTest, ALayoutAfterAModelChangeMatchesAFreshLayout)
{
    for (const ERelayoutChange change :
         {ERelayoutChange::kNone, ERelayoutChange::kCollapse, ERelayoutChange::kGroupDistance,
          ERelayoutChange::kShadowOffsets, ERelayoutChange::kBoxSpacing}) {
        SCOPED_TRACE(static_cast<int>(change));
        SRelayoutSample sample;
        CQVChart* chart = sample.chart.get();
        ASSERT_NE(chart, nullptr);
        // A layout of the unchanged chart goes on with what the first one read.
        chart->Layout(CLayoutInfo());
        const SRelayoutResult before = RelayoutResultOf(*chart);
        CQVBox* target = RelayoutTarget(*chart);
        ASSERT_NE(target, nullptr);
        CProject* project = chart->GetChartData();
        ASSERT_NE(project, nullptr);
        CDataUnknown* position = target->GetPosition()->AsDataObject();
        ASSERT_NE(position, nullptr);
        switch (change) {
            case ERelayoutChange::kNone:
                break;
            case ERelayoutChange::kCollapse:
                target->SetCollapsed(true);
                break;
            case ERelayoutChange::kGroupDistance: {
                CSpacingStyle spacing(CSpacingStyle::kMaskGrpDistance);
                spacing.grpDistance = 2.0;
                ApplyRelayoutStyle(*project, *position, spacing, kPropBranchSpacing);
                break;
            }
            case ERelayoutChange::kShadowOffsets: {
                CShadowStyle shadow(CShadowStyle::kMaskOffsetX | CShadowStyle::kMaskOffsetY);
                shadow.offsetX = 0.3;
                shadow.offsetY = 0.2;
                ApplyRelayoutStyle(*project, *position, shadow, kPropBoxShadow);
                break;
            }
            case ERelayoutChange::kBoxSpacing: {
                CSpacingStyle spacing(CSpacingStyle::kMaskHorizSpacing |
                                      CSpacingStyle::kMaskVertSpacing);
                spacing.horizSpacing = 0.9;
                spacing.vertSpacing = 0.8;
                ApplyRelayoutStyle(*project, *position, spacing, kPropBranchSpacing);
                break;
            }
        }
        chart->Layout(CLayoutInfo());
        const SRelayoutResult again = RelayoutResultOf(*chart);

        CQVChart fresh(sample.app->GetOpenChart());
        fresh.Rebuild();
        EXPECT_TRUE(again == RelayoutResultOf(fresh));
        if (change == ERelayoutChange::kNone) {
            EXPECT_TRUE(again == before);
        } else {
            EXPECT_FALSE(again == before) << "the change moved nothing: the case tests nothing";
        }
    }
}

// A paint goes on with what the last layout read of the positions only while the model stands
// still: a box hidden since is left out of the next paint, as a paint that reads every position
// afresh leaves it out.
TEST(RelayoutAfterChangeTest, APaintAfterAModelChangeReadsTheChangedModel)
{
    SRelayoutSample sample;
    CQVChart* chart = sample.chart.get();
    ASSERT_NE(chart, nullptr);
    chart->Layout(CLayoutInfo());
    // The whole page, zoomed to fit.
    const QRectF frame = chart->GetOutputPageFrame();
    ASSERT_GT(frame.width(), 0.0);
    ASSERT_GT(frame.height(), 0.0);
    const double zoom = std::min(1200 / (frame.width() * 96), 900 / (frame.height() * 96));
    const auto paint = [chart, zoom] {
        QImage image(1200, 900, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        qvplatform::CGraphics g(painter, 96 * zoom, 96 * zoom);
        chart->PrepareGraphics(g, nullptr, nullptr);
        ChartDrawContext context;
        context.InitFromScale(zoom, nullptr);
        chart->Draw(g, &context);
        return image;
    };
    const auto paintReadingAfresh = [&paint] {
        // An outer scope of its own: the paint's scope neither goes on with kept values nor
        // keeps any for later.
        const CQVGroupBox::CReadScope fresh;
        return paint();
    };
    const QImage before = paint();
    EXPECT_EQ(before, paintReadingAfresh());
    CQVBox* target = RelayoutTarget(*chart);
    ASSERT_NE(target, nullptr);
    CPosLayout hidden(CPosLayout::kMaskFlag200);
    hidden.layoutFlags = kStateHidden;
    ApplyPosLayoutToPosition(target->GetPosition(), hidden);
    ASSERT_TRUE(target->IsHidden());
    const QImage after = paint();
    EXPECT_NE(after, before) << "the hidden box was still drawn";
    EXPECT_EQ(after, paintReadingAfresh());
}
