/*
 * Keeps a profile grid inside a tooltip window in step with the tooltip's project, profile and
 * hovered element. The base class holds that state; each setter here stores it there first and
 * then passes it on to the grid, if there is one. The grid is made by the first Activate that has
 * a window, and until then measuring gives an empty size and painting does nothing.
 */
#include "panels/info/CStandardProfileTooltip.h"

#include "core/XIterator.h"
#include "util/ObjectForwarders.h"

namespace ywx {

bool ProfileHasItems(XChProfile* profile)
{
    if (profile == nullptr) {
        return false;
    }
    XPtr<XIterator> items;
    profile->GetItems(items);
    XPtr<XObj> first;
    // One step of the iterator is enough; a missing iterator or a null first item counts as no
    // items.
    return items && items->Next(first) && first;
}

CStandardProfileTooltip::CStandardProfileTooltip() = default;

CStandardProfileTooltip::~CStandardProfileTooltip()
{
    // The window may have deleted its child grid already; the QPointer is then null and the delete
    // does nothing.
    delete m_profileCtl.data();
}

bool CStandardProfileTooltip::Activate(QWidget* window)
{
    // An existing grid stays in the window it was made for. If it was destroyed with that window,
    // a new one is made here.
    if (m_profileCtl.isNull()) {
        if (window == nullptr) {
            return false;
        }
        auto* grid = new ProfilePanel::CProfileCtl(window, true);
        grid->hide();
        m_profileCtl = grid;
        grid->SetUpdating(true);
        grid->SetApp(GetProject() != nullptr ? QueryNestedObject(GetProject()) : nullptr);
        grid->SetContext(GetProject());
        grid->SetProfile(GetProfile());
        grid->SetItem(GetPosition());
        grid->SetUpdating(false);
    }
    // The app and context are not refreshed here for an existing grid; SetProject passes those on.
    m_profileCtl->SetUpdating(true);
    m_profileCtl->SetProfile(GetProfile());
    m_profileCtl->SetItem(GetPosition());
    m_profileCtl->SetUpdating(false);
    return CProfileTooltip::Activate(window);
}

bool CStandardProfileTooltip::HasContent()
{
    return CProfileTooltip::HasContent() && ProfileHasItems(GetProfile());
}

void CStandardProfileTooltip::MeasureContent(QSize& out, const QSize* maximum)
{
    out = QSize(0, 0);
    if (m_profileCtl.isNull()) {
        return;
    }
    // A width of -1 stands for no maximum. A preferred size of 300 x 500 under a maximum of 400 x
    // 200 comes out as 300 x 200.
    m_profileCtl->FitToContent(maximum != nullptr ? maximum->width() : -1);
    out = m_profileCtl->GetPreferredSize().expandedTo(QSize(0, 0));
    if (maximum != nullptr) {
        out = out.boundedTo(*maximum);
    }
}

void CStandardProfileTooltip::PaintContent(const QRect& rect)
{
    if (m_profileCtl.isNull()) {
        return;
    }
    m_profileCtl->setGeometry(rect);
    m_profileCtl->show();
}

void CStandardProfileTooltip::OnHide()
{
    // Focus moves to the grid while it is still visible, since a hidden widget cannot take it.
    if (!m_profileCtl.isNull() && m_profileCtl->IsEditing()) {
        m_profileCtl->setFocus();
    }
    CProfileTooltip::OnHide();
    if (!m_profileCtl.isNull()) {
        m_profileCtl->hide();
        m_profileCtl->setGeometry(QRect());
    }
}

void CStandardProfileTooltip::SetProject(CProject* project)
{
    CProfileTooltip::SetProject(project);
    if (!m_profileCtl.isNull()) {
        m_profileCtl->SetApp(project != nullptr ? QueryNestedObject(project) : nullptr);
        m_profileCtl->SetContext(project);
    }
    if (project == nullptr) {
        // Without a project no element may stay, and this call also updates the grid's item.
        SetElement(nullptr);
    }
}

void CStandardProfileTooltip::SetProfile(XChProfile* profile)
{
    CProfileTooltip::SetProfile(profile);
    if (!m_profileCtl.isNull()) {
        m_profileCtl->SetProfile(profile);
    }
}

void CStandardProfileTooltip::SetElement(CQVElement* element)
{
    CProfileTooltip::SetElement(element);
    if (!m_profileCtl.isNull()) {
        // The position is read back after the base call so that it belongs to the new element.
        m_profileCtl->SetItem(GetPosition());
    }
}

void CStandardProfileTooltip::OnProjectClosing(XObj* project)
{
    // Both sides are compared as data objects, so the same project matches through different
    // interface pointers. Another project's closing leaves the grid alone.
    if (project != nullptr && GetProject() != nullptr &&
        project->AsDataObject() == GetProject()->AsDataObject()) {
        SetElement(nullptr);
        if (!m_profileCtl.isNull()) {
            m_profileCtl->SetItem(nullptr);
            m_profileCtl->SetProfile(nullptr);
            m_profileCtl->SetContext(nullptr);
        }
    }
    CProfileTooltip::OnProjectClosing(project);
}

}  // namespace ywx
