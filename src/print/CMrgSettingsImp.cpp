/*
 * Answers the margins preview and page from a settings record it points to but does not own, and
 * writes changes straight into it. Without a record, reads give zeros or false and writes are
 * dropped.
 */
#include "print/CMrgSettingsImp.h"

#include "text/page/PageSettings.h"

namespace ywx {

void CMrgSettingsImp::GetPaperSize(double& width, double& height)
{
    width = m_settings ? m_settings->paperSize.cx : 0.0;
    height = m_settings ? m_settings->paperSize.cy : 0.0;
}

void CMrgSettingsImp::GetMinMargins(CDRect& margins)
{
    margins = m_settings ? m_settings->minimumMargins : CDRect();
}

void CMrgSettingsImp::GetMaxMargins(CDRect& margins)
{
    if (m_settings == nullptr) {
        margins = CDRect();
        return;
    }
    // Paper of 8.5 by 11 allows about 2.83 at the left and right and 3.67 at the top and bottom.
    const double across = m_settings->paperSize.cx / 3.0;
    const double down = m_settings->paperSize.cy / 3.0;
    margins = CDRect(across, down, across, down);
}

void CMrgSettingsImp::GetMargins(CDRect& margins)
{
    if (m_settings == nullptr) {
        margins = CDRect();
        return;
    }
    margins = m_settings->useMinimumMargins ? m_settings->minimumMargins : m_settings->margins;
}

void CMrgSettingsImp::SetMargins(const CDRect& margins)
{
    if (m_settings != nullptr) {
        m_settings->margins = margins;
    }
}

bool CMrgSettingsImp::GetUseMinMargins()
{
    return m_settings != nullptr && m_settings->useMinimumMargins;
}

void CMrgSettingsImp::SetUseMinMargins(bool on)
{
    if (m_settings == nullptr) {
        return;
    }
    m_settings->useMinimumMargins = on;
    // The minimum replaces the stored margins, so switching the option off again leaves the
    // minimum values and does not bring back the earlier ones.
    if (on && m_settings->margins != m_settings->minimumMargins) {
        m_settings->margins = m_settings->minimumMargins;
    }
}

}  // namespace ywx
