/*
 * Builds the first chart of a project from a branch template and renders a preview of it.
 * BuildChart creates the chart, brings the template's easy designs and options into it, sets plain
 * box looks and has FillSampleBox grow a small tree from the root box. BuildBranchTemplateChart
 * runs this on the caller's project, while RenderPreview runs it on a scratch project and passes
 * the sub-chart to the thumbnail renderer. The template in m_template is only read; when it is
 * empty, BuildChart still makes a plain chart, but no preview is rendered.
 */
#include "storage/templates/CBranchTemplateApplier.h"

#include <QString>
#include <algorithm>
#include <limits>
#include <new>

#include "core/CProject.h"
#include "core/DefaultProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XProjectHost.h"
#include "core/XThumbnailRenderer.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChEasyDesign.h"
#include "entities/XChSubChart.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "storage/templates/TemplateKinds.h"
#include "styles/CBoxStyle.h"
#include "styles/CChartStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/StyleDefaults.h"
#include "styles/XPropT.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// The design list that stands for the box itself.
constexpr int32_t kBoxDesignList = -1;
// What a new box is made as below another: a subordinate.
constexpr int32_t kRelationSubordinate = 2;
// The level kinds, in the order a new chart takes them.
constexpr int32_t kLevelKinds[] = {kPropBranchStyle, kPropBranchSpacing, kPropLineStyle,
                                   kPropLineShadow};
// Levels of the sample tree below its top, and how many further boxes a level's first
// subordinate is followed by: 5 - 2 L at level L.
constexpr int32_t kFirstSampleLevel = 1;
constexpr int32_t kLastBranchingLevel = 3;
constexpr int32_t kSampleSiblingBase = 5;
// The sample boxes' position-layout fields, and their box sizes by level.
constexpr uint32_t kSampleLayoutMask = 0x3E3F8;
struct SSampleSize {
    int32_t level;
    double width;
    double height;
};
constexpr SSampleSize kSampleSizes[] = {{1, 0.9, 0.7}, {2, 0.7, 0.5}, {3, 0.5, 0.5}};
constexpr double kOtherSampleSide = 0.3;
// The box looks: a rectangle filled with one colour, a single frame of the solid pen, no pixel
// frame and no shadow.
constexpr uint32_t kSampleFill = 0xFFFFFF;
constexpr uint32_t kSolidPen = 0x12000;
// Bytes of a bitmap file before its pixels (file header, information header, 256 colours), and
// the least room a preview is given.
constexpr int64_t kBitmapHeaderBytes = 14 + 40 + 256 * 4;
constexpr int64_t kLeastPreviewBytes = 0x7FFF;

CProject* ProjectOf(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? dynamic_cast<CProject*>(data->GetDataFactory()) : nullptr;
}

void SendStyle(XObj* target, XProperty& style)
{
    if (CProject* project = ProjectOf(target)) {
        project->ExecuteCommand(XCommand::InitKind6WithObject(&style, target));
    }
}

// A box style of every field: a rectangle of one fill colour with the frame given.
void FillBoxStyle(CBoxStyle& style, uint32_t fill, int32_t frame)
{
    style.shape = CBoxStyle::kShapeRect;
    InitBackground(style.background, CBackgroundValue::kSimpleColor);
    style.background.color = fill;
    style.frameStyle = frame;
    style.lineColor = 0;
    style.lineStyle = kSolidPen;
    style.pixelFrame = 0;
}

// The bytes of a preview of the size, computed wide so that no size can wrap it; -1 when it
// would not fit a buffer count.
int64_t PreviewBytes(int32_t width, int32_t height)
{
    // A pixel takes one byte and rows are padded to a multiple of four, so 177 pixels need 180
    // bytes. A 176 by 176 picture comes to 30976 + 1078 = 32054 bytes, which the minimum raises to
    // 32767.
    const int64_t rowBytes = (int64_t{width} + 3) & ~int64_t{3};
    const int64_t bytes = std::max(rowBytes * height + kBitmapHeaderBytes, kLeastPreviewBytes);
    return bytes > std::numeric_limits<int32_t>::max() ? -1 : bytes;
}

}  // namespace

