/*
 * Checks the walk that calls back for each expression a project holds: field formulas, groups,
 * reports, restriction sets of charts and hierarchies, and split expressions. Fakes stand in for
 * the model, and each hands out a stored list or expression when the walk asks. A recorder serves
 * as the callback, noting the kind and owner of every visit and returning the next scripted
 * answer. The tests then compare the visits and the walk's result, since the answers decide
 * whether it goes on, skips, stops or aborts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/XDataUnknown.h"
#include "core/XProject.h"
#include "definitions/XChClamping.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChScenario.h"
#include "model/XChHierarchy.h"
#include "model/XChart.h"
#include "reports/XChReport.h"
#include "styles/CFormula6.h"
#include "styles/CSplitStyle.h"
#include "util/ProjectExpressionWalk.h"

using namespace ywx;

namespace {

// Each call builds a fresh iterator, so one walk can't use up the list for the next. An empty
// vector gives an iterator without elements, not a null pointer.
XPtr<XIterator> ListOf(const std::vector<XPtr<XObj>>& objects)
{
    auto* list = new CStdListIterator;
    for (const XPtr<XObj>& object : objects) {
        list->Add(object.Get());
    }
    return XPtr<XIterator>(list);
}

// Converts a fake or an interface pointer to the common base, so that objects of different types
// fit in one list. The cast works without a runtime check because the base is known at compile
// time.
template <class T>
XPtr<XObj> Root(T* object)
{
    return XPtr<XObj>(static_cast<XObj*>(object));
}

// The content is irrelevant here: the recorder only checks that the pointer it receives isn't
// null.
XPtr<CExpression> NewExpression()
{
    return CExpression::CreateFromBoolean(true);
}

// A model object with a display name.
class CNamed : public CObj, public XObject {
public:
    explicit CNamed(QString name) : m_name(std::move(name)) {}
    int64_t GetStorageKey() override { return -1; }
    bool IsDetached() override { return false; }
    XObj* GetFactory() override { return nullptr; }
    bool HasName() override { return true; }
    // These names come back as the owner strings of the recorded visits, which is how the tests
    // tell one expression from another.
    void GetDisplayName(QString& out) override { out = m_name; }
    bool GetValue(XVariant&) override { return false; }
    void SetStateBits(uint32_t, bool) override {}
    uint32_t GetStateBits() override { return 0; }

private:
    QString m_name;
};

// Hands out its formula whatever its kind is. Leaving out fields that aren't formula fields is
// therefore up to the walk, and the field "Plain" checks this by carrying an expression that must
// not be visited.
class CFieldFake final : public CNamed, public XChFieldDef {
public:
    CFieldFake(QString name, int32_t kind, XPtr<CExpression> formula)
        : CNamed(std::move(name)), m_kind(kind), m_formula(std::move(formula))
    {
    }
    int32_t GetId() override { return 1; }
    uint32_t GetTypeWord() override { return 4; }
    int32_t GetBaseType() override { return 4; }
    int32_t GetKind() override { return m_kind; }
    bool HasName() override { return true; }
    // Forwards to the shared base, so a caller holding the field interface gets the same name as
    // one holding the named object.
    void GetDisplayName(QString& out) override { CNamed::GetDisplayName(out); }
    // Succeeds even when the stored formula is null, which lets a test present a formula record
    // that has no expression in it.
    bool GetFormula(CFormula6& record) override
    {
        record.expression = m_formula;
        // The mask bit marks the expression member as filled in; the other bits of the caller's
        // record stay as they were.
        record.mask |= CFormula6::kMaskExpression;
        return true;
    }

    int32_t m_kind;
    XPtr<CExpression> m_formula;
};

// A null expression is allowed and makes a group that the walk has to pass over without a
// callback.
class CGroupFake final : public CNamed, public XChExpGroup {
public:
    CGroupFake(QString name, XPtr<CExpression> expression)
        : CNamed(std::move(name)), m_expression(std::move(expression))
    {
    }
    void GetExpression(XPtr<CExpression>& out) override { out = m_expression; }

    XPtr<CExpression> m_expression;
};

// Can hold an expression and still say that it has a definition text. Such a report must not be
// visited, so the flag and the expression are set independently.
class CReportFake final : public CNamed, public XChReport {
public:
    CReportFake(QString name, XPtr<CExpression> expression, bool text)
        : CNamed(std::move(name)), m_expression(std::move(expression)), m_text(text)
    {
    }
    void GetExpression(XPtr<CExpression>& out) override { out = m_expression; }
    bool HasDefinitionText() override { return m_text; }

    XPtr<CExpression> m_expression;
    bool m_text;
};

// Wraps one group as an entry of a restriction set. The group may be null, which makes an entry
// that answers false.
class CItemFake final : public CObj, public XChClampingItem {
public:
    explicit CItemFake(XPtr<XChExpGroup> group) : m_group(std::move(group)) {}
    bool GetExpGroup(XPtr<XChExpGroup>& out) override
    {
        out = m_group;
        return static_cast<bool>(m_group);
    }

    XPtr<XChExpGroup> m_group;
};

// Keeps its entries in the order they were added, and the expected visits rely on that order.
class CSetFake final : public CObj, public XChClamping {
public:
    void GetItems(XPtr<XIterator>& out) override { out = ListOf(m_items); }
    // A null group is still wrapped and stored, so the set then contains a real entry with no
    // group behind it.
    void Add(XPtr<XChExpGroup> group) { m_items.push_back(Root(new CItemFake(std::move(group)))); }

    std::vector<XPtr<XObj>> m_items;
};

// A chart with an optional restriction set and an optional split expression; either may be left
// null on its own.
class CChartFake final : public CObj, public XChart {
public:
    int32_t GetClamping(XPtr<XChClamping>& out) override
    {
        out = m_set;
        return m_set ? 1 : -1;
    }
    // Reports success and a full mask in both cases. Without a split expression the value is still
    // an object, just not an expression, so the walk can't go by the mask or by the presence of an
    // object; it has to look at the split kind or at the object's type.
    bool GetSplitStyle(CSplitStyle& record) override
    {
        if (m_split) {
            record.splitKind = CSplitStyle::kSplitByExpression;
            record.splitValue = XVariant::InitObject(m_split.Get());
        } else {
            record.splitKind = CSplitStyle::kSplitByText;
            record.splitValue = XVariant::InitObject(m_notExpression.Get());
        }
        record.mask = CSplitStyle::kAllFieldsMask;
        return true;
    }

    XPtr<XChClamping> m_set;
    XPtr<CExpression> m_split;
    // Held as a member so that the object lives as long as the chart that hands it out.
    XPtr<XObj> m_notExpression = Root(new CNamed("not an expression"));
};

// Only the restriction set matters to these tests; the remaining methods give empty lists, null
// pointers or failure results.
class CHierarchyFake final : public CObj, public XChHierarchy {
public:
    int64_t GetStorageKey() override { return -1; }
    int32_t GetId() override { return 1; }
    int32_t GetScenario(XPtr<XChScenario>& out) override
    {
        out = nullptr;
        return -1;
    }
    void GetCharts(XPtr<XIterator>& out) override { out = ListOf({}); }
    void GetRecords(XPtr<XIterator>& out) override { out = ListOf({}); }
    bool FindRecord(int32_t, XPtr<XChRecord>& out) override
    {
        out = nullptr;
        return false;
    }
    bool GetRecordPositions(int32_t, XPtr<XIterator>& out) override
    {
        out = nullptr;
        return false;
    }
    bool HasNoRecords() override { return true; }
    // The output is assigned in both cases, so a hierarchy without a set also clears whatever the
    // caller's pointer held before.
    bool GetRestrictionSet(XPtr<XChClamping>& out) override
    {
        out = m_set;
        return static_cast<bool>(m_set);
    }

    XPtr<XChClamping> m_set;
};

// Charts and hierarchies are kept in separate lists, each walked in the order in which the test
// filled it.
class CScenarioFake final : public CObj, public XChScenario {
public:
    void GetCharts(XPtr<XIterator>& out) override { out = ListOf(m_charts); }
    void GetHierarchies(XPtr<XIterator>& out) override { out = ListOf(m_hierarchies); }

    std::vector<XPtr<XObj>> m_charts;
    std::vector<XPtr<XObj>> m_hierarchies;
};

// A project that answers its four lists and nothing else.
class CProjectFake final : public CObj, public XProject {
public:
    using XProject::FindConstant;
    using XProject::FindFieldDef;
    using XProject::GetConstants;
    using XProject::GetFieldDefs;

    // Tests fill these vectors directly, and the four getters below build their iterators from the
    // current content.
    std::vector<XPtr<XObj>> fields, groups, reports, scenarios;

    void GetFieldDefs(XPtr<XIterator>* out) override { *out = ListOf(fields); }
    void GetRefGroups(XPtr<XIterator>* out) override { *out = ListOf(groups); }
    void GetReports(XPtr<XIterator>* out) override { *out = ListOf(reports); }
    void GetScenarios(XPtr<XIterator>* out) override { *out = ListOf(scenarios); }

    // Overriding one overload of a name hides the others in this class, which is why the using
    // declarations above bring the base overloads back. These two leave the caller's pointer
    // untouched.
    void FindFieldDef(int32_t, XPtr<XChFieldDef>&) override {}
    void FindConstant(int32_t, XPtr<XChConstant>&) override {}
    bool FindConstantByName(const QString&, XVariant&, XPtr<XChConstant>&) override
    {
        return false;
    }
    bool FindFieldDef(int32_t, XPtr<XChFieldDef>*) override { return false; }
    int32_t CreateFieldDef(XPtr<XChFieldDef>*, int32_t) override { return -1; }
    bool GetMainSubChart(XPtr<XChSubChart>*) override { return false; }
    bool FindScenario(int32_t, XPtr<XChScenario>*) override { return false; }
    // The lists that play no part are empty iterators and not null, so code that steps through
    // them needs no special case.
    void GetEasyDesigns(XPtr<XIterator>* out) override { *out = ListOf({}); }
    bool FindEasyDesign(int32_t, XPtr<XChEasyDesign>*) override { return false; }
    void GetBoxDesigns(XPtr<XIterator>* out) override { *out = ListOf({}); }
    bool FindBoxDesign(int32_t, XPtr<XChBoxDesign>*) override { return false; }
    int32_t CreateBoxDesign(XPtr<XChBoxDesign>*, int32_t) override { return -1; }
    void GetCriteria(XPtr<XIterator>* out) override { *out = ListOf({}); }
    bool FindCriteria(int32_t, XPtr<XChCriteria>*) override { return false; }
    int32_t CreateCriteria(XPtr<XChCriteria>*, int32_t) override { return -1; }
    bool FindRefGroup(int32_t, XPtr<XChExpGroup>*) override { return false; }
    void GetProfiles(XPtr<XIterator>* out) override { *out = ListOf({}); }
    bool FindProfile(int32_t, XPtr<XChProfile>*) override { return false; }
    int32_t CreateProfile(XPtr<XChProfile>*) override { return -1; }
    bool FindReport(int32_t, XPtr<XChReport>*) override { return false; }
    int32_t CreateReport(XPtr<XChReport>*) override { return -1; }
    bool GetBuiltInIndex1(XPtr<XChIndex>*, bool) override { return false; }
    bool GetBuiltInIndex2(XPtr<XChIndex>*, bool) override { return false; }
    bool GetBuiltInIndex3(XPtr<XChIndex>*, bool) override { return false; }
    bool GetTracking(XPtr<XChTracking>*) override { return false; }
    void GetSummaries(XPtr<XIterator>* out) override { *out = ListOf({}); }
    bool FindSummary(int32_t, XPtr<XChSummary>*) override { return false; }
    int32_t CreateSummary(XPtr<XChSummary>*) override { return -1; }
    void GetConstants(XPtr<XIterator>* out) override { *out = ListOf({}); }
    bool FindConstant(int32_t, XPtr<XChConstant>*) override { return false; }
    void GetIndexes(XPtr<XIterator>* out) override { *out = ListOf({}); }
    bool FindIndex(int32_t, XPtr<XChIndex>*) override { return false; }
    int32_t CreateIndex(XPtr<XChIndex>*) override { return -1; }
    XIFHolder* GetApplicationServices() override { return nullptr; }
    uint8_t GetFlagA() override { return 0; }
    int32_t GetMode() override { return 0; }
    bool IsRecordingUndo() override { return false; }
    XObj* FindByStorageKey(int64_t) override { return nullptr; }
    void ClearHostOptions() override {}
    bool GetValue(int32_t, double*) override { return false; }
    XVersion* GetVersion() override { return nullptr; }
    bool SetRecordingOff(bool) override { return false; }
    bool SetUndoEnabled(bool) override { return false; }
    int32_t GetDoingDepth() override { return 0; }
    void SetLastError(int32_t, bool) override {}
    int32_t GetLinkedFieldId(int32_t) override { return -1; }
    int32_t GetLinkedFieldDef(XPtr<XChFieldDef>*, bool*) override { return -1; }
    bool GetProjectStyle(CProjectStyle&) override { return false; }
    bool GetDefaultBoxLayout(XPtr<CDataCached>*) override { return false; }
    bool GetPictureStore(XPtr<ywxpu::IPUPicture>*) override { return false; }
    int32_t GetSequenceCounter() override { return 0; }
    void GetBlob(XVariant&) override {}
    bool GetOption(int32_t, int32_t, XVariant&) override { return false; }
    bool FindOptionObject(int32_t, int32_t, XPtr<XObject>*) override { return false; }
    bool SetOption(int32_t, int32_t, const XVariant&) override { return false; }
    void RemoveOption(int32_t, int32_t) override {}
};

// One callback call. Kind 6 is a field formula, 1 a group, 2 a report, 3 a chart's restriction
// set, 4 a hierarchy's restriction set and 5 a split expression. The comparison lets whole vectors
// of visits be checked at once.
struct SVisit {
    int32_t kind;
    QString owner;
    bool operator==(const SVisit& other) const
    {
        return kind == other.kind && owner == other.owner;
    }
};

// Records every visit and answers from a script (0 past its end).
struct SRecorder {
    std::vector<SVisit> visits;
    std::vector<int32_t> answers;

    // Static, so that it can be passed as a plain function pointer; the recorder itself travels
    // through the data argument.
    static int32_t Callback(CExpression* expression, int32_t kind, const QString& owner, void* data)
    {
        auto* self = static_cast<SRecorder*>(data);
        EXPECT_NE(expression, nullptr);
        // The index is taken before the visit is stored, so the first call uses answer 0. With
        // answers {0, 5} the second call returns 5 and a third would return 0.
        const size_t index = self->visits.size();
        self->visits.push_back({kind, owner});
        return index < self->answers.size() ? self->answers[index] : 0;
    }
};

XPtr<XChExpGroup> Group(const char* name, bool withExpression = true)
{
    return XPtr<XChExpGroup>(new CGroupFake(name, withExpression ? NewExpression() : nullptr));
}

// A project with an expression of every kind, and owners that have none.
XPtr<CProjectFake> FullProject()
{
    XPtr<CProjectFake> project(new CProjectFake);
    // Only "Salary" is to be visited: the first field has the wrong kind and the last has a
    // formula record without an expression.
    project->fields = {Root(new CFieldFake("Plain", kFieldDefKindPerson, NewExpression())),
                       Root(new CFieldFake("Salary", kFieldDefKindFormula, NewExpression())),
                       Root(new CFieldFake("Empty formula", kFieldDefKindFormula, nullptr))};
    // The temporary pointer from Group lives until the end of the whole statement, so the object
    // is still held while Root takes its own hold on it.
    project->groups = {Root(Group("Managers").Get()), Root(Group("No expression", false).Get())};
    // Only "Staff" counts, because the first report has a definition text and the last has no
    // expression.
    project->reports = {Root(new CReportFake("Text report", NewExpression(), true)),
                        Root(new CReportFake("Staff", NewExpression(), false)),
                        Root(new CReportFake("Bare", nullptr, false))};

    auto* first = new CScenarioFake;
    auto* chartA = new CChartFake;
    auto* setA = new CSetFake;
    setA->Add(Group("a1"));
    // An entry without a group and, next, a group without an expression sit between a1 and a2, to
    // show that gaps in a set are passed over and don't end it.
    setA->Add(nullptr);
    setA->Add(Group("a-none", false));
    setA->Add(Group("a2"));
    chartA->m_set = XPtr<XChClamping>(setA);
    chartA->m_split = NewExpression();
    auto* chartB = new CChartFake;  // no restriction set, no split expression
    auto* chartC = new CChartFake;
    auto* setC = new CSetFake;
    setC->Add(Group("c1"));
    chartC->m_set = XPtr<XChClamping>(setC);
    auto* hierarchy = new CHierarchyFake;
    auto* setH = new CSetFake;
    setH->Add(Group("h1"));
    hierarchy->m_set = XPtr<XChClamping>(setH);
    first->m_charts = {Root(chartA), Root(chartB), Root(chartC)};
    // The first hierarchy has no restriction set, so the walk must go on to the second to reach
    // h1.
    first->m_hierarchies = {Root(new CHierarchyFake), Root(hierarchy)};

    auto* second = new CScenarioFake;
    auto* chartD = new CChartFake;
    chartD->m_split = NewExpression();
    second->m_charts = {Root(chartD)};
    project->scenarios = {Root(first), Root(second)};
    return project;
}

// Nine visits. Within the first scenario the chart sets come first, then the hierarchy set, then
// the split expression, although chart A holds both a set and a split. Split expressions are
// reported with an empty owner; the two entries belong to chart A and chart D.
const std::vector<SVisit> kAllVisits = {
    {6, "Salary"}, {1, "Managers"}, {2, "Staff"}, {3, "a1"}, {3, "a2"},
    {3, "c1"},     {4, "h1"},       {5, ""},      {5, ""},
};

}  // namespace

TEST(ProjectExpressionWalk, VisitsEveryKindInOrder)
{
    SRecorder recorder;
    XPtr<CProjectFake> project = FullProject();
    EXPECT_EQ(ForEachProjectExpression(project.Get(), &SRecorder::Callback, &recorder), 0);
    EXPECT_EQ(recorder.visits, kAllVisits);

    // Answers other than 1 and -1 go on in the main walk.
    SRecorder twos;
    // These answers go to Salary, Managers and Staff, all ahead of the first restriction set,
    // where 2 would have a meaning of its own. Every later visit gets 0.
    twos.answers = {2, 7, 2};
    EXPECT_EQ(ForEachProjectExpression(project.Get(), &SRecorder::Callback, &twos), 0);
    EXPECT_EQ(twos.visits, kAllVisits);
}

TEST(ProjectExpressionWalk, EmptyProjectAndMissingArguments)
{
    SRecorder recorder;
    XPtr<CProjectFake> empty(new CProjectFake);
    EXPECT_EQ(ForEachProjectExpression(empty.Get(), &SRecorder::Callback, &recorder), 0);
    EXPECT_TRUE(recorder.visits.empty());
    EXPECT_EQ(ForEachProjectExpression(nullptr, &SRecorder::Callback, &recorder), -1);
    EXPECT_EQ(ForEachProjectExpression(empty.Get(), nullptr, &recorder), -1);
    EXPECT_EQ(ForEachRestrictionExpression(nullptr, 3, &SRecorder::Callback, &recorder), -1);
    // The set is empty, so no call would be made anyway; the missing callback is still reported.
    XPtr<XChClamping> set(new CSetFake);
    EXPECT_EQ(ForEachRestrictionExpression(set.Get(), 3, nullptr, &recorder), -1);
}

TEST(ProjectExpressionWalk, StopAbortAndSkippingARestrictionSet)
{
    XPtr<CProjectFake> project = FullProject();
    // Each row gives the scripted answers, the expected result and the exact visits. The fourth
    // answer always reaches a1, the first expression inside chart A's set. With 2 there, a2 is
    // left out but c1 from the next chart's set is still visited. The last row has nine answers,
    // so its -1 meets the final visit.
    const struct {
        std::vector<int32_t> answers;
        int32_t result;
        std::vector<SVisit> visits;
    } cases[] = {
        // Stop at once: one call, and the walk counts as done.
        {{1}, 0, {{6, "Salary"}}},
        // Abort inside a restriction set ends everything.
        {{0, 0, 0, -1}, -1, {{6, "Salary"}, {1, "Managers"}, {2, "Staff"}, {3, "a1"}}},
        // Stop inside a restriction set ends the walk too.
        {{0, 0, 0, 1}, 0, {{6, "Salary"}, {1, "Managers"}, {2, "Staff"}, {3, "a1"}}},
        // 2 inside a chart's set skips the rest of that set only.
        {{0, 0, 0, 2},
         0,
         {{6, "Salary"},
          {1, "Managers"},
          {2, "Staff"},
          {3, "a1"},
          {3, "c1"},
          {4, "h1"},
          {5, ""},
          {5, ""}}},
        // Abort at the last split expression.
        {{0, 0, 0, 0, 0, 0, 0, 0, -1}, -1, kAllVisits},
    };
    // One project serves all rows: the fakes build new iterators on request, so a walk that was
    // cut short leaves nothing behind for the next.
    for (const auto& c : cases) {
        SRecorder recorder;
        recorder.answers = c.answers;
        EXPECT_EQ(ForEachProjectExpression(project.Get(), &SRecorder::Callback, &recorder),
                  c.result);
        EXPECT_EQ(recorder.visits, c.visits) << "answers " << c.answers.size();
    }

    // A restriction walk of its own answers the first non-zero answer.
    auto* set = new CSetFake;
    set->Add(Group("x"));
    set->Add(Group("y"));
    XPtr<XChClamping> held(set);
    SRecorder recorder;
    // x gets 0 and the walk goes on; y gets 5, which comes back unchanged as the result. The kind
    // passed in, 4, is handed on to the callback as it is.
    recorder.answers = {0, 5};
    EXPECT_EQ(ForEachRestrictionExpression(held.Get(), 4, &SRecorder::Callback, &recorder), 5);
    EXPECT_EQ(recorder.visits, (std::vector<SVisit>{{4, "x"}, {4, "y"}}));
}
