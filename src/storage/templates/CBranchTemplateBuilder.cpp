/*
 * Turns the styles of a branch of boxes into a branch template. Build picks the box to start from
 * and the level offset, walks the branch inside one edit, and then renders a preview from the
 * filled template for its thumbnail. VisitBox translates a box into a template level, and
 * WriteLevel stores that box's four style kinds as easy designs; the walk's root also supplies the
 * chart options. m_writtenLevels links the visits: the first box to reach a level normally decides
 * it.
 */
#include "storage/templates/CBranchTemplateBuilder.h"

#include <vector>

#include "core/CProject.h"
#include "core/DefaultProject.h"
#include "core/XCommand.h"
#include "definitions/XChEasyDesign.h"
#include "model/PositionCodes.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "storage/FormatIds.h"
#include "storage/Thumbnail.h"
#include "storage/templates/CBranchTemplateApplier.h"
#include "storage/templates/TemplateKinds.h"
#include "styles/CBranchLayout.h"
#include "styles/CDesignItemStyle.h"
#include "styles/XProperty.h"

namespace ywx {

namespace {

// The kinds each level keeps, in the order they are written.
constexpr int32_t kBranchKinds[] = {kPropLineStyle, kPropLineShadow, kPropBranchStyle,
                                    kPropBranchSpacing};
// A box whose state has this bit gives no level its styles.
constexpr uint32_t kStateNoTemplateStyle = 0x20;

}  // namespace

CBranchTemplateBuilder::CBranchTemplateBuilder(XIFHolder* application)
{
    CreateDefaultProject(&m_target, application, false, nullptr);
    if (m_target) {
        m_target->SetCodePair(kNewestTemplateFormat, kTemplateKindBranch);
    }
}

int32_t CBranchTemplateBuilder::Build(XPtr<CProject>* out, XChPosition* box)
{
    if (out) {
        out->ResetObjectPtr();
    }
    if (!out || !m_target || !box) {
        return kTemplateNoTarget;
    }
    m_target->BeginEdit();
    if (IsKindCode2To4(box)) {
        XPtr<XChPosition> manager;
        box->GetParent(&manager);
        // For a box with a manager the walk starts at the manager, which supplies the top level,
        // and the box's own level becomes 1. If the box lies at level 3, a box at level 5 gives 5
        // - 3 + 1 = 3.
        m_walkRoot = manager ? manager : XPtr<XChPosition>(box);
        m_baseLevel = manager ? m_levels.Level(box) : 1;
    } else {
        m_walkRoot = XPtr<XChPosition>(box);
        m_baseLevel = 1;
    }
    Walk(m_walkRoot.Get());
    m_target->EndEdit();

    std::vector<uint8_t> picture;
    int32_t byteCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    CBranchTemplateApplier applier(static_cast<XProject*>(m_target.Get()));
    const int kind = applier.RenderPreview(picture, byteCount, width, height, false);
    CThumbnail thumbnail;
    // A failed preview does not fail the build; the thumbnail is then set without a picture.
    if (kind != 0) {
        thumbnail.Assign(kind, width, height, byteCount, picture.data());
    }
    m_target->SetThumbnail(thumbnail);
    *out = std::move(m_target);
    return 0;
}

void CBranchTemplateBuilder::Walk(XChPosition* box)
{
    WalkBranch(box, [this](XChPosition* visited) { VisitBox(visited); });
}

void CBranchTemplateBuilder::VisitBox(XChPosition* box)
{
    if (box == m_walkRoot.Get()) {
        XPtr<XChPosition> top(box);
        // A group as walk root gives the top level its parent's styles; without a parent
        // WriteLevel gets null and writes nothing.
        if (box->GetKindCode() == kLinkGroup) {
            XPtr<XChPosition> manager;
            box->GetParent(&manager);
            top = manager;
        }
        XPtr<XChart> chart;
        CDataUnknown* chartData = box->GetChart(&chart) && chart ? chart->AsDataObject() : nullptr;
        if (chartData) {
            chartData->GetStyle(m_chartStyle, 0);
        }
        // The position in this array is the option index that CBranchTemplateApplier::BuildChart
        // reads back, so the order is part of what a template stores.
        const int32_t values[kBranchChartOptionCount] = {
            m_chartStyle.chartValue1, m_chartStyle.chartValue2, m_chartStyle.boxCode,
            static_cast<int32_t>(m_chartStyle.color1), static_cast<int32_t>(m_chartStyle.color2)};
        for (int32_t index = 0; index < kBranchChartOptionCount; ++index) {
            m_target->WriteIntOption(kBranchChartOption, values[index], index);
        }
        WriteLevel(top.Get(), kBranchTopLevel);
        return;
    }
    if (!IsKindCode2To4(box) || (box->GetStateWord(0) & kStateNoTemplateStyle)) {
        return;
    }
    XPtr<XChPosition> source(box);
    // The styles come from the co-managed box's owner, but the level is still worked out from the
    // box itself.
    if (box->GetKindCode() == kLinkCoManaged) {
        XPtr<XChPosition> head;
        if (box->GetOwnerCoBox(&head) && head) {
            source = head;
        }
    }
    const int32_t level = box->GetKindCode() == kLinkAssistant
                              ? kBranchAssistantLevel
                              : m_levels.Level(box) - m_baseLevel + 1;
    WriteLevel(source.Get(), level);
}

void CBranchTemplateBuilder::WriteLevel(XChPosition* box, int32_t level)
{
    if (!box || level < kBranchTopLevel || level > kBranchDeepestLevel ||
        m_writtenLevels.count(level) != 0) {
        return;
    }
    m_writtenLevels[level] = 1;
    CDataUnknown* data = box->AsDataObject();
    for (int32_t kind : kBranchKinds) {
        const int32_t id = BranchDesignId(kind, level);
        XPtr<XChEasyDesign> design;
        if (!m_target->FindEasyDesign(id, &design) || !design) {
            m_target->CreateEasyDesign(&design, kind, id);
        }
        XPtr<XProperty> property;
        if (!design || !CreateProperty(&property, kind)) {
            continue;
        }
        // Cleared first so that the mask afterwards names the fields the box's style gives, which
        // the step below adds to the held ones.
        property->SetMask(0);
        if (data) {
            data->GetStyle(*property, 0);
        }
        if (kind == kPropBranchStyle) {
            if (auto* branch = PropertyOver<CBranchLayout>(property.Get())) {
                branch->displacement = CPairD{0.0, 0.0};
            }
        }
        // An easy design takes only the fields it holds: it comes to hold those the box gives.
        XPropAuto<CPropT<CDesignItemStyle, kPropDesignItemStyle>> held(
            CDesignItemStyle::kMaskPropFields);
        // Widens the held fields before the style is sent: held 0x3 and given 0x6 become 0x7,
        // while held 0x7 needs no command.
        if (design->GetDesignItemStyle(held) &&
            (static_cast<uint32_t>(held.propFields) | property->GetMask()) !=
                static_cast<uint32_t>(held.propFields)) {
            held.mask = CDesignItemStyle::kMaskPropFields;
            held.propFields =
                static_cast<int32_t>(static_cast<uint32_t>(held.propFields) | property->GetMask());
            m_target->ExecuteCommand(XCommand::InitKind6WithObject(&held, design.Root()));
        }
        m_target->ExecuteCommand(XCommand::InitKind6WithObject(property.Get(), design.Root()));
    }
    // The top box also fills the assistant and first levels with its own styles, which remain if
    // no box of those levels turns up. Erasing the marks lets a box visited later write over them.
    if (level == kBranchTopLevel) {
        WriteLevel(box, kBranchAssistantLevel);
        m_writtenLevels.erase(kBranchAssistantLevel);
        WriteLevel(box, kBranchFirstLevel);
        m_writtenLevels.erase(kBranchFirstLevel);
    }
}

}  // namespace ywx