CBranchTemplateApplier::CBranchTemplateApplier(XObj* templateProject)
{
    CDataUnknown* data = templateProject ? templateProject->AsDataObject() : nullptr;
    // The object may be the project itself or something that belongs to it; the factory is tried
    // only when this cast gives nothing.
    m_template = XPtr<CProject>(data ? dynamic_cast<CProject*>(data) : nullptr);
    if (!m_template) {
        m_template = XPtr<CProject>(ProjectOf(templateProject));
    }
}

void CBranchTemplateApplier::BuildChart(CProject& project, XPtr<XChSubChart>& out)
{
    out.ResetObjectPtr();
    const QString empty;
    project.CreateScenarioWithChart(nullptr, &empty, false);
    XPtr<XChSubChart> subChart;
    if (!project.GetMainSubChart(&subChart) || !subChart) {
        return;
    }
    XChPosition* root = subChart->GetRootPosition();
    XPtr<XChart> chart;
    subChart->GetChart(&chart);
    if (m_template && chart) {
        for (int32_t kind : kLevelKinds) {
            ApplyLevelStyles(chart.Get(), kind, root);
        }
    }

    XPropAuto<CPropT<CChartStyle, kPropChartStyle>> chartStyle(0);
    // Both colours start as kNoColor because they share one mask bit: when the template gives only
    // one, the other is sent too and must read as no colour.
    chartStyle.color1 = kNoColor;
    chartStyle.color2 = kNoColor;
    // An option the template lacks leaves its field unmarked in the mask. The index numbers match
    // the order in which CBranchTemplateBuilder::VisitBox writes the values; changing one side
    // alone would put values into the wrong fields.
    for (int32_t index = 0; m_template && index < kBranchChartOptionCount; ++index) {
        int32_t value = 0;
        if (!m_template->ReadIntOption(kBranchChartOption, value, index, 0)) {
            continue;
        }
        switch (index) {
            case 0:
                chartStyle.chartValue1 = value;
                chartStyle.mask |= CChartStyle::kMaskChartValue1;
                break;
            case 1:
                chartStyle.chartValue2 = value;
                chartStyle.mask |= CChartStyle::kMaskChartValue2;
                break;
            case 2:
                chartStyle.boxCode = value;
                chartStyle.mask |= CChartStyle::kMaskBoxCode;
                break;
            case 3:
                chartStyle.color1 = static_cast<COLORREF>(value);
                chartStyle.mask |= CChartStyle::kMaskColors;
                break;
            default:
                chartStyle.color2 = static_cast<COLORREF>(value);
                chartStyle.mask |= CChartStyle::kMaskColors;
                break;
        }
    }
    // Becomes 1 when neither colour was given or both were stored as kNoColor; one real colour is
    // enough for 0.
    chartStyle.noColors = chartStyle.color1 == kNoColor && chartStyle.color2 == kNoColor ? 1 : 0;
    if (chartStyle.mask != 0 && chart) {
        project.ExecuteCommand(XCommand::InitKind6WithObject(&chartStyle, chart.Get()));
    }

    XBacking* backing = project.GetBacking();
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> boxStyle(CBoxStyle::kAllFieldsMask);
    FillBoxStyle(boxStyle, backing ? backing->GetDefaultFillColour() : XBacking::kDefaultFillColour,
                 CBoxStyle::kFrameNone);
    XPropAuto<CPropT<CShadowStyle, kPropBoxShadow>> shadow(CShadowStyle::kMaskStyle);
    shadow.style = CShadowStyle::kShadowNone;
    project.ExecuteCommand(XCommand::InitKind6WithObject(&boxStyle, subChart.Get()));
    project.ExecuteCommand(XCommand::InitKind6WithObject(&shadow, subChart.Get()));

    FillSampleBox(root, kBranchTopLevel, false);
    out = std::move(subChart);
}

