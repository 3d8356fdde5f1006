/*
 * Holds one stored expression and tells dependent objects when it changes. A new expression is
 * turned into bytes and sent as a property change; SetExpressionBytes rebuilds it, records the old
 * and new bytes if they differ, swaps the expression in and asks for a refresh. Refresh then looks
 * for charts, the reference group and field restrictions that use the criteria and notifies them.
 * Attach starts with an expression that is always true, and unComplete goes back to one before
 * letting go, so m_expression is null only outside that span. Two process-wide counters follow
 * first arrivals and all attaches and detaches.
 */
#include "definitions/CCriteria.h"

#include <algorithm>
#include <atomic>

#include "core/CProject.h"
#include "core/ExactCast.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/BoxLayoutQueries.h"
#include "definitions/CClamping.h"
#include "definitions/CClampingItem.h"
#include "definitions/CExpressionOnDemand.h"
#include "definitions/CFieldDef.h"
#include "definitions/XChClamping.h"
#include "definitions/XChConstant.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChScenario.h"
#include "expressions/CExpression.h"
#include "expressions/CFieldDefHolder.h"
#include "expressions/ExprExceptions.h"
#include "model/XChart.h"
#include "styles/CExpGroupStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int kKeyTypeShift = 32;
constexpr uint64_t kKeyValueMask = 0xFFFFFFFF;

const QString& AllBoxesName()
{
    static const QString name = LoadResString(kStrAllBoxes);
    return name;
}

// The objects of an iterator, walked by their roots.
template <class F>
void ForEach(XIterator* iterator, F&& visit)
{
    // A null iterator visits nothing and null entries are skipped. The walk cannot be stopped
    // early, so callers that already have their answer test for it inside the visitor.
    XPtr<XObj> next;
    while (iterator && iterator->Next(next)) {
        if (next) {
            visit(next.Get());
        }
        next.ResetObjectPtr();
    }
}

// Criteria arrivals, and every attach and detach of a criteria, counted over the process.
std::atomic<uint64_t>& ArrivalCount()
{
    // Starts at 0 and is raised before use, so the first stamp is 1 and 0 stays free for a
    // criteria that was never attached.
    static std::atomic<uint64_t> count{0};
    return count;
}

std::atomic<uint64_t>& MoveCount()
{
    static std::atomic<uint64_t> count{0};
    return count;
}

// What a restriction set's rule for the criteria says: none, off or on. A rule the set has not
// made yet is off; asking does not make it.
enum class ERuleState { kNone, kOff, kOn };

ERuleState RuleStateOf(XObj* set, int32_t id)
{
    CDataUnknown* data = set ? set->AsDataObject() : nullptr;
    if (!data) {
        return ERuleState::kNone;
    }
    XPtr<CDataUnknown> item;
    // A CClamping is asked about owed rules first and then searched only among the items it has
    // made, so the query leaves the set as it was. Other set types go through the general
    // FindObject.
    if (auto* clamping = ExactCast<CClamping>(data)) {
        if (clamping->OwesRule(id)) {
            return ERuleState::kOff;
        }
        item = XPtr<CDataUnknown>(clamping->MadeItems().FindById(id));
    } else {
        data->FindObject(kTypeClampingItem, id, &item);
    }
    if (!item) {
        return ERuleState::kNone;
    }
    return CCriteria::IsFlagValueSet(item.Get()) ? ERuleState::kOn : ERuleState::kOff;
}

}  // namespace

CCriteria::CCriteria(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

CCriteria::~CCriteria() = default;

bool CCriteria::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CCriteria(owner, id));
    return true;
}

int64_t CCriteria::GetStorageKey()
{
    // Type code in the upper half, id in the lower. The id passes through uint32_t so that a
    // negative one cannot alter the type half.
    return static_cast<int64_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(kTypeCriteria)) << kKeyTypeShift) |
        (static_cast<uint64_t>(static_cast<uint32_t>(GetId())) & kKeyValueMask));
}

XProject* CCriteria::Project() const
{
    CDataFactory* factory = GetDataFactory();
    // Null without a factory or when the root object is not an XProject; Refresh does nothing in
    // that case.
    return factory ? dynamic_cast<XProject*>(factory->GetRootObject()) : nullptr;
}

bool CCriteria::IsReplaying() const
{
    CDataFactory* factory = GetDataFactory();
    return factory && factory->IsReplaying();
}

bool CCriteria::IsFlagValueSet(XObj* object)
{
    auto target = XPtr<XObject>::Cast(object);
    XVariant value;
    // Only the lowest bit counts: 1 and 3 are set, 2 is not. A value of another kind is never set.
    return target && target->GetValue(value) && value.Kind() == kVarInt &&
           (value.GetInt() & 1) != 0;
}

