/*
 * Carries out a project's edit commands: ExecuteCommand asks AcceptsCommand first, pins the
 * project and passes the command to one handler chosen by its kind. An editing handler typically
 * turns the target into a list with ItemsOrSelf, opens an edit with BeginDoing, works through the
 * objects and closes with EndDoing. The last error is the state they share: a failure set by one
 * step stops the rest of the loop and blocks later commands until it is cleared. SetNameOf,
 * SetHeldName, ApplyStyleTo and ApplyHeldStyle reach the same per-object work for a single object
 * without building a command, and open no edit of their own when one is already open.
 */
#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

#include "core/CProject.h"
#include "core/ExactCast.h"
#include "core/StructureValues.h"
#include "core/TypeCodes.h"
#include "core/TypedLookups.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XNotify.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "model/CAuxFmt.h"
#include "model/CAuxLine.h"
#include "model/CPosition.h"
#include "model/XChartUpdate.h"
#include "storage/FileResult.h"
#include "storage/XAccessFilter.h"
#include "storage/XSerializerRegistry.h"
#include "storage/XSubChartKeeper.h"
#include "styles/EXProperty.h"
#include "undo/XChTracking.h"
#include "undo/XTrackItemProcessor.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// Commands of this mode keep a scenario's last chart when it is deleted alone.
constexpr int32_t kModeKeepsScenarios = 3;
// The criteria that stand for groups and clamping items of the project share their ids.
constexpr int32_t kDefaultGroupId = 0;
// A criteria with this id that is named as a target is passed over by DeleteObjects, as a group
// with kDefaultGroupId is.
constexpr int32_t kDefaultCriteriaId = 0;
// Property of a formula field definition that clears its formula before it goes.
constexpr int32_t kPropFormulaClear = 213;
constexpr int32_t kFormulaClearExtra = 4;
constexpr std::array<int32_t, 4> kFormulaClearValue = {0, 0, 0, -1};
// The three built-in indexes.
constexpr int32_t kBuiltInIndexFirst = -3;
// Both bounds are inclusive, so the ids are -3, -2 and -1. DeleteObjects tests this range before
// it calls BuiltInIndex, whose result it dereferences at once.
constexpr int32_t kBuiltInIndexLast = -1;
// Special subordinate links of a position.
constexpr int32_t kFirstSpecial = 0;
constexpr int32_t kSecondSpecial = 1;

// Types deleted as they stand.
constexpr int32_t kDeletedAsTheyStand[] = {
    kTypeRepGroupItem,     kTypeRepSortItem, kTypeRepSelItem, kTypeRepSummary,
    kTypeIndexItem,        kTypeProfileItem, kTypeHierarchy,  kTypeDrawing,
    kTypeScenario,         kTypeEasyDesign,  kTypeBoxDesign,  kTypeProfile,
    kTypeReport,           kTypePerson,      kTypeSummary,    kTypeDrawingLegendItem,
    kTypeDrawingTableItem, kTypeSummaryItem, kTypeTrackItem,  kTypeStagingAreaItem,
};

// Types that may be moved within their owner's list, besides charts, which move within their
// scenario.
constexpr int32_t kMovableTypes[] = {
    kTypeRepGroupItem, kTypeRepSortItem, kTypeRepSelItem,        kTypeIndexItem,   kTypeProfileItem,
    kTypeClampingItem, kTypePosition,    kTypeDrawing,           kTypeFieldDef,    kTypeScenario,
    kTypeEasyDesign,   kTypeBoxDesign,   kTypeRefGroup,          kTypeProfile,     kTypeReport,
    kTypeIndex,        kTypeSummary,     kTypeDrawingLegendItem, kTypeSummaryItem,
};

// A write that went well leaves this success code.
constexpr int32_t kResultWritten = 1;
// A creation command without a target leaves this success code.
constexpr int32_t kResultNoTarget = 1;
// A link command whose object is missing.
constexpr int32_t kErrMissingObject = -5;

// True for codes from 0 up to but not including kFirstBuiltinHighCode, and for codes above
// kLastBuiltinHighCode; negative codes answer false. DeleteObjects asks this before its switch, so
// a type accepted here is deleted as it stands and reaches none of the special cases.
bool IsOptionCode(int32_t typeCode)
{
    return (typeCode >= 0 && typeCode < kFirstBuiltinHighCode) || typeCode > kLastBuiltinHighCode;
}

// A split position that goes leaves its group to be looked at again when the edit ends: every
// member of the group is reported as newly split.
void ReportSplitGroup(XSubChartKeeper* keeper, CDataUnknown* object)
{
    // Without a keeper there is nobody to report to, so the position stays null and the check
    // below returns.
    auto* position = keeper ? ExactCast<CPosition>(object) : nullptr;
    if (!position || (position->StoredState() & kStateCombined) == 0) {
        return;
    }
    // A position without an owner position has no siblings to search, so it is reported alone.
    const CPosition* owner = position->GetOwnerPosition();
    if (!owner) {
        keeper->OnSplitSet(position);
        return;
    }
    // The list may change under the keeper's feet: report from a held copy.
    std::vector<XPtr<CPosition>> members;
    // The group is found among the owner's children: those in the combined state that carry the
    // same stored combine number. With siblings numbered 2, 2 and 5, the loss of a 2 reports both
    // 2s and leaves the 5 alone.
    for (CPosition* child : owner->Children()) {
        if ((child->StoredState() & kStateCombined) != 0 &&
            child->StoredCombineNumber() == position->StoredCombineNumber()) {
            members.emplace_back(child);
        }
    }
    for (const XPtr<CPosition>& member : members) {
        keeper->OnSplitSet(member.Get());
    }
}