void CBranchTemplateApplier::ApplyLevelStyles(XChart* chart, int32_t propertyKind,
                                              XChPosition* root)
{
    if (!m_template || !chart) {
        return;
    }
    // Only the levels a template keeps count: a stray design of another level must not make the
    // chart take designs for thousands of levels.
    int32_t shallowest = kBranchDeepestLevel + 1;
    // The two bounds start outside the level range on opposite sides, so a template without
    // designs of this kind leaves the loop over the chart levels with nothing to do.
    int32_t deepest = kBranchTopLevel - 1;
    XPtr<XIterator> designs;
    m_template->GetEasyDesigns(&designs);
    for (const XPtr<XObj>& design : ItemsOf(designs.Get())) {
        CDataUnknown* data = design->AsDataObject();
        if (!data) {
            continue;
        }
        // The upper 16 bits hold the property kind and the lower 16 the level, so 0x70002 is kind
        // 7 at level 2. The lower half is read as signed: 0xFFFF becomes level -1.
        const auto id = static_cast<uint32_t>(data->GetId());
        if (static_cast<int32_t>(id >> 16) != propertyKind) {
            continue;
        }
        const auto level = static_cast<int16_t>(id & 0xFFFFu);
        if (level < kBranchTopLevel || level > kBranchDeepestLevel) {
            continue;
        }
        shallowest = std::min<int32_t>(shallowest, level);
        deepest = std::max<int32_t>(deepest, level);
    }
    for (int32_t level = kBranchTopLevel; level < deepest; ++level) {
        // With a shallowest design at level 2, chart level 1 takes design 2 and chart level 3 asks
        // for its own. A gap further down finds no design and leaves the chart's style as it is.
        const int32_t templateLevel = level > shallowest ? level : shallowest;
        XPtr<XChEasyDesign> easy;
        if (!m_template->FindEasyDesign(BranchDesignId(propertyKind, templateLevel), &easy) ||
            !easy || !easy->AsDataObject()) {
            continue;
        }
        XPtr<XProperty> property;
        if (!CreateProperty(&property, propertyKind) ||
            !easy->AsDataObject()->GetStyle(*property, 0)) {
            continue;
        }
        XPtr<XChBoxDesign> levelDesign;
        XPtr<XChDesignList> list;
        XPtr<XChDesignItem> item;
        // The style goes only into an item that already exists; a missing level design, box list
        // or item is passed over and nothing is created for it.
        if (chart->GetLevelDesign(level, levelDesign) && levelDesign &&
            levelDesign->FindDesignList(kBoxDesignList, list) && list &&
            list->FindItem(propertyKind, item) && item) {
            SendStyle(item.Get(), *property);
        }
        // Does not depend on the search above: the root box takes the top style even when the
        // chart has no matching item.
        if (level == kBranchTopLevel && root) {
            SendStyle(root, *property);
        }
    }
}

void CBranchTemplateApplier::FillSampleBox(XChPosition* box, int32_t level, bool leaf)
{
    if (!box) {
        return;
    }
    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(kSampleLayoutMask);
    layout.layoutFlags = 0;
    layout.boxSize = CPairD{kOtherSampleSide, kOtherSampleSide};
    for (const SSampleSize& size : kSampleSizes) {
        if (size.level == level) {
            layout.boxSize = CPairD{size.width, size.height};
        }
    }
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> boxStyle(CBoxStyle::kAllFieldsMask);
    FillBoxStyle(boxStyle, kSampleFill, CBoxStyle::kFrameSingle);
    XPropAuto<CPropT<CShadowStyle, kPropBoxShadow>> shadow(CShadowStyle::kMaskStyle);
    shadow.style = CShadowStyle::kShadowNone;
    SendStyle(box, layout);
    SendStyle(box, boxStyle);
    SendStyle(box, shadow);
    if (leaf) {
        return;
    }
    // A new subordinate that is an ordinary box (standing for a person) lets its later siblings
    // stay leaves; one made as anything else gives them branches of their own.
    auto addBelow = [&](int32_t belowLevel, bool belowLeaf) {
        XPtr<XChPosition> made;
        // A failed creation answers false, just like a box of another kind. Under the top box this
        // means no second subordinate; further down the remaining siblings are still tried, as
        // branching boxes.
        if (!box->CreateRelative(kRelationSubordinate, &made) || !made) {
            return false;
        }
        FillSampleBox(made.Get(), belowLevel, belowLeaf);
        return IsKindCode2To4(made.Get());
    };
    if (level == kBranchTopLevel) {
        if (addBelow(kFirstSampleLevel, false)) {
            addBelow(kFirstSampleLevel, true);
        }
        return;
    }
    // Ends the recursion: a box at level 4 is asked to branch but gets nothing below it.
    if (level < kFirstSampleLevel || level > kLastBranchingLevel) {
        return;
    }
    // At level L one branching box is followed by 5 - 2 L more: three at level 1, one at level 2,
    // and none at level 3, where the count is -1. With ordinary boxes throughout, the tree has 1
    // root, 2 boxes at level 1, 4 at level 2, 2 at level 3 and 1 at level 4, ten in total.
    const bool ordinary = addBelow(level + 1, false);
    for (int32_t n = 0; n < kSampleSiblingBase - 2 * level; ++n) {
        addBelow(level + 1, ordinary);
    }
}