std::vector<uint8_t> CCriteria::StoredForm(const CExpression* expression)
{
    std::vector<uint8_t> bytes;
    // Null, a size of 0 or less and a failed write all give an empty result. Emptiness alone
    // therefore does not show that there is no expression, and SetExpressionBytes tests
    // m_expression separately.
    if (!expression) {
        return bytes;
    }
    try {
        const int32_t size = expression->GetBufferSize();
        if (size <= 0) {
            return bytes;
        }
        // The announced size is only the room provided. If 40 bytes are announced and the cursor
        // stops after 36, the result is cut to 36, so unused zero bytes cannot make equal
        // expressions look different.
        bytes.resize(static_cast<size_t>(size));
        uint8_t* cursor = bytes.data();
        expression->WriteToBuffer(cursor);
        bytes.resize(static_cast<size_t>(cursor - bytes.data()));
    } catch (const expression::CExprExcept&) {
        bytes.clear();
    }
    return bytes;
}

bool CCriteria::GetName(XVariant& out)
{
    if (!m_expression) {
        out.Clear();
        return true;
    }
    // Callers get a copy, so editing it cannot change the stored expression without a record.
    XPtr<CExpression> clone = m_expression->Clone();
    out = XVariant::InitObject(clone.Get());
    return true;
}

void CCriteria::SetName(const XVariant& value)
{
    auto expression = value.Kind() == kVarObject ? XPtr<CExpression>::Cast(value.GetObject())
                                                 : XPtr<CExpression>();
    if (!expression) {
        CDataTNamed::SetName(value);
        return;
    }
    // The object itself is not kept. Passing its bytes on gives edits the same form as the undo
    // records, and an expression without a stored form is sent as null, which SetExpressionBytes
    // replaces by TRUE.
    const std::vector<uint8_t> bytes = StoredForm(expression.Get());
    SetProperty(kCriteriaPropExpression, bytes.empty() ? nullptr : bytes.data(),
                static_cast<int32_t>(bytes.size()));
}

int32_t CCriteria::SetExpressionBytes(const uint8_t* bytes, int32_t count)
{
    XPtr<CExpression> next;
    if (bytes && count > 0) {
        XChProject* project = Project();
        ywxutils::CFieldDefHolder holder(project);
        const uint8_t* cursor = bytes;
        uint8_t ok = 1;
        CExpression::ReadFromBuffer(next, cursor, bytes + count, &holder, &ok);
        // A failed read may have left a partial expression behind; it is dropped, and the criteria
        // falls back to TRUE like one given no bytes.
        if (!ok) {
            next.ResetObjectPtr();
        }
    }
    if (!next) {
        next = CExpression::CreateFromBoolean(true);
    }
    // Compared as bytes because the new expression is always a separate object, even when its
    // content is the same.
    const std::vector<uint8_t> oldBytes = StoredForm(m_expression.Get());
    const std::vector<uint8_t> newBytes = StoredForm(next.Get());
    if (oldBytes != newBytes || !m_expression) {
        if (CDataFactory* factory = GetDataFactory()) {
            factory->RecordValueChange(this, kCriteriaPropExpression, oldBytes.data(),
                                       newBytes.data(), static_cast<int32_t>(oldBytes.size()),
                                       static_cast<int32_t>(newBytes.size()));
        }
        m_expression = next;
    }
    // Comes after the swap so that dependents see the new expression, and runs even if the bytes
    // were equal.
    SetProperty(kCriteriaPropRefresh, nullptr, 0);
    return 0;
}

int32_t CCriteria::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Refuses every property of the built-in criteria. Attach therefore sets its name through the
    // base class directly.
    if (GetId() == kAllBoxesCriteriaId) {
        return 0;
    }
    // Holds the object for the whole call, as the notifications below may lead others to release
    // it.
    XPtr<CDataUnknown> self(this);
    switch (propertyId) {
        case kCriteriaPropExpression:
            return SetExpressionBytes(static_cast<const uint8_t*>(value), extra);
        case kCriteriaPropRefresh:
            Refresh();
            return 0;
        default:
            break;
    }
    const int32_t flags = CDataTNamed::SetPropertyById(propertyId, value, extra);
    if (flags != 0) {
        if (CDataFactory* factory = GetDataFactory()) {
            factory->NotifyChanged(this, static_cast<uint32_t>(flags));
        }
    }
    return 0;
}

