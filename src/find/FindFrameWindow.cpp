/*
 * Hosts the tab row of the find window and turns user input into calls on the frame object. A tab
 * the user picks is reported by the mode stored as its tab data, while changes made by the program
 * run with m_quiet raised so that the same signal is ignored. The two property handlers work the
 * other way: they keep the title and the selected tab in step with the settings, starting with the
 * value present when they are made.
 */
#include "find/FindFrameWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTabBar>

#include "find/FindBaseDlg.h"
#include "find/FindPageDlg.h"
#include "ui/dialogs/DialogUnits.h"

namespace nsFind {

CFindFrameWindow::CFindFrameWindow(CFindBaseDlg* frame, QWidget* parent)
    : CQVDialog(parent), m_frame(frame)
{
    setObjectName(FindControlName(kTemplateId));
    setModal(false);
    const QRect size = ywx::MapDialogRect(*this, QRect(0, 0, 394, 113));
    resize(size.size());
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(FindControlName(kTabControl));
    // Only the corner of this rectangle is used; the size of the tab row comes from adjustSize as
    // tabs are inserted.
    const QRect place = ywx::MapDialogRect(*this, QRect(7, 7, 380, 99));
    m_tabs->move(place.topLeft());
    m_tabs->setDrawBase(true);
    m_tabs->setExpanding(false);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // Qt reports index -1 when no tab is left. The mode is read from the tab data because the
        // index depends on which pages were inserted.
        if (m_quiet || index < 0 || m_frame == nullptr) {
            return;
        }
        m_frame->OnTabSelected(m_tabs->tabData(index).toInt());
    });
}

void CFindFrameWindow::SelectTabQuietly(int index)
{
    // currentChanged is emitted inside setCurrentIndex, so raising the flag around the call is
    // enough.
    m_quiet = true;
    m_tabs->setCurrentIndex(index);
    m_quiet = false;
}

void CFindFrameWindow::InsertTabQuietly(int position, const QString& text, int mode)
{
    // The first tab put into an empty row becomes current at once, before setTabData has run;
    // without the flag the frame would be told of mode 0.
    m_quiet = true;
    const int index = m_tabs->insertTab(position, text);
    m_tabs->setTabData(index, mode);
    m_tabs->adjustSize();
    m_quiet = false;
}

void CFindFrameWindow::reject()
{
    // The base method is not called, so the dialog does not finish by itself; what happens next is
    // up to the frame.
    if (m_frame != nullptr) {
        m_frame->OnCancel();
    }
}

void CFindFrameWindow::accept()
{
    if (m_frame != nullptr) {
        m_frame->OnOK();
    }
}

void CFindFrameWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter is taken here before the base class sees it, as QDialog would click the default button
    // instead.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        default:
            CQVDialog::keyPressEvent(event);
    }
}

void CFindFrameWindow::closeEvent(QCloseEvent* event)
{
    // The window never ends itself: the page's Cancel hides the find window.
    event->ignore();
    reject();
}

namespace Utils {

WindowRenameByPropHandler::WindowRenameByPropHandler(nsProp::CProperty<QString>* caption,
                                                     QWidget* window)
    : BaseDelegate<QString>(caption), m_window(window)
{
    // The property reports only later changes, so the present value is applied by hand, passed as
    // both old and new.
    if (caption != nullptr) {
        const QString current = caption->Get();
        OnChanging(&current, &current);
    }
}

bool WindowRenameByPropHandler::OnChanging(const QString* /*oldValue*/, const QString* newValue)
{
    if (!m_window.isNull() && m_window->windowTitle() != *newValue) {
        m_window->setWindowTitle(*newValue);
    }
    return true;
}

TabSwitcherByModeHandler::TabSwitcherByModeHandler(nsProp::CProperty<EFindMode>* mode,
                                                   CFindFrameWindow* window)
    : BaseDelegate<EFindMode>(mode), m_window(window)
{
    if (mode != nullptr) {
        const EFindMode current = mode->Get();
        OnChanging(&current, &current);
    }
}

bool TabSwitcherByModeHandler::OnChanging(const EFindMode* /*oldValue*/, const EFindMode* newValue)
{
    if (m_window.isNull() || m_window->GetTabBar() == nullptr) {
        return true;
    }
    // Advanced Find has no tab of its own, so for kModeAdvanced the loop looks for the tab whose
    // data is kModeFind. If no tab carries the wanted mode, the selection stays as it is.
    const int target = *newValue == kModeAdvanced ? int(kModeFind) : int(*newValue);
    QTabBar* tabs = m_window->GetTabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabData(i).toInt() == target) {
            // A quiet selection keeps a mode change from coming back to the frame as if the user
            // had clicked the tab.
            if (tabs->currentIndex() != i) {
                m_window->SelectTabQuietly(i);
            }
            break;
        }
    }
    return true;
}

}  // namespace Utils
}  // namespace nsFind
