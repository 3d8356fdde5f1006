#include <unordered_map>

#include "core/CProject.h"
#include "core/ChartUpkeepNotes.h"
#include "core/ExactCast.h"
#include "definitions/CRefGroup.h"
#include "definitions/CriteriaMatching.h"
#include "definitions/XChConstant.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/ChartHelpers.h"
#include "model/ModelSupport.h"
#include "styles/CSplitStyle.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Change flags the chart reports while it follows its reference group and sub-charts.
enum EChartReactionChange : uint32_t {
    kChartChangedMarks = 0x20,
    kChartChangedMarks3 = 0x100,
    kChartChangedSubChartPlace = 1024,
    kChartChangedSubChartList = 2048,
    kChartChangedExcluded = 0x80000,
    kChartChangedMarks2 = 0x100000,
};

// What a box reports when its exclusion by the reference group changes.
enum EPositionMarkChange : uint32_t {
    kPositionIncluded = 1,
    kPositionExcluded = 2,
};

// Flag a moved sub-chart gets in the project's update collection.
constexpr uint32_t kUpdateSubChartMoved = 16;

constexpr uint32_t kMarkExcluded = 0x10;
constexpr uint32_t kMark2 = 0x20;
constexpr uint32_t kMark3 = 0x40;
constexpr uint32_t kMarkBits = kMarkExcluded | kMark2 | kMark3;

// Split states of the chart after a reference-group pass.
constexpr int32_t kSplitStateNone = 0;
constexpr int32_t kSplitStateFlat = 1;
constexpr int32_t kSplitStateTree = 2;
// Bits of the group's mode that say the tree form.
constexpr int32_t kSplitModeFormBits = 0x6;

constexpr int32_t kNoReference = kTypeNone;

bool IsHierarchyKind(XChPosition* position)
{
    return IsHierarchyLinkKind(position->GetKindCode());
}

uint32_t MarksOf(XChPosition* position)
{
    if (auto* typed = ExactCast<CPosition>(position)) {
        return typed->StoredState() & kMarkBits;
    }
    return PositionState(position) & kMarkBits;
}

void StoreMarks(XChPosition* position, uint32_t marks)
{
    position->SetStoredStateBits(kMarkBits & ~marks, false);
    position->SetStoredStateBits(marks, true);
    position->ResetCachedLayout();
}

struct SMarkPass {
    CChart* chart;
    uint32_t marks;
};

// Both sub-chart lists from one walk: neither visitor reads what the other changes.
void AddToBothSubChartLists(XChPosition* position, void* chart)
{
    CChart::AddToSubCharts(position, chart);
    CChart::AddToShownSubCharts(position, chart);
}

// Marks every box without evaluating the group: mark 2 for hierarchy boxes when the chart has
// a group, nothing otherwise.
void ClearMarksVisitor(XChPosition* position, void* context)
{
    auto& pass = *static_cast<SMarkPass*>(context);
    pass.chart->SetPositionMarks(position, IsHierarchyKind(position) ? pass.marks : 0);
}

// Gives mark 3 to the boxes with mark 2 when the group asks for its second form, takes it away
// otherwise.
void HighlightVisitor(XChPosition* position, void* context)
{
    auto& pass = *static_cast<SMarkPass*>(context);
    const uint32_t marks = MarksOf(position);
    if ((marks & kMark2) == 0) {
        return;
    }
    pass.chart->SetPositionMarks(position, (marks & ~kMark3) | pass.marks);
}

// Whether every sub-chart the chart holds is the main one, which both lists start with (the
// shown list too, when it starts with the main one).
template <class Map>
bool OnlyOneSubChartHeld(const Map& held, CDataUnknown* main, CDataUnknown* shownFirst)
{
    if (shownFirst != main) {
        return false;
    }
    for (const auto& [id, subChart] : held) {
        if (subChart != main) {
            return false;
        }
    }
    return true;
}

// Whether no box the chart's walk reaches can have a reference-group mark: boxes get them only
// through the noted ways, and a chart of other boxes than the model's own is always walked.
bool NoMarksToClear(CChart* chart, XChPosition* root)
{
    if (FullChartUpkeepForced() || !root || !ExactCast<CPosition>(root)) {
        return false;
    }
    return !PositionMarksNoted(chart->GetDataFactory());
}

int32_t OptionsOf(CDataUnknown* group)
{
    return ReadExpGroupSplitMode(group);
}