int CBranchTemplateApplier::RenderPreview(std::vector<uint8_t>& buffer, int32_t& byteCount,
                                          int32_t& width, int32_t& height, bool allocate)
{
    if (!m_template) {
        return 0;
    }
    // The chart is built in a project of its own, so the template gains no scenario or boxes from
    // being previewed.
    XPtr<CProject> scratch(new (std::nothrow) CProject(m_template->GetApplicationServices()));
    if (!scratch || !scratch->Attach()) {
        return 0;
    }
    XPtr<XChSubChart> subChart;
    scratch->BeginEdit();
    scratch->Clear();
    // Built as the new-project code builds a chart: as outside an edit, nothing recorded.
    const int32_t savedQuiet = scratch->ExchangeQuietCounter(0);
    BuildChart(*scratch, subChart);
    scratch->ExchangeQuietCounter(savedQuiet);
    // The counter is put back and the edit closed before the check below, so that early return
    // leaves neither pending.
    scratch->EndEdit();
    if (!subChart) {
        return 0;
    }
    const int32_t formatId = m_template->GetFormatId();
    scratch->SetCodePair(formatId, m_template->GetTemplateKind());
    QString text;
    if (m_template->GetFilePath(text)) {
        scratch->SetFilePath(&text);
    }
    scratch->SetBuildText(&m_template->GetBuildText());

    // The sizes stay in locals until a picture exists, so a failure leaves the caller's width and
    // height alone.
    const int32_t askedWidth = width > 0 ? width : kTemplatePreviewSide;
    const int32_t askedHeight = height > 0 ? height : kTemplatePreviewSide;
    const int64_t room = PreviewBytes(askedWidth, askedHeight);
    if (room < 0) {
        return 0;
    }
    std::vector<uint8_t> work;
    // The condition groups as (allocate || buffer.empty()). A given buffer is rendered into
    // directly, and its own size is the limit passed to the renderer.
    std::vector<uint8_t>& target = allocate || buffer.empty() ? work : buffer;
    if (&target == &work) {
        work.assign(static_cast<size_t>(room), 0);
    }
    const auto capacity = static_cast<int32_t>(target.size());
    XThumbnailRenderer* renderer = ThumbnailRenderer();
    const int32_t written = renderer
                                ? renderer->RenderThumbnail(subChart.Get(), askedWidth, askedHeight,
                                                            target.data(), capacity)
                                : 0;
    if (written <= 0 || written > capacity) {
        return 0;
    }
    // Only with allocate is the buffer cut to the picture. Otherwise a 32054-byte picture rendered
    // for an empty buffer leaves 32767 bytes in it, and byteCount tells how many of them are used.
    if (allocate) {
        work.resize(static_cast<size_t>(written));
    }
    if (&target == &work) {
        buffer = std::move(work);
    }
    width = askedWidth;
    height = askedHeight;
    byteCount = written;
    return kTemplatePictureBitmap;
}

// A missing sub-chart is the one failure reported; styles or sample boxes that could not be made
// still give 0.
int32_t BuildBranchTemplateChart(CProject& project, CProject& templateProject,
                                 XPtr<XChSubChart>& out)
{
    CBranchTemplateApplier applier(static_cast<XProject*>(&templateProject));
    applier.BuildChart(project, out);
    return out ? 0 : kNewProjectContentMissing;
}

}  // namespace ywx
