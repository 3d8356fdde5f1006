#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"
#include "expressions/CExpression.h"
#include "reports/XChRepGroupItem.h"
#include "reports/XChRepSelItem.h"
#include "reports/XChRepSortItem.h"

namespace ywx {

class CReportStyle;
class CTextStyle;

// A report definition: which fields a tabular report lists as columns, how its rows are
// grouped, summed and sorted, which rows its criteria keep, and how it is formatted. Every
// answer of the base is "nothing", so that an object that is no report answers no report data.
class XChReport : public virtual XObj {
public:
    // The criteria the report holds (not a copy); an empty out pointer for none.
    virtual void GetExpression(XPtr<CExpression>& out) { out.ResetObjectPtr(); }
    // Whether the report is shown from a predefined definition; such a report keeps no
    // expression of its own that counts.
    virtual bool HasDefinitionText() { return IsPredefined(); }

    virtual bool IsGridShown() { return false; }
    virtual bool IsExpanded() { return false; }
    // A new, independent copy of the criteria; false and an empty out pointer without one.
    virtual bool GetCriteria(XPtr<CExpression>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // Iterators over the grouping levels, the sort keys and the columns, in report order.
    virtual bool GetGroupItems(XPtr<XIterator>& out) { return NoItems(out); }
    virtual bool GetSortItems(XPtr<XIterator>& out) { return NoItems(out); }
    virtual bool GetSelItems(XPtr<XIterator>& out) { return NoItems(out); }
    // The report settings of the fields the record's mask names; false with the mask cleared
    // when the report has none.
    virtual bool GetReportStyle(CReportStyle& style);
    // The text styles of the kinds 35 (header), 36, 37 (column), 38 (count), 28 (total count)
    // and 4 (the report's own).
    virtual bool GetHeaderTextStyle(CTextStyle& style);
    virtual bool GetTextStyle36(CTextStyle& style);
    virtual bool GetColumnTextStyle(CTextStyle& style);
    virtual bool GetCountTextStyle(CTextStyle& style);
    virtual bool GetTotalCountTextStyle(CTextStyle& style);
    virtual bool GetTextStyle(CTextStyle& style);
    // Finds or creates the item of the id and places it directly before the reference item, or
    // last without one; false when no item came of it.
    virtual bool InsertGroupItem(int32_t /*id*/, XPtr<XChRepGroupItem>& out, XObj* /*before*/)
    {
        out.ResetObjectPtr();
        return false;
    }
    virtual bool InsertSortItem(int32_t /*id*/, XPtr<XChRepSortItem>& out, XObj* /*before*/)
    {
        out.ResetObjectPtr();
        return false;
    }
    virtual bool InsertSelItem(int32_t /*id*/, XPtr<XChRepSelItem>& out, XObj* /*before*/)
    {
        out.ResetObjectPtr();
        return false;
    }
    // Whether the report is shown from a predefined report definition (it names one).
    virtual bool IsPredefined() { return false; }
    // Whether the report is left out of the Reports panel's list.
    virtual bool IsHidden() { return false; }

protected:
    ~XChReport() override = default;

private:
    static bool NoItems(XPtr<XIterator>& out)
    {
        out = XPtr<XIterator>(new CFakeIterator);
        return true;
    }
};

}  // namespace ywx