// Whether the expression refers to the object among its constants or fields.
bool ExpressionRefersTo(CExpression& expression, XObj* object)
{
    bool found = false;
    auto scan = [&](XIterator* list) {
        if (!list) {
            return;
        }
        list->Reset();
        XPtr<XObj> item;
        while (!found && list->Next(item)) {
            found = item.Get() == object;
            item.ResetObjectPtr();
        }
    };
    if (XPtr<XChConstant>::Cast(object)) {
        XPtr<XIterator> constants;
        expression.GetReferencedConstants(constants);
        scan(constants.Get());
    }
    if (!found && object) {
        XPtr<XIterator> fields;
        expression.GetReferencedFields(fields);
        scan(fields.Get());
    }
    return found;
}

QByteArray StoredBytes(const CExpression& expression)
{
    QByteArray bytes;
    if (expression.IsEmpty()) {
        return bytes;
    }
    const int32_t size = expression.GetBufferSize();
    if (size <= 0) {
        return bytes;
    }
    bytes.resize(size);
    auto* cursor = reinterpret_cast<uint8_t*>(bytes.data());
    expression.WriteToBuffer(cursor);
    bytes.resize(static_cast<qsizetype>(cursor - reinterpret_cast<uint8_t*>(bytes.data())));
    return bytes;
}

// Lets the expression follow the replacements: a removed constant leaves its value, a removed
// field leaves the expression, a field replaced by another field is referred to through the
// other.
void ApplyReplacements(XPtr<CExpression>& expression, const CReferenceMap& replacements,
                       XChProject* project)
{
    expression::CFieldIdMap fieldIds;
    bool remapFields = false;
    for (const auto& [replaced, replacement] : replacements) {
        if (!replaced) {
            continue;
        }
        if (auto constant = XPtr<XChConstant>::Cast(replaced)) {
            if (!replacement) {
                XVariant value;
                constant->GetConstantValue(value);
                expression->ReplaceConstant(constant.Get(), value, true);
            }
            continue;
        }
        XChFieldDef* field = replaced->AsFieldDef();
        if (!field) {
            continue;
        }
        XChFieldDef* other = replacement ? replacement->AsFieldDef() : nullptr;
        if (!other) {
            expression->RemoveField(replaced);
            continue;
        }
        fieldIds[field->GetId()] = other->GetId();
        remapFields = true;
    }
    if (!remapFields || !project) {
        return;
    }
    // The copy looks every field up by id: the fields that stay map onto themselves.
    XPtr<XIterator> fields;
    expression->GetReferencedFields(fields);
    XPtr<XObj> item;
    while (fields && fields->Next(item)) {
        if (XChFieldDef* field = item ? item->AsFieldDef() : nullptr) {
            fieldIds.emplace(field->GetId(), field->GetId());
        }
        item.ResetObjectPtr();
    }
    XPtr<CExpression> remapped;
    expression->CloneWith(remapped, project, &fieldIds);
    expression = remapped;
}

}  // namespace

// ---- Dependants ----

void CChart::ForDependants(uint32_t which, const std::function<void(CDataUnknown&)>& notice)
{
    // A dependant may leave or join the chart while it hears the notice.
    std::vector<XPtr<CDataUnknown>> targets;
    if (which & kToLevelDesigns) {
        for (const auto& [level, design] : m_levelDesigns) {
            targets.emplace_back(design);
        }
    }
    if ((which & kToClamping) && m_clamping) {
        targets.push_back(m_clamping);
    }
    if (which & kToSubCharts) {
        for (const auto& [id, subChart] : m_subChartsById) {
            targets.emplace_back(subChart);
        }
        // A chart read from a damaged file may lack its spare sub-charts.
        for (const XPtr<CDataUnknown>* spare : {&m_spareSubChart1, &m_spareSubChart2}) {
            if (*spare) {
                targets.push_back(*spare);
            }
        }
    }
    for (const XPtr<CDataUnknown>& target : targets) {
        notice(*target);
    }
}

void CChart::ForwardDeletion(CDataUnknown* object)
{
    ForDependants(kAllDependants, [object](CDataUnknown& d) { d.OnObjectDeleted(object); });
}

void CChart::MoveToNextOf(int32_t propertyId, XIterator* list, CDataUnknown* going)
{
    int32_t next = kNoReference;
    XPtr<XObj> item;
    while (list && list->Next(item)) {
        CDataUnknown* candidate = item ? item->AsDataObject() : nullptr;
        item.ResetObjectPtr();
        if (!candidate || candidate == going) {
            continue;
        }
        if (propertyId == kChartPropProfile && IsExcludedFromCharts(candidate)) {
            continue;
        }
        next = candidate->GetId();
        break;
    }
    SetProperty(propertyId, &next, 0);
}

