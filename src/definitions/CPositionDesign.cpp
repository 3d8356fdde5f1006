/*
 * Fills chart designs with their starting properties: one design for each level of positions, and
 * one for sub-charts. A position design takes clones from its parent level, and the chart-wide
 * level, at the top of that chain, takes its box properties from the sub-chart design. Field lists
 * start at the chart-wide level from the project's field definitions and are cloned down from
 * there. The sub-chart design therefore has to exist before the chart-wide one, and each parent
 * level before its children, or they start from plain defaults. Later field changes arrive through
 * the On... methods, which add missing items or switch the link look.
 */
#include "definitions/CPositionDesign.h"

#include <algorithm>
#include <vector>

#include "core/CProject.h"
#include "core/XProject.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/CDrawingDefaults.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XDesignDefaults.h"
#include "styles/CBoxStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/CTextStyle.h"
#include "styles/StyleDefaults.h"
#include "styles/StylePropLists.h"

namespace ywx {

namespace {

constexpr int32_t kChartWideLevel = -1;
[[maybe_unused]] constexpr int32_t kHighestLevel = 15;
// Positions by link kind: designs ask with the kind that stands for any position.
constexpr int kAnyPositionLinkKind = 10;

constexpr COLORREF kPlainTextColor = 0x282828;
// A COLORREF keeps blue in its high byte, so this is pure blue, not red.
constexpr COLORREF kLinkTextColor = 0xFF0000;
constexpr COLORREF kChartFrameColor = 0x666666;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr uint32_t kLinkLookFields =
    CTextStyle::kMaskItalic | CTextStyle::kMaskUnderline | CTextStyle::kMaskColor;

// In a logical font a negative height gives the character height, without the internal leading.
constexpr int32_t kTitleHeight = -14;
// The title slots whose value starts at 0.
constexpr int32_t kZeroValueTitles[] = {0, 2, 5};
// Bit of a property's flag word that the sub-chart design clears on its frame and titles.
constexpr uint32_t kFirstFlagBit = 0x1;

// Sets both directions in full, so a field that stops being a link loses italic, underline and
// color again. Only these three fields are added to the mask; other bits already in it stay.
void SetLinkLook(CTextStyle& style, bool link)
{
    style.logFont.lfItalic = link ? 1 : 0;
    style.logFont.lfUnderline = link ? 1 : 0;
    style.color = link ? kLinkTextColor : kPlainTextColor;
    style.mask |= kLinkLookFields;
}

// The box of a whole chart is a single-line rounded rectangle on white, whatever the sub-chart
// design says.
void SetChartBoxLook(XProperty& property, int32_t /*listId*/, XStyleDefaultsSource* /*project*/)
{
    if (auto* box = RecordOf<CBoxStyle>(property)) {
        box->shape = CBoxStyle::kShapeRoundRect;
        InitBackground(box->background, CBackgroundValue::kSimpleColor);
        box->background.color = kWhite;
        box->frameStyle = CBoxStyle::kFrameSingle;
        box->lineColor = kChartFrameColor;
        box->lineStyle = kPenSolid;
        box->pixelFrame = 0;
        box->mask |= CBoxStyle::kAllFieldsMask;
    }
    if (auto* shadow = RecordOf<CShadowStyle>(property)) {
        SetStandardDropShadow(*shadow);
    }
}

// One function serves the frame, text and title properties of every list. The list id matters only
// for titles: ids 0, 2 and 5 get the value 0, while a title in list 1 keeps its default.
void SetSubChartLook(XProperty& property, int32_t listId, XStyleDefaultsSource* /*project*/)
{
    if (auto* box = RecordOf<CBoxStyle>(property)) {
        box->shape = CBoxStyle::kShapeRect;
        box->frameStyle = CBoxStyle::kFrameNone;
        box->mask |= CBoxStyle::kMaskShape | CBoxStyle::kMaskFrameStyle;
        property.ClearFieldMask(kFirstFlagBit);
    }
    if (auto* text = RecordOf<CTextStyle>(property)) {
        text->SetFaceName(u"Calibri");
        text->logFont.lfHeight = kTitleHeight;
        text->wordWrap = 1;
        text->mask |=
            CTextStyle::kMaskFaceName | CTextStyle::kMaskHeight | CTextStyle::kMaskWordWrap;
    }
    if (auto* title = RecordOf<CSubTitleStyle>(property)) {
        if (std::find(std::begin(kZeroValueTitles), std::end(kZeroValueTitles), listId) !=
            std::end(kZeroValueTitles)) {
            title->titleValue = 0.0;
            title->mask |= CSubTitleStyle::kMaskTitleValue;
            property.ClearFieldMask(kFirstFlagBit);
        }
    }
}

// Null when there is no item or it holds no property, which callers take as the sign to use a
// default instead. A clone keeps two designs from sharing one property.
XPtr<XProperty> CloneOf(CDesignItem* item)
{
    XPtr<XProperty> clone;
    if (item && item->Held()) {
        item->Held()->Clone(&clone);
    }
    return clone;
}

}  // namespace

// ---- Position design ----

CDesignMap* CPositionDesign::ParentDesign()
{
    CDataUnknown* chart = GetOwner();
    if (!chart) {
        return nullptr;
    }
    const int32_t level = CDataUnknown::GetId();
    XPtr<CDataUnknown> found;
    if (level == kChartWideLevel) {
        chart->FindObject(kTypeDesignMap, CSubChartDesign::kSubChartDesignId, &found);
    } else {
        const int32_t parent = level == 0 ? 1 : (level == 1 ? kChartWideLevel : level - 1);
        chart->FindObject(kTypeBoxDesign, parent, &found);
    }
    return dynamic_cast<CDesignMap*>(found.Get());
}

bool CPositionDesign::Attach()
{
    if (!CBoxDesign::Attach()) {
        return false;
    }
    // Starting items are made only for a design attached in normal work; while steps are replayed
    // the lists are left as they are.
    if (!IsReplayingSteps()) {
        MakeLevelItems();
    }
    return true;
}

// Fills the box list first, then the field lists. Without a box list of its own the design gets
// nothing, field items included.
void CPositionDesign::MakeLevelItems()
{
    // Holds a reference to this design for as long as items are being added.
    XPtr<CDataUnknown> pin(this);
    CDesignList* own = List(kBoxListId);
    if (!own) {
        return;
    }
    const int32_t level = CDataUnknown::GetId();
    CDesignMap* parent = ParentDesign();
    CDesignList* parentList = parent ? parent->List(kBoxListId) : nullptr;
    const int32_t* kinds = nullptr;
    const int count = GetPositionPropIds(&kinds, kAnyPositionLinkKind);
    for (int i = count - 1; i >= 0; --i) {
        const int32_t kind = kinds[i];
        const bool chartBox =
            level == kChartWideLevel && (kind == kPropBoxStyle || kind == kPropBoxShadow);
        CDesignItem* inherited = parentList ? parentList->Item(kind) : nullptr;
        // The order of the cases matters: the chart-wide box and its shadow must not take the
        // sub-chart design's frameless look, so they are settled before the inherited clone is
        // tried. A kind with nothing to inherit falls to the default.
        if (chartBox) {
            AddDefaultItem(*own, kind, &SetChartBoxLook);
        } else if (XPtr<XProperty> clone = CloneOf(inherited)) {
            own->AddItem(kind, clone);
        } else {
            AddDefaultItem(*own, kind);
        }
    }
    // The sub-chart design is no source for field items, so the chart-wide level builds them from
    // the project's fields and stops here.
    if (level == kChartWideLevel) {
        XProject* project = nullptr;
        if (CDataFactory* factory = GetDataFactory()) {
            project = dynamic_cast<XProject*>(factory->GetOwnerInterface());
        }
        XPtr<XIterator> fields;
        if (project) {
            project->GetFieldDefs(&fields);
        }
        // Ids and flag words are gathered first, so the walk over the fields is finished before
        // items are added.
        std::vector<std::pair<int32_t, uint32_t>> words;
        XPtr<XObj> next;
        while (fields && fields->Next(next)) {
            if (auto* field = dynamic_cast<XChFieldDef*>(next.Get())) {
                words.emplace_back(next->AsDataObject()->GetId(), field->GetFlags());
            }
            next.ResetObjectPtr();
        }
        for (const auto& [id, word] : words) {
            MakeFieldItems(id, word);
        }
        return;
    }
    if (!parent) {
        return;
    }
    for (const auto& [id, list] : parent->Lists()) {
        // The box list was filled above, and a parent list with no counterpart in this design is
        // passed over.
        CDesignList* target = id == kBoxListId ? nullptr : List(id);
        if (!target) {
            continue;
        }
        for (const auto& [kind, item] : list->Items()) {
            if (XPtr<XProperty> clone = CloneOf(item)) {
                target->AddItem(kind, clone);
            }
        }
    }
}

// Adds only the kinds the field's list does not have yet, so it can run again for the same field
// without replacing an item already there. The word is a parameter because a field that is
// changing may not carry the new one yet.
void CPositionDesign::MakeFieldItems(int32_t fieldId, uint32_t word)
{
    CDesignList* list = List(fieldId);
    if (!list) {
        return;
    }
    XPtr<CDataUnknown> pin(this);
    CDesignList* category = nullptr;
    if (CDataUnknown* project = GetProject()) {
        XPtr<CDataUnknown> defaults;
        project->FindObject(kTypeDesignMap, kFieldCtgDefaultsId, &defaults);
        if (auto* map = dynamic_cast<CDesignMap*>(defaults.Get())) {
            // Bits 8 to 15 of the word choose the list of category defaults and the low byte
            // chooses the kinds: for 0x0702, list 7 and the kinds for 2.
            category = map->List(static_cast<int32_t>((word >> 8) & 0xFF));
        }
    }
    bool link = false;
    if (CDataFactory* factory = GetDataFactory()) {
        XPtr<XChFieldDef> field;
        auto* project = dynamic_cast<XProject*>(factory->GetOwnerInterface());
        link = project && project->FindFieldDef(fieldId, &field) && field && field->IsLinkField();
    }
    const int32_t* kinds = nullptr;
    const int count = GetFieldValPropIds(&kinds, static_cast<int>(word & 0xFF));
    for (int i = count - 1; i >= 0; --i) {
        const int32_t kind = kinds[i];
        if (list->Item(kind)) {
            continue;
        }
        // The category's default is preferred. Otherwise a new property is created and given the
        // style defaults, and if either step fails this kind is skipped and the rest go on.
        XPtr<XProperty> property = CloneOf(category ? category->Item(kind) : nullptr);
        if (!property) {
            if (!CreateProperty(&property, kind)) {
                continue;
            }
            CDataFactory* factory = GetDataFactory();
            if (!ApplyStyleDefaults(property.Get(), factory ? dynamic_cast<XStyleDefaultsSource*>(
                                                                  factory->GetOwnerInterface())
                                                            : nullptr)) {
                continue;
            }
        }
        // Applied after cloning or defaults, so the field's own link state decides the look
        // whatever the category default says. Other text kinds are left alone.
        if (auto* text = RecordOf<CTextStyle>(*property); text && kind == kPropTextStyle) {
            SetLinkLook(*text, link);
        }
        list->AddItem(kind, property);
    }
}

void CPositionDesign::OnObjectCreated(CDataUnknown* object)
{
    CBoxDesign::OnObjectCreated(object);
    if (object && object->GetTypeCode() == kTypeFieldDef) {
        if (auto* field = dynamic_cast<XChFieldDef*>(object)) {
            MakeFieldItems(object->GetId(), field->GetFlags());
        }
    }
}

// Items for kinds that the new word no longer calls for are not removed; only missing ones are
// added.
void CPositionDesign::OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord)
{
    if (CDataUnknown* field = fieldDef ? fieldDef->AsDataObject() : nullptr) {
        MakeFieldItems(field->GetId(), newWord);
    }
}