bool IsMovableType(int32_t typeCode)
{
    return std::find(std::begin(kMovableTypes), std::end(kMovableTypes), typeCode) !=
           std::end(kMovableTypes);
}

CDataUnknown* DataOf(XObj* object)
{
    return object ? object->AsDataObject() : nullptr;
}

CDataUnknown* ParameterObject(const XCommand& command)
{
    return command.Value().Kind() == kVarObject ? DataOf(command.Value().GetObject()) : nullptr;
}

// Answers 0 as well when the owner hands back no iterator, so callers cannot tell that apart from
// an empty list.
int32_t CountChildren(CDataUnknown* owner, int32_t typeCode)
{
    XPtr<XIterator> children;
    owner->GetObjects(typeCode, children);
    return children ? children->GetCount() : 0;
}

CDataUnknown* FindChild(CDataUnknown* owner, int32_t typeCode, int32_t id)
{
    XPtr<CDataUnknown> found;
    if (!owner || !owner->FindObject(typeCode, id, found)) {
        return nullptr;
    }
    return found.Get();
}

// The search starts at the object's owner, so a scenario passed in is not its own answer. A null
// object, or a chain of owners without a scenario, gives null.
CDataUnknown* FindOwningScenario(CDataUnknown* object)
{
    for (CDataUnknown* owner = object ? object->GetOwner() : nullptr; owner;
         owner = owner->GetOwner()) {
        if (owner->GetTypeCode() == kTypeScenario) {
            return owner;
        }
    }
    return nullptr;
}

// A list in which every object counts once, in the order it was first added.
class CUniqueList {
public:
    // Null is ignored, so callers may pass the result of a failed lookup directly. The set only
    // answers whether an object was seen; the vector keeps the order and the references. Adding A,
    // B, A leaves A, B.
    void Add(CDataUnknown* object)
    {
        if (object && m_seen.insert(object).second) {
            m_items.emplace_back(object);
        }
    }
    const std::vector<XPtr<CDataUnknown>>& Items() const { return m_items; }

private:
    std::vector<XPtr<CDataUnknown>> m_items;
    std::unordered_set<CDataUnknown*> m_seen;
};

}  // namespace

// Compares the object's factory with this project by address, and null answers false. The handlers
// use it to keep one project's commands from editing the objects of another.
bool CProject::Belongs(CDataUnknown* object)
{
    return object && object->GetDataFactory() == this;
}

// Run before each command and by the direct entry points. When an earlier edit failed, the error
// already there is left untouched, so a caller still reads the first cause and not a refusal.
bool CProject::AcceptsCommand()
{
    // A failed edit blocks further commands until its error is cleared.
    if (IsFailureCode(GetLastError())) {
        return false;
    }
    // No earlier error explains this refusal, so one has to be set here.
    if (m_collectorClosed) {
        CDataFactory::SetLastError(kErrRefused, false);
        return false;
    }
    return true;
}

// The command is taken by value, so its target and value belong to this call while a handler runs.
// Kinds unknown to the switch are treated as the empty command and leave no refusal behind.
void CProject::ExecuteCommand(XCommand command)
{
    if (!AcceptsCommand()) {
        return;
    }
    // Holds a reference to the project itself, so it outlives the handler even if the work
    // releases the last reference held elsewhere.
    XPtr<CDataUnknown> pin(this);
    switch (command.Kind()) {
        case kCmdRunReader:
            RunReader(command);
            return;
        case kCmdRunWriter:
            RunWriter(command);
            return;
        case kCmdCreateObjects:
            CreateObjects(command);
            return;
        case kCmdDeleteObjects:
            DeleteObjects(command);
            return;
        case kCmdSetNames:
            SetNames(command);
            return;
        case kCmdApplyStyles:
            ApplyStyles(command);
            return;
        case kCmdReparent:
        case kCmdChartOperation:
        case kCmdSubtreeMove:
            // The three chart kinds are handled by a function installed in a slot, so what they do
            // depends on whether one has been installed by now.
            if (const ChartCommandHandler handler = ChartCommandHandlerSlot()) {
                handler(*this, command);
            } else {
                // Nobody performs these yet: saying nothing would read as done.
                CDataFactory::SetLastError(kErrRefused, false);
            }
            return;
        case kCmdMoveBeforeFront:
            MoveTargetsBefore(command, kStructureAfter);
            return;
        case kCmdMoveBeforeBack:
            MoveTargetsBefore(command, kStructureBefore);
            return;
        case kCmdSortObjects:
            SortObjects(command);
            return;
        case kCmdUndoRedo:
            UndoRedoCommand(command.Value().GetInt());
            return;
        case kCmdProcessTrackItems:
            ProcessTrackItems(command);
            return;
        case kCmdLinkObjects:
            LinkObjects(command, 0);
            return;
        case kCmdLinkObjectsFlagged:
            LinkObjects(command, 1);
            return;
        case kCmdSetLinkedObject:
            SetLinkedObject(command);
            return;
        default:
            // The empty command, and every kind this project does not know.
            RunEmptyCommand();
            return;
    }
}

