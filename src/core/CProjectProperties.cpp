// The project's own properties, the order in which it presents itself to actions, and its part
// in the notices between objects.

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/CProject.h"
#include "core/ProjectDates.h"
#include "core/StructureValues.h"
#include "core/TypedLookups.h"
#include "core/XCommand.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChSubChart.h"
#include "expressions/CExpression.h"
#include "model/XChart.h"
#include "platform/locale/SystemLocale.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/EXProperty.h"
#include "styles/FormatRecordSupport.h"
#include "undo/CUndoBuf.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// Property ids of the project.
enum EProjectProperty : int32_t {
    kPropHighestId = 20,
    kPropFormatWord = 36,
    kPropLastPrinted = 56,
    kPropCreated = 72,
    kPropModified = 88,
    kPropSetFlags = 97,
    kPropBuildText = 99,
    kPropBlob = -111,
    // Forwarded to every easy design, box design and scenario.
    kPropForwardToDesigns = kStructureLink,
};

// The built-in indexes.
constexpr int32_t kIndexFirst = -1;
// The built-in indexes have fixed negative ids. OnObjectCreated, OnObjectDeleted and AcceptAction
// each go through them in an order of their own.
constexpr int32_t kIndexSecond = -2;
constexpr int32_t kIndexThird = -3;

// Change flags the project reports.
constexpr uint32_t kChangedDates = 0x100000;
constexpr uint32_t kChangedLinkedField = 0x200000;
constexpr uint32_t kChangedMainSubChart = 0x4000;
// Unlike the flags above, this one goes out with the moved object as its subject, not the project;
// see RecordMove.
constexpr uint32_t kChangedPlace = 16;

// The two set flags travel as two bytes.
constexpr int32_t kSetFlagsLength = 2;

// Mode in which a moved field definition makes the project choose its linked fields again; the
// project then keeps no profiles, indexes or reports.
constexpr int32_t kModeRelinkOnMove = 3;
// Both names stand for one mode: MoveInFieldOrder tests the first, SetMode the second.
constexpr int32_t kModeWithoutDefinitions = kModeRelinkOnMove;

// A field definition with this id keeps a group out of files older than version 7.
constexpr int32_t kOldVersionExcludedFieldId = 3;

// Format id and template kind of the format word as written.
constexpr uint32_t kFormatIdMask = 0xFFFF;
// A template word carries the template kind in its upper 16 bits and the format id in its lower
// 16. Kind 2 with format 30 gives 2 * 65536 + 30 = 131102.
constexpr int kTemplateKindShift = 16;
constexpr int32_t kWrittenProjectFormat = 29;
constexpr int32_t kWrittenTemplateFormat = 30;
// A format id divided by 4 leaves the remainder 2 for a template: 30 % 4 is 2, while 29 % 4 is 1.
constexpr int32_t kFormatGenerations = 4;
constexpr int32_t kTemplateGeneration = 2;

// The cached types presented at the front, in order, and those presented later.
constexpr int32_t kFrontCachedTypes[] = {
    kTypePictureUrl, kTypePictureFmt, kTypeAmountFmt,   kTypeMoneyFmt, kTypeArrowFmt,
    kTypeLineFmt,    kTypeLogFont,    kTypeTextFmt,     kTypeBckFmt,   kTypeBoxFmt,
    kTypeShadow,     kTypeSpacingFmt, kTypeSubChartFmt,
};

// Copies the entries as counted pointers, so a caller can go through them while the calls it makes
// add to or remove from the list itself.
std::vector<XPtr<CDataUnknown>> Snapshot(const CIdList<CDataUnknown>& list)
{
    return {list.Items().begin(), list.Items().end()};
}

std::vector<XPtr<CDataUnknown>> Snapshot(const CIdMap<CDataUnknown>& map)
{
    std::vector<XPtr<CDataUnknown>> items;
    items.reserve(map.size());
    for (const auto& [id, item] : map) {
        items.emplace_back(item);
    }
    return items;
}

// A profile whose kind is the composite kind.
bool IsCompositeProfile(CDataUnknown& profile)
{
    // The mask asks for the kind alone and is tested again after the call, so a profile that
    // leaves its kind unset counts as not composite.
    CProfileStyle style(CProfileStyle::kMaskProfileKind);
    return GetTypedStyle(profile, style, kPropProfileStyle, 0) &&
           (style.mask & CProfileStyle::kMaskProfileKind) &&
           style.profileKind == CProfileStyle::kProfileComposite;
}

