// The project's content operations: creating scenarios, groups, constants and designs, its
// default properties and own styles, the walks over charts and positions, and pictures.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/CDataCached.h"
#include "core/CFullCopy.h"
#include "core/CProject.h"
#include "core/DibFile.h"
#include "core/TypedLookups.h"
#include "core/XCommand.h"
#include "core/XThumbnailRenderer.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "definitions/XChConstant.h"
#include "definitions/XChEasyDesign.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "entities/CDrawing.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "storage/FormatIds.h"
#include "styles/CConstantStyle.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CPictureUrl.h"
#include "styles/CProjectStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"
#include "text/XRichText.h"

namespace ywx {

namespace {

// A field type word keeps its category in bits 8 to 15, so 0x0305 belongs to category 3.
constexpr int32_t kCategoryShift = 8;
constexpr uint32_t kCategoryBits = 0xFF;
// Categories lie between 0 and 255 after masking, so -1 cannot collide with one as a key in the
// same map.
constexpr int32_t kOwnStylesKey = -1;
constexpr int32_t kFirstBoxKind = 2;
constexpr int32_t kLastBoxKind = 4;
constexpr int32_t kMainTitleId = 0;
constexpr int32_t kPendingClampingItem = -1;

// The information record.
constexpr uint32_t kInfoBaseFlags = 0xE;
// The explicit value 0x30 is the two other title values combined, so a test against it matches
// whichever of the three is set.
constexpr uint32_t kInfoTitleOneLine = 0x10;
constexpr uint32_t kInfoTitleLines = 0x20;
constexpr uint32_t kInfoTitleExplicit = 0x30;
constexpr uint32_t kAskBuild = 0x1;
constexpr uint32_t kAskHierarchy = 0x2;
constexpr uint32_t kAskPersonCount = 0x4;
constexpr uint32_t kAskThumbnail = 0x8;
constexpr uint32_t kAskNewThumbnail = 0x10;
constexpr uint32_t kAskTexts = 0x20;
constexpr uint32_t kAskTitle = 0x40;
constexpr int32_t kTitleOption = 1180;
constexpr int32_t kFormatIdBits = 0xFFFF;
// The preview: 176 by 176 pixels, 256 colours, in a buffer of 64 KB.
constexpr int32_t kThumbnailSide = 176;
constexpr int32_t kThumbnailBuffer = 65536;
constexpr int32_t kThumbnailMinCapacity = 65535;
// A file header of 14 bytes, an info header of 40 and 256 palette entries of 4 bytes each make
// 1078 bytes before the first pixel.
constexpr int32_t kBitmapHeaders = 14 + 40 + 1024;
constexpr int32_t kThumbnailKindBitmap = 1;
constexpr int32_t kTemplateKindDesign = 1;
constexpr int32_t kTemplateKindChartFormat = 2;
constexpr int32_t kTemplateKindBoxDesign = 3;
// The relation that adds a position below another.
constexpr int32_t kRelationSubordinate = 2;

constexpr int32_t kPictureFormatBitmap = 1;

// Walks the positions below a sub-chart: for each object the subtrees of its child positions
// come first, then the children themselves. An explicit stack keeps deep charts off the call
// stack.
void WalkPositionsBelow(CDataUnknown* top, const std::function<void(XChPosition*)>& visit)
{
    // One level of the walk: the children of one object and the index of the next child to descend
    // into. The smart pointers keep the children alive until they have been visited.
    struct SFrame {
        std::vector<XPtr<CDataUnknown>> children;
        size_t next = 0;
    };
    // Reads the whole child list up front, so the walk does not depend on an open iterator while
    // the visitor runs. An object that yields no iterator gives an empty frame.
    auto childrenOf = [](CDataUnknown* object) {
        SFrame frame;
        XPtr<XIterator> it;
        object->GetObjects(kTypePosition, it);
        XPtr<XObj> next;
        while (it && it->Next(next)) {
            if (CDataUnknown* data = next->AsDataObject()) {
                frame.children.emplace_back(data);
            }
            next.ResetObjectPtr();
        }
        return frame;
    };
    std::vector<SFrame> stack;
    stack.push_back(childrenOf(top));
    while (!stack.empty()) {
        SFrame& frame = stack.back();
        if (frame.next < frame.children.size()) {
            // The child is fetched and the index advanced before the push, because push_back may
            // move the frames and leave the frame reference dangling.
            CDataUnknown* child = frame.children[frame.next++].Get();
            stack.push_back(childrenOf(child));
            continue;
        }
        // The list is moved out first, since pop_back destroys the frame that owns it. For a top
        // with children A and B, where A has A1 and B has B1, the visits run A1, B1, A, B.
        std::vector<XPtr<CDataUnknown>> done = std::move(frame.children);
        stack.pop_back();
        for (const XPtr<CDataUnknown>& child : done) {
            // An object that is not an XChPosition is not passed to the visitor, though its own
            // children have already been walked.
            if (auto* position = dynamic_cast<XChPosition*>(child.Get())) {
                visit(position);
            }
        }
    }
}

// The children of a type of every object of the list, in order.
std::vector<XPtr<CDataUnknown>> ChildrenOf(const std::vector<XPtr<CDataUnknown>>& parents,
                                           int32_t typeCode)
{
    // Results follow the order of the parents, then that of each parent's iterator. Nothing
    // removes duplicates, so an object reached through two parents appears twice.
    std::vector<XPtr<CDataUnknown>> children;
    for (const XPtr<CDataUnknown>& parent : parents) {
        XPtr<XIterator> it;
        parent->GetObjects(typeCode, it);
        XPtr<XObj> next;
        while (it && it->Next(next)) {
            if (CDataUnknown* data = next->AsDataObject()) {
                children.emplace_back(data);
            }
            next.ResetObjectPtr();
        }
    }
    return children;
}

// Goes down one level per type code: the project's scenarios, their hierarchies, then the charts
// of those. A level without objects leaves the remaining levels empty too.
std::vector<XPtr<CDataUnknown>> AllCharts(CDataUnknown& project)
{
    std::vector<XPtr<CDataUnknown>> level{XPtr<CDataUnknown>(&project)};
    for (int32_t typeCode : {kTypeScenario, kTypeHierarchy, kTypeChart}) {
        level = ChildrenOf(level, typeCode);
    }
    return level;
}

// The item of a property's kind in the entry of a design map; null when either is missing.
XPtr<CDataUnknown> DefaultItem(CDataUnknown* map, int32_t key, int32_t kind)
{
    // The lookup takes two steps, first the design list by key and then the design item by
    // property kind. It creates nothing, so the setters built on it can only change items that
    // already exist.
    XPtr<CDataUnknown> entry;
    XPtr<CDataUnknown> item;
    if (map && map->FindObject(kTypeDesignList, key, &entry) && entry) {
        entry->FindObject(kTypeDesignItem, kind, &item);
    }
    return item;
}

// Without a stored item both masks of the property are cleared, so a caller that ignores the false
// result does not take old fields for defaults. A null property is refused before any lookup.
bool ReadDefault(CDataUnknown* map, int32_t key, XProperty* property)
{
    if (!property) {
        return false;
    }
    XPtr<CDataUnknown> item = DefaultItem(map, key, property->GetPropId());
    if (!item) {
        property->ClearFieldMask(~0U);
        property->SetMask(0);
        return false;
    }
    return item->GetStyle(*property, 0);
}

// Turns a field type into the key of the field category map: -1 selects the project's own styles,
// 0x0305 gives 3. The unsigned cast keeps the sign bit out of the shift.
int32_t CategoryKey(int32_t fieldType)
{
    return fieldType == -1
               ? kOwnStylesKey
               : static_cast<int32_t>((static_cast<uint32_t>(fieldType) >> kCategoryShift) &
                                      kCategoryBits);
}

// Creates an object of the type under the project; answers its id, or -1 with out empty.
template <class I>
int32_t CreateUnder(CProject& project, int32_t typeCode, XPtr<I>& out, int32_t id)
{
    // A reported success with an empty pointer counts as failure too, so callers have one failure
    // value to test.
    if (!CreateTypedObject(&project, typeCode, &out, id) || !out) {
        out.ResetObjectPtr();
        return kNextFreeId;
    }
    CDataUnknown* data = out->AsDataObject();
    // The id is read back from the object, because the caller may have passed kNextFreeId instead
    // of a definite id.
    return data ? data->GetId() : kNextFreeId;
}

// Writes a 32-bit word little-endian into the view record.
void PutWord(uint8_t* at, uint64_t value, int bytes)
{
    // Writes as many low bytes as asked for, lowest first, whatever the byte order of the machine:
    // 0x1234 in 4 bytes becomes 34 12 00 00. The count must not exceed 8, the width of the value.
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

// Answers the number of matching field definitions. With none, out receives an empty pointer and
// not an empty iterator, so callers must test it; a null out just asks for the count.
int32_t CProject::GetFieldDefsOfCategory(int32_t category, XPtr<XIterator>* out)
{
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (const auto& [id, object] : m_fieldDefs) {
        auto* field = dynamic_cast<XChFieldDef*>(object);
        // The second byte of the type word is compared with the category, the same byte
        // CategoryKey uses as the map key.
        if (field && static_cast<int32_t>((field->GetTypeWord() >> kCategoryShift) &
                                          kCategoryBits) == category) {
            list->Add(static_cast<XObj*>(field));
        }
    }
    const int32_t count = list->GetCount();
    if (out) {
        *out = count == 0 ? XPtr<XIterator>() : XPtr<XIterator>(list.Get());
    }
    // The caller's pointer refers to this same list object, so the reset also applies to the
    // iterator handed out.
    list->Reset();
    return count;
}

// Hands out the pending item in holder and its box design in out. The result tells only whether a
// design was found; holder is assigned in either case.
bool CProject::CreateClampingItem(XPtr<CDataUnknown>& holder, XPtr<XChBoxDesign>* out)
{
    CDoingScope doing(this);
    XPtr<CDataUnknown> pending;
    // Id -1 makes the item the project's pending restriction item.
    CreateObject(this, kTypeClampingItem, kPendingClampingItem, nullptr);
    // CreateObject gets no out pointer here, so the item is taken from the member. The local
    // reference keeps it alive while its design is read.
    pending = m_pendingClampingItem;
    holder = pending;
    XPtr<XChBoxDesign> design;
    if (auto* item = dynamic_cast<XChClampingItem*>(pending.Get())) {
        item->GetBoxDesign(design);
    }
    const bool found = static_cast<bool>(design);
    if (out) {
        *out = std::move(design);
    }
    return found;
}

// Creates a scenario and, when a source is given, fills it from that source. The id returned
// belongs to the new scenario; on failure out is emptied and kNextFreeId returned.
int32_t CProject::CreateScenario(XPtr<XChScenario>* out, XChScenario* source)
{
    CDoingScope doing(this);
    XPtr<XChScenario> made;
    const int32_t id = CreateUnder(*this, kTypeScenario, made, kNextFreeId);
    if (id == kNextFreeId || !made) {
        if (out) {
            out->ResetObjectPtr();
        }
        return kNextFreeId;
    }
    CDataUnknown* sourceData = source ? source->AsDataObject() : nullptr;
    if (sourceData) {
        // The copier is bound to the new scenario as its destination; the source is passed only to
        // Execute.
        CFullCopy copy(made->AsDataObject(), 0);
        copy.Execute(sourceData);
    }
    if (out) {
        *out = std::move(made);
    }
    return id;
}

// Success is reported as 1, not as the scenario's id, so callers that need the id must take it
// from out. Failure gives kNextFreeId with out empty.
int32_t CProject::CreateScenarioWithChart(XPtr<XChScenario>* out, const QString* title,
                                          bool addPosition)
{
    if (out) {
        out->ResetObjectPtr();
    }
    // The scope lasts until the function returns, so the scope opened inside CreateScenario is
    // nested in this one.
    CDoingScope doing(this);
    XPtr<XChScenario> scenario;
    XPtr<XChart> chart;
    XPtr<XChSubChart> subChart;
    // The order of the conditions matters: each step uses the object the previous one delivered,
    // and the first failure stops the chain.
    if (CreateScenario(&scenario, nullptr) == kNextFreeId || !scenario ||
        !scenario->CreateChart(chart, nullptr, nullptr, QString(), false) || !chart ||
        !chart->GetMainSubChart(subChart) || !subChart) {
        return kNextFreeId;
    }
    XPtr<XChSubTitle> titleObject;
    CDataUnknown* titleData = nullptr;
    // A missing title object does not fail the call; the scenario is then delivered without the
    // title text. The assignment comes last in the condition, so titleData is set whenever the
    // block runs.
    if (title && subChart->FindSubTitle(kMainTitleId, titleObject) && titleObject &&
        (titleData = titleObject->AsDataObject()) != nullptr) {
        XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(0);
        // The title's present style is read first, because the rich text below is built with it.
        titleData->GetStyle(style, 0);
        XRichText& service = DrawingRichText();
        // GetRtf returns the text that SetText has just placed in the shared service, so no other
        // use of the service may come between the two calls.
        service.SetText(*title, style);
        QString rich;
        service.GetRtf(style, rich);
        ExecuteCommand(XCommand::InitKind6WithObject(static_cast<XProperty*>(&style), titleData));
        ExecuteCommand(XCommand::InitKind5WithText(rich, titleData));
    }
    if (addPosition) {
        // The new position is created relative to the top position; without a top position this
        // step is skipped and the call still succeeds.
        if (XChPosition* top = subChart->GetTopPosition()) {
            top->CreateRelative(kRelationSubordinate, nullptr);
        }
    }
    if (out) {
        *out = std::move(scenario);
    }
    return 1;
}

// The id parameter is reused for the result: it goes in as the wanted id and comes out as the id
// of the object made.
int32_t CProject::CreateEasyDesign(XPtr<XChEasyDesign>* out, int32_t propertyKind, int32_t id)
{
    CDoingScope doing(this);
    XPtr<XProperty> property;
    XPtr<XChEasyDesign> made;
    // The property is created first, so a kind that cannot be created ends the call before a
    // design has been added to the project.
    if (!CreateProperty(&property, propertyKind) ||
        (id = CreateUnder(*this, kTypeEasyDesign, made, id)) == kNextFreeId || !made) {
        if (out) {
            out->ResetObjectPtr();
        }
        return kNextFreeId;
    }
    XPropAuto<CPropT<CDesignItemStyle, kPropDesignItemStyle>> itemStyle(
        CDesignItemStyle::kAllFieldsMask);
    // Setting the kind makes the design hold an empty property of that kind.
    itemStyle.propKind = propertyKind;
    // The mask of the freshly created property becomes the design's field set; the cast only fits
    // the unsigned mask into a signed field.
    itemStyle.propFields = static_cast<int32_t>(property->GetMask());
    if (CDataUnknown* data = made->AsDataObject()) {
        data->SetStyle(itemStyle);
    }
    if (out) {
        *out = std::move(made);
    }
    return id;
}

// CreateCriteria delivers just an id, so the group is looked up by that id before it can be
// marked. A failed lookup returns kNextFreeId and leaves out empty.
int32_t CProject::CreateExpGroup(XPtr<XChExpGroup>* out)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CDoingScope doing(this);
    const int32_t id = CreateCriteria(nullptr, kNextFreeId);
    XPtr<XChExpGroup> group;
    if (id == kNextFreeId || !FindRefGroup(id, &group) || !group) {
        return kNextFreeId;
    }
    // Only the group flag is in the mask, which limits the style command to that one field.
    XPropAuto<CPropT<CExpGroupStyle, kPropExpGroupStyle>> style(CExpGroupStyle::kMaskGroupFlag);
    style.groupFlag = 1;
    ExecuteCommand(XCommand::InitKind6WithObject(static_cast<XProperty*>(&style), group.Root()));
    if (out) {
        *out = std::move(group);
    }
    return id;
}

// Returns the id of the constant with this name, creating it when the search finds none. An empty
// name creates nothing and gives kNextFreeId with an empty out.
int32_t CProject::GetOrCreateConstant(XPtr<XChConstant>* out, const QString& name)
{
    XPtr<XChConstant> constant;
    if (!name.isEmpty()) {
        XVariant value;
        if (!FindConstantByName(name, value, constant)) {
            // The scope is opened only on the creating path, so finding an existing constant stays
            // a plain read.
            CDoingScope doing(this);
            CreateUnder(*this, kTypeConstant, constant, kNextFreeId);
            if (constant) {
                XPropAuto<CPropT<CConstantStyle, kPropConstantStyle>> style(
                    CConstantStyle::kAllFieldsMask);
                style.constantName = XVariant::InitString(name);
                style.constantKind = 0;
                ExecuteCommand(XCommand::InitKind6WithObject(static_cast<XProperty*>(&style),
                                                             constant.Root()));
            }
        }
    }
    // Found and newly made constants share this exit; a failed creation leaves the pointer empty
    // and so also gives kNextFreeId.
    CDataUnknown* data = constant ? constant->AsDataObject() : nullptr;
    const int32_t id = data ? data->GetId() : kNextFreeId;
    if (out) {
        *out = std::move(constant);
    }
    return id;
}

// The list of sub-charts is complete before the first visit, so sub-charts a visitor adds are not
// reached in this run. The context pointer is passed through untouched.
void CProject::ForEachPosition(PositionVisitor visitor, void* context)
{
    if (!visitor) {
        return;
    }
    for (const XPtr<CDataUnknown>& subChart : ChildrenOf(AllCharts(*this), kTypeSubChart)) {
        WalkPositionsBelow(subChart.Get(),
                           [&](XChPosition* position) { visitor(position, context); });
    }
}

void CProject::ForEachPositionOfKind2To4(PositionVisitor visitor, void* context)
{
    if (!visitor) {
        return;
    }
    for (const XPtr<CDataUnknown>& subChart : ChildrenOf(AllCharts(*this), kTypeSubChart)) {
        WalkPositionsBelow(subChart.Get(), [&](XChPosition* position) {
            // Both bounds are included, so kinds 2, 3 and 4 reach the visitor. The test filters
            // only the visits: positions below one of another kind are still walked.
            const int32_t kind = position->GetKindCode();
            if (kind >= kFirstBoxKind && kind <= kLastBoxKind) {
                visitor(position, context);
            }
        });
    }
}

// The charts are collected before the first call and held by the list, so the visitor does not
// disturb the iteration.
void CProject::ForEachChart(ChartVisitor visitor, void* context)
{
    if (!visitor) {
        return;
    }
    for (const XPtr<CDataUnknown>& chart : AllCharts(*this)) {
        if (auto* typed = dynamic_cast<XChart*>(chart.Get())) {
            visitor(typed, context);
        }
    }
}

// A category without a stored item of this property kind gives false and an emptied property.
bool CProject::GetFieldCategoryDefault(int32_t fieldType, XProperty* property)
{
    return ReadDefault(m_fieldCtgDefaults.Get(), CategoryKey(fieldType), property);
}

void CProject::SetFieldCategoryDefault(int32_t fieldType, XProperty* property)
{
    if (!property) {
        return;
    }
    CDoingScope doing(this);
    // When the category has no item for this kind, the call changes nothing and reports nothing.
    // The change itself is sent as a command, whereas SetStyle below writes to its item directly.
    XPtr<CDataUnknown> item =
        DefaultItem(m_fieldCtgDefaults.Get(), CategoryKey(fieldType), property->GetPropId());
    if (item) {
        ExecuteCommand(XCommand::InitKind6WithObject(property, item.Get()));
    }
}

bool CProject::GetDrawingDefault(int32_t drawingKind, XProperty* property)
{
    // The drawing kind is the map key as it stands, without the shift and mask that field types go
    // through.
    return ReadDefault(m_drawingDefaults.Get(), drawingKind, property);
}

void CProject::SetDrawingDefault(int32_t drawingKind, XProperty* property)
{
    if (!property) {
        return;
    }
    CDoingScope doing(this);
    // As with field categories, only an existing item is changed; a drawing kind without one is
    // left alone.
    XPtr<CDataUnknown> item =
        DefaultItem(m_drawingDefaults.Get(), drawingKind, property->GetPropId());
    if (item) {
        ExecuteCommand(XCommand::InitKind6WithObject(property, item.Get()));
    }
}

// Reads the project's own style into the property, limited to the fields marked in its mask on
// entry. An empty mask asks for everything. When nothing is stored the property comes back with
// its masks cleared.
bool CProject::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    // The request must be saved here, because the next two statements clear the masks that carry
    // it.
    const uint32_t asked = property.GetMask() ? property.GetMask() : ~0U;
    property.ClearFieldMask(~0U);
    property.SetMask(0);
    XPtr<CDataUnknown> item =
        DefaultItem(m_fieldCtgDefaults.Get(), kOwnStylesKey, property.GetPropId());
    XPtr<XProperty> held;
    if (!item || !CreateProperty(&held, property.GetPropId()) || !item->GetStyle(*held, 0)) {
        return false;
    }
    // The stored fields nobody asked for are marked before the merge and masked out again after
    // it. With 0111 stored and 0101 asked, the mask starts as 0010 and can end with no bits
    // outside 0101.
    property.SetMask(held->GetMask() & ~asked);
    property.Merge(held.Get(), 0);
    property.SetMask(property.GetMask() & asked);
    // With a nonzero host capability, setting10 is reported as 0 if it was asked for and is
    // present. Only the caller's copy changes; the stored item keeps its value.
    if (property.GetPropId() == kPropProjectStyle && GetHostCapability() != 0 &&
        (property.GetMask() & CProjectStyle::kMaskSetting10) != 0) {
        if (auto* typed = dynamic_cast<XPropT<CProjectStyle>*>(&property)) {
            typed->GetRecord().setting10 = 0;
        }
    }
    // The field mask was cleared at the start, so the marks of the stored property have to be
    // carried over separately.
    property.OrFieldMask(held->GetMarkedMask());
    return true;
}

// Writes only fields the stored item already has; without an item or a readable style nothing
// happens.
void CProject::SetStyle(XProperty& property)
{
    XPtr<CDataUnknown> item =
        DefaultItem(m_fieldCtgDefaults.Get(), kOwnStylesKey, property.GetPropId());
    XPtr<XProperty> held;
    if (!item || !CreateProperty(&held, property.GetPropId()) || !item->GetStyle(*held, 0)) {
        return;
    }
    // The caller's mask is narrowed for the write and put back afterwards, so the property returns
    // with its marks unchanged. With 0110 given and 0011 stored, only 0010 is written.
    const uint32_t given = property.SetMask(property.GetMask() & held->GetMask());
    item->SetStyle(property);
    property.SetMask(given);
}

// Fills the record for a caller that selects the costlier parts by flags. Parts not asked for are
// mostly left as the caller passed them, while the flags, kind, view record, producer name and
// preview are written on every call.
void CProject::GetProjectInfo(CChartFileInfo& info, uint32_t flags)
{
    info.flags = kInfoBaseFlags;
    info.kind = m_formatWord;
    // The format id is the low half of the word read as a signed number, so 0xFFFF becomes -1.
    const int32_t formatId = static_cast<int16_t>(m_formatWord & kFormatIdBits);
    const bool isTemplate = IsTemplateFormatId(formatId);
    if (flags & kAskBuild) {
        info.version = static_cast<uint32_t>(kBuildNumber);
    }
    if (flags & kAskHierarchy) {
        // The storage key packs two numbers: the low 32 bits are the id, the high 32 bits the type
        // code. A key of 0x0000000500000007 gives id 7 and type 5; without a current hierarchy
        // both are -1.
        const int64_t key = m_currentHierarchy ? m_currentHierarchy->GetStorageKey() : -1;
        info.hierarchyId = m_currentHierarchy ? static_cast<int32_t>(key & 0xFFFFFFFF) : -1;
        info.hierarchyTypeCode = m_currentHierarchy ? static_cast<int32_t>(key >> 32) : -1;
    }
    // Cleared first, so the record is all zeros when no hierarchy is current.
    info.viewRecord.fill(0);
    if (m_currentHierarchy) {
        // The layout is fixed: bytes 0 to 3 and 4 to 7 hold the two numbers, 8 to 15 and 16 to 23
        // the two values. The unsigned casts stop sign extension, so a 16-bit -1 is written as FF
        // FF 00 00.
        PutWord(&info.viewRecord[0], static_cast<uint16_t>(m_activationContext.number16), 4);
        PutWord(&info.viewRecord[4], static_cast<uint32_t>(m_activationContext.number32), 4);
        uint64_t bits = 0;
        // Copies the bit pattern as it is; an ordinary conversion to an integer could change the
        // value.
        std::memcpy(&bits, &m_activationContext.value1, sizeof(bits));
        PutWord(&info.viewRecord[8], bits, 8);
        std::memcpy(&bits, &m_activationContext.value2, sizeof(bits));
        PutWord(&info.viewRecord[16], bits, 8);
    }
    if ((flags & kAskPersonCount) && !isTemplate) {
        int32_t persons = 0;
        for (CDataUnknown* scenario : m_scenarios.Items()) {
            XPtr<XIterator> list;
            if (auto* typed = dynamic_cast<XChScenario*>(scenario)) {
                typed->GetPersons(list);
            }
            // A scenario that yields no person list adds nothing to the sum.
            persons += list ? list->GetCount() : 0;
        }
        info.sixthWord = persons;
    }
    if (flags & kAskTexts) {
        CProjectStyle style(CProjectStyle::kDesignTextsMask);
        GetProjectStyle(style);
        // The order of this table decides the index in info.texts: text80 goes to 0 and text800 to
        // 4.
        const XVariant* texts[CChartFileInfo::kTextCount] = {
            &style.text80, &style.text100, &style.text200, &style.text400, &style.text800};
        for (int i = 0; i < CChartFileInfo::kTextCount; ++i) {
            info.texts[static_cast<size_t>(i)] = texts[i]->Text();
        }
    }
    info.producerName = m_buildText;

    // The title kind; a chart with a title shows no preview.
    if (m_explicitTitle.isEmpty()) {
        QString title;
        // The title option is consulted only when there is no explicit title. A carriage return in
        // it marks a title of several lines.
        ReadStringOption(kTitleOption, title, 0, QString());
        if (!title.isEmpty()) {
            info.flags |= title.contains(QLatin1Char('\r')) ? kInfoTitleLines : kInfoTitleOneLine;
        }
    } else {
        info.flags |= kInfoTitleExplicit;
        if (flags & kAskTitle) {
            info.extraText = m_explicitTitle;
        }
    }
    // Any of the three title flags matches here, since 0x30 contains both 0x10 and 0x20. Clearing
    // the stored preview also makes the copy at the end an empty one.
    if (info.flags & kInfoTitleExplicit) {
        m_thumbnail.Clear();
    } else if (flags & kAskThumbnail) {
        // A stored preview is reused until the caller asks for a new one; clearing it here is what
        // makes the test below render again.
        if (flags & kAskNewThumbnail) {
            m_thumbnail.Clear();
        }
        XThumbnailRenderer* renderer = ThumbnailRenderer();
        if (!m_thumbnail.HasMemory() && renderer) {
            // A given template kind other than -1 takes precedence, but only in the box design
            // test. With 3 given and 2 from GetTemplateKind, the box design is drawn and not the
            // project.
            const int32_t templateKind = GetTemplateKind();
            const int32_t effectiveKind =
                m_givenTemplateKind != -1 ? m_givenTemplateKind : templateKind;
            XPtr<XObj> source;
            if (templateKind == kTemplateKindDesign || effectiveKind == kTemplateKindBoxDesign) {
                XPtr<XChBoxDesign> design;
                FindBoxDesign(0, &design);
                source = XPtr<XObj>(design.Root());
            } else if (templateKind == kTemplateKindChartFormat) {
                source = XPtr<XObj>(static_cast<XProject*>(this));
            } else {
                XPtr<XChSubChart> subChart;
                GetMainSubChart(&subChart);
                source = XPtr<XObj>(subChart.Root());
            }
            // Rows of a bitmap are padded to multiples of 4 bytes; 176 already is one. Headers and
            // pixels need 1078 + 176 * 176 = 32054 bytes, so the minimum of 65535 decides the
            // capacity.
            const int32_t rowBytes = (kThumbnailSide + 3) / 4 * 4;
            const int32_t capacity =
                std::max(kBitmapHeaders + rowBytes * kThumbnailSide, kThumbnailMinCapacity);
            std::vector<uint8_t> buffer(static_cast<size_t>(kThumbnailBuffer), 0);
            const int32_t length = source ? renderer->RenderThumbnail(
                                                source.Get(), kThumbnailSide, kThumbnailSide,
                                                buffer.data(), std::min(capacity, kThumbnailBuffer))
                                          : 0;
            // A length of zero, as when there is no source, or one beyond the buffer leaves the
            // stored preview empty, so a later request tries again.
            if (length > 0 && length <= kThumbnailBuffer) {
                m_thumbnail.Set(kThumbnailKindBitmap, kThumbnailSide, kThumbnailSide, length,
                                std::move(buffer));
            }
        }
    }
    // Runs even when no preview was asked for, so a preview kept from an earlier call is delivered
    // as well.
    info.thumbnail.CopyFrom(m_thumbnail);
}

// Returns the largest box count among the hierarchies in use, or that of the given hierarchy
// alone. Hierarchies with 5 and 8 boxes give 8; without a matching chart the result is 0.
int32_t CProject::CountHierarchyBoxes(CDataUnknown* hierarchy)
{
    std::vector<CDataUnknown*> counted;
    int32_t result = 0;
    for (const XPtr<CDataUnknown>& chart :
         ChildrenOf(ChildrenOf({XPtr<CDataUnknown>(this)}, kTypeScenario), kTypeChart)) {
        auto* typed = dynamic_cast<XChart*>(chart.Get());
        XPtr<XChHierarchy> owner;
        if (!typed || typed->GetHierarchy(owner) < 0 || !owner) {
            continue;
        }
        CDataUnknown* ownerData = owner->AsDataObject();
        // Several charts may show the same hierarchy. It is counted through the first of them and
        // skipped for the rest, which saves repeated walks.
        if ((hierarchy && ownerData != hierarchy) ||
            std::find(counted.begin(), counted.end(), ownerData) != counted.end()) {
            continue;
        }
        counted.push_back(ownerData);
        int32_t boxes = 0;
        // The lambda captures nothing and gets its counter through the context pointer. Positions
        // marked as twins are left out of the count.
        typed->WalkPositions(
            [](XChPosition* position, void* context) {
                if ((position->GetStateWord(0) & kStateTwin) == 0) {
                    ++*static_cast<int32_t*>(context);
                }
            },
            &boxes, true, false);
        result = std::max(result, boxes);
    }
    return result;
}

// Stores the bytes as an embedded picture and returns its id. A missing store or a refused picture
// gives kNextFreeId, with out already emptied at the start.
int32_t CProject::AddPictureFromBytes(XPtr<CPictureUrl>* out, int32_t kind, int32_t size,
                                      const void* bytes, int32_t /*option*/)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CDoingScope doing(this);
    XPtr<ywxpu::IPUPicture> store;
    XPtr<CPictureUrl> picture;
    if (!GetPictureStore(&store) || !store ||
        !store->CreateEmbedded(&picture, kind, size, bytes, QString()) || !picture) {
        return kNextFreeId;
    }
    const int32_t id = picture->GetId();
    if (out) {
        *out = std::move(picture);
    }
    return id;
}