void CProject::RunEmptyCommand()
{
    // An empty transaction still ends like every other: pending work is delivered.
    BeginDoing(0, 0, true);
    EndDoing(kResultOk, false);
}

void CProject::RunReader(const XCommand& command)
{
    // The object is read only from a value of object kind. Another kind, or an object that is not
    // a reader, leaves the reader null and takes the same path as a missing one.
    XObj* parameter = command.Value().Kind() == kVarObject ? command.Value().GetObject() : nullptr;
    auto* reader = parameter ? dynamic_cast<XDataReader*>(parameter) : nullptr;
    XAccessFilter* filter = GetAccessFilter();
    // Starting with the failure means that a missing reader or access filter ends in this error
    // without a branch of its own.
    int32_t result = kFileProtected;
    if (reader && filter) {
        result = filter->RunPrimaryAccess(*reader);
    }
    if (!IsFailureCode(result)) {
        // A step of the read that failed has blocked every later one: what was read is
        // incomplete, so the read keeps that step's error rather than report success.
        result = IsFailureCode(GetLastError()) ? GetLastError() : kResultOk;
    }
    CDataFactory::SetLastError(result, true);
}

void CProject::RunWriter(const XCommand& command)
{
    // The host may be absent, or give no notifier. The pointer is fetched once and used for both
    // stages, so a start notice is followed by an end notice on the same object.
    XNotify* notify = m_host ? m_host->GetNotifyIf() : nullptr;
    if (notify) {
        notify->OnWriteStage(XNotify::kWriteStarts);
    }
    XObj* parameter = command.Value().Kind() == kVarObject ? command.Value().GetObject() : nullptr;
    auto* writer = parameter ? dynamic_cast<XDataWriter*>(parameter) : nullptr;
    XAccessFilter* filter = GetAccessFilter();
    int32_t result = kFileProtected;
    // The start notice has already gone out, so no exception may leave from here: it becomes an
    // error code, and the error and the end notice below are still delivered.
    try {
        if (writer && filter) {
            result = filter->RunSecondaryAccess(*writer);
        }
        // A write that went well leaves its own success code.
        if (!IsFailureCode(result)) {
            result = kResultWritten;
        }
    } catch (...) {
        result = kFileWriteFailed;
    }
    CDataFactory::SetLastError(result, true);
    // The result is stored before this notice, so a listener that asks for the last error at this
    // stage sees the outcome of this write.
    if (notify) {
        notify->OnWriteStage(XNotify::kWriteEnded);
    }
}

void CProject::CreateObjects(const XCommand& command)
{
    // The missing target is settled before BeginDoing, so that path opens no edit and leaves a
    // success code, and leaves even that alone while recording is suspended.
    const std::vector<XPtr<XObj>> targets = ItemsOrSelf(command.Target());
    if (targets.empty()) {
        if (!IsRecordingSuspended()) {
            CDataFactory::SetLastError(kResultNoTarget, false);
        }
        return;
    }
    BeginDoing(0, 0, true);
    const XVariant& key = command.Value();
    // The two halves of the pair are the type code in High and the id in Low. A pair of High 5 and
    // Low 12 asks CreateObject for type 5 with id 12 once for each target. A value of another kind
    // creates nothing.
    if (key.Kind() == kVarPair) {
        const auto typeCode = static_cast<int32_t>(key.High());
        const auto id = static_cast<int32_t>(key.Low());
        for (const XPtr<XObj>& target : targets) {
            // The check stands before each creation, so a failure at the second of four targets
            // leaves the last two untried.
            if (IsFailureCode(GetLastError())) {
                break;
            }
            CreateObject(DataOf(target.Get()), typeCode, id, nullptr);
        }
    } else if (!IsRecordingSuspended()) {
        CDataFactory::SetLastError(kErrRefused, false);
    }
    EndDoing(kResultOk, false);
}

