/*
 * Base answers for a report's settings and text styles: each query reports failure and marks no
 * field as filled. They all go through one helper.
 */
#include "reports/XChReport.h"

#include "styles/CReportStyle.h"
#include "styles/CTextStyle.h"

namespace ywx {

namespace {

// Takes the mask rather than the record, so one function serves both CReportStyle and CTextStyle.
bool NoStyle(uint32_t& mask)
{
    mask = 0;
    return false;
}

}  // namespace

bool XChReport::GetReportStyle(CReportStyle& style)
{
    return NoStyle(style.mask);
}

bool XChReport::GetHeaderTextStyle(CTextStyle& style)
{
    return NoStyle(style.mask);
}

bool XChReport::GetTextStyle36(CTextStyle& style)
{
    return NoStyle(style.mask);
}

bool XChReport::GetColumnTextStyle(CTextStyle& style)
{
    return NoStyle(style.mask);
}

bool XChReport::GetCountTextStyle(CTextStyle& style)
{
    return NoStyle(style.mask);
}

bool XChReport::GetTotalCountTextStyle(CTextStyle& style)
{
    return NoStyle(style.mask);
}

bool XChReport::GetTextStyle(CTextStyle& style)
{
    return NoStyle(style.mask);
}

}  // namespace ywx
