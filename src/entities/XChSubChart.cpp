/*
 * Answers for sub-charts and sub-titles that have no data behind them. Reference getters clear the
 * out argument and style getters zero the record's mask, each returning false, while text getters
 * clear the variant. The bodies write the out arguments they were given before returning, so a
 * caller that reuses a variable does not read a result left by an earlier call. They keep no
 * state.
 */
#include "entities/XChSubChart.h"

#include "core/XVariant.h"
#include "entities/XChScenario.h"
#include "entities/XChSubTitle.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"
#include "styles/CBoxStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/CTextStyle.h"

namespace ywx {

namespace {
// Returns false so that clearing and answering fit in one return statement; the deduced type lets
// positions, scenarios and iterators share it.
template <class T>
bool NotFound(XPtr<T>& out)
{
    out.ResetObjectPtr();
    return false;
}
}  // namespace

// Unlike the other list getters here, this one leaves a usable pointer after false: an iterator
// without entries, which a caller can loop over unchecked.
bool XChSubChart::GetSubTitles(XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(new CFakeIterator);
    return false;
}
bool XChSubChart::FindSubTitle(int32_t, XPtr<XChSubTitle>& out)
{
    return NotFound(out);
}
bool XChSubChart::GetBoxStyle(CBoxStyle& style)
{
    style.mask = 0;
    return false;
}
bool XChSubChart::GetBoxShadowStyle(CShadowStyle& style)
{
    style.mask = 0;
    return false;
}
bool XChSubChart::GetSubChartStyle(CSubChartStyle& style)
{
    style.mask = 0;
    return false;
}
// The out pointer may be null, for a caller that wants only the yes or no.
bool XChSubChart::GetChart(XPtr<XChart>* out)
{
    if (out) {
        out->ResetObjectPtr();
    }
    return false;
}
bool XChSubChart::GetHierarchy(XPtr<XChHierarchy>& out)
{
    return NotFound(out);
}
bool XChSubChart::GetScenario(XPtr<XChScenario>& out)
{
    return NotFound(out);
}
bool XChSubChart::GetParentSubChart(XPtr<XChSubChart>& parent, XPtr<XObj>* second)
{
    if (second) {
        second->ResetObjectPtr();
    }
    return NotFound(parent);
}
// Both references are cleared, so no parent is left standing beside a missing target.
bool XChSubChart::GetParentAndLinkTarget(XPtr<XChSubChart>& parent, XPtr<XObj>& target)
{
    parent.ResetObjectPtr();
    return NotFound(target);
}
bool XChSubChart::GetLinkPosition(XPtr<XChPosition>& out)
{
    return NotFound(out);
}
bool XChSubChart::GetAnchorPosition(XPtr<XChPosition>& out)
{
    return NotFound(out);
}
bool XChSubChart::GetChildSubCharts(XPtr<XIterator>& out)
{
    return NotFound(out);
}
bool XChSubChart::GetShownChildSubCharts(XPtr<XIterator>& out)
{
    return NotFound(out);
}
bool XChSubChart::GetAuxLines(XPtr<XIterator>& out)
{
    return NotFound(out);
}
bool XChSubChart::GetChartDrawings(XPtr<XIterator>& out)
{
    return NotFound(out);
}
bool XChSubChart::GetBoundDrawings(XPtr<XIterator>& out)
{
    return NotFound(out);
}
bool XChSubChart::GetDrawings(XPtr<XIterator>& out)
{
    return NotFound(out);
}

bool XChSubTitle::GetSubTitleStyle(CSubTitleStyle& style)
{
    style.mask = 0;
    return false;
}
bool XChSubTitle::GetTextStyle(CTextStyle& style)
{
    style.mask = 0;
    return false;
}
bool XChSubTitle::GetTextShadowStyle(CShadowStyle& style)
{
    style.mask = 0;
    return false;
}
bool XChSubTitle::GetRichTextStyle(CTextStyle& style)
{
    style.mask = 0;
    return false;
}
void XChSubTitle::GetText(XVariant& out, bool)
{
    out.Clear();
}
void XChSubTitle::GetPlainText(XVariant& out, bool)
{
    out.Clear();
}

}  // namespace ywx
