#include "app/CQVPrintPreview.h"

#include <QAction>
#include <QCloseEvent>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

#include "app/CQVExtView.h"
#include "app/CQVPreviewDialogBar.h"

namespace ywx {

CQVPrintPreview::CQVPrintPreview(CQVExtView* view, std::unique_ptr<QPrinter> printer,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_view(view),
      m_printer(std::move(printer)),
      m_bar(new CQVPreviewDialogBar(this)),
      m_preview(new QPrintPreviewWidget(m_printer.get(), this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_preview, 1);
    for (QAction* action : m_bar->actions()) {
        const int command = action->data().toInt();
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    }
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* target) {
        if (m_view && target != nullptr) {
            m_view->RenderPreviewPages(*target);
        }
    });
    m_preview->setSinglePageViewMode();
}

CQVPrintPreview::~CQVPrintPreview() = default;

void CQVPrintPreview::OnCommand(int command)
{
    switch (command) {
        case CQVPreviewDialogBar::kCmdNextPage:
            m_preview->setCurrentPage(m_preview->currentPage() + 1);
            break;
        case CQVPreviewDialogBar::kCmdPrevPage:
            m_preview->setCurrentPage(m_preview->currentPage() - 1);
            break;
        case CQVPreviewDialogBar::kCmdNumPages:
            m_twoPages = !m_twoPages;
            if (m_twoPages) {
                m_preview->setFacingPagesViewMode();
            } else {
                m_preview->setSinglePageViewMode();
            }
            m_bar->SetTwoPages(m_twoPages);
            break;
        case CQVPreviewDialogBar::kCmdZoomIn:
            m_preview->zoomIn();
            break;
        case CQVPreviewDialogBar::kCmdZoomOut:
            m_preview->zoomOut();
            break;
        case CQVPreviewDialogBar::kCmdSetup:
            if (m_view) {
                m_view->PageSetup(false);
                m_view->RefreshPreview();
                m_preview->updatePreview();
            }
            break;
        case CQVPreviewDialogBar::kCmdPrint: {
            // The preview ends first; the print dialog follows once this window is gone.
            QPointer<CQVExtView> view = m_view;
            if (view) {
                view->OnEndPrintPreview();
                QMetaObject::invokeMethod(
                    view,
                    [view] {
                        if (view) {
                            view->PrintChart(false);
                        }
                    },
                    Qt::QueuedConnection);
            }
            break;
        }
        case CQVPreviewDialogBar::kCmdClose:
            if (m_view) {
                m_view->OnEndPrintPreview();
            }
            break;
        default:
            break;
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
    QWidget::closeEvent(event);
}

}  // namespace ywx
