/*
 * Builds, hands out and destroys the profile views, which stay alive side by side. ViewFor maps a
 * profile's style to one of them and leaves showing and hiding to the caller. Create must run
 * first, since until then each slot is null.
 */
#include "panels/profile/CProfileViewSet.h"

#include <QWidget>

#include "panels/info/CCompositeProfileCtl.h"
#include "panels/info/CHtmlProfileCtl.h"
#include "panels/info/CProfileCtl.h"
#include "reports/XChProfile.h"
#include "styles/CProfileStyle.h"

namespace ywx {

CProfileViewSet::~CProfileViewSet()
{
    // Deleting a view also takes it off its Qt parent, so the parent does not delete it a second
    // time.
    for (IProfileControl*& view : m_views) {
        delete view;
        view = nullptr;
    }
}

bool CProfileViewSet::Create(QWidget* parent)
{
    auto* grid = new ProfilePanel::CProfileCtl(parent);
    grid->setObjectName(QStringLiteral("ProfileGridView"));
    grid->hide();
    m_views[kGridView] = grid;
    m_views[kHtmlView] =
        ProfilePanel::CHtmlProfileCtl::CreateHtmlProfileCtl(parent, QRect(), kHtmlId);
    auto* composite = new ProfilePanel::CCompositeProfileCtl(parent);
    composite->setObjectName(QStringLiteral("ProfileCompositeView"));
    composite->hide();
    m_views[kCompositeView] = composite;
    // Only the HTML factory can hand back null; plain new does not.
    return m_views[kHtmlView] != nullptr;
}

IProfileControl* CProfileViewSet::View(int index) const
{
    return index >= 0 && index < kViewCount ? m_views[static_cast<size_t>(index)] : nullptr;
}

IProfileControl* CProfileViewSet::ViewFor(XChProfile* profile) const
{
    if (!profile) {
        return nullptr;
    }
    CProfileStyle style(0);
    // The kind counts only when the mask marks it as set; otherwise the grid is used.
    if (profile->GetProfileStyle(style) && (style.mask & CProfileStyle::kMaskProfileKind)) {
        if (style.profileKind == CProfileStyle::kProfileHtml) {
            return m_views[kHtmlView];
        }
        if (style.profileKind == CProfileStyle::kProfileComposite) {
            return m_views[kCompositeView];
        }
    }
    return m_views[kGridView];
}

void CProfileViewSet::SetUpdating(bool updating)
{
    for (IProfileControl* view : m_views) {
        if (view) {
            view->SetUpdating(updating);
        }
    }
}

}  // namespace ywx
