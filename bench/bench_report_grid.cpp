// Refreshing the Reports panel's grid at 1,000 / 10,000 / 100,000 boxes: "Entire chart" with two
// grouping levels, four summaries, two sort keys and a Relationship column, and "Dynamic" with
// 1,000 selected boxes described against each row. The rows come from a generated tree through
// the grid's row access, so the figures are the grid's own: collecting, sorting on cached keys,
// group breaks, summaries and the written rows.
#include <benchmark/benchmark.h>

#include "BenchGui.h"

#include <QString>
#include <memory>
#include <vector>

#include "BenchScales.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "panels/info/CReportCtrl.h"
#include "panels/info/ReportRowAccess.h"
#include "styles/CRepGroupStyle.h"
#include "view/FieldValueCompare.h"

namespace {

// The values serve both as field ids and as indices into CBenchRepRow::fields, so they must run
// from 0 without gaps, with the count last.
enum EBenchReportField : int32_t {
    kBenchRepDepartment = 0,  // text, one value per 100 boxes
    kBenchRepGrade = 1,       // text, ten values
    kBenchRepSalary = 2,      // money
    kBenchRepName = 3,        // text, one per box
    kBenchRepFieldCount = 4,
};
// Direct subordinates per box: box i reports to box (i - 1) / 8.
constexpr size_t kBenchRepFanOut = 8;
constexpr int kBenchRepSelected = 1000;

// A minimal field definition with an id and a type, where the type word and the base type are the
// same number. AddRef and Release forward to CObj, which keeps the count.
class CBenchRepFieldDef final : public ywx::CObj, public ywx::XChFieldDef {
public:
    CBenchRepFieldDef(int32_t id, int32_t type) : m_id(id), m_type(type) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_type); }
    int32_t GetBaseType() override { return m_type; }
    int32_t GetKind() override { return 0; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("Field %1").arg(m_id); }

private:
    int32_t m_id;
    int32_t m_type;
};

// Holds one cell's value. The member is public because CBenchRepAccess::ReadValue copies it out
// directly.
class CBenchRepField final : public ywx::CObj, public ywx::XChField {
public:
    explicit CBenchRepField(ywx::XVariant value) : m_value(std::move(value)) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    ywx::XVariant m_value;
};

// One box of the tree. It owns its four fields but not its manager, which stays valid only while
// the access object's rows hold that box.
class CBenchRepRow final : public ywx::CObj {
public:
    ywx::XPtr<CBenchRepField> fields[kBenchRepFieldCount];
    CBenchRepRow* manager = nullptr;
};

// Amounts are integers in ten-thousandths, so 104729 becomes 10.4729. Any other kind of value
// counts as 0.
double BenchRepNumber(const ywx::XVariant& value)
{
    return value.Kind() == ywx::kVarAmount ? static_cast<double>(value.GetAmount()) / 10000.0 : 0.0;
}