// Groups whose expression refers to the field definition with id 3 stay out of old files; an
// expression over the whole record refers to every field definition.
bool PassesOldVersionGroupTest(CDataUnknown& group, bool projectHasExcludedField)
{
    CExpGroupStyle style(CExpGroupStyle::kMaskCriteria);
    if (!GetTypedStyle(group, style, kPropExpGroupStyle, 0) || !style.criteria) {
        // A group without a readable expression cannot refer to field definition 3, so it passes.
        return true;
    }
    XPtr<XIterator> fields;
    // True means the expression covers the whole record. There is then nothing to go through, and
    // the answer depends only on whether the project has a field definition 3.
    if (style.criteria->GetReferencedFields(fields)) {
        return !projectHasExcludedField;
    }
    XPtr<XObj> next;
    while (fields && fields->Next(next)) {
        XChFieldDef* field = next ? next->AsFieldDef() : nullptr;
        if (field && field->GetId() == kOldVersionExcludedFieldId) {
            return false;
        }
        // Next fills this pointer again on the following pass, so the reference from this pass is
        // let go first.
        next.ResetObjectPtr();
    }
    return true;
}

}  // namespace

// What value and extra mean depends on the property: extra is a byte count for the flags, blob and
// key, and a type code for the structure codes. A null value leaves numbers and dates as they are,
// but empties the blob and the key and clears the linked field and the main sub-chart. The answer
// is 0 in every case, also for an unknown id or an ignored value.
int32_t CProject::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kPropHighestId:
            if (value) {
                m_highestProjectId = LoadValue<int32_t>(value);
            }
            break;
        case kPropFormatWord:
            if (value) {
                m_formatWord = LoadValue<int32_t>(value);
            }
            break;
        case kPropLastPrinted:
            if (value) {
                m_value1 = LoadValue<double>(value);
                // The notice goes out even when the date is the same as before. None of the dates
                // is passed to the recorder, so setting one adds no undo record here.
                NotifyChanged(this, kChangedDates);
            }
            break;
        case kPropCreated:
            // The creation date is only taken while a file is read.
            if (value && IsRecordingSuspended()) {
                m_value0 = LoadValue<double>(value);
                NotifyChanged(this, kChangedDates);
            }
            break;
        case kPropModified:
            if (value) {
                m_value2 = LoadValue<double>(value);
                NotifyChanged(this, kChangedDates);
            }
            break;
        case kPropSetFlags:
            // Fewer than two bytes are ignored as a whole, so one flag is never set without the
            // other. Any byte other than 0 counts as set.
            if (value && extra >= kSetFlagsLength) {
                const auto* bytes = static_cast<const uint8_t*>(value);
                m_value1Set = bytes[0] != 0;
                m_value2Set = bytes[1] != 0;
                NotifyChanged(this, kChangedDates);
            }
            break;
        case kPropBlob: {
            // No bytes, a count of 0 or a negative count all mean an empty blob.
            const int32_t count = value && extra > 0 ? extra : 0;
            const QByteArray& stored = m_blob.Bytes();
            const auto storedCount = static_cast<int32_t>(stored.size());
            // The bytes are compared only when both counts agree and are above 0, so memcmp never
            // gets a null value. Setting an empty blob to empty again counts as the same and
            // records nothing.
            const bool same = count == storedCount &&
                              (count == 0 || std::memcmp(stored.constData(), value,
                                                         static_cast<size_t>(count)) == 0);
            if (same) {
                break;
            }
            // Recorded before the assignment, while m_blob still holds the old bytes. An empty
            // side is passed as null with length 0.
            RecordValueChange(this, kPropBlob, storedCount > 0 ? stored.constData() : nullptr,
                              count > 0 ? value : nullptr, storedCount, count);
            m_blob = XVariant::InitBytes(count, count > 0 ? value : nullptr);
            break;
        }
        case kPropProtectionKey: {
            // The key stays in wiped memory only, so it is neither recorded nor compared.
            const auto* bytes = static_cast<const uint8_t*>(value);
            // A null value or a length of 0 or less replaces the key with an empty one.
            m_protectionKey = qvplatform::CSecretBytes(
                bytes && extra > 0 ? std::vector<uint8_t>(bytes, bytes + extra)
                                   : std::vector<uint8_t>());
            break;
        }
        case kPropLinkedFieldDef: {
            XPtr<CDataUnknown> field;
            if (value) {
                // An id that is not found leaves field null, which clears the link just as a null
                // value does.
                FindObject(kTypeFieldDef, LoadValue<int32_t>(value), &field);
            }
            XPtr<CDataUnknown>& linked = m_linkedFieldDefs[kLinkedThird - kLinkedFirst];
            if (linked.Get() == field.Get()) {
                break;
            }
            // Must come before the assignment below: linked still names the old field definition
            // here, and the move empties field.
            RecordReferenceChange(this, kPropLinkedFieldDef, linked.Get(), field.Get());
            linked = std::move(field);
            NotifyChanged(this, kChangedLinkedField);
            break;
        }
        case kStructureLinkObject:
            // Here value is the sub-chart itself, not the address of an id. Null leaves the
            // project without a main sub-chart.
            if (extra == kTypeSubChart) {
                SetMainSubChart(static_cast<CDataUnknown*>(const_cast<void*>(value)));
            }
            break;
        case kPropForwardToDesigns:
            for (auto* list : {&m_easyDesigns, &m_boxDesigns, &m_scenarios}) {
                // Each list is copied before its items are called, so an item may change the list
                // while it handles the property.
                for (const XPtr<CDataUnknown>& item : Snapshot(*list)) {
                    item->SetPropertyById(propertyId, value, extra);
                }
            }
            break;
        case kStructureAfter:
        case kStructureBefore: {
            if (!value) {
                break;
            }
            const auto* pair = static_cast<const SObjectPair*>(value);
            // Field definitions have an order of their own, apart from the lists, and take a
            // separate path. Authors are never moved, and a type without a list is ignored.
            if (extra == kTypeFieldDef) {
                MoveInFieldOrder(pair->object, pair->reference, propertyId);
            } else if (CIdList<CDataUnknown>* list = extra == kTypeIndex    ? &m_indexes
                                                     : extra == kTypeAuthor ? nullptr
                                                                            : ListOf(extra)) {
                MoveInList(*list, pair->object, pair->reference, propertyId);
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

void CProject::SetMainSubChart(CDataUnknown* subChart)
{
    if (m_mainSubChart.Get() == subChart) {
        return;
    }
    // Keeps the old sub-chart alive while the change is recorded and the member is replaced.
    XPtr<CDataUnknown> old = m_mainSubChart;
    RecordReferenceChange(this, kStructureLinkObject, old.Get(), subChart);
    m_mainSubChart = XPtr<CDataUnknown>(subChart);
    // Suspended recording holds back only this notice. The reference change above is handed to the
    // recorder either way.
    if (!IsRecordingSuspended()) {
        NotifyChanged(this, kChangedMainSubChart);
    }
}

void CProject::RecordMove(CDataUnknown* object, int32_t code, CDataUnknown* neighbour,
                          CDataUnknown* previous)
{
    // The neighbour now asked for counts as the new reference and the one from the former place as
    // the old. This call takes the new one first, the reverse of RecordReferenceChange.
    RecordReferenceChangeNewFirst(object, code, neighbour, previous);
    NotifyChanged(object, kChangedPlace);
}

void CProject::MoveInFieldOrder(CDataUnknown* object, CDataUnknown* neighbour, int32_t code)
{
    if (!object || !m_fieldOrder.Holds(object)) {
        return;
    }
    // The object leaves the order before it is put back, and this reference keeps it alive in
    // between.
    XPtr<CDataUnknown> hold(object);
    // A field definition moves even when it already stands where asked.
    XPtr<CDataUnknown> previous(m_fieldOrder.Prev(object));
    // The former predecessor has to be read before this removal. Moving C behind A in A, B, C
    // notes B as the predecessor, leaves A, B and ends as A, C, B.
    m_fieldOrder.Remove(object);
    // Any code other than kStructureAfter is treated as a move in front of the neighbour.
    if (code != kStructureAfter) {
        m_fieldOrder.InsertBefore(object, neighbour);
    } else if (neighbour && !m_fieldOrder.Holds(neighbour)) {
        // Behind a neighbour that is not listed means at the end.
        m_fieldOrder.Append(object);
    } else {
        // A null neighbour also ends up here and is passed on as it is.
        m_fieldOrder.InsertAfter(object, neighbour);
    }
    RecordMove(object, code, neighbour, previous.Get());
    // The linked fields are chosen from the new order, so this has to follow the insertion.
    if (m_mode == kModeRelinkOnMove) {
        SelectLinkedFieldDefs();
    }
}

// Answers for a single group what AcceptAction asks of each group when it presents the project to
// a version older than 7. A null group does not pass.
bool CProject::IsRefGroupOldFormat(CDataUnknown* group)
{
    return group &&
           PassesOldVersionGroupTest(*group, m_fieldDefs.count(kOldVersionExcludedFieldId) != 0);
}

// Returns the mode that was set before, also when nothing changes. Going from 0 to 3 runs the
// three commands, going from 3 to 0 applies the chart's design, and going from 1 to 2 only stores
// the number.
int32_t CProject::SetMode(int32_t mode)
{
    const int32_t old = m_mode;
    if (mode == old) {
        return old;
    }
    if (mode == kModeWithoutDefinitions) {
        // One scope spans the commands for all three lists. They run while m_mode still has the
        // old value, since it is set only afterwards.
        CDoingScope doing(this);
        for (void (CProject::*list)(XPtr<XIterator>*) :
             {&CProject::GetProfiles, &CProject::GetIndexes, &CProject::GetReports}) {
            XPtr<XIterator> all;
            (this->*list)(&all);
            if (all) {
                ExecuteCommand(XCommand::InitKind4ForObject(all.Get()));
            }
        }
    }
    m_mode = mode;
    XPtr<XChSubChart> mainSubChart;
    // Only leaving mode 3 gets this far, and the new mode is already in force when the design is
    // applied. Without a main sub-chart or a chart the step is skipped.
    if (old == kModeWithoutDefinitions && GetMainSubChart(&mainSubChart) && mainSubChart) {
        XPtr<XChart> chart;
        if (mainSubChart->GetChart(&chart) && chart) {
            CDoingScope doing(this);
            chart->ApplyDesignFromRoot();
        }
    }
    return old;
}

void CProject::MoveInList(CIdList<CDataUnknown>& list, CDataUnknown* object,
                          CDataUnknown* neighbour, int32_t code)
{
    XPtr<CDataUnknown> hold(object);
    XPtr<CDataUnknown> previous;
    const bool moved = code == kStructureAfter
                           ? ywx::MoveAfter(list, object, neighbour, &previous)
                           : ywx::MoveBefore(list, object, neighbour, &previous);
    // Nothing is recorded or announced when the helper reports no move. MoveInFieldOrder differs:
    // it records every move of a listed field definition.
    if (moved) {
        RecordMove(object, code, neighbour, previous.Get());
    }
}

// Presents the properties first, closes them with an end mark, then presents the children in a
// fixed order that depends on the file version asked for. Numbers and flags are handed over as
// local copies, so an action that writes through a pointer does not reach the members. For version
// 7 the criteria, all groups, composite profiles and indexes -2 and -1 are included, but not the
// summaries, index -3, tracking or clampings.
void CProject::AcceptAction(XAction& action)
{
    // An action that names no version gets the current format.
    const int32_t* asked = action.GetFormatVersion();
    const int32_t version = asked ? *asked : kFormatVersionCurrent;

    int32_t highestId = m_highestProjectId;
    action.OnProperty(kPropHighestId, &highestId, 0);
    // The lower half is read as a signed 16-bit number, so an id of 0x8000 or more turns negative
    // and fails the test for a template.
    const int32_t formatId =
        static_cast<int16_t>(static_cast<uint32_t>(m_formatWord) & kFormatIdMask);
    int32_t formatWord = kWrittenProjectFormat;
    // The stored id only decides between the two kinds; the id written is fixed. A stored 26
    // leaves 2 and is written as template format 30, while a stored 25 leaves 1 and is written as
    // 29.
    if (formatId > 0 && formatId % kFormatGenerations == kTemplateGeneration) {
        formatWord = static_cast<int32_t>(
            ((static_cast<uint32_t>(GetTemplateKind()) & kFormatIdMask) << kTemplateKindShift) |
            static_cast<uint32_t>(kWrittenTemplateFormat));
    }
    action.OnProperty(kPropFormatWord, &formatWord, 0);
    const QString build = BuildTextOf(kBuildNumber);
    // The length counts UTF-16 units, not bytes. The text belongs to build, which lives until the
    // method ends.
    action.OnProperty(kPropBuildText, build.utf16(), static_cast<int32_t>(build.size()));
    // The members are not numbered in this order: m_value0 is the creation date, m_value1 the last
    // printing and m_value2 the last change.
    double lastPrinted = m_value1;
    double created = m_value0;
    double modified = m_value2;
    action.OnProperty(kPropLastPrinted, &lastPrinted, 0);
    action.OnProperty(kPropCreated, &created, 0);
    action.OnProperty(kPropModified, &modified, 0);
    // The same two-byte layout that SetPropertyById reads: the flag of m_value1 first, then that
    // of m_value2.
    const uint8_t setFlags[kSetFlagsLength] = {static_cast<uint8_t>(m_value1Set ? 1 : 0),
                                               static_cast<uint8_t>(m_value2Set ? 1 : 0)};
    action.OnProperty(kPropSetFlags, setFlags, kSetFlagsLength);
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);

    // The children are taken first: an action may change the containers it is shown.
    std::vector<XPtr<CDataUnknown>> children;
    auto addAll = [&](std::vector<XPtr<CDataUnknown>> items) {
        std::move(items.begin(), items.end(), std::back_inserter(children));
    };
    auto addCached = [&](int32_t typeCode) {
        XPtr<XIterator> records;
        GetCachedRecords(typeCode, records);
        XPtr<XObj> next;
        while (records && records->Next(next)) {
            children.emplace_back(next ? next->AsDataObject() : nullptr);
            next.ResetObjectPtr();
        }
    };
    // The member is added without a null test, so an empty one reaches the action as a null child.
    auto addSingle = [&](const XPtr<CDataUnknown>& member) { children.push_back(member); };

    addAll(Snapshot(m_authors));
    // A marked save leaves out the cached records, both here and in the later batch.
    if (!m_markedSave) {
        for (int32_t type : kFrontCachedTypes) {
            addCached(type);
        }
    }
    if (version >= kFormatVersion6) {
        addAll(Snapshot(m_constants));
    }
    // Taken from the order list and not from m_fieldDefs, so the action sees the field definitions
    // in the project's order.
    addAll(Snapshot(m_fieldOrder));
    if (version >= kFormatVersion7) {
        addAll(Snapshot(m_criteria));
        addAll(Snapshot(m_groups));
    } else {
        // Versions before 7 get no criteria, and only those groups that pass the test. The lookup
        // is made once for all groups.
        const bool hasExcluded = m_fieldDefs.count(kOldVersionExcludedFieldId) != 0;
        for (const XPtr<CDataUnknown>& group : Snapshot(m_groups)) {
            if (PassesOldVersionGroupTest(*group, hasExcluded)) {
                children.push_back(group);
            }
        }
    }
    // Composite profiles are held back until the plain ones are in. With P1 composite, P2 plain
    // and P3 composite the order is P2, P1, P3; before version 7 only P2 is presented.
    std::vector<XPtr<CDataUnknown>> composites;
    for (const XPtr<CDataUnknown>& profile : Snapshot(m_profiles)) {
        if (IsCompositeProfile(*profile)) {
            composites.push_back(profile);
        } else {
            children.push_back(profile);
        }
    }
    if (version >= kFormatVersion7) {
        addAll(std::move(composites));
    }
    addAll(Snapshot(m_reports));
    // Each built-in index has its own lowest version: 7 for -2, 6 for -1 and 10 for -3. They stand
    // before the project's other indexes, with the summaries in between.
    if (version >= kFormatVersion7) {
        addSingle(*BuiltInIndex(kIndexSecond));
    }
    if (version >= kFormatVersion6) {
        addSingle(*BuiltInIndex(kIndexFirst));
    }
    if (version >= kFormatVersion8) {
        addAll(Snapshot(m_summaries));
    }
    if (version >= kFormatVersion10) {
        addSingle(*BuiltInIndex(kIndexThird));
    }
    addAll(Snapshot(m_indexes));
    if (!m_markedSave) {
        addCached(kTypeBoxLayout);
        if (version >= kFormatVersion6) {
            addCached(kTypeL6Root);
        }
    }
    addSingle(m_fieldCtgDefaults);
    addSingle(m_drawingDefaults);
    addAll(Snapshot(m_easyDesigns));
    addAll(Snapshot(m_boxDesigns));
    addAll(Snapshot(m_scenarios));
    if (version >= kFormatVersion8) {
        addSingle(m_tracking);
    }
    if (version >= kFormatVersion9) {
        addAll(Snapshot(m_clampings));
    }
    for (const auto& [key, option] : m_options) {
        children.emplace_back(option);
    }
    // The vector holds a reference to each child, so one that an earlier call removes from the
    // project is still valid when its turn comes.
    for (const XPtr<CDataUnknown>& child : children) {
        action.OnChild(child.Get());
    }
}

void CProject::OnObjectCreated(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    switch (object->GetTypeCode()) {
        case kTypeSubChart:
            // Only the first sub-chart becomes the main one by itself. Going through
            // SetPropertyById gives the change the same recording and notice as any other.
            if (!m_mainSubChart) {
                SetPropertyById(kStructureLinkObject, object, kTypeSubChart);
            }
            break;
        case kTypeFieldDef:
            for (int32_t id : {kIndexThird, kIndexSecond, kIndexFirst}) {
                if (XPtr<CDataUnknown> index = *BuiltInIndex(id)) {
                    index->OnObjectCreated(object);
                }
            }
            break;
        case kTypeCriteria: {
            // Every criteria has its expression group of the same id. The default content of
            // a project that is still attaching makes its group itself.
            if ((GetStateWord() & kStateAttached) && !m_groups.FindById(object->GetId())) {
                CreateObject(this, kTypeRefGroup, object->GetId(), nullptr);
            }
            // The clampings are told after the group has been made, so they can already find it.
            for (const XPtr<CDataUnknown>& clamping : Snapshot(m_clampings)) {
                clamping->OnObjectCreated(object);
            }
            break;
        }
        default:
            break;
    }
}

void CProject::OnObjectDeleted(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    switch (object->GetTypeCode()) {
        case kTypeSubChart: {
            // Deleting any other sub-chart leaves the main one as it is.
            if (m_mainSubChart.Get() != object) {
                break;
            }
            // The sub-chart with the lowest storage key becomes the main one.
            CDataUnknown* next = nullptr;
            int64_t nextKey = 0;
            for (const auto& [key, registered] : m_storageKeys) {
                // Sub-charts carry project-wide storage numbers: their keys have the
                // project's type in the high half.
                const auto keyType = static_cast<int32_t>(key >> 32);
                if (keyType != kTypeSubChart && keyType != kTypeProject) {
                    continue;
                }
                CDataUnknown* candidate = registered ? registered->AsDataObject() : nullptr;
                // The deleted sub-chart may still be registered at this point, so it is passed
                // over explicitly.
                if (!candidate || candidate == object ||
                    candidate->GetTypeCode() != kTypeSubChart) {
                    continue;
                }
                // Whole keys are compared, so the type in the high half outweighs the number in
                // the low half. Between two keys of the same type, number 5 wins over 9.
                if (!next || key < nextKey) {
                    next = candidate;
                    nextKey = key;
                }
            }
            // With no other sub-chart left, next is null and the project ends up without a main
            // one.
            SetPropertyById(kStructureLinkObject, next, kTypeSubChart);
            break;
        }
        case kTypeFieldDef: {
            for (int32_t id : {kIndexSecond, kIndexThird, kIndexFirst}) {
                if (XPtr<CDataUnknown> index = *BuiltInIndex(id)) {
                    index->OnObjectDeleted(object);
                }
            }
            XPtr<CDataUnknown> clamping;
            // A clamping shares the id of its field definition: deleting field definition 7 also
            // removes clamping 7.
            if (FindObject(kTypeClamping, object->GetId(), &clamping) && clamping) {
                RemoveObject(clamping.Get());
            }
            break;
        }
        case kTypeCriteria: {
            // The clampings hear of the deletion while the group of the same id still exists; it
            // is removed after them.
            for (const XPtr<CDataUnknown>& clamping : Snapshot(m_clampings)) {
                clamping->OnObjectDeleted(object);
            }
            XPtr<CDataUnknown> group;
            if (FindObject(kTypeRefGroup, object->GetId(), &group) && group) {
                RemoveObject(group.Get());
            }
            break;
        }
        default:
            break;
    }
}

// Gathers all receivers first and calls them afterwards, so a receiver that changes the project's
// lists neither disturbs the round nor frees one still waiting. The three switches cover field
// definitions, groups and reports; the other receivers are told every time.
void CProject::RelayFieldNotice(bool toFieldDefs, bool toGroups, bool toReports,
                                const std::function<void(CDataUnknown&)>& notice)
{
    // Easy designs are never told.
    std::vector<XPtr<CDataUnknown>> receivers;
    auto add = [&](std::vector<XPtr<CDataUnknown>> items) {
        std::move(items.begin(), items.end(), std::back_inserter(receivers));
    };
    if (toFieldDefs) {
        add(Snapshot(m_fieldOrder));
    }
    add(Snapshot(m_boxDesigns));
    if (toGroups) {
        add(Snapshot(m_groups));
    }
    add(Snapshot(m_profiles));
    if (toReports) {
        add(Snapshot(m_reports));
    }
    for (int32_t id : {kIndexSecond, kIndexThird, kIndexFirst}) {
        // The notice below dereferences each receiver, so a built-in index that does not exist is
        // left out.
        if (*BuiltInIndex(id)) {
            receivers.push_back(*BuiltInIndex(id));
        }
    }
    add(Snapshot(m_indexes));
    add(Snapshot(m_summaries));
    add(Snapshot(m_scenarios));
    for (const XPtr<CDataUnknown>& receiver : receivers) {
        notice(*receiver);
    }
}

void CProject::OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord)
{
    RelayFieldNotice(true, true, true, [&](CDataUnknown& receiver) {
        receiver.OnFieldWordChanging(fieldDef, newWord);
    });
}

