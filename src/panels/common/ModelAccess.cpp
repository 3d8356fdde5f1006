/*
 * Answers the panels' questions about the chart model: what text or picture a field shows, what
 * kind and level a box has, which box stands highest, and what an update touched. The field reads
 * build on one another: a linked read first checks that a value is attached, then hands over to
 * the validated or the picture read. The sub-chart and profile walks take a plain function and a
 * context pointer, through which their results come back. Apart from CFieldValueWalker, which
 * keeps a list of ids and its place in it, nothing here holds state between calls.
 */
#include "panels/common/ModelAccess.h"

#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "core/CDataUnknown.h"
#include "core/CUpdateInfo.h"
#include "core/TypeCodes.h"
#include "core/XBackingKind.h"
#include "core/XChartApp.h"
#include "core/XProject.h"
#include "core/XProjectHost.h"
#include "core/XUpdator.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "entities/XChDrawing.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "model/ChartHelpers.h"
#include "model/PositionCodes.h"
#include "model/PositionLevel.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/EXProperty.h"
#include "styles/IPUPicture.h"
#include "styles/XPropT.h"
#include "util/XLocaleInfo.h"
#include "view/CQVView.h"
#include "view/FieldValueCompare.h"

namespace ywx {

namespace {

// An update's flagged objects of a type with any change bit at all.
constexpr int32_t kAnyChange = -1;
// The drawing text option of an ordinary read.
constexpr int32_t kPlainTextRead = 0;

// The flags the update gathered for every object of the type. The project's collector keeps
// them in one word per type, which also keeps the bits of objects it has since let go; any
// other update is asked object by object.
uint32_t TypeChangeFlags(XUpdator& update, int32_t typeCode)
{
    if (auto* collector = dynamic_cast<CUpdateInfo*>(&update)) {
        return collector->GetTypeWord(typeCode);
    }
    XPtr<XIterator> flagged;
    if (!update.Enumerate(kAnyChange, typeCode, &flagged) || !flagged) {
        return 0;
    }
    uint32_t flags = 0;
    XPtr<XObj> object;
    while (flagged->Next(object)) {
        // The bits of all flagged objects are merged, so 0x1 on one and 0x4 on another give 0x5;
        // the result cannot tell which object had which bit.
        flags |= update.GetFlags(object.Get());
        object.ResetObjectPtr();
    }
    return flags;
}

// The kind bit serves as the mask of the enumeration. Success depends on getting an iterator, not
// on its having elements, so callers must still expect an empty list.
bool ListOfKind(XUpdator& update, uint32_t kind, int32_t typeCode, XPtr<XIterator>& out)
{
    out.ResetObjectPtr();
    return update.Enumerate(static_cast<int32_t>(kind), typeCode, &out) && out;
}

}  // namespace

// ---- Field values ----

bool GetValidatedValue(XChField* element, XVariant& out, bool format)
{
    if (!ReadFieldValue(element, out)) {
        // A failed read may have left something in the value, so it is emptied before the caller
        // sees it.
        out.Clear();
        return false;
    }
    if (format && out.Kind() == kVarText) {
        XPtr<XChFieldDef> definition;
        if (element->GetFieldDef(definition) && definition) {
            // Formatting works on a copy: when it fails or yields something other than text, the
            // caller still gets the unformatted text and the answer stays true.
            XVariant shown = out;
            if (definition->FormatValue(shown) && shown.Kind() == kVarText) {
                out = std::move(shown);
            }
        }
    }
    return true;
}

bool GetValidatedValueText(XChField* element, QString& out, bool format)
{
    XVariant value;
    // The answer can be ignored because a failed read leaves a cleared value, which the kind test
    // below turns away along with numbers and objects.
    GetValidatedValue(element, value, format);
    if (value.Kind() != kVarText) {
        out.clear();
        return false;
    }
    out = value.Text();
    return true;
}

// The value object is fetched just to learn whether one is attached; the value itself is read by
// GetValidatedValue. The two failures differ: without a linked value the result is an empty text,
// while a failed read after that leaves a cleared value.
bool GetLinkedValue(XChField* element, XVariant& out, bool format)
{
    XPtr<XObj> valueObject;
    if (!element || !element->GetValue(valueObject) || !valueObject) {
        AssignValueText(out, QString());
        return false;
    }
    return GetValidatedValue(element, out, format);
}

bool GetLinkedValueText(XChField* element, QString& out, bool format)
{
    XVariant value;
    // No linked value is no text, though the value then reads as the empty text.
    if (!GetLinkedValue(element, value, format) || value.Kind() != kVarText) {
        out.clear();
        return false;
    }
    out = value.Text();
    return true;
}

bool ValueObjectPicture(XChField* fieldValue, XPtr<ywxpu::IPUPicture>& out)
{
    out.ResetObjectPtr();
    // The field type is tested before the value is read, so an object held by another type of
    // field is never taken for a picture, even if it would cast to one.
    if (!IsTypeCode5(fieldValue)) {
        return false;
    }
    XVariant value;
    if (!ReadFieldValue(fieldValue, value) || value.Kind() != kVarObject) {
        return false;
    }
    return CastAssign<ywxpu::IPUPicture>(value.GetObject(), &out);
}

bool GetLinkedPicture(XChField* element, XPtr<ywxpu::IPUPicture>& out)
{
    XPtr<XObj> valueObject;
    if (!element || !element->GetValue(valueObject) || !valueObject) {
        // ValueObjectPicture empties the result itself, but this path returns without reaching it,
        // so a picture from an earlier call has to be dropped here.
        out.ResetObjectPtr();
        return false;
    }
    return ValueObjectPicture(element, out);
}

XVariant& AssignValueText(XVariant& value, const QString& text)
{
    value.SetString(text);
    return value;
}

bool IsTypeCode5(XChFieldDef* definition)
{
    return definition && definition->GetBaseType() == kBaseTypePicture;
}

bool IsTypeCode5(XChField* field)
{
    return field && field->GetBaseType() == kBaseTypePicture;
}

bool IsLinkFieldDef(XChFieldDef* definition)
{
    if (!definition) {
        return false;
    }
    CFieldDefStyle style(CFieldDefStyle::kMaskFlagLink);
    // The mask is tested again after the read because it shows whether the style really supplied
    // the flag; without that bit the flag's value means nothing.
    return definition->GetFieldDefStyle(style) && (style.mask & CFieldDefStyle::kMaskFlagLink) &&
           (style.flags & CFieldDefStyle::kFlagLink) != 0;
}

// ---- Positions ----

bool IsKindCode5Or6(XChPosition* position)
{
    // Null answers false, the same as a position that counts as a level, so a caller that must
    // tell the two apart has to check for null first.
    return position && !IsLevelLinkKind(position->GetLinkKind());
}

bool IsKindCode3(XChPosition* position)
{
    return position && position->GetLinkKind() == kLinkAssistant;
}

bool HasFlag4(XChPosition* position)
{
    return position && (position->GetState(false) & kStateTwin) != 0;
}

bool HasFlag0x400(XChPosition* position)
{
    return position && (position->GetState(false) & kStatePictureHidden) != 0;
}

int32_t CountBranchMembers(XChPosition* position)
{
    // The result is a level in the hierarchy; no members of a branch are counted.
    return GetPositionLevel(position);
}

bool FindPersonByStorageKey(XProject* project, int64_t key, XPtr<XChPerson>& out)
{
    out.ResetObjectPtr();
    // An object found under the key that is not a person fails the cast, so it is reported as not
    // found.
    return project && CastAssign<XChPerson>(project->FindByStorageKey(key), &out);
}

namespace {

// True means that the walk took place, not that a box was visited: a listed sub-chart without
// matching boxes also answers true.
bool VisitMembers(XChSubChart* subChart, MemberVisitor visitor, void* context, bool onlyBoxKinds)
{
    if (!subChart || !visitor) {
        return false;
    }
    CDataUnknown* data = subChart->AsDataObject();
    XPtr<XChart> chart;
    if (!data || !subChart->GetChart(&chart) || !chart) {
        return false;
    }
    XPtr<XChSubChart> listed;
    // Finding something under the id is not enough: the entry must be this very object, since the
    // chart could list a different sub-chart under the same id.
    if (!chart->FindSubChart(data->GetId(), listed) || !listed.EqualsObject(subChart)) {
        return false;
    }
    subChart->ForEachPosition(visitor, context, onlyBoxKinds, true);
    return true;
}

// Levels computed along a pre-order walk: a box's level follows from its owner's, which the
// walk has already seen, so the pick costs one step per box rather than a walk to the top.
struct SProfilePick {
    std::unordered_map<XChPosition*, int32_t> countedAbove;  // counted owners above a position
    // Null until the walk meets a box of link kind 2 to 4; keptLevel has no meaning before then.
    XChPosition* kept = nullptr;
    int32_t keptLevel = 0;
};

// Takes the parent's recorded count and adds one if the parent itself counts. With 1 recorded for
// the parent, a box below it gets 2, but stays at 1 when the parent is of kind 5 or 6. A position
// with no step upwards gets 0 and so ends up at level 1.
int32_t CountedAbove(SProfilePick& pick, XChPosition* position)
{
    XPtr<XChPosition> parent;
    if (PositionLevelStep(position, parent) < 0) {
        return 0;
    }
    auto found = pick.countedAbove.find(parent.Get());
    if (found != pick.countedAbove.end()) {
        return found->second + (IsKindCode5Or6(parent.Get()) ? 0 : 1);
    }
    // An owner outside the walk (a sub-chart's root): asked once.
    return CountedAncestorLevel(position, std::numeric_limits<int32_t>::max()) - 1;
}

void VisitForProfile(XChPosition* position, void* context)
{
    auto& pick = *static_cast<SProfilePick*>(context);
    const int32_t above = CountedAbove(pick, position);
    // Recorded before the kind test, because children look up their parent here even when the
    // parent is a group that can never be picked itself.
    pick.countedAbove[position] = above;
    if (!IsKindCode2To4(position)) {
        return;
    }
    const int32_t level = above + 1;
    // A strictly smaller level wins; on a tie the box met first stays, unless it is an assistant
    // and the new one is not. Met in the order assistant at level 2, kind 2 at level 2, kind 4 at
    // level 2, the second replaces the first and the third changes nothing.
    if (!pick.kept || level < pick.keptLevel ||
        (level == pick.keptLevel && IsKindCode3(pick.kept) && !IsKindCode3(position))) {
        pick.kept = position;
        pick.keptLevel = level;
    }
}

}  // namespace

bool VisitIfMember(XChSubChart* subChart, MemberVisitor visitor, void* context)
{
    return VisitMembers(subChart, visitor, context, false);
}

bool VisitIfMemberEx(XChSubChart* subChart, MemberVisitor visitor, void* context)
{
    return VisitMembers(subChart, visitor, context, true);
}

XPtr<XChPosition> PickProfileElementOfChart(XChart* chart)
{
    if (!chart) {
        return {};
    }
    SProfilePick pick;
    // The walk must visit parents before their children, since CountedAbove relies on the counts
    // already recorded in pick.
    chart->WalkPositions(&VisitForProfile, &pick, false, false);
    return XPtr<XChPosition>(pick.kept);
}

XPtr<XChPosition> PickProfileElement(XChartApp* app)
{
    if (!app) {
        throw std::invalid_argument("pApp is null");
    }
    CQVView* view = app->GetActiveChartView();
    // A missing view or scene is passed on as a null chart, which gives a null result; a missing
    // application is the one case that throws.
    CQVChart* scene = view ? view->GetChart() : nullptr;
    return PickProfileElementOfChart(scene ? scene->GetModelChart() : nullptr);
}

// ---- Styles of model objects ----

bool IsHtmlProfileObject(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    if (!data) {
        return false;
    }
    XPropAuto<CPropT<CProfileStyle, kPropProfileStyle>> style(CProfileStyle::kMaskProfileKind);
    return data->GetStyle(style, 0) && (style.mask & CProfileStyle::kMaskProfileKind) != 0 &&
           style.profileKind == CProfileStyle::kProfileHtml;
}

bool IsDrawingType7(XChDrawing* drawing)
{
    return drawing && drawing->GetDrawingType() == kDrawingTypeComment;
}

bool GetDrawingPlainText(XChDrawing* drawing, QString& out)
{
    XVariant text;
    if (drawing) {
        drawing->GetPlainText(text, kPlainTextRead);
    }
    // Without a drawing the value is still as constructed, so GetString decides both the text and
    // the answer in that case too.
    return text.GetString(out);
}

// ---- The application ----

int32_t GetBackingKind(XIFHolder* holder)
{
    XBacking* backing = holder ? holder->GetBackingIf() : nullptr;
    // The cast also accepts a null backing and gives null, so one test covers a missing holder, a
    // missing backing and a backing that does not name its kind.
    auto* kind = dynamic_cast<XBackingKind*>(backing);
    return kind ? kind->GetBackingKind() : -1;
}

// ---- Updates ----

bool HasPersonChanges(XUpdator& update)
{
    // No iterator is requested, as the yes or no answer is enough. The mask of -1 has all its bits
    // set, so it matches whatever kind of change was flagged.
    return update.Enumerate(kAnyChange, kTypePerson, nullptr);
}

bool ConcernsObject(XUpdator& update, XObj* object)
{
    if (object) {
        return update.GetFlags(object) != 0;
    }
    return update.Enumerate(kAnyChange, kTypeSubChart, nullptr);
}

bool GetChangedDrawings(XUpdator& update, uint32_t mask, XPtr<XIterator>& out)
{
    out.ResetObjectPtr();
    return update.Enumerate(static_cast<int32_t>(mask), kTypeDrawing, &out) && out;
}

uint32_t GetFieldDefChangeFlags(XUpdator& update)
{
    return TypeChangeFlags(update, kTypeFieldDef);
}

uint32_t GetIndexChangeFlags(XUpdator& update)
{
    return TypeChangeFlags(update, kTypeIndex);
}

uint32_t GetPositionChangeFlags(XUpdator& update, XObj* object)
{
    return object ? update.GetFlags(object) : TypeChangeFlags(update, kTypePosition);
}

bool GetDeletedFieldDefs(XUpdator& update, XPtr<XIterator>& out)
{
    return ListOfKind(update, kUpdateDeleted, kTypeFieldDef, out);
}

bool GetDeletedCharts(XUpdator& update, XPtr<XIterator>& out)
{
    return ListOfKind(update, kUpdateDeleted, kTypeChart, out);
}

bool GetCreatedCharts(XUpdator& update, XPtr<XIterator>& out)
{
    return ListOfKind(update, kUpdateCreated, kTypeChart, out);
}

// ---- CFieldValueWalker ----

CFieldValueWalker::CFieldValueWalker(XIterator* fields, XChPosition* position)
    : m_position(position)
{
    // The iterator is rewound first, so the list is complete even if the caller has already
    // stepped through it. If it is null or cannot be rewound, the walker stays empty.
    if (!fields || !fields->Reset()) {
        return;
    }
    XPtr<XObj> next;
    while (fields->Next(next) && next) {
        // An object that is neither a data object nor a field definition is skipped, so GetCount
        // can be smaller than the number of listed objects.
        if (CDataUnknown* data = next->AsDataObject()) {
            m_ids.push_back(data->GetId());
        } else if (XChFieldDef* definition = next->AsFieldDef()) {
            m_ids.push_back(definition->GetId());
        }
    }
}

int32_t CFieldValueWalker::Next(XPtr<XChField>& out)
{
    out.ResetObjectPtr();
    if (m_index >= m_ids.size()) {
        // Rewinding here makes the walker reusable: with ids 7 and 9 the calls give 7, 9, -1, 7
        // and so on. An empty list gives -1 on each call.
        m_index = 0;
        return -1;
    }
    const int32_t id = m_ids[m_index++];
    // The id is returned even when no value is found, so a loop must end on -1 and not on a null
    // out. The position is a plain pointer and has to outlive the walker.
    if (m_position) {
        m_position->FindFieldFormat(id, &out);
    }
    return id;
}

}  // namespace ywx