// ---- Creations and deletions ----

void CChart::OnObjectDeleted(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    XProject* project = ProjectOf(this);
    const int32_t none = kNoReference;
    switch (object->GetTypeCode()) {
        case kTypeRefGroup:
            if (m_refGroup.Get() == object) {
                SetProperty(kChartPropRefGroup, &none, 0);
            }
            return;
        case kTypeFieldDef: {
            if (m_secondTextField1.Get() == object) {
                SetProperty(kChartPropSecondTextField1, &none, 0);
            }
            if (m_secondTextField2.Get() == object) {
                SetProperty(kChartPropSecondTextField2, &none, 0);
            }
            XPropAuto<CPropT<CSplitStyle, kPropSplitStyle>> split(0);
            uint32_t mask = 0;
            if (m_splitKind == CSplitStyle::kSplitByFieldDef && m_splitValue.GetObject() &&
                m_splitValue.GetObject()->AsDataObject() == object) {
                constexpr int32_t kFallbackSplitInteger = 2;
                split.splitKind = CSplitStyle::kSplitByInteger;
                split.splitValue = XVariant::InitInt(kFallbackSplitInteger);
                mask |= CSplitStyle::kMaskSplitKind | CSplitStyle::kMaskSplitValue;
            }
            if (m_splitField.Get() == object) {
                split.splitFieldDef.ResetObjectPtr();
                mask |= CSplitStyle::kMaskSplitFieldDef;
            }
            if (mask != 0) {
                split.mask = mask;
                CDataUnknown::SetStyle(&split);
            }
            ForwardDeletion(object);
            return;
        }
        case kTypeCriteria: {
            if (m_refGroup && m_refGroup->GetId() == object->GetId()) {
                SetProperty(kChartPropRefGroup, &none, 0);
            }
            std::vector<XPtr<CDataUnknown>> drawings;
            for (const CIdIndexedList* list : {&m_freeDrawings, &m_anchoredDrawings}) {
                for (CDataUnknown* drawing : list->Items()) {
                    drawings.emplace_back(drawing);
                }
            }
            for (const XPtr<CDataUnknown>& drawing : drawings) {
                drawing->OnObjectDeleted(object);
            }
            ForwardDeletion(object);
            return;
        }
        case kTypeProfile: {
            ForwardDeletion(object);
            if (m_profile.Get() == object) {
                XPtr<XIterator> profiles;
                if (project) {
                    project->GetProfiles(&profiles);
                }
                MoveToNextOf(kChartPropProfile, profiles.Get(), object);
            }
            return;
        }
        case kTypeReport:
        case kTypeIndex:
        case kTypeSummary: {
            const int32_t type = object->GetTypeCode();
            const XPtr<CDataUnknown>& member =
                type == kTypeReport ? m_report : (type == kTypeIndex ? m_index : m_summary);
            if (member.Get() != object) {
                return;
            }
            XPtr<XIterator> list;
            if (project) {
                if (type == kTypeReport) {
                    project->GetReports(&list);
                } else if (type == kTypeIndex) {
                    project->GetIndexes(&list);
                } else {
                    project->GetSummaries(&list);
                }
            }
            const int32_t propertyId =
                type == kTypeReport ? kChartPropReport
                                    : (type == kTypeIndex ? kChartPropIndex : kChartPropSummary);
            MoveToNextOf(propertyId, list.Get(), object);
            return;
        }
        default:
            return;
    }
}

void CChart::OnObjectCreated(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    const int32_t id = object->GetId();
    switch (object->GetTypeCode()) {
        case kTypeFieldDef:
            ForDependants(kAllDependants, [object](CDataUnknown& d) { d.OnObjectCreated(object); });
            return;
        case kTypeCriteria:
            ForDependants(kToClamping, [object](CDataUnknown& d) { d.OnObjectCreated(object); });
            return;
        case kTypeProfile:
            if (!m_profile && !IsExcludedFromCharts(object)) {
                SetProperty(kChartPropProfile, &id, 0);
            }
            return;
        case kTypeSummary:
            if (!m_summary) {
                SetProperty(kChartPropSummary, &id, 0);
            }
            return;
        case kTypeReport:
            if (!m_report) {
                SetProperty(kChartPropReport, &id, 0);
            }
            return;
        case kTypeIndex:
            if (!m_index) {
                SetProperty(kChartPropIndex, &id, 0);
            }
            return;
        default:
            return;
    }
}

