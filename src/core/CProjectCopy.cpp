// The brackets a project puts around a copy into it, and the repairs at its end of what a raw
// property copy leaves wrong.

#include <QSet>
#include <QStringList>
#include <vector>

#include "core/CProject.h"
#include "core/HiddenReportKeys.h"
#include "core/StructureValues.h"
#include "core/TypedLookups.h"
#include "core/XCommand.h"
#include "core/XProjectHost.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/XChScenario.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "reports/ReportProperties.h"
#include "styles/CBoxStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/CReportStyle.h"
#include "styles/EXProperty.h"
#include "styles/IL6RootCopy.h"
#include "styles/XPropT.h"
#include "undo/XChTracking.h"

namespace ywx {

namespace {

// The option that names the field definition to link the project to after a copy.
constexpr int32_t kOptionLinkedFieldDef = 1199;
// Format generations: project formats are 1 modulo 4; older generations mark their field
// definitions.
constexpr int32_t kFormatGenerations = 4;
// This is a remainder, not a generation: the scenario case of EndCopy compares it with the format
// id modulo 4, so format 26 is a template (26 % 4 = 2) while 25, 27 and 28 are not.
constexpr int32_t kTemplateGeneration = 2;
// Compared with the result of FormatGeneration, which has the form 4k + 1. Format 28 comes down to
// 25 and is left unmarked, while format 24 comes down to 21 and has its field definitions marked.
constexpr int32_t kFirstMarkedGeneration = 25;
constexpr uint32_t kOldGenerationFieldMask =
    CFieldDefStyle::kMaskFlag0400 | CFieldDefStyle::kMaskFlag0800;
// Mask and flags go together: the mask selects the two bits to be written and the flags give both
// of them the value set, so a change to one constant needs the same change in the other.
constexpr uint32_t kOldGenerationFieldFlags = CFieldDefStyle::kFlag0400 | CFieldDefStyle::kFlag0800;
// Bit of a field definition's type word that keeps its clamping through a copy.
constexpr uint32_t kFieldKeepsClamping = 0x40000;
// Value kind of picture fields, which never fill an empty built-in index.
constexpr int32_t kValueKindPicture = 5;

// The built-in indexes a copy fills when they are empty.
constexpr int32_t kIndexSecond = -2;
// Built-in indexes have negative ids. EndCopyOfProject passes both ids to BuiltInIndex once the
// indexes have been filled.
constexpr int32_t kIndexThird = -3;

// The generation of a format id: 2, 3 and 0 modulo 4 count as the project format before them.
int32_t FormatGeneration(int32_t formatId)
{
    // The second modulo keeps the remainder within 0 to 3 when the id is zero or negative, because
    // C++ lets % return a negative value. For id 27, 26 % 4 is 2 and the result is 25; for id 0,
    // -1 becomes 3 and the result is -3.
    const int32_t rest =
        ((formatId - 1) % kFormatGenerations + kFormatGenerations) % kFormatGenerations;
    return formatId - rest;
}

// Creates a style property of the given kind and returns it together with a typed view of the same
// object. The view is a plain pointer that owns nothing, so it may be used only while the returned
// pointer is held. Callers test just the returned pointer, which is empty whenever the view is
// null.
template <class T>
XPtr<XProperty> MakeStyle(int32_t kind, uint32_t mask, T*& record)
{
    XPtr<XProperty> property;
    auto* typed =
        CreateProperty(&property, kind) ? dynamic_cast<XPropT<T>*>(property.Get()) : nullptr;
    // Assigned before the test, so that a failed creation or a kind that does not match T leaves
    // the caller with null and not an old pointer.
    record = typed;
    if (!typed) {
        return {};
    }
    // The mask names the fields the style will carry. Callers still have to fill in those fields
    // before they apply it.
    typed->SetMask(mask);
    return property;
}

// Returns a list of its own, with a reference to each child, so a caller can remove or change
// objects while it walks the result. Entries that are not data objects are left out, and an owner
// without an iterator gives an empty list.
std::vector<XPtr<CDataUnknown>> ChildrenOf(CDataUnknown& owner, int32_t typeCode)
{
    std::vector<XPtr<CDataUnknown>> out;
    XPtr<XIterator> children;
    owner.GetObjects(typeCode, &children);
    XPtr<XObj> next;
    while (children && children->Next(next)) {
        if (CDataUnknown* child = next ? next->AsDataObject() : nullptr) {
            out.emplace_back(child);
        }
        next.ResetObjectPtr();
    }
    return out;
}

// Stops at the first child found, so it is cheaper than ChildrenOf when only presence matters.
bool HasChildOfType(CDataUnknown& owner, int32_t typeCode)
{
    XPtr<XIterator> children;
    owner.GetObjects(typeCode, &children);
    XPtr<XObj> next;
    return children && children->Next(next) && next;
}

// Does for a ready iterator what ChildrenOf does for an owner. A null iterator gives an empty
// list, so the position case can pass on whatever GetRecords left in its pointer.
std::vector<XPtr<CDataUnknown>> ObjectsOf(XIterator* iterator)
{
    std::vector<XPtr<CDataUnknown>> out;
    XPtr<XObj> next;
    while (iterator && iterator->Next(next)) {
        if (CDataUnknown* object = next ? next->AsDataObject() : nullptr) {
            out.emplace_back(object);
        }
        next.ResetObjectPtr();
    }
    return out;
}

// Callback for NotifyPathsWithCallback in RepairHierarchyLinks. The untyped pointer must be the
// address of a vector of exactly this type, as the cast cannot check it.
void CollectRecord(CDataUnknown* record, void* data)
{
    static_cast<std::vector<XPtr<CDataUnknown>>*>(data)->emplace_back(record);
}

}  // namespace

// Sets a chart, the tracking or a layout root to the state in which a raw copy may write to it.
// EndCopy must follow for the same object, or references stay pending and the modes stay switched
// on. Other types need no preparation and pass through.
void CProject::BeginCopy(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    switch (object->GetTypeCode()) {
        case kTypeChart:
            if (XPtr<XChart> chart = XPtr<XChart>::Cast(object)) {
                // With this flag cleared, the chart case of EndCopy applies the design from the
                // root, unless the copy itself has set the flag again by then.
                chart->SetChartFlags(chart->GetChartFlags() & ~XChart::kFlagDesignsApplied);
                chart->OpenPendingReferences();
            }
            break;
        case kTypeTracking:
            // The mode is switched on the project's own tracking object, not on the argument,
            // whose type code only selects the case. EndCopy switches it off in the same way.
            if (XChTracking* tracking = GetTrackingObject()) {
                tracking->SetReadFileMode(true);
            }
            break;
        case kTypeL6Root:
            if (XPtr<ywxl6::IL6RootCopy> root = XPtr<ywxl6::IL6RootCopy>::Cast(object)) {
                root->SetCopyMode(true);
            }
            break;
        default:
            break;
    }
}

void CProject::EndCopy(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    // Holds a reference for the whole switch, since the position case can remove the object from
    // the project while it is being handled.
    XPtr<CDataUnknown> hold(object);
    switch (object->GetTypeCode()) {
        case kTypeFieldDef:
            if (FormatGeneration(GetFormatId()) < kFirstMarkedGeneration) {
                CFieldDefStyle* style = nullptr;
                if (XPtr<XProperty> property =
                        MakeStyle(kPropFieldDefStyle, kOldGenerationFieldMask, style)) {
                    style->flags = kOldGenerationFieldFlags;
                    object->SetStyle(*property);
                }
            }
            break;
        case kTypeClampingItem:
        case kTypeRefGroup:
            // To the end of its owner's list, unless it is last already.
            if (CDataUnknown* owner = object->GetOwner()) {
                SObjectPair pair{object, nullptr};
                owner->SetPropertyById(kStructureBefore, &pair, object->GetTypeCode());
            }
            break;
        case kTypeProject:
            if (object == this) {
                EndCopyOfProject();
            }
            break;
        case kTypeRecord: {
            // An empty map means the copy brought no person assignments, so records keep both
            // their person and their unmapped flag as copied.
            if (m_copyIdMap.empty()) {
                break;
            }
            // The map leads from record id to person id. With the entry 12 to 40, record 12 gets
            // person 40 and a cleared unmapped flag; record 13, which has no entry, keeps its
            // person and has the flag set. The scenario case reads that flag later.
            auto it = m_copyIdMap.find(object->GetId());
            const bool found = it != m_copyIdMap.end();
            if (found) {
                const int32_t person = it->second;
                object->SetPropertyById(XChRecord::kPropPersonId, &person, 0);
            }
            if (XPtr<XChRecord> record = XPtr<XChRecord>::Cast(object)) {
                record->SetUnmappedFlag(!found);
            }
            break;
        }
        case kTypeChart:
            if (XPtr<XChart> chart = XPtr<XChart>::Cast(object)) {
                const uint32_t flags = chart->GetChartFlags();
                if ((flags & XChart::kFlagDesignsApplied) == 0) {
                    // The guard is lifted while the design is applied. The flags are then read
                    // afresh, so that changes made by the design survive, and the guard alone
                    // returns to its earlier value.
                    chart->SetChartFlags(flags & ~XChart::kFlagDesignGuard);
                    chart->ApplyDesignFromRoot();
                    chart->SetChartFlags((chart->GetChartFlags() & ~XChart::kFlagDesignGuard) |
                                         (flags & XChart::kFlagDesignGuard) |
                                         XChart::kFlagDesignsApplied);
                }
                // Done whether or not a design was applied, because BeginCopy opened the pending
                // references in either case.
                chart->ResolvePendingReferences();
            }
            break;
        case kTypePosition: {
            XPtr<XChPosition> position = XPtr<XChPosition>::Cast(object);
            if (!position) {
                break;
            }
            XPtr<XIterator> records;
            position->GetRecords(records);
            const std::vector<XPtr<CDataUnknown>> recordList = ObjectsOf(records.Get());
            // Read once before any rebuilding, so the choice of arrangement and the side chosen
            // for the box layout rest on the same state.
            const uint32_t state = position->GetStateWord(0);
            if (position->GetKindCode() == XChPosition::kKindRecordGroup) {
                if (recordList.empty()) {
                    // A group shows no record of its own: its members are what it holds, and
                    // one that still has members is kept, or a copy or an open would drop every
                    // group of the chart with the boxes inside it.
                    XChTracking* tracking = GetTrackingObject();
                    // The group goes only if it has no records, no child positions and no busy
                    // tracking. The break below also applies to a group that is kept, so a group
                    // without records never reaches RenewBoxLayout.
                    if (!HasChildOfType(*object, kTypePosition) &&
                        (!tracking || !tracking->IsBusy())) {
                        RemoveObject(object);
                    }
                    break;
                }
            } else if (state & XChPosition::kStateMultiRecord) {
                XPtr<XObj> current;
                position->GetCurrentRecord(&current);
                bool metPlain = false;
                // Marks copied records by their place relative to the first plain one. For the
                // list current, copied A, plain B, copied C, the current record is skipped, A is
                // marked as before the first plain record and C as after it. The current record is
                // skipped only in first place, and then it does not count as plain.
                for (size_t i = 0; i < recordList.size(); ++i) {
                    const XPtr<CDataUnknown>& record = recordList[i];
                    if (i == 0 && current && current->AsDataObject() == record.Get()) {
                        continue;
                    }
                    if ((record->GetStateBits() & XChRecord::kStateCopied) == 0) {
                        metPlain = true;
                        continue;
                    }
                    if (XPtr<XChRecord> typed = XPtr<XChRecord>::Cast(record.Root())) {
                        typed->MarkCopied(metPlain ? XChRecord::kFlagAfterFirstPlain
                                                   : XChRecord::kFlagBeforeFirstPlain);
                    }
                }
                position->RebuildMultiRecordArrangement();
            } else {
                position->RebuildSingleRecordArrangement();
            }
            position->RenewBoxLayout((state & XChPosition::kStateSecondSide)
                                         ? XChPosition::kSideSecond
                                         : XChPosition::kSideFirst);
            break;
        }
        case kTypeScenario: {
            XProjectHost* host = Host();
            XHostCapability* capability = host ? host->GetCapabilityIf() : nullptr;
            // Without a capability this is false, but the loop below then skips every record, so
            // no person is created or removed.
            const bool recording = capability && capability->IsChangeRecordingAvailable();
            const int32_t formatId = GetFormatId();
            const bool isTemplate =
                formatId > 0 && formatId % kFormatGenerations == kTemplateGeneration;
            XPtr<XChScenario> scenario = XPtr<XChScenario>::Cast(object);
            // Both loops run over lists made by ChildrenOf, so persons can be created and removed
            // inside them without disturbing the walk.
            for (const XPtr<CDataUnknown>& hierarchy : ChildrenOf(*object, kTypeHierarchy)) {
                for (const XPtr<CDataUnknown>& recordObject : ChildrenOf(*hierarchy, kTypeRecord)) {
                    XPtr<XChRecord> record = XPtr<XChRecord>::Cast(recordObject.Root());
                    if (!record || !capability) {
                        continue;
                    }
                    // Recording in a template gives records without a person a new one; no
                    // recording removes empty persons. Recording in any other format leaves the
                    // persons alone.
                    if (recording && isTemplate) {
                        // An empty map counts as mapped, so a copy without assignments still gets
                        // its persons. With a filled map, a record missing from it stays without
                        // one.
                        const bool mapped =
                            m_copyIdMap.empty() || m_copyIdMap.count(recordObject->GetId()) != 0;
                        if (!record->HasPerson() && !record->GetUnmappedFlag() && mapped &&
                            scenario) {
                            XPtr<XChPerson> created;
                            const int32_t person = scenario->CreatePerson(created);
                            // CreatePerson returning kNextFreeId is taken as no usable id, and the
                            // record is then left unassigned.
                            if (person != kNextFreeId) {
                                recordObject->SetPropertyById(XChRecord::kPropPersonId, &person, 0);
                            }
                        }
                    } else if (!recording) {
                        XPtr<CDataUnknown> person;
                        if (record->GetPersonObject(&person) && person) {
                            XPtr<XChPerson> typed = XPtr<XChPerson>::Cast(person.Root());
                            if (typed && typed->IsEmptyPerson()) {
                                RemoveObject(person.Get());
                            }
                        }
                    }
                }
            }
            // The assignments serve one scenario. Its records must have gone through EndCopy
            // before this point, since afterwards the record case finds an empty map and does
            // nothing.
            m_copyIdMap.clear();
            break;
        }
        case kTypeTracking:
            if (XChTracking* tracking = GetTrackingObject()) {
                tracking->SetReadFileMode(false);
            }
            break;
        case kTypeL6Root:
            if (XPtr<ywxl6::IL6RootCopy> root = XPtr<ywxl6::IL6RootCopy>::Cast(object)) {
                root->SetCopyMode(false);
            }
            break;
        default:
            break;
    }
}

namespace {

// Layouts read from older files carry separators between their rows and columns; each box
// design turns those of its layouts into borders in its own frame colour.
void ConvertLayoutSeparators(CProject& project)
{
    XPtr<XIterator> designs;
    project.GetBoxDesigns(&designs);
    XPtr<XObj> next;
    while (designs && designs->Next(next)) {
        CDataUnknown* design = next->AsDataObject();
        XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> frame(CBoxStyle::kMaskLineColor);
        XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> layouts(CL6PosStyle::kAllFieldsMask);
        // Both styles are needed: the layouts are what gets converted and the frame supplies the
        // colour. A design lacking either one is passed over.
        if (design && design->GetStyle(frame, 0) && design->GetStyle(layouts, 0)) {
            for (XPtr<ywxl6::ILSBoxLayout>* layout : {&layouts.boxLayout, &layouts.ownBoxLayout}) {
                if (XPtr<ywxl6::IL6RootCopy> root =
                        XPtr<ywxl6::IL6RootCopy>::Cast(layout->Root())) {
                    root->ConvertSeparatorsToBorders(&frame);
                }
            }
        }
        layouts.boxLayout.ResetObjectPtr();
        layouts.ownBoxLayout.ResetObjectPtr();
        next.ResetObjectPtr();
    }
}

}  // namespace

// Runs the repairs that need the whole project in place. The copy listener is called after the
// layouts, links, clampings and indexes are done, but before the listed reports are hidden.
void CProject::EndCopyOfProject()
{
    ConvertLayoutSeparators(*this);
    XVariant option;
    // The option works once: it is removed at the end of this block, so a later copy does not
    // repeat the linking unless the option is set again.
    if (GetOption(kOptionLinkedFieldDef, 0, option)) {
        CProjectStyle* projectStyle = nullptr;
        if (XPtr<XProperty> property =
                MakeStyle(kPropProjectStyle, CProjectStyle::kMaskLinkedFieldDef, projectStyle)) {
            projectStyle->linkedFieldDef = 0;
            XCommand command(kCmdApplyStyles);
            command.SetTarget(static_cast<XProject*>(this));
            command.SetValue(XVariant::InitObject(property.Get()));
            ExecuteCommand(std::move(command));
        }
        // Only an integer names a field definition.
        XPtr<CDataUnknown> named;
        if (option.Kind() == kVarInt) {
            FindObject(kTypeFieldDef, option.GetInt(), &named);
        }
        XChFieldDef* namedField = named ? named->AsFieldDef() : nullptr;
        // A formula field is not accepted as the link. It is then treated like an option that
        // names nothing.
        const bool useNamed = namedField && namedField->GetKind() != kFieldDefKindFormula;
        // An accepted field receives the third-link flag. Otherwise the definition now linked
        // third is taken instead and its flag is cleared, as the mask covers that one bit and the
        // value written is 0.
        XPtr<CDataUnknown> marked =
            useNamed ? named : m_linkedFieldDefs[kLinkedThird - kLinkedFirst];
        CFieldDefStyle* fieldStyle = nullptr;
        XPtr<XProperty> property =
            marked ? MakeStyle(kPropFieldDefStyle, CFieldDefStyle::kMaskFlagThirdLinked, fieldStyle)
                   : XPtr<XProperty>();
        if (property) {
            fieldStyle->flags =
                useNamed ? static_cast<uint32_t>(CFieldDefStyle::kFlagThirdLinked) : 0u;
            XCommand command(kCmdApplyStyles);
            command.SetTarget(marked.Root());
            command.SetValue(XVariant::InitObject(property.Get()));
            ExecuteCommand(std::move(command));
        }
        RemoveOption(kOptionLinkedFieldDef, 0);
    }

    // Walks a copy of the field order, so that removing objects in the loop cannot upset the
    // iteration.
    for (const XPtr<CDataUnknown>& field : std::vector<XPtr<CDataUnknown>>(
             m_fieldOrder.Items().begin(), m_fieldOrder.Items().end())) {
        XChFieldDef* definition = field->AsFieldDef();
        if (!definition || (definition->GetTypeWord() & kFieldKeepsClamping) != 0) {
            continue;
        }
        XPtr<CDataUnknown> clamping;
        // A clamping is looked up by the id of its field, so the two share one number under
        // different type codes.
        if (FindObject(kTypeClamping, field->GetId(), &clamping) && clamping) {
            RemoveObject(clamping.Get());
        }
    }

    XPtr<XChIndex> second;
    XPtr<XChIndex> third;
    // Both answers are taken before the calls below that pass true, so they describe the indexes
    // as the copy left them.
    const bool secondFilled = GetBuiltInIndex2(nullptr, false);
    const bool thirdFilled = GetBuiltInIndex3(nullptr, false);
    GetBuiltInIndex2(&second, true);
    GetBuiltInIndex3(&third, true);
    if (!secondFilled || !thirdFilled) {
        SelectLinkedFieldDefs();
        // The array counts from kLinkedFirst, so each slot is the link constant minus that base;
        // here the result is 0.
        const XPtr<CDataUnknown>& first = m_linkedFieldDefs[kLinkedFirst - kLinkedFirst];
        XChFieldDef* firstField = first ? first->AsFieldDef() : nullptr;
        if (firstField && firstField->GetBaseType() != kValueKindPicture) {
            // Each index is judged separately: one that already had content is left as it is, even
            // if the other gets the first linked field.
            if (!secondFilled && second) {
                second->CreateItem(nullptr, first->GetId(), nullptr);
            }
            if (!thirdFilled && third) {
                third->CreateItem(nullptr, first->GetId(), nullptr);
            }
        }
    }
    // Comes after the filling, so the removal of empty items sees the final content of both
    // indexes.
    DeleteEmptyItems(BuiltInIndex(kIndexSecond)->Get());
    DeleteEmptyItems(BuiltInIndex(kIndexThird)->Get());
    RepairHierarchyLinks();
    if (XProjectHost* host = Host()) {
        if (XCopyListener* listener = host->GetCopyListener()) {
            listener->OnProjectCopied(static_cast<XProject*>(this));
        }
    }
    HideListedReports();
}

// Accepts null and objects that are not an index, and does nothing for them, so callers need not
// test what they pass.
void CProject::DeleteEmptyItems(CDataUnknown* owner)
{
    XPtr<XChIndex> index = owner ? XPtr<XChIndex>::Cast(owner) : XPtr<XChIndex>();
    if (!index) {
        return;
    }
    std::vector<XPtr<XObj>> items;
    // The empty items are gathered first and deleted afterwards, each by its own command, so the
    // index is not changed while it is being searched.
    index->GetEmptyItems(items);
    for (const XPtr<XObj>& item : items) {
        XCommand command(kCmdDeleteObjects);
        command.SetTarget(item.Get());
        ExecuteCommand(std::move(command));
    }
}

void CProject::RepairHierarchyLinks()
{
    static constexpr int32_t kRecordsPath[] = {kTypeScenario, kTypeHierarchy, kTypeRecord};
    std::vector<XPtr<CDataUnknown>> records;
    // Collects the records along the path from scenario through hierarchy to record before any
    // repair, because a repair can end in the removal of an object.
    NotifyPathsWithCallback(kRecordsPath, &CollectRecord, &records);
    for (const XPtr<CDataUnknown>& recordObject : records) {
        XPtr<XChRecord> record = XPtr<XChRecord>::Cast(recordObject.Root());
        if (!record || record->GetRecordKind() == XChRecord::kKindNoLinks) {
            continue;
        }
        XPtr<CDataUnknown> replaced;
        // RepairLinkList hands back the object it replaced. That object is removed here only if
        // the call succeeded and returned one.
        if (record->RepairLinkList(&replaced) && replaced) {
            RemoveObject(replaced.Get());
        }
    }
}

void CProject::HideListedReports()
{
    CProjectStyle style(CProjectStyle::kMaskHiddenReports);
    // The mask is tested again after the call, because a style can be returned without the
    // requested field being present.
    if (!GetProjectStyle(style) || (style.mask & CProjectStyle::kMaskHiddenReports) == 0) {
        return;
    }
    QString list;
    if (!style.hiddenReports.GetString(list) || list.isEmpty()) {
        return;
    }
    const QSet<QString> keys = HiddenReportKeys(list);
    if (keys.isEmpty()) {
        return;
    }
    // Only reports whose text is among the keys are changed. The others keep their hidden state,
    // so a report already hidden is not shown again by a list that omits it.
    for (const XPtr<CDataUnknown>& report :
         std::vector<XPtr<CDataUnknown>>(m_reports.Items().begin(), m_reports.Items().end())) {
        CReportStyle reportStyle(CReportStyle::kMaskReportText);
        QString key;
        // The text must equal a key exactly, including upper and lower case, since the set
        // compares whole QStrings.
        if (!GetTypedStyle(*report, reportStyle, kPropReportStyle, 0) ||
            (reportStyle.mask & CReportStyle::kMaskReportText) == 0 ||
            !reportStyle.reportText.GetString(key) || !keys.contains(key)) {
            continue;
        }
        // A named byte is needed because the property is passed by address.
        const uint8_t hidden = kReportHidden;
        report->SetPropertyById(kReportPropHidden, &hidden, 0);
    }
}

}  // namespace ywx