void CCriteria::Refresh()
{
    CDataFactory* factory = GetDataFactory();
    XProject* project = Project();
    // While recording is suspended nothing is notified and no refresh record is made.
    if (!factory || !project || factory->IsRecordingSuspended()) {
        return;
    }
    const int32_t id = GetId();
    auto* projectData = dynamic_cast<CDataUnknown*>(project);

    // Whether the criteria is in use regardless of the chart: asked at most once per refresh.
    int layoutUse = -1;
    auto usedByLayouts = [&]() {
        if (layoutUse < 0) {
            layoutUse = FindLayoutReference(project, &static_cast<XChCriteria&>(*this)) ? 1 : 0;
        }
        return layoutUse == 1;
    };
    // -1 means not asked yet, 0 no and 1 yes. The search covers the whole project, so its answer
    // serves all charts of this refresh.
    int setUse = -1;
    auto usedBySets = [&]() {
        if (setUse < 0) {
            setUse = 0;
            XPtr<XIterator> sets;
            if (projectData) {
                projectData->GetChildList(kTypeClamping, sets);
            }
            ForEach(sets.Get(), [&](XObj* set) {
                if (setUse == 0 && RuleStateOf(set, id) == ERuleState::kOn) {
                    setUse = 1;
                }
            });
        }
        return setUse == 1;
    };

    XIterHolder scenarios;
    project->GetScenarios(&scenarios.Iterator());
    while (scenarios.NextObject()) {
        auto scenario = XPtr<XChScenario>::Cast(scenarios.CurrentRoot());
        if (!scenario) {
            continue;
        }
        XPtr<XIterator> charts;
        scenario->GetCharts(charts);
        ForEach(charts.Get(), [&](XObj* chartObject) {
            auto chart = XPtr<XChart>::Cast(chartObject);
            if (!chart) {
                return;
            }
            XPtr<XChClamping> set;
            chart->GetClamping(set);
            // A rule that is on in the chart's own set is enough. One that is off counts only if a
            // layout refers to the criteria, and without a rule layouts are not asked. If neither
            // applies, a rule that is on in any set of the project still marks the chart: with an
            // off rule, no layout reference and another set on, the chart is notified.
            const ERuleState rule = RuleStateOf(set.Get(), id);
            bool inUse = false;
            if (rule != ERuleState::kNone) {
                inUse = rule == ERuleState::kOn || usedByLayouts();
            }
            if (!inUse) {
                inUse = usedBySets();
            }
            CDataUnknown* chartData = chartObject->AsDataObject();
            if (inUse && chartData) {
                factory->NotifyChanged(chartData, kCriteriaChartChanged);
                factory->NotifyChanged(chartData, kCriteriaChartRedraw);
            }
        });
    }

    XPtr<XChExpGroup> group;
    // The group is found by the criteria's own id. It is left alone during replay, so that undo
    // and redo do not start a new command of their own.
    if (project->FindRefGroup(id, &group) && group && !factory->IsReplaying()) {
        XPtr<XProperty> property;
        auto* style = CreateProperty(&property, kPropExpGroupStyle)
                          ? dynamic_cast<XPropT<CExpGroupStyle>*>(property.Get())
                          : nullptr;
        if (style) {
            // Reads the present flag so that the command can keep it. A set flag stays 1 as long
            // as the group's fields are usable, and becomes 0 once the group depends on an
            // unusable one.
            CExpGroupStyle current(CExpGroupStyle::kMaskGroupFlag);
            group->GetGroupStyle(current);
            style->SetMask(CExpGroupStyle::kMaskGroupFlag);
            style->groupFlag =
                group->DependsOnUnusableField() ? 0 : (current.HasGroupFlag() ? 1 : 0);
            if (auto* owningProject = dynamic_cast<CProject*>(project)) {
                owningProject->ExecuteCommand(
                    XCommand::InitKind6WithObject(property.Get(), group.Get()));
            }
        }
        if (CDataUnknown* groupData = group->AsDataObject()) {
            factory->NotifyChanged(groupData, kCriteriaGroupChanged);
        }
    }

    // One field restricted by a rule that is on is enough: later fields are skipped, and the
    // project gets a single notification however many there are.
    bool restricted = false;
    XPtr<XIterator> fields;
    project->GetFieldDefs(&fields);
    ForEach(fields.Get(), [&](XObj* object) {
        XChFieldDef* field = object->AsFieldDef();
        if (restricted || !field || (field->GetTypeWord() & kTypeWordRestrictionBit) == 0) {
            return;
        }
        XPtr<XObj> set;
        if (!field->GetRestriction(set) || !set) {
            return;
        }
        restricted = RuleStateOf(set.Get(), id) == ERuleState::kOn;
    });
    if (restricted && projectData) {
        factory->NotifyChanged(projectData, kCriteriaProjectRestrictions);
    }

    // Undo and redo run the refresh again.
    factory->RecordValueChange(this, kCriteriaPropRefresh, nullptr, nullptr, 0, 0);
}