// Works in two passes. The first walks the targets and only decides what has to go, which may be
// another object than the one named, or nothing; the second deletes, positions first and then the
// rest. Deciding first means that the counts and owners consulted are those from before the
// deletions. Duplicates collapse in the two lists, and targets of another project are skipped
// without an error.
void CProject::DeleteObjects(const XCommand& command)
{
    BeginDoing(0, 0, true);
    CUniqueList deletions;
    CUniqueList positions;
    for (const XPtr<XObj>& item : ItemsOrSelf(command.Target())) {
        CDataUnknown* object = DataOf(item.Get());
        if (!Belongs(object)) {
            continue;
        }
        const int32_t type = object->GetTypeCode();
        const int32_t id = object->GetId();
        if (IsOptionCode(type)) {
            deletions.Add(object);
            continue;
        }
        if (std::find(std::begin(kDeletedAsTheyStand), std::end(kDeletedAsTheyStand), type) !=
            std::end(kDeletedAsTheyStand)) {
            deletions.Add(object);
            continue;
        }
        switch (type) {
            case kTypeCriteria:
                if (id != kDefaultCriteriaId) {
                    deletions.Add(object);
                }
                break;
            case kTypeClampingItem: {
                // The item itself is not listed. The project's criteria with the same id goes in
                // its place, and if there is none, FindChild gives null and Add drops it.
                CDataUnknown* owner = object->GetOwner();
                if (owner && owner->GetTypeCode() == kTypeClamping) {
                    deletions.Add(FindChild(this, kTypeCriteria, id));
                }
                break;
            }
            case kTypeAuxLine: {
                // The shared format goes, and every chart's line with it; a line without one
                // goes alone.
                auto* line = dynamic_cast<CAuxLine*>(object);
                CDataUnknown* format = line ? line->Format() : nullptr;
                deletions.Add(format ? format : object);
                break;
            }
            case kTypeChart: {
                CDataUnknown* owner = object->GetOwner();
                // A chart that is its scenario's only one takes the scenario with it: a count of 1
                // lists the owner, a count of 2 lists just the chart. In mode 3, or without an
                // owner, the chart alone is listed whatever the count.
                if (GetMode() != kModeKeepsScenarios && owner &&
                    CountChildren(owner, kTypeChart) == 1) {
                    deletions.Add(owner);
                } else {
                    deletions.Add(object);
                }
                break;
            }
            case kTypeSubChart: {
                CDataUnknown* owner = object->GetOwner();
                // A sub chart whose id equals its owner's id stays. Under an owner with id 7, sub
                // chart 7 is kept and sub chart 8 is listed. One that still carries kNextFreeId,
                // or has no owner, is kept too.
                if (id != kNextFreeId && owner && id != owner->GetId()) {
                    m_doingRecords = false;
                    deletions.Add(object);
                }
                break;
            }
            case kTypePosition: {
                auto* position = dynamic_cast<XPositionUpdate*>(object);
                // Positions get a list of their own because they are removed by DeleteWithBranch
                // and not by DeleteObject. The split group is reported now, while the siblings and
                // their combine numbers can still be read.
                if (position && position->IsDeletable()) {
                    m_doingRecords = false;
                    positions.Add(object);
                    ReportSplitGroup(GetSubChartKeeper(), object);
                }
                break;
            }
            case kTypeConstant:
                // The constant for today is kept; other constants may go.
                if (id != kConstantIdToday) {
                    deletions.Add(object);
                }
                break;
            case kTypeFieldDef: {
                // The clearing takes place in the collecting pass, so the formulas of the targeted
                // fields are gone before the first definition is deleted.
                auto* field = dynamic_cast<XChFieldDef*>(object);
                if (field && field->GetKind() == kFieldDefKindFormula) {
                    object->SetPropertyById(kPropFormulaClear, kFormulaClearValue.data(),
                                            kFormulaClearExtra);
                }
                deletions.Add(object);
                break;
            }
            case kTypeRefGroup: {
                CDataUnknown* owner = object->GetOwner();
                // Only a group owned directly by the project counts, and group 0 stays. As with
                // clamping items, it is the criteria of the same id that is deleted.
                if (id != kDefaultGroupId && owner == this) {
                    deletions.Add(FindChild(this, kTypeCriteria, id));
                }
                break;
            }
            case kTypeIndex:
                // A built-in index is emptied, not removed: its items are listed in its place. The
                // id alone does not decide, since the object must also be the very one the project
                // holds for that id. Another index that happens to have id -2 is deleted whole.
                if (id >= kBuiltInIndexFirst && id <= kBuiltInIndexLast &&
                    object == BuiltInIndex(id)->Get()) {
                    XPtr<XIterator> items;
                    object->GetObjects(kTypeIndexItem, items);
                    for (const XPtr<XObj>& indexItem : ItemsOrSelf(items.Get())) {
                        deletions.Add(DataOf(indexItem.Get()));
                    }
                } else {
                    deletions.Add(object);
                }
                break;
            case kTypeOffice:
                // An office is deleted only when it has no persons. The count is taken in the
                // first pass, so a person named in the same command still counts.
                if (CountChildren(object, kTypePerson) == 0) {
                    deletions.Add(object);
                }
                break;
            default:
                break;
        }
    }
    // Both conditions are asked again because an earlier deletion in this loop may have changed
    // the answer. With a parent and its child both listed, the child may already be detached once
    // the parent's branch has gone.
    for (const XPtr<CDataUnknown>& position : positions.Items()) {
        if (IsFailureCode(GetLastError())) {
            break;
        }
        auto* update = dynamic_cast<XPositionUpdate*>(position.Get());
        if (update && !position->IsDetached() && update->IsDeletable()) {
            update->DeleteWithBranch();
        }
    }
    for (const XPtr<CDataUnknown>& object : deletions.Items()) {
        if (IsFailureCode(GetLastError())) {
            break;
        }
        // An object can have left the project along with a position or with an owner listed before
        // it, and must not be deleted twice.
        if (!object->IsDetached()) {
            DeleteObject(object.Get());
        }
    }
    EndDoing(kResultOk, false);
}