void CPositionDesign::OnFieldFlagChanging(XChFieldDef* fieldDef)
{
    CDataUnknown* field = fieldDef ? fieldDef->AsDataObject() : nullptr;
    CDesignList* list = field ? List(field->GetId()) : nullptr;
    CDesignItem* item = list ? list->Item(kPropTextStyle) : nullptr;
    if (!item) {
        return;
    }
    // The field is about to turn over: a link field now becomes a plain one, and back.
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> look(0);
    SetLinkLook(look, !fieldDef->IsLinkField());
    // Assigned rather than added, so the mask names just the three link fields and nothing else in
    // this temporary style is offered to the item.
    look.mask = kLinkLookFields;
    item->CDataUnknown::SetStyle(&look);
}

// ---- Sub-chart design ----

bool CSubChartDesign::Make(CDataUnknown* chart, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(static_cast<CDataUnknown*>(new CSubChartDesign(chart)));
    return true;
}

bool CSubChartDesign::Attach()
{
    if (!CDesignMap::Attach()) {
        return false;
    }
    if (IsReplayingSteps()) {
        return true;
    }
    XPtr<CDataUnknown> pin(this);
    // Eight lists are made, ids -1 to 6. The id also selects each list's property kinds, and a
    // list that cannot be added is skipped without failing the attach.
    constexpr int32_t kFirstList = -1;
    constexpr int32_t kLastList = 6;
    for (int32_t id = kFirstList; id <= kLastList; ++id) {
        CDesignList* list = AddList(id);
        if (!list) {
            continue;
        }
        const int32_t* kinds = nullptr;
        const int count = GetSubChartPropIds(&kinds, id);
        for (int i = count - 1; i >= 0; --i) {
            AddDefaultItem(*list, kinds[i], &SetSubChartLook);
        }
    }
    return true;
}

}  // namespace ywx