void CChart::OnProfileFlagChanged(CDataUnknown* profile, bool before)
{
    if (!profile) {
        return;
    }
    if (before) {
        if (m_profile.Get() == profile) {
            XPtr<XIterator> profiles;
            if (XProject* project = ProjectOf(this)) {
                project->GetProfiles(&profiles);
            }
            MoveToNextOf(kChartPropProfile, profiles.Get(), profile);
        }
        return;
    }
    if (!m_profile && !IsExcludedFromCharts(profile)) {
        const int32_t id = profile->GetId();
        SetProperty(kChartPropProfile, &id, 0);
    }
}

// ---- Field notices: the chart only hands them on ----

void CChart::OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord)
{
    ForDependants(kToLevelDesigns | kToSubCharts,
                  [&](CDataUnknown& d) { d.OnFieldWordChanging(fieldDef, newWord); });
}

void CChart::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    ForDependants(kAllDependants,
                  [&](CDataUnknown& d) { d.OnFieldWordChanged(fieldDef, oldWord); });
}

void CChart::OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newType)
{
    ForDependants(kToSubCharts, [&](CDataUnknown& d) { d.OnFieldTypeChanging(fieldDef, newType); });
}

void CChart::OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldType)
{
    ForDependants(kToSubCharts, [&](CDataUnknown& d) { d.OnFieldTypeChanged(fieldDef, oldType); });
}

void CChart::OnFieldFlagChanging(XChFieldDef* fieldDef)
{
    ForDependants(kToLevelDesigns | kToSubCharts,
                  [&](CDataUnknown& d) { d.OnFieldFlagChanging(fieldDef); });
}

void CChart::OnFieldFlagChanged(XChFieldDef* fieldDef)
{
    ForDependants(kToLevelDesigns | kToSubCharts,
                  [&](CDataUnknown& d) { d.OnFieldFlagChanged(fieldDef); });
}

// ---- Replaced references ----

void CChart::RemoveReferences(const CReferenceMap& replacements)
{
    CExpression* expression = SplitExpression();
    if (!expression || replacements.empty()) {
        return;
    }
    if (ExpressionRefersTo(*expression, replacements.front().first)) {
        NotifySelf(kChartChangedSplit);
    }
    if (IsReplayingUndo(this)) {
        return;
    }
    const QByteArray before = StoredBytes(*expression);
    XPtr<CExpression> clone = expression->Clone();
    ApplyReplacements(clone, replacements, dynamic_cast<XChProject*>(ProjectOf(this)));
    if (!clone || StoredBytes(*clone) == before) {
        return;
    }
    XPropAuto<CPropT<CSplitStyle, kPropSplitStyle>> split(CSplitStyle::kMaskSplitValue);
    split.mask = CSplitStyle::kMaskSplitValue;
    if (clone->IsEmpty() || StoredBytes(*clone).isEmpty()) {
        split.splitValue.Clear();
    } else {
        split.splitValue = XVariant::InitObject(clone.Get());
    }
    CDataUnknown::SetStyle(&split);
}

// ---- Reference-group marks ----

void CChart::SetPositionMarks(XChPosition* position, uint32_t marks)
{
    if (!position) {
        return;
    }
    marks &= kMarkBits;
    const uint32_t old = MarksOf(position);
    if (old == marks) {
        return;
    }
    const uint32_t diff = old ^ marks;
    if (diff & kMarkExcluded) {
        NotifySelf(kChartChangedExcluded);
        NotifySelf(kChartChangedMarks);
        NotifyChanged(position->AsDataObject(),
                      (marks & kMarkExcluded) ? kPositionExcluded : kPositionIncluded);
    } else if (diff & kMark2) {
        NotifySelf(kChartChangedMarks2);
        NotifySelf(kChartChangedMarks);
    } else {
        NotifySelf(kChartChangedMarks3);
    }
    if (XChPosition* twin = position->GetTwinLink()) {
        StoreMarks(twin, marks);
    }
    StoreMarks(position, marks);
}

bool CChart::BeginRefGroupPass(XPtr<XChPosition>& root)
{
    m_splitState = kSplitStateNone;
    root = XPtr<XChPosition>(MainSubChartRoot());
    return !root.IsNull();
}