// Sets the name of one object for both the command and the direct paths. It opens no edit and
// checks no earlier error, so callers do both. An object of another project, or null, is ignored
// silently.
void CProject::SetOneName(CDataUnknown* object, const XVariant& value)
{
    if (!Belongs(object)) {
        return;
    }
    const int32_t type = object->GetTypeCode();
    // A field value or field format carries the id of its field definition, which is why the
    // object's own id is used for the lookup here.
    if (type == kTypeFieldVal || type == kTypeFieldFmt) {
        // Values of formula fields are computed, never set.
        XChFieldDef* peeked = nullptr;
        // The peek comes first and hands out a plain pointer; only when it gives no answer is the
        // definition searched for and held by reference.
        if (PeekFieldDef(object->GetId(), peeked)) {
            if (peeked && peeked->GetKind() == kFieldDefKindFormula) {
                return;
            }
            // A value's set asks for its field's type word: the definition just found answers,
            // and the set looks it up no second time.
            CFieldVal* fieldValue = type == kTypeFieldVal ? ExactCast<CFieldVal>(object) : nullptr;
            if (peeked && fieldValue) {
                // The scope must still be alive during the set, so the set and the return stay
                // inside this block.
                const CFieldVal::CKnownTypeScope known(fieldValue, peeked->GetTypeWord());
                object->SetNameFromValue(value);
                return;
            }
        } else {
            XPtr<XChFieldDef> field;
            if (FindFieldDef(object->GetId(), &field) && field->GetKind() == kFieldDefKindFormula) {
                return;
            }
        }
    }
    object->SetNameFromValue(value);
}

void CProject::SetNames(const XCommand& command)
{
    const std::vector<XPtr<XObj>> targets = ItemsOrSelf(command.Target());
    // No target means no edit at all, so nothing is opened or closed here, unlike in
    // RunEmptyCommand.
    if (targets.empty()) {
        return;
    }
    BeginDoing(0, 0, true);
    for (const XPtr<XObj>& target : targets) {
        if (IsFailureCode(GetLastError())) {
            break;
        }
        SetOneName(DataOf(target.Get()), command.Value());
    }
    EndDoing(kResultOk, false);
}

namespace {

// A list, an iterator or no target at all goes through the command itself, which walks lists
// and answers for a missing target as a command does; one object may take the direct path.
// Answers whether it went as a command.
template <class FillValue>
bool SentAsCommand(CProject& project, XObj* target, bool listed, int32_t commandId,
                   FillValue fillValue)
{
    // False means that nothing has been done and the caller must do the work itself; true means
    // that the command has already run. The value is filled in only on the command path.
    if (target && !target->AsIterator() && !listed) {
        return false;
    }
    XCommand command(commandId);
    fillValue(command.Value());
    command.SetTarget(target);
    project.ExecuteCommand(std::move(command));
    return true;
}

}  // namespace

void CProject::SetNameOf(XObj* target, const XVariant& value)
{
    // The order of the two tests matters: ExecuteCommand makes its own AcceptsCommand check, so
    // the one here is reached only on the direct path.
    if (SentAsCommand(*this, target, false, kCmdSetNames, [&](XVariant& slot) { slot = value; }) ||
        !AcceptsCommand()) {
        return;
    }
    XPtr<CDataUnknown> pin(this);
    // The target is held as the command's own reference would hold it.
    const XPtr<XObj> holdTarget(target);
    // Remembered before anything is opened, so that BeginDoing and EndDoing are called as a pair
    // or not at all.
    const bool nested = DoingIsOpen();
    if (!nested) {
        BeginDoing(0, 0, true);
    }
    if (!IsFailureCode(GetLastError())) {
        SetOneName(DataOf(target), value);
    }
    if (!nested) {
        EndDoing(kResultOk, false);
    }
}

void CProject::SetHeldName(XObj* target, const XVariant& value)
{
    // A list, an iterator or no target, or a post outside an open edit, goes the general way.
    if (!target || target->AsIterator() || !DoingIsOpen()) {
        SetNameOf(target, value);
        return;
    }
    if (AcceptsCommand() && !IsFailureCode(GetLastError())) {
        SetOneName(DataOf(target), value);
    }
}

void CProject::ApplyHeldStyle(XObj* target, XProperty* style)
{
    XObj* object = style ? static_cast<XObj*>(style) : nullptr;
    // The same conditions as in SetHeldName, and a list of styles also goes the general way. Past
    // this point a null style, or a target of another project, changes nothing and leaves no
    // error.
    if (!target || target->AsIterator() || (object && object->AsIterator()) || !DoingIsOpen()) {
        ApplyStyleTo(target, style);
        return;
    }
    if (!AcceptsCommand()) {
        return;
    }
    CDataUnknown* data = DataOf(target);
    if (Belongs(data) && object && !IsFailureCode(GetLastError())) {
        if (XProperty* property = object->AsProperty()) {
            data->SetStyle(*property);
        }
    }
}