// The generated tree as the grid reads it; every mode yields every box.
class CBenchRepAccess final : public Report::CReportRowAccess {
public:
    explicit CBenchRepAccess(int64_t n)
    {
        rows.reserve(static_cast<size_t>(n));
        // Typed, non-owning pointers by box index, used to find managers during the build without
        // casting.
        std::vector<CBenchRepRow*> boxes;
        boxes.reserve(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            ywx::XPtr<CBenchRepRow> row(new CBenchRepRow);
            const auto at = static_cast<size_t>(i);
            // Boxes 1 to 8 get box 0 as manager, and box 9 gets box 1. A manager's index is always
            // lower than the box's own, so it is already in the list. Box 0 is handled apart
            // because at - 1 would wrap around.
            row->manager = i == 0 ? nullptr : boxes[(at - 1) / kBenchRepFanOut];
            // The multiplier scatters departments over neighbouring boxes, so grouping cannot rely
            // on the input order. With n = 1,000 there are 11 departments, and boxes 0, 1 and 2
            // fall into 0, 10 and 9.
            row->fields[kBenchRepDepartment] =
                ywx::XPtr<CBenchRepField>(new CBenchRepField(ywx::XVariant::InitString(
                    QStringLiteral("Department %1").arg((i * 7919) % (n / 100 + 1)))));
            row->fields[kBenchRepGrade] = ywx::XPtr<CBenchRepField>(new CBenchRepField(
                ywx::XVariant::InitString(QStringLiteral("Grade %1").arg(i % 10))));
            // Keeps amounts below 100,000.0000 and out of order: box 9,548 gets 99,995.2492, and
            // box 9,549 wraps round to 5.7221.
            row->fields[kBenchRepSalary] = ywx::XPtr<CBenchRepField>(
                new CBenchRepField(ywx::XVariant::InitAmount((i * 104729) % 1000000000)));
            row->fields[kBenchRepName] = ywx::XPtr<CBenchRepField>(
                new CBenchRepField(ywx::XVariant::InitString(QStringLiteral("Person %1").arg(i))));
            boxes.push_back(row.Get());
            // This reference keeps the box alive once the local row goes out of scope; the raw
            // pointers in boxes, manager and tops all depend on it.
            rows.emplace_back(row.Get());
        }
        // With n = 0 there is no front element to take, and tops stays empty.
        if (!rows.empty()) {
            tops = {rows.front().Get()};
        }
    }
    // Ignores the request and appends every box, so both display modes start from the same rows
    // and differ only in what the grid does with them.
    void CollectRows(const Report::SReportRowRequest&,
                     std::vector<ywx::XPtr<ywx::XObj>>& out) override
    {
        out.insert(out.end(), rows.begin(), rows.end());
    }
    // Gives an empty pointer for a foreign object or an id outside 0 to 3, so the array is never
    // indexed out of range.
    ywx::XPtr<ywx::XChField> GetField(ywx::XObj* row, int32_t fieldId) override
    {
        auto* box = dynamic_cast<CBenchRepRow*>(row);
        if (!box || fieldId < 0 || fieldId >= kBenchRepFieldCount) {
            return {};
        }
        return ywx::XPtr<ywx::XChField>(box->fields[fieldId].Get());
    }
    // The unchecked cast relies on each field coming from GetField, which hands out nothing but
    // CBenchRepField objects.
    bool ReadValue(ywx::XChField* field, ywx::XVariant& out) override
    {
        out = static_cast<CBenchRepField*>(field)->m_value;
        return true;
    }
    // QString::number keeps six significant digits by default, so 99,995.2492 is shown as 99995.2.
    // Sorting is unaffected, since Compare works on the values.
    QString DisplayText(ywx::XChField*, const ywx::XVariant& value) override
    {
        return value.Kind() == ywx::kVarText ? value.Text()
                                             : QString::number(BenchRepNumber(value));
    }
    // Reads both values through the cache instead of the fields, so the cost of cached keys is
    // part of the measurement. The kind of the first value picks the comparison for both, which is
    // enough when a and b are the same field of two rows. Text is compared character by character,
    // so "Person 10" comes before "Person 2". The result is reduced to -1, 0 or 1.
    int Compare(ywx::XChField* a, ywx::XChField* b, ywx::IFieldValueSource* cache) override
    {
        ywx::XVariant va;
        ywx::XVariant vb;
        cache->GetValue(a, va);
        cache->GetValue(b, vb);
        if (va.Kind() == ywx::kVarText) {
            const int result = QString::compare(va.Text(), vb.Text());
            return (result > 0) - (result < 0);
        }
        const double na = BenchRepNumber(va);
        const double nb = BenchRepNumber(vb);
        return (na > nb) - (na < nb);
    }
    bool IsPosition(ywx::XObj*) override { return true; }
    // The root returns null, which ends a walk up the managers.
    ywx::XObj* GetManager(ywx::XObj* position) override
    {
        auto* box = dynamic_cast<CBenchRepRow*>(position);
        return box ? box->manager : nullptr;
    }
    ywx::XObj* GetEnclosing(ywx::XObj*) override { return nullptr; }
    bool IsPersonWithoutManager(ywx::XObj*) override { return false; }
    // The tree has a single root, so the list holds box 0, or nothing when there are no boxes.
    void GetTopPositions(ywx::XChart*, std::vector<ywx::XObj*>& out) override { out = tops; }

    std::vector<ywx::XPtr<ywx::XObj>> rows;
    std::vector<ywx::XObj*> tops;
};