int32_t CProject::AddPictureFromHandle(XPtr<CPictureUrl>* out, const QImage& image,
                                       int32_t /*kind*/)
{
    if (out) {
        out->ResetObjectPtr();
    }
    QByteArray file;
    QBuffer buffer(&file);
    // Encodes the image as a BMP file in memory, so it can take the same route as raw bytes. The
    // checks run in order: a null image is refused before the buffer is opened, and saving needs
    // the open buffer.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP") ||
        file.isEmpty()) {
        return kNextFreeId;
    }
    return AddPictureFromBytes(out, kPictureFormatBitmap, static_cast<int32_t>(file.size()),
                               file.constData(), 0);
}

int32_t CProject::AddPictureFromDib(XPtr<CPictureUrl>* out, int32_t size, const void* bitmap,
                                    int32_t option)
{
    if (out) {
        out->ResetObjectPtr();
    }
    std::vector<uint8_t> file;
    if (!WrapDibAsBitmapFile(bitmap, size, file)) {
        return kNextFreeId;
    }
    // The size passed on is that of the wrapped file, not the incoming size, because the wrapping
    // changes the length.
    return AddPictureFromBytes(out, kPictureFormatBitmap, static_cast<int32_t>(file.size()),
                               file.data(), option);
}

}  // namespace ywx