bool CProject::DoingIsOpen() const
{
    // Inside an open edit (a reader's, a replay's) an edit of no hint and no scope opens and
    // ends as nothing: the open one merges no scope, and ending it neither commits nor changes
    // an error. A reader posts hundreds of thousands of values and styles inside its own.
    return m_doingDepth > 0 || m_replaying;
}

// Shared by the direct path and the single-object case of ApplyStyles. Both arguments are held for
// the whole edit, including its end. With a null style or a foreign target the edit still opens
// and closes, but sets nothing.
void CProject::ApplyOneStyle(XObj* target, XObj* style)
{
    const XPtr<XObj> holdTarget(target);
    const XPtr<XObj> holdStyle(style);
    const bool nested = DoingIsOpen();
    if (!nested) {
        BeginDoing(0, 0, true);
    }
    CDataUnknown* object = DataOf(target);
    if (Belongs(object) && style && !IsFailureCode(GetLastError())) {
        if (XProperty* property = style->AsProperty()) {
            object->SetStyle(*property);
        }
    }
    if (!nested) {
        EndDoing(kResultOk, false);
    }
}

void CProject::ApplyStyleTo(XObj* target, XProperty* style)
{
    XObj* object = style ? static_cast<XObj*>(style) : nullptr;
    const bool listed = object && object->AsIterator();
    // A missing style leaves the command's value as it was constructed, so ApplyStyles sees no
    // object there and has no styles to apply.
    if (SentAsCommand(*this, target, listed, kCmdApplyStyles,
                      [&](XVariant& slot) {
                          if (object) {
                              slot.SetObject(object);
                          }
                      }) ||
        !AcceptsCommand()) {
        return;
    }
    XPtr<CDataUnknown> pin(this);
    ApplyOneStyle(target, object);
}

void CProject::ApplyStyles(const XCommand& command)
{
    XObj* target = command.Target();
    XObj* style = command.Value().Kind() == kVarObject ? command.Value().GetObject() : nullptr;
    if (target && !target->AsIterator() && (!style || !style->AsIterator())) {
        // One style for one object, as readers post them: the same as the lists below make
        // of them, without building the lists.
        ApplyOneStyle(target, style);
        return;
    }
    const std::vector<XPtr<XObj>> targets = ItemsOrSelf(command.Target());
    if (targets.empty()) {
        return;
    }
    std::vector<XPtr<XObj>> styles;
    if (command.Value().Kind() == kVarObject) {
        styles = ItemsOrSelf(command.Value().GetObject());
    }
    BeginDoing(0, 0, true);
    for (const XPtr<XObj>& target : targets) {
        CDataUnknown* object = DataOf(target.Get());
        if (!Belongs(object)) {
            continue;
        }
        // Each style is applied to each target, target by target: two targets and three styles
        // make six calls of SetStyle, the first three on the first target. The break leaves only
        // this inner loop, hence the second check after it.
        for (const XPtr<XObj>& style : styles) {
            if (IsFailureCode(GetLastError())) {
                break;
            }
            if (XProperty* property = style->AsProperty()) {
                object->SetStyle(*property);
            }
        }
        if (IsFailureCode(GetLastError())) {
            break;
        }
    }
    EndDoing(kResultOk, false);
}

// Asks the owner of the object to reorder its list; the object does not move itself. The object
// and a given anchor must share that owner, and a null anchor is allowed. It has no project of its
// own to report to, so a refusal is set as an error on the object's own factory.
void CProject::MoveBefore(CDataUnknown* object, CDataUnknown* anchor, int32_t code)
{
    if (!object) {
        return;
    }
    const int32_t type = object->GetTypeCode();
    CDataFactory* factory = object->GetDataFactory();
    auto refuse = [factory] {
        if (factory) {
            factory->SetLastError(kErrValueRejected, false);
        }
    };
    if (!IsMovableType(type)) {
        refuse();
        return;
    }
    SObjectPair pair{object, anchor};
    if (type == kTypeChart) {
        CDataUnknown* scenario = FindOwningScenario(object);
        if (!scenario || (anchor && FindOwningScenario(anchor) != scenario)) {
            refuse();
            return;
        }
        scenario->SetPropertyById(code, &pair, kTypeChart);
        return;
    }
    CDataUnknown* owner = object->GetOwner();
    if (!owner || (anchor && anchor->GetOwner() != owner)) {
        refuse();
        return;
    }
    owner->SetPropertyById(code, &pair, type);
}

void CProject::MoveTargetsBefore(const XCommand& command, int32_t code)
{
    const std::vector<XPtr<XObj>> targets = ItemsOrSelf(command.Target());
    if (targets.empty()) {
        return;
    }
    CDataUnknown* anchor = ParameterObject(command);
    // The anchor came out of the command's value as a plain pointer; this reference keeps it valid
    // until the edit has ended.
    XPtr<CDataUnknown> heldAnchor(anchor);
    BeginDoing(0, 0, true);
    // From the last target to the first, each goes directly before the one placed last, so
    // the targets end up in their given order before the anchor.
    CDataUnknown* previous = anchor;
    // Setting the error inside the open edit is enough: the loop below tests it before its first
    // step, so no target is moved and EndDoing still runs.
    if (anchor && !Belongs(anchor)) {
        CDataFactory::SetLastError(kErrNotHere, false);
    }
    // With kStructureBefore, targets A, B, C and anchor X, the calls are C before X, B before C, A
    // before B, which gives A, B, C, X. A target that is the anchor itself, or has no data object,
    // is skipped and does not become the next anchor.
    for (auto it = targets.rbegin(); it != targets.rend() && !IsFailureCode(GetLastError()); ++it) {
        CDataUnknown* object = DataOf(it->Get());
        if (!object || object == anchor) {
            continue;
        }
        // Objects of another project are not moved from here.
        if (!Belongs(object)) {
            CDataFactory::SetLastError(kErrNotHere, false);
            break;
        }
        MoveBefore(object, previous, code);
        previous = object;
    }
    EndDoing(kResultOk, false);
}

