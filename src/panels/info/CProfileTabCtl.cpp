/*
 * Keeps one profile grid per sub-profile in a tab widget and fits that widget into a painted cell.
 * SetProfile creates, reuses or drops pages, hands them the stored item, context, app and styles,
 * then measures them, so those setters belong before it. Later item, context and app changes go
 * straight to the existing pages, but a new text or box style reaches them only at the next
 * SetProfile. Draw paints just the frame and moves the live widget into place.
 */
#include "panels/info/CProfileTabCtl.h"

#include <QPainter>
#include <algorithm>

#include "core/XChProject.h"
#include "core/XIterator.h"
#include "model/XChPosition.h"
#include "panels/info/CStandardProfileControl.h"
#include "reports/XChProfile.h"
#include "styles/CBoxStyle.h"
#include "util/ObjectNames.h"

namespace ywx {

CProfileTabCtl::CProfileTabCtl(QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(true);
}

CProfileTabCtl::~CProfileTabCtl()
{
    // Pages go from the last to the first.
    while (!m_pages.empty()) {
        // Deleting a page also takes it out of the tab widget, so the base class destructor finds
        // no page left to free a second time.
        delete m_pages.back();
        m_pages.pop_back();
    }
}

ProfilePanel::CStandardProfileControl* CProfileTabCtl::Page(int index) const
{
    if (index < 0 || index >= PageCount()) {
        return nullptr;
    }
    return m_pages[static_cast<size_t>(index)];
}

// Pages are reused by position, not matched by sub-profile. A null profile empties the pages but
// keeps the tabs and the last preferred size.
void CProfileTabCtl::SetProfile(XChProfile* profile)
{
    m_profile = XPtr<XChProfile>(profile);
    // Read before tabs are added or removed, because both can move the current index.
    const int selected = currentIndex();
    if (!profile) {
        for (ProfilePanel::CStandardProfileControl* page : m_pages) {
            page->SetProfile(nullptr);
        }
        return;
    }
    m_preferredHeight = 0;
    m_preferredWidth = 0;
    XPtr<XIterator> subProfiles;
    const XPtr<XChPosition> target = XPtr<XChPosition>::Cast(m_item.Get());
    // A failed query counts as an empty list, so the loop below is skipped and all pages are
    // removed.
    if (!profile->GetSubProfiles(true, subProfiles, target.Get())) {
        subProfiles.ResetObjectPtr();
    }
    size_t count = 0;
    XPtr<XObj> object;
    while (subProfiles && subProfiles->Next(object)) {
        const XPtr<XChProfile> subProfile = XPtr<XChProfile>::Cast(object.Get());
        object.ResetObjectPtr();
        if (!subProfile) {
            continue;
        }
        const QString name = GetInterfaceObjectName(subProfile.Get());
        ProfilePanel::CStandardProfileControl* page = nullptr;
        if (count < m_pages.size()) {
            page = m_pages[count];
            setTabText(static_cast<int>(count), name);
        } else {
            page = new ProfilePanel::CStandardProfileControl(this);
            m_pages.push_back(page);
            addTab(page, name);
        }
        ++count;
        page->SetContext(m_context.Get());
        page->SetItem(m_item.Get());
        page->SetApp(m_app);
        page->SetTextStyle(m_textStyle);
        page->SetBoxStyle(m_boxStyle);
        page->SetProfile(subProfile.Get());
        m_preferredHeight =
            std::max(m_preferredHeight, page->GetContentHeight() + kTabRowHeightOnProfile);
        m_preferredWidth = std::max(m_preferredWidth, page->GetContentWidth());
    }
    while (m_pages.size() > count) {
        ProfilePanel::CStandardProfileControl* page = m_pages.back();
        m_pages.pop_back();
        // removeTab does not delete the page widget, hence the separate delete.
        removeTab(indexOf(page));
        delete page;
    }
    setCurrentIndex(selected > 0 && selected < PageCount() ? selected : 0);
}

// Sizes only grow here; SetProfile alone starts again from 0. After a 140 pixel page gave 162, an
// item that makes it 150 gives 170, while one that makes it 100 leaves 162.
void CProfileTabCtl::GrowPreferredSize(int tabRowHeight)
{
    for (ProfilePanel::CStandardProfileControl* page : m_pages) {
        m_preferredHeight = std::max(m_preferredHeight, page->GetContentHeight() + tabRowHeight);
        m_preferredWidth = std::max(m_preferredWidth, page->GetContentWidth());
    }
}

void CProfileTabCtl::SetItem(XObj* item)
{
    m_item = XPtr<XObj>(item);
    for (ProfilePanel::CStandardProfileControl* page : m_pages) {
        page->SetItem(item);
    }
    GrowPreferredSize(kTabRowHeightOnItem);
}

void CProfileTabCtl::SetContext(XChProject* context)
{
    m_context = XPtr<XChProject>(context);
    for (ProfilePanel::CStandardProfileControl* page : m_pages) {
        page->SetContext(context);
    }
}

void CProfileTabCtl::SetApp(XChartApp* app)
{
    m_app = app;
    for (ProfilePanel::CStandardProfileControl* page : m_pages) {
        page->SetApp(app);
    }
}

void CProfileTabCtl::OnBeforeProfileEdit()
{
    for (ProfilePanel::CStandardProfileControl* page : m_pages) {
        page->OnBeforeProfileEdit();
    }
}

void CProfileTabCtl::OnBeforeProfileChange()
{
    for (ProfilePanel::CStandardProfileControl* page : m_pages) {
        page->OnBeforeProfileChange();
    }
}

void CProfileTabCtl::Draw(QPainter& painter, const QRect& cell)
{
    int border = 0;
    if (m_boxStyle) {
        ProfilePanel::DrawCellFrame(painter, cell, *m_boxStyle);
        border = (m_boxStyle->mask & CBoxStyle::kMaskFrameStyle)
                     ? BorderWidthOfFrame(m_boxStyle->frameStyle)
                     : 0;
    }
    // The inset is twice the border on each side: a border of 2 turns a 200 by 100 cell into a 192
    // by 92 widget.
    setGeometry(cell.adjusted(2 * border, 2 * border, -2 * border, -2 * border));
    show();
    update();
}

}  // namespace ywx
