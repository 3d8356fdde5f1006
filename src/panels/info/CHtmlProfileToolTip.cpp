/*
 * Shows an HTML profile's page inside a balloon by driving a child view. Activation creates the
 * view once, then gives it the project, the application, the profile and the hovered position.
 * Measuring lays the page out within the allowed room, painting places and shows the view, and
 * hiding the balloon hides it again. The view can be absent, so the methods that use it test the
 * pointer first.
 */
#include "panels/info/CHtmlProfileToolTip.h"

#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "util/ObjectForwarders.h"

namespace ywx::ProfilePanel {

namespace {

// The page sits one pixel inside the content rectangle.
constexpr int kPageInset = 1;
// A page is never laid out wider than this when no maximum is given.
constexpr int kDefaultMaxWidth = 4096;

// Rounds up so that a fraction of a pixel is not cut off, then applies the limit: 120.2 gives 121,
// or 100 when the limit is 100. Infinite, NaN, zero and negative values give 0.
int CeilPixels(qreal value, int limit)
{
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    return static_cast<int>(std::min<qreal>(std::ceil(value), limit));
}

}  // namespace

CHtmlProfileToolTip::CHtmlProfileToolTip() = default;

CHtmlProfileToolTip::~CHtmlProfileToolTip()
{
    // The view is a child of the window passed to Activate, which may already have destroyed it;
    // the QPointer is null in that case and the delete does nothing.
    delete m_htmlView.data();
}

bool CHtmlProfileToolTip::Activate(QWidget* window)
{
    if (!CProfileTooltip::Activate(window)) {
        return false;
    }
    if (!CreateView(window, true)) {
        return false;
    }
    if (!m_htmlView.isNull()) {
        m_htmlView->SetContext(GetProject());
        m_htmlView->SetApp(GetProject() != nullptr ? QueryNestedObject(GetProject()) : nullptr);
        m_htmlView->LoadProfile(GetProfile());
        // If LoadProfile has just queued a read, this only stores the values for when it
        // completes; with a template already parsed, it fills the page at once.
        m_htmlView->SetItem(GetPosition());
    }
    return true;
}

bool CHtmlProfileToolTip::CreateView(QWidget* parent, bool create)
{
    if (!create) {
        return false;
    }
    // Without a project this succeeds with no view made, so true does not promise that m_htmlView
    // is set. An existing view is reused.
    if (GetProject() == nullptr || !m_htmlView.isNull()) {
        return true;
    }
    auto* view = new CHtmlToolTipCtrl(GetProject(), this, parent);
    view->setGeometry(QRect());
    view->hide();
    view->EnsurePlaceholderPicture();
    if (view->GetPlaceholderPicturePath().isEmpty()) {
        delete view;
        return false;
    }
    m_htmlView = view;
    return true;
}

void CHtmlProfileToolTip::SetProfile(XChProfile* profile)
{
    CProfileTooltip::SetProfile(profile);
    if (!m_htmlView.isNull() && profile != nullptr) {
        m_htmlView->LoadProfile(profile);
    }
}

void CHtmlProfileToolTip::MeasureContent(QSize& out, const QSize* maximum)
{
    out = QSize(0, 0);
    // While the first read is still queued there is no page text, and the size stays 0 by 0.
    if (m_htmlView.isNull() || m_htmlView->GetShownHtml().isEmpty()) {
        return;
    }
    const int maxWidth = maximum != nullptr ? maximum->width() : kDefaultMaxWidth;
    const int maxHeight = maximum != nullptr ? maximum->height() : kDefaultMaxWidth;
    QTextDocument* document = m_htmlView->document();
    // The width the page wants, no wider than the room.
    document->setTextWidth(std::max(1, maxWidth - 2 * kPageInset));
    // The second layout shrinks the page to its content, and the height is taken from that one.
    // With a maximum width of 300 the first layout uses 298; an ideal width of 180.4 then gives
    // 181.
    document->setTextWidth(std::ceil(document->idealWidth()));
    const QSizeF size = document->size();
    const int width = CeilPixels(size.width(), std::max(0, maxWidth - 2 * kPageInset));
    const int height = CeilPixels(size.height(), std::max(0, maxHeight - 2 * kPageInset));
    m_htmlView->setGeometry(kPageInset, kPageInset, width, height);
    out = QSize(width, height);
}

void CHtmlProfileToolTip::PaintContent(const QRect& rect)
{
    if (m_htmlView.isNull()) {
        return;
    }
    m_htmlView->setGeometry(rect.adjusted(kPageInset, kPageInset, -kPageInset, -kPageInset));
    m_htmlView->show();
}

void CHtmlProfileToolTip::OnHide()
{
    CProfileTooltip::OnHide();
    if (!m_htmlView.isNull()) {
        m_htmlView->hide();
    }
}

}  // namespace ywx::ProfilePanel