void CChart::EndRefGroupPass()
{
    m_shownSubChart = m_mainSubChart;
    m_splitState = (OptionsOf(m_refGroup.Get()) & kSplitModeFormBits) == kGroupValueTreeForm
                       ? kSplitStateTree
                       : kSplitStateFlat;
}

bool CChart::RefreshRefGroupMarks()
{
    ChartSpanScope span(this, false);
    bool evaluated = false;
    if (auto group = XPtr<XChExpGroup>::Cast(m_refGroup.Root())) {
        evaluated = ApplyCriteriaFilter(this, group.Get());
    }
    if (!m_refGroup || !evaluated) {
        // Without a group every box loses its marks. A project none of whose boxes ever had
        // one has nothing to clear, and an edit does not pay a walk of the whole chart for it.
        if (m_refGroup || !NoMarksToClear(this, MainSubChartRoot())) {
            SMarkPass pass{this, m_refGroup ? kMark2 : 0};
            WalkPositions(&ClearMarksVisitor, &pass, false, false);
        }
        m_splitState = kSplitStateNone;
        m_shownSubChart = m_mainSubChart;
    }
    return true;
}

bool CChart::ApplyRefGroupHighlight(bool /*flag*/)
{
    if (!m_refGroup) {
        return true;
    }
    ChartSpanScope span(this, false);
    const bool secondForm = (OptionsOf(m_refGroup.Get()) & kGroupValueSecondForm) != 0;
    SMarkPass pass{this, secondForm ? kMark3 : 0};
    WalkPositions(&HighlightVisitor, &pass, false, false);
    return true;
}

// ---- Sub-chart lists ----

void CChart::RebuildSubChartLists()
{
    // The lists hold the sub-charts of branches within branches too: the walk follows every
    // branch into its sub-chart.
    ChartSpanScope span(this, true);
    if (!m_mainSubChart || !MainSubChartRoot()) {
        m_subCharts.Clear();
        m_shownSubCharts.Clear();
        return;
    }
    std::unordered_map<CDataUnknown*, size_t> old;
    const std::vector<CDataUnknown*> before = m_shownSubCharts.Items();
    old.reserve(before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        old.emplace(before[i], i);
    }
    // The lists hold no references: keep the old entries alive until they are reported.
    std::vector<XPtr<CDataUnknown>> hold(before.begin(), before.end());

    m_subCharts.Clear();
    m_subCharts.PushBack(m_mainSubChart);
    m_shownSubCharts.Clear();
    const bool shown = m_shownSubChart && ShownSubChartRoot();
    if (shown) {
        m_shownSubCharts.PushBack(m_shownSubChart);
    }
    // Both lists come from the same walk of every position. The walk only adds sub-charts the
    // chart holds: when it holds none but the one the lists start with, the walk can add
    // nothing, and an edit does not pay a walk of the whole chart for it.
    if (FullChartUpkeepForced() || !OnlyOneSubChartHeld(m_subChartsById, m_mainSubChart,
                                                        shown ? m_shownSubChart : m_mainSubChart)) {
        WalkPositions(shown ? &AddToBothSubChartLists : &CChart::AddToSubCharts, this, false,
                      false);
    }
    // A sub-chart the walk does not reach (its branch lost in a damaged file, or behind a loop
    // that ends the walk) stays listed after the others: the chart still holds it, and removing
    // the chart's sub-charts goes by this list.
    for (const auto& [id, subChart] : m_subChartsById) {
        if (!m_subCharts.Contains(subChart)) {
            m_subCharts.PushBack(subChart);
        }
    }
    if (!shown) {
        return;
    }

    CProject* project = GetOwningProject(this);
    CUpdateInfo* updates = project ? &project->GetUpdateInfo() : nullptr;
    size_t kept = 0;
    for (CDataUnknown* entry : m_shownSubCharts.Items()) {
        auto found = old.find(entry);
        if (found == old.end()) {
            NotifySelf(kChartChangedSubChartList);
            if (updates) {
                updates->CollectCreatedObject(entry);
            }
            continue;
        }
        if (found->second != kept) {
            NotifySelf(kChartChangedSubChartPlace);
            if (updates) {
                updates->AddFlags(entry, kUpdateSubChartMoved);
            }
        }
        ++kept;
    }
    for (CDataUnknown* entry : before) {
        if (!m_shownSubCharts.Contains(entry)) {
            NotifySelf(kChartChangedSubChartList);
            if (updates) {
                updates->CollectDeletedObject(entry);
            }
        }
    }
}

}  // namespace ywx