void CProject::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    // Groups and reports hear of a new word only beforehand, through OnFieldWordChanging.
    RelayFieldNotice(true, false, false, [&](CDataUnknown& receiver) {
        receiver.OnFieldWordChanged(fieldDef, oldWord);
    });
}

void CProject::OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newType)
{
    RelayFieldNotice(true, true, true, [&](CDataUnknown& receiver) {
        receiver.OnFieldTypeChanging(fieldDef, newType);
    });
}

void CProject::OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldType)
{
    RelayFieldNotice(true, true, true, [&](CDataUnknown& receiver) {
        receiver.OnFieldTypeChanged(fieldDef, oldType);
    });
}

void CProject::OnFieldFlagChanging(XChFieldDef* fieldDef)
{
    // Field definitions are left out of both flag notices, unlike those for the word and the type.
    RelayFieldNotice(false, true, true,
                     [&](CDataUnknown& receiver) { receiver.OnFieldFlagChanging(fieldDef); });
}

void CProject::OnFieldFlagChanged(XChFieldDef* fieldDef)
{
    RelayFieldNotice(false, true, true,
                     [&](CDataUnknown& receiver) { receiver.OnFieldFlagChanged(fieldDef); });
}

void CProject::OnResurrect(int32_t value, std::shared_ptr<CUndoBuf> buffer)
{
    // Only scenarios are told, and each call gets its own share in the buffer.
    for (const XPtr<CDataUnknown>& scenario : Snapshot(m_scenarios)) {
        scenario->OnResurrect(value, buffer);
    }
}

bool GetProjectDate(XProject& project, int32_t which, double& out)
{
    constexpr int32_t kCreated = 0;
    constexpr int32_t kLastModified = 2;
    // Numbers 0 to 2 are answered by the project, including whether there is a value. Any other
    // number gives the current day and succeeds.
    if (which >= kCreated && which <= kLastModified) {
        return project.GetValue(which, &out);
    }
    // The whole part of an OLE date counts days and the fraction is the time of day, so 45000.75
    // becomes 45000.
    out = std::floor(qvplatform::CurrentOleDate());
    return true;
}

}  // namespace ywx
