/*
 * Chooses the rows of a report and reads what the grid needs from them. CollectRows turns a
 * request into a position search and appends the hits; GetField then finds the field behind a
 * cell, which the value, text and compare calls take. The other methods answer questions about the
 * chart's structure. Rows arrive as plain objects, so the methods cast them first and give an
 * empty answer for a kind they don't handle. Managers, hosts and top boxes are handed out as raw
 * pointers without ownership, so the chart must outlive their use.
 */
#include "panels/info/ReportRowAccess.h"

#include <unordered_set>

#include "core/XVariant.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "expressions/PosSearchRequest.h"
#include "expressions/SearchPositions.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "view/FieldValueCompare.h"

namespace Report {

namespace {

// Display modes of the report grid.
constexpr int32_t kModeDynamic = 0;
constexpr int32_t kModeSelectionOnly = 1;
constexpr int32_t kModeOrphans = 2;
constexpr int32_t kModeAllRecords = 4;

// Groups nest only as deep as a chart file lets them; the walk keeps its own stack anyway.
constexpr size_t kMaxTopPositions = 1u << 20;

}  // namespace

// Appends to rows and leaves what is already there; a caller that wants a fresh list clears it
// first.
void CReportRowAccess::CollectRows(const SReportRowRequest& request,
                                   std::vector<ywx::XPtr<ywx::XObj>>& rows)
{
    using ywx::PosSearchRequest;
    if (!request.chart) {
        return;
    }
    ywx::XPtr<ywx::CStdListIterator> starts(new ywx::CStdListIterator);
    if (request.references) {
        for (const ywx::XPtr<ywx::XObj>& reference : *request.references) {
            starts->Add(reference.Get());
        }
    }
    starts->Reset();
    std::vector<ywx::XPtr<ywx::XChPosition>> positions;
    std::vector<ywx::XPtr<ywx::XObj>> everything;
    PosSearchRequest search(&positions, ywx::XPtr<ywx::XObj>(request.chart), request.criteria,
                            nullptr);
    search.firstLevel = request.lowestLevel;
    search.lastLevel = request.highestLevel;
    search.includePeers = request.includePeers ? 1 : 0;
    bool personsToo = false;
    switch (request.displayMode) {
        case kModeDynamic:
            // The whole chart is searched only when it is asked for and no reference was given.
            // With even one reference, the search runs around the references.
            search.mode = request.wholeChart && starts->GetCount() == 0
                              ? PosSearchRequest::kWholeChart
                              : PosSearchRequest::kAroundStarts;
            break;
        case kModeSelectionOnly:
            // An empty selection means no rows, so the search is skipped.
            if (starts->GetCount() == 0) {
                return;
            }
            search.mode = PosSearchRequest::kCandidates;
            break;
        case kModeOrphans:
            search.mode = PosSearchRequest::kPersons;
            search.includeUnplacedPersons = 1;
            personsToo = true;
            break;
        case kModeAllRecords:
            search.mode = PosSearchRequest::kChartThenPersons;
            search.includeUnplacedPersons = 1;
            personsToo = true;
            break;
        // Mode 3 and every other value without a case land here and search the whole chart.
        default:
            search.mode = PosSearchRequest::kWholeChart;
            break;
    }
    // Only these two modes work from the references; in the others the search gets no start list.
    if (search.mode == PosSearchRequest::kAroundStarts ||
        search.mode == PosSearchRequest::kCandidates) {
        search.start = ywx::XPtr<ywx::XIterator>(starts.Get());
    }
    // Persons don't fit the list of positions, so modes that want them take their rows from this
    // list of plain objects instead.
    if (personsToo) {
        search.secondList = &everything;
    }
    ywx::SearchPositions(search);
    if (!personsToo) {
        rows.reserve(rows.size() + positions.size());
        for (const ywx::XPtr<ywx::XChPosition>& position : positions) {
            rows.emplace_back(position.Root());
        }
        return;
    }
    rows.reserve(rows.size() + everything.size());
    ywx::CDataUnknown* chartData = request.chart->AsDataObject();
    for (const ywx::XPtr<ywx::XObj>& object : everything) {
        // Only the orphan mode filters. The all-records mode keeps each object found, boxes and
        // persons alike.
        if (request.displayMode == kModeOrphans) {
            // Orphans are the persons of the chart's data that no box of the chart shows.
            auto person = ywx::XPtr<ywx::XChPerson>::Cast(object.Get());
            if (!person || !person->IsAbsentFrom(chartData)) {
                continue;
            }
        }
        rows.push_back(object);
    }
}

ywx::XPtr<ywx::XChField> CReportRowAccess::GetField(ywx::XObj* row, int32_t fieldId)
{
    if (!row || fieldId < 0) {
        return {};
    }
    ywx::XPtr<ywx::XChPerson> person = ywx::XPtr<ywx::XChPerson>::Cast(row);
    // A box's own value comes first. If it has none, or the value is no field, the lookup goes on
    // through the box's record to the person, so the same column can be filled from either.
    if (auto position = ywx::XPtr<ywx::XChPosition>::Cast(row)) {
        ywx::XPtr<ywx::XObj> own;
        if (position->FindValue(fieldId, own) && own) {
            if (auto field = ywx::XPtr<ywx::XChField>::Cast(own.Get())) {
                return field;
            }
        }
        ywx::XPtr<ywx::XChRecord> record;
        if (!position->GetRecord(&record) || !record || !record->GetPerson(person)) {
            return {};
        }
    } else if (!person) {
        // A row that is itself a record is read through its person.
        if (auto record = ywx::XPtr<ywx::XChRecord>::Cast(row)) {
            record->GetPerson(person);
        }
    }
    if (!person) {
        return {};
    }
    ywx::XPtr<ywx::XChFieldVal> value;
    if (!person->FindFieldValue(fieldId, value) || !value) {
        return {};
    }
    return ywx::XPtr<ywx::XChField>::Cast(static_cast<ywx::XObj*>(value.Get()));
}

bool CReportRowAccess::ReadValue(ywx::XChField* field, ywx::XVariant& out)
{
    return ywx::ReadFieldValue(field, out);
}

QString CReportRowAccess::DisplayText(ywx::XChField* field, const ywx::XVariant& value)
{
    return ywx::FieldDisplayText(field, value);
}

int CReportRowAccess::Compare(ywx::XChField* a, ywx::XChField* b, ywx::IFieldValueSource* cache)
{
    return ywx::CompareFieldValues(a, b, cache);
}

bool CReportRowAccess::IsPosition(ywx::XObj* row)
{
    return row && ywx::XPtr<ywx::XChPosition>::Cast(row);
}

ywx::XObj* CReportRowAccess::GetManager(ywx::XObj* position)
{
    auto box = ywx::XPtr<ywx::XChPosition>::Cast(position);
    if (!box) {
        return nullptr;
    }
    // A box inside a multi-record box reports to the host's manager.
    if (ywx::XObj* host = GetEnclosing(position)) {
        box = ywx::XPtr<ywx::XChPosition>::Cast(host);
    }
    ywx::XPtr<ywx::XChPosition> manager;
    // A negative result is a failure and is treated like having no manager, which ends any walk up
    // the chain.
    if (!box || box->GetManager(&manager) < 0 || !manager) {
        return nullptr;
    }
    // The chart keeps its boxes while a fill reads them.
    return manager.Root();
}

ywx::XObj* CReportRowAccess::GetEnclosing(ywx::XObj* position)
{
    auto box = ywx::XPtr<ywx::XChPosition>::Cast(position);
    ywx::XChPosition* host = box ? box->GetDisplayedForm() : nullptr;
    // A box that is its own displayed form stands alone; without this test it would be reported as
    // enclosed in itself.
    if (!host || static_cast<ywx::XObj*>(host) == box.Root()) {
        return nullptr;
    }
    return host;
}

bool CReportRowAccess::IsPersonWithoutManager(ywx::XObj* row)
{
    auto person = ywx::XPtr<ywx::XChPerson>::Cast(row);
    // Either condition is enough. The absence test gets null here, whereas CollectRows passes the
    // chart's data.
    return person && (person->IsAbsentFrom(nullptr) || person->IsInStagingArea(nullptr));
}

void CReportRowAccess::GetTopPositions(ywx::XChart* chart, std::vector<ywx::XObj*>& out)
{
    // Unlike CollectRows, this replaces the caller's list, and a chart without a root leaves it
    // empty.
    out.clear();
    ywx::XChPosition* root = chart ? chart->GetRootPosition() : nullptr;
    if (!root) {
        return;
    }
    std::vector<ywx::XChPosition*> stack{root};
    std::unordered_set<ywx::XChPosition*> seen;
    // Stops at 1,048,576 top boxes; whatever is still on the stack is then left out.
    while (!stack.empty() && out.size() < kMaxTopPositions) {
        ywx::XChPosition* next = stack.back();
        stack.pop_back();
        // A box reached twice is handled once, which also ends the walk if groups contain each
        // other.
        if (!seen.insert(next).second) {
            continue;
        }
        // A box without a first member is a top box. A group is not listed itself; its members
        // take its place.
        ywx::XChPosition* firstMember = next->GetGroupMember(0);
        if (!firstMember) {
            out.push_back(next);
            continue;
        }
        // Members go on the stack last first, so that they come out in their order.
        std::vector<ywx::XChPosition*> members;
        // Ends at the first index that yields no member.
        for (int32_t i = 0; ywx::XChPosition* member = next->GetGroupMember(i); ++i) {
            members.push_back(member);
        }
        // For a root with members A, B, C, where B groups D and E, the stack becomes C, B, A. A
        // comes out, B is replaced by E, D, and the result is A, D, E, C.
        stack.insert(stack.end(), members.rbegin(), members.rend());
    }
}

}  // namespace Report
