#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/XPtr.h"

namespace ywx {
class CExpression;
class IFieldValueSource;
class XChField;
class XChart;
class XObj;
class XVariant;
}  // namespace ywx

namespace Report {

// What the report grid asks for its rows: the display mode mapped onto a position search.
struct SReportRowRequest {
    ywx::XChart* chart = nullptr;
    ywx::CExpression* criteria = nullptr;
    int32_t displayMode = 0;
    bool wholeChart = true;
    bool includePeers = false;
    int32_t lowestLevel = 0;
    int32_t highestLevel = 0;
    bool allRecords = false;
    // The sorted reference positions (Dynamic and Selection only).
    const std::vector<ywx::XPtr<ywx::XObj>>* references = nullptr;
};

// The report grid's one road to the model: which rows a mode yields, a row's field objects and
// their values, and the reporting structure the Relationship column describes. Tests and
// benchmarks give the grid rows of their own through it.
class CReportRowAccess {
public:
    virtual ~CReportRowAccess() = default;

    // Appends the rows of the request in the order found.
    virtual void CollectRows(const SReportRowRequest& request,
                             std::vector<ywx::XPtr<ywx::XObj>>& rows);
    // The row's field object for the field id (the box's own value, else its person's); null
    // when it has none.
    virtual ywx::XPtr<ywx::XChField> GetField(ywx::XObj* row, int32_t fieldId);
    // The field's value; false and empty without one.
    virtual bool ReadValue(ywx::XChField* field, ywx::XVariant& out);
    // The value as the field shows it.
    virtual QString DisplayText(ywx::XChField* field, const ywx::XVariant& value);
    // Orders two field objects, asking the cache for their values and texts.
    virtual int Compare(ywx::XChField* a, ywx::XChField* b, ywx::IFieldValueSource* cache);

    // Reporting structure: whether the row is a box of the chart, its manager's box (through a
    // hosting multi-record box), the box that hosts it, and for a person whether no box of a
    // chart shows it.
    virtual bool IsPosition(ywx::XObj* row);
    virtual ywx::XObj* GetManager(ywx::XObj* position);
    virtual ywx::XObj* GetEnclosing(ywx::XObj* position);
    virtual bool IsPersonWithoutManager(ywx::XObj* row);
    // The chart's top boxes, groups flattened.
    virtual void GetTopPositions(ywx::XChart* chart, std::vector<ywx::XObj*>& out);
};

}  // namespace Report