// Two levels (department, grade), four summaries of the salary per level and for the report,
// sorted by salary descending and name, with name, salary and Relationship columns.
class CBenchRepWrap final : public Report::IReportWrap {
public:
    // Builds the whole definition once; the getters below only hand out copies of these lists.
    CBenchRepWrap()
    {
        // Filled in id order so that m_fields[id] is the field with that id, which the groups,
        // columns and sort keys below rely on. Salary alone gets type 3.
        for (int32_t id = 0; id < kBenchRepFieldCount; ++id) {
            m_defs.emplace_back(new CBenchRepFieldDef(id, id == kBenchRepSalary ? 3 : 1));
            m_fields.push_back(std::make_shared<Report::CFieldDef>(m_defs.back().Get()));
        }
        // Makes new summary objects on each call, so the three groups do not share any: 3 groups
        // with 4 kinds give 12.
        const auto summaries = [this] {
            std::vector<std::shared_ptr<Report::CSummary>> out;
            for (int kind = 0; kind < 4; ++kind) {
                out.push_back(std::make_shared<Report::CSummary>(
                    kind, ywx::CTextStyle(0),
                    std::vector<std::shared_ptr<Report::CFieldDef>>{m_fields[kBenchRepSalary]}));
            }
            return out;
        };
        ywx::CRepGroupStyle counted(ywx::CRepGroupStyle::kMaskType);
        counted.type = 1;
        // The group for the whole report goes in first, ahead of department and then grade.
        m_groups.push_back(std::make_shared<Report::CGroup>(
            std::make_shared<Report::CFieldDef>(Report::CFieldDef::kReportGroupId),
            QStringLiteral("Report"), ywx::CTextStyle(0), counted, summaries()));
        for (int32_t id : {kBenchRepDepartment, kBenchRepGrade}) {
            m_groups.push_back(std::make_shared<Report::CGroup>(
                m_fields[id], QStringLiteral("Level"), ywx::CTextStyle(0), counted, summaries()));
        }
        for (int32_t id : {kBenchRepName, kBenchRepSalary}) {
            m_items.push_back(std::make_shared<Report::CSelectedItem>(
                m_fields[id], QStringLiteral("Column"), ywx::CTextStyle(0)));
        }
        m_items.push_back(std::make_shared<Report::CSelectedItem>(
            std::make_shared<Report::CFieldDef>(Report::CFieldDef::kRelationshipId),
            QStringLiteral("Relationship"), ywx::CTextStyle(0)));
        // The first flag asks for descending order, and the order of the two entries is the order
        // of the keys.
        m_sortItems.push_back(std::make_shared<Report::CSortItem>(true, m_fields[kBenchRepSalary]));
        m_sortItems.push_back(std::make_shared<Report::CSortItem>(false, m_fields[kBenchRepName]));
    }
    ywx::XChReport* GetReport() override { return nullptr; }
    bool IsPredefined() override { return false; }
    // Copies the list but not the groups: the shared pointers still lead to the objects held here.
    bool GetGroups(std::vector<std::shared_ptr<Report::CGroup>>& out) override
    {
        out = m_groups;
        return true;
    }
    bool ShowsGridLines() override { return true; }
    bool GetReportStyle(ywx::CReportStyle&) override { return true; }
    bool GetSelectedItems(std::vector<std::shared_ptr<Report::CSelectedItem>>& out) override
    {
        out = m_items;
        return true;
    }
    // Returns false with an empty pointer because this report has no criteria.
    bool GetCriteria(ywx::XPtr<ywx::CExpression>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetSortItems(std::vector<std::shared_ptr<Report::CSortItem>>& out) override
    {
        out = m_sortItems;
        return true;
    }
    bool ShowsDetailRows() override { return true; }
    // This and the three getters after it return true without touching the style, so the caller's
    // own values stay in force.
    bool GetTotalCountTextStyle(ywx::CTextStyle&) override { return true; }
    bool GetHeaderTextStyle(ywx::CTextStyle&) override { return true; }
    bool GetColumnTextStyle(ywx::CTextStyle&) override { return true; }
    bool GetCountTextStyle(ywx::CTextStyle&) override { return true; }

private:
    // Declared first and therefore destroyed last, so the definitions outlive the CFieldDef
    // objects made from their raw pointers.
    std::vector<ywx::XPtr<CBenchRepFieldDef>> m_defs;
    std::vector<std::shared_ptr<Report::CFieldDef>> m_fields;
    std::vector<std::shared_ptr<Report::CGroup>> m_groups;
    std::vector<std::shared_ptr<Report::CSelectedItem>> m_items;
    std::vector<std::shared_ptr<Report::CSortItem>> m_sortItems;
};

// All setup happens before the loop, so only the refresh and the row count are timed. The
// selection stays empty unless the mode is Dynamic.
void RunReportGridBench(benchmark::State& state, int32_t mode)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return;
    }
    const int64_t n = state.range(0);
    auto access = std::make_unique<CBenchRepAccess>(n);
    ywx::XPtr<ywx::CXARObjList> selection(new ywx::CXARObjList);
    if (mode == Report::CReportCtrl::kModeDynamic) {
        // Boxes spread over the chart.
        const int64_t step = std::max<int64_t>(1, n / kBenchRepSelected);
        // With 100,000 boxes the step is 100 and boxes 0, 100, up to 99,900 are chosen; with 1,000
        // boxes the step is 1 and all are. The count check matters when the division leaves a
        // remainder: 10,500 boxes at step 10 would otherwise give 1,050.
        for (int64_t i = 0; i < n && selection->GetCount() < kBenchRepSelected; i += step) {
            selection->Add(access->rows[static_cast<size_t>(i)].Get());
        }
    }
    Report::CReportCtrl grid;
    // The selection has to be filled before this move, since access is null afterwards.
    grid.SetRowAccess(std::move(access));
    grid.SetShown(true);
    grid.SetDisplayMode(mode);
    grid.SetReportWrap(std::make_shared<CBenchRepWrap>(), nullptr);
    for (auto _ : state) {
        grid.RefreshReport(nullptr, selection.Get());
        benchmark::DoNotOptimize(grid.GetRowCount());
    }
    qvbench::ReportChartBoxes(state);
}

void BM_ReportGridEntireChart(benchmark::State& state)
{
    RunReportGridBench(state, Report::CReportCtrl::kModeEntireChart);
}

void BM_ReportGridDynamic(benchmark::State& state)
{
    RunReportGridBench(state, Report::CReportCtrl::kModeDynamic);
}

}  // namespace

BENCHMARK(BM_ReportGridEntireChart)->Apply(qvbench::ChartScales);
BENCHMARK(BM_ReportGridDynamic)->Apply(qvbench::ChartScales);