uint64_t CCriteria::LastArrivalStamp()
{
    return ArrivalCount().load();
}

uint64_t CCriteria::ComingsAndGoings()
{
    return MoveCount().load();
}

bool CCriteria::Attach()
{
    XPtr<CDataUnknown> self(this);
    CStructureRecordOnExit onExit(this);
    // Stamped only once. A criteria that arrived third keeps 3 when it is detached and attached
    // again, while the move count rises by 2.
    if (m_arrival == 0) {
        m_arrival = ++ArrivalCount();
    }
    ++MoveCount();
    // Calls the base method because the override in this class refuses all changes for this id.
    if (!IsReplaying() && GetId() == kAllBoxesCriteriaId) {
        const QString& name = AllBoxesName();
        CDataTNamed::SetPropertyById(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
    }
    // A stored expression arrives afterwards, while the file is read.
    m_expression = CExpression::CreateFromBoolean(true);
    return CDataTNamed::Attach();
}

void CCriteria::unComplete()
{
    XPtr<CDataUnknown> self(this);
    // Raised at the start, before the expression is reset, so the count has already moved when the
    // resulting notifications go out.
    ++MoveCount();
    // Replay brings its own records and must not add any. The built-in criteria is left out
    // because its expression is already TRUE and a change would be refused.
    if (!IsReplaying() && GetId() != kAllBoxesCriteriaId) {
        // Through the recorded path, so that undo gives the expression back.
        XPtr<CExpression> always = CExpression::CreateFromBoolean(true);
        SetName(XVariant::InitObject(always.Get()));
    }
    // Stands after the expression change, so that undo, going backwards, restores the criteria
    // first and its expression next.
    CStructureRecordOnEntry onEntry(this);
    m_expression.ResetObjectPtr();
    CDataTNamed::unComplete();
}

void CCriteria::RemoveReferences(const CReferenceMap& replacements)
{
    // Only the first object of the first pair matters here; its replacement is not used. An empty
    // map means there is nothing to remove.
    XObj* removed = replacements.empty() ? nullptr : replacements.front().first;
    if (IsReplaying() || !removed || !m_expression || GetId() == kAllBoxesCriteriaId) {
        return;
    }
    bool refers = false;
    XPtr<XIterator> constants;
    m_expression->GetReferencedConstants(constants);
    // Objects are matched by identity, not by name or id.
    ForEach(constants.Get(), [&](XObj* object) { refers = refers || object == removed; });
    XPtr<XIterator> fields;
    m_expression->GetReferencedFields(fields);
    ForEach(fields.Get(), [&](XObj* object) { refers = refers || object == removed; });
    if (!refers) {
        return;
    }
    // The copy is edited and the stored expression left intact, because SetExpressionBytes still
    // needs the old form for its undo record.
    XPtr<CExpression> clone = m_expression->Clone();
    if (auto constant = XPtr<XChConstant>::Cast(removed)) {
        // The expression keeps the constant's last value in its place.
        XVariant value;
        constant->GetConstantValue(value);
        clone->ReplaceConstant(constant.Get(), value, true);
    } else {
        clone->RemoveField(removed);
    }
    // Checked here because SetExpressionBytes would refresh all dependents even for equal bytes.
    if (StoredForm(clone.Get()) != StoredForm(m_expression.Get())) {
        SetName(XVariant::InitObject(clone.Get()));
    }
}

void CCriteria::WriteReferences(XAction& action)
{
    if (m_expression) {
        XPtr<XIterator> fields;
        m_expression->GetReferencedFields(fields);
        XPtr<XIterator> constants;
        m_expression->GetReferencedConstants(constants);
        // Fields are reported before constants. Objects that are not data objects are passed over,
        // and the references of the base class follow last.
        for (XIterator* objects : {fields.Get(), constants.Get()}) {
            ForEach(objects, [&](XObj* object) {
                if (CDataUnknown* data = object->AsDataObject()) {
                    action.OnReference(data);
                }
            });
        }
    }
    CDataTNamed::WriteReferences(action);
}

void CCriteria::WriteProperties(XAction& action)
{
    // The expression is handed over together with its property id instead of as finished bytes,
    // and it precedes the properties of the base class.
    CExpressionOnDemand onDemand(m_expression, kCriteriaPropExpression);
    action.OnPropertyOnDemand(onDemand);
    CDataTNamed::WriteProperties(action);
}

}  // namespace ywx