// Sorts by a comparer carried in the command's value, and the type that the comparer names selects
// what is sorted. For positions there are two forms: a single target has its subordinates sorted,
// while a list of targets is sorted among the places its members already hold under their common
// parent. Without a comparer nothing happens.
void CProject::SortObjects(const XCommand& command)
{
    XObj* parameter = command.Value().Kind() == kVarObject ? command.Value().GetObject() : nullptr;
    XPtr<XCompare> comparer = parameter ? XPtr<XCompare>::Cast(parameter) : XPtr<XCompare>();
    if (!comparer) {
        return;
    }
    // A negative result of Compare means that the first goes before the second. Equal objects
    // answer false both ways, which lets the stable sorts below keep their present order.
    auto less = [&comparer](XObj* first, XObj* second) {
        return comparer->Compare(first, second) < 0;
    };
    auto lessData = [&less](const XPtr<CDataUnknown>& first, const XPtr<CDataUnknown>& second) {
        return less(first->AsDataObject(), second->AsDataObject());
    };
    const std::vector<XPtr<XObj>> targets = ItemsOrSelf(command.Target());
    const int32_t type = comparer->GetComparedType();
    if (type == kTypeDrawing) {
        if (!IsRecordingSuspended() || targets.empty()) {
            return;
        }
        BeginDoing(0, 0, true);
        if (auto* drawing = dynamic_cast<XDrawingMembers*>(targets.front().Get())) {
            drawing->SortMembers(less);
        }
        EndDoing(kResultOk, false);
        return;
    }
    if (type != kTypePosition || targets.empty()) {
        return;
    }
    BeginDoing(0, 0, true);
    // Re-links the positions after the parent's special subordinates, in the list's order.
    auto relink = [](std::vector<XPtr<CDataUnknown>>& list, XPositionUpdate& parent) {
        // Takes the special subordinates off the front of the list, so they are neither sorted nor
        // moved. The order of the two tests counts: with both at the front, the second comes to
        // the front only after the first has been removed.
        for (int32_t which : {kFirstSpecial, kSecondSpecial}) {
            if (!list.empty() && list.front().Get() == parent.GetSpecialSubordinate(which)) {
                list.erase(list.begin());
            }
        }
    };
    // Rebuilds the order through single moves. For A, B, C it moves C with no anchor, then B
    // before C, then A before B.
    auto placeFromBack = [](const std::vector<XPtr<CDataUnknown>>& list) {
        CDataUnknown* previous = nullptr;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            MoveBefore(it->Get(), previous, kStructureBefore);
            previous = it->Get();
        }
    };
    XObj* target = command.Target();
    if (target && !target->AsIterator()) {
        auto* single = dynamic_cast<XPositionUpdate*>(target);
        std::vector<XPtr<CDataUnknown>> list;
        if (single) {
            single->GetSubordinates(list);
        }
        // A sub position counts as a child here though it is not in the list. If the total is 1
        // there is nothing to arrange, and the list is left alone.
        const size_t children = list.size() + (single && single->HasSubPosition() ? 1 : 0);
        if (!list.empty() && children != 1) {
            relink(list, *single);
            if (list.size() > 1) {
                std::stable_sort(list.begin(), list.end(), lessData);
            }
            placeFromBack(list);
        }
    } else {
        CDataUnknown* parent = nullptr;
        // The first target decides which parent is sorted under. If it is no position, or has no
        // parent position, the edit closes without a change.
        auto* first = dynamic_cast<XPositionUpdate*>(targets.front().Get());
        parent = first ? first->GetParentPosition() : nullptr;
        auto* parentUpdate = parent ? dynamic_cast<XPositionUpdate*>(parent) : nullptr;
        if (parentUpdate) {
            CUniqueList collected;
            for (const XPtr<XObj>& item : targets) {
                auto* position = dynamic_cast<XPositionUpdate*>(item.Get());
                CDataUnknown* itemParent = position ? position->GetParentPosition() : nullptr;
                // A target without a parent ends the collecting, though those gathered before it
                // are still sorted. A target under another parent is only passed over.
                if (!itemParent) {
                    break;
                }
                CDataUnknown* data = DataOf(item.Get());
                if (itemParent == parent &&
                    data != parentUpdate->GetSpecialSubordinate(kFirstSpecial) &&
                    data != parentUpdate->GetSpecialSubordinate(kSecondSpecial)) {
                    collected.Add(data);
                }
            }
            // One object, or none, has no order to change, so no moves are made.
            if (collected.Items().size() > 1) {
                std::vector<XPtr<CDataUnknown>> sorted = collected.Items();
                std::stable_sort(sorted.begin(), sorted.end(), lessData);
                std::unordered_set<CDataUnknown*> chosen;
                for (const XPtr<CDataUnknown>& object : sorted) {
                    chosen.insert(object.Get());
                }
                std::vector<XPtr<CDataUnknown>> order;
                parentUpdate->GetSubordinates(order);
                size_t next = 0;
                // Only the places held by chosen objects are refilled, in sorted order; the others
                // keep theirs. With A, B, C, D, E under the parent and B and D chosen, a sort that
                // puts D first gives A, D, C, B, E.
                for (XPtr<CDataUnknown>& object : order) {
                    if (chosen.count(object.Get()) != 0 && next < sorted.size()) {
                        object = sorted[next++];
                    }
                }
                // The special subordinates were kept out of the chosen ones, so they still stand
                // where they were and can be taken off the front before the moves.
                relink(order, *parentUpdate);
                placeFromBack(order);
            }
        }
    }
    EndDoing(kResultOk, false);
}

