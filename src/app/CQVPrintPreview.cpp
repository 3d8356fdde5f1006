/*
 * Ties a preview window to the chart view whose pages it shows. Paint requests from the preview
 * widget go to the view, which draws the pages, and the print, setup and close handlers call back
 * into it. Print and close both end the preview through the view's OnEndPrintPreview, so its
 * elements, selection and caption are restored there.
 */
#include "app/CQVPrintPreview.h"

#include <QCloseEvent>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "app/CQVExtView.h"
#include "app/CSelection.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "print/CPageSetupDlg.h"
#include "util/ObjectNames.h"
#include "util/StringTable.h"

namespace ywx {

CQVPrintPreview::CQVPrintPreview(CQVExtView* view, std::unique_ptr<QPrinter> printer,
                                 QWidget* parent)
    : CMFC6PreviewView(std::move(printer), parent), m_view(view)
{
    // An accepted close then hides the window without deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetSetupAllowed(true);
    SetPageFormat(LoadResString(kStrPageFormat));
    connect(GetPreviewWidget(), &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* target) {
                if (m_view && target != nullptr) {
                    m_view->RenderPreviewPages(*target);
                }
            });
}

CQVPrintPreview::~CQVPrintPreview() = default;

// With a chart named "Sales", a sub-chart "East" and the page text "Page 1", the result is "Sales:
// East: Page 1". An unnamed chart drops the first part.
QString CQVPrintPreview::StatusTextFor(const QString& pageText) const
{
    if (!m_view) {
        return pageText;
    }
    XChart* chart = m_view->GetChartObject();
    if (chart == nullptr) {
        return QString();
    }
    QString text;
    const QString chartName = GetInterfaceObjectName(chart);
    if (!chartName.isEmpty()) {
        text = chartName + QStringLiteral(": ");
    }
    text += GetInterfaceObjectName(FindShownSubChart(m_view->GetChart())) + QStringLiteral(": ");
    return text + pageText;
}

void CQVPrintPreview::OnPrint()
{
    // The preview ends first; the print dialog follows once this window is gone.
    QPointer<CQVExtView> view = m_view;
    if (!view) {
        return;
    }
    view->OnEndPrintPreview();
    // Queued, so printing starts from the event loop after this handler has returned. The lambda
    // holds its own guarded pointer instead of this window, which may be gone by then, and checks
    // it again in case the view was deleted meanwhile.
    QMetaObject::invokeMethod(
        view,
        [view] {
            if (view) {
                view->PrintChart(false);
            }
        },
        Qt::QueuedConnection);
}

void CQVPrintPreview::OnSetup()
{
    if (!m_view) {
        return;
    }
    switch (m_view->PageSetup(false)) {
        case CPageSetupDlg::kResultOk:
            // The charts must take the new page setup before the pages are rebuilt from them.
            m_view->RefreshPreview();
            RebuildPages();
            break;
        case CPageSetupDlg::kResultPrint:
            OnPrint();
            break;
        default:
            break;
    }
}

void CQVPrintPreview::OnClose()
{
    if (m_view) {
        m_view->OnEndPrintPreview();
    }
}

void CQVPrintPreview::closeEvent(QCloseEvent* event)
{
    if (m_view) {
        // The view ends the preview, which takes this window down.
        event->ignore();
        m_view->OnEndPrintPreview();
        return;
    }
    CMFC6PreviewView::closeEvent(event);
}

}  // namespace ywx
