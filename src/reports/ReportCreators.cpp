/*
 * Ties each report type id to the Creator function of its class, so that code holding only a type
 * id can have the matching object made.
 */
#include "reports/ReportCreators.h"

#include "core/DataCreators.h"
#include "reports/CRepGroupItem.h"
#include "reports/CRepSelItem.h"
#include "reports/CRepSortItem.h"
#include "reports/CRepSummary.h"
#include "reports/CReport.h"

namespace ywx {

void BindReportCreators()
{
    BindCreateFunction(kTypeReport, &CReport::Creator);
    BindCreateFunction(kTypeRepGroupItem, &CRepGroupItem::Creator);
    BindCreateFunction(kTypeRepSummary, &CRepSummary::Creator);
    BindCreateFunction(kTypeRepSortItem, &CRepSortItem::Creator);
    BindCreateFunction(kTypeRepSelItem, &CRepSelItem::Creator);
}

}  // namespace ywx