// Accepts only an integer value together with an iterator as target; a single object, or an empty
// iterator, is ignored without opening an edit.
void CProject::ProcessTrackItems(const XCommand& command)
{
    if (command.Value().Kind() != kVarInt) {
        return;
    }
    XIterator* items = command.Target() ? command.Target()->AsIterator() : nullptr;
    if (!items || items->GetCount() == 0) {
        return;
    }
    XPtr<XIterator> heldItems(items);
    BeginDoing(0, 0, true);
    XChTracking* tracking = GetTrackingObject();
    if (auto* processor = tracking ? dynamic_cast<XTrackItemProcessor*>(tracking) : nullptr) {
        // The caller may have left the iterator partway through, so it is set back before the
        // processor walks it.
        items->Reset();
        processor->ProcessItems(command.Value().GetInt(), *items);
    }
    EndDoing(kResultOk, false);
}

// Links each target with each object in the value, so two targets and three linked objects make up
// to six links. The flag, 0 or 1 from ExecuteCommand, is handed on unchanged with each link.
void CProject::LinkObjects(const XCommand& command, int32_t flag)
{
    const std::vector<XPtr<XObj>> targets = ItemsOrSelf(command.Target());
    if (targets.empty() || command.Value().Kind() != kVarObject || !command.Value().GetObject()) {
        return;
    }
    const std::vector<XPtr<XObj>> linked = ItemsOrSelf(command.Value().GetObject());
    BeginDoing(0, 0, true);
    for (const XPtr<XObj>& target : targets) {
        CDataUnknown* object = DataOf(target.Get());
        // After a failure the remaining targets are still walked, but each is passed over here.
        if (!object || IsFailureCode(GetLastError())) {
            continue;
        }
        for (const XPtr<XObj>& other : linked) {
            CDataUnknown* otherData = DataOf(other.Get());
            // Links between projects would outlive either of them.
            if (!Belongs(object) || (otherData && !Belongs(otherData))) {
                // The error set here is picked up by the very next check, which leaves the inner
                // loop before the foreign object can be linked.
                CDataFactory::SetLastError(kErrNotHere, false);
            }
            if (IsFailureCode(GetLastError())) {
                break;
            }
            if (otherData) {
                object->SetPropertyById(kStructureLink, otherData, flag);
            }
        }
    }
    EndDoing(kResultOk, false);
}

void CProject::SetLinkedObject(const XCommand& command)
{
    const XVariant& value = command.Value();
    // An integer value is accepted as a command that does nothing: no edit and no error. Other
    // kinds that are not objects are rejected with an error.
    if (value.Kind() == kVarInt) {
        return;
    }
    if (value.Kind() != kVarObject) {
        CDataFactory::SetLastError(kErrValueRejected, false);
        return;
    }
    CDataUnknown* linked = DataOf(value.GetObject());
    if (!linked) {
        CDataFactory::SetLastError(kErrMissingObject, false);
        return;
    }
    const std::vector<XPtr<XObj>> targets = ItemsOrSelf(command.Target());
    // Checked before the edit opens, and only for the first target; if it or the linked object is
    // not of this project, the command returns without an error. Later targets are checked one by
    // one in the loop.
    if (targets.empty() || !Belongs(DataOf(targets.front().Get())) || !Belongs(linked)) {
        return;
    }
    BeginDoing(0, 0, true);
    const int32_t linkedType = linked->GetTypeCode();
    for (const XPtr<XObj>& target : targets) {
        if (IsFailureCode(GetLastError())) {
            break;
        }
        CDataUnknown* object = DataOf(target.Get());
        if (object && !Belongs(object)) {
            // The loop tests the error at the top of its next round, so a foreign target stops the
            // ones after it, while links set before it were already made.
            CDataFactory::SetLastError(kErrNotHere, false);
        } else if (object) {
            object->SetPropertyById(kStructureLinkObject, linked, linkedType);
        }
    }
    EndDoing(kResultOk, false);
}

}  // namespace ywx
