/*
 * Adapts the HTML profile view to a balloon, where the profile is handed over again and again
 * while the template seldom changes. LoadProfile compares the new location with the last one
 * loaded: a different one goes through SetProfile and a queued read, the same one only swaps the
 * profile and renders.
 */
#include "panels/info/CHtmlToolTipCtrl.h"

#include "reports/XChProfile.h"
#include "styles/CProfileStyle.h"

namespace ywx::ProfilePanel {

CHtmlToolTipCtrl::CHtmlToolTipCtrl(CProject* project, CHtmlProfileToolTip* tooltip, QWidget* parent)
    : CHtmlProfileCtl(parent), m_project(project), m_tooltip(tooltip)
{
    setObjectName(QStringLiteral("HtmlProfileToolTip%1").arg(kChildId));
    setFrameShape(QFrame::NoFrame);
    // The page is sized to its content: it never scrolls.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetContext(project);
}

CHtmlToolTipCtrl::~CHtmlToolTipCtrl() = default;

// Empty has two meanings here: the profile is not an HTML one, or it is but names no location.
QString CHtmlToolTipCtrl::TemplateLocationOf(XChProfile* profile)
{
    CProfileStyle style(CProfileStyle::kMaskProfileKind | CProfileStyle::kMaskLayoutData);
    if (profile == nullptr || !profile->GetProfileStyle(style) ||
        (style.mask & CProfileStyle::kMaskProfileKind) == 0 ||
        style.profileKind != CProfileStyle::kProfileHtml) {
        return {};
    }
    QString location;
    if ((style.mask & CProfileStyle::kMaskLayoutData) != 0) {
        style.layoutData.GetString(location);
    }
    return location;
}

bool CHtmlToolTipCtrl::LoadProfile(XChProfile* profile)
{
    // Recorded before any check, so GetCurrentProfile gives the last profile passed in even when
    // no read begins.
    m_currentProfile = XPtr<XChProfile>(profile);
    if (IsLoading() || profile == nullptr) {
        return false;
    }
    CProfileStyle style(CProfileStyle::kMaskProfileKind);
    if (!profile->GetProfileStyle(style) || (style.mask & CProfileStyle::kMaskProfileKind) == 0 ||
        style.profileKind != CProfileStyle::kProfileHtml) {
        return false;
    }
    const QString location = TemplateLocationOf(profile);
    if (location.isEmpty() || location == m_templateLocation) {
        // SetProfile would drop the parsed pieces and read the file again; KeepProfile leaves them
        // in place for Render.
        KeepProfile(profile);
        Render();
        return false;
    }
    m_templateLocation = location;
    // Clears the pieces, marks the read and starts it.
    SetProfile(profile);
    return true;
}

}  // namespace ywx::ProfilePanel
