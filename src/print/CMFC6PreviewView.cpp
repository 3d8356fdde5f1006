/*
 * Joins a command bar and Qt's print preview widget in one window and runs the bar's actions and
 * the context menu's entries through one dispatcher, OnCommand. The page mode lives in the window,
 * in the preview widget and in the bar; SetTwoPages changes them together, along with the
 * file-wide flag that seeds the next preview. Page moves, mode changes and rebuilt layouts end in
 * UpdateStatusText, which fills the page format and shows the result on the status bar of the
 * parent's window.
 */
#include "print/CMFC6PreviewView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CQVPreviewDialogBar.h"
#include "ui/controls/CQVContextMenuPopup.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// The page text of a plain preview: "Page %u" and "Pages %u-%u".
constexpr int kStrPlainPageFormat = 61508;

using Bar = CQVPreviewDialogBar;

// The two menus differ only in the kCmdNumPages label, which names the mode the command switches
// to, not the one now showing.
constexpr nmQVUI::SQVMenuEntry kOnePageMenu[] = {
    {Bar::kCmdPrint, QT_TRANSLATE_NOOP("ContextMenu", "&Print...")},
    {Bar::kCmdSetup, QT_TRANSLATE_NOOP("ContextMenu", "&Setup...")},
    {Bar::kCmdNextPage, QT_TRANSLATE_NOOP("ContextMenu", "&Next Page")},
    {Bar::kCmdPrevPage, QT_TRANSLATE_NOOP("ContextMenu", "Pre&v Page")},
    {Bar::kCmdNumPages, QT_TRANSLATE_NOOP("ContextMenu", "&Two page")},
    {Bar::kCmdZoomIn, QT_TRANSLATE_NOOP("ContextMenu", "Zoom &In")},
    {Bar::kCmdZoomOut, QT_TRANSLATE_NOOP("ContextMenu", "Zoom &Out")},
    {Bar::kCmdClose, QT_TRANSLATE_NOOP("ContextMenu", "&Close")},
};

constexpr nmQVUI::SQVMenuEntry kTwoPagesMenu[] = {
    {Bar::kCmdPrint, QT_TRANSLATE_NOOP("ContextMenu", "&Print...")},
    {Bar::kCmdSetup, QT_TRANSLATE_NOOP("ContextMenu", "&Setup...")},
    {Bar::kCmdNextPage, QT_TRANSLATE_NOOP("ContextMenu", "&Next Page")},
    {Bar::kCmdPrevPage, QT_TRANSLATE_NOOP("ContextMenu", "Pre&v Page")},
    {Bar::kCmdNumPages, QT_TRANSLATE_NOOP("ContextMenu", "&One page")},
    {Bar::kCmdZoomIn, QT_TRANSLATE_NOOP("ContextMenu", "Zoom &In")},
    {Bar::kCmdZoomOut, QT_TRANSLATE_NOOP("ContextMenu", "Zoom &Out")},
    {Bar::kCmdClose, QT_TRANSLATE_NOOP("ContextMenu", "&Close")},
};

// Shared by all preview windows for one run of the program: the constructor reads it, and
// SetTwoPages writes it at each change of mode, not on closing.
bool g_rememberTwoPages = false;

// Fills the "%u" of a format one after the other.
QString FillNumbers(QString format, std::initializer_list<int> numbers)
{
    for (const int number : numbers) {
        // Searching from the start each time is enough, as the digits put in cannot form a new
        // "%u". "Pages %u-%u" with 2, 3 and 5 becomes "Pages 2-3"; the 5 finds no place and ends
        // the loop.
        const qsizetype at = format.indexOf(QLatin1String("%u"));
        if (at < 0) {
            break;
        }
        format.replace(at, 2, QString::number(number));
    }
    return format;
}

}  // namespace

// The preview widget takes the raw printer pointer, so m_printer must stay declared before
// m_preview: members are initialised in the order of their declaration.
CMFC6PreviewView::CMFC6PreviewView(std::unique_ptr<QPrinter> printer, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_printer(std::move(printer)),
      m_bar(new CQVPreviewDialogBar(this)),
      m_preview(new QPrintPreviewWidget(m_printer.get(), this)),
      m_pageFormat(LoadResString(kStrPlainPageFormat))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_preview, 1);
    // Each action's command number is read once, here. An action added to the bar later is not
    // connected.
    for (QAction* action : m_bar->actions()) {
        const int command = action->data().toInt();
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    }
    // Right-clicks over the pages reach the window's menu.
    m_preview->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, [this] { UpdateStatusText(); });
    // The mode is set step by step because SetTwoPages would also write the status text through
    // the virtual StatusTextFor, which cannot reach a derived class while this constructor runs.
    m_twoPages = g_rememberTwoPages;
    if (m_twoPages) {
        m_preview->setFacingPagesViewMode();
    } else {
        m_preview->setSinglePageViewMode();
    }
    m_bar->SetTwoPages(m_twoPages);
}

// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CMFC6PreviewView::~CMFC6PreviewView() = default;

bool CMFC6PreviewView::RemembersTwoPages()
{
    return g_rememberTwoPages;
}

void CMFC6PreviewView::SetRemembersTwoPages(bool twoPages)
{
    g_rememberTwoPages = twoPages;
}

int CMFC6PreviewView::GetCurrentPage() const
{
    return m_preview->currentPage();
}

int CMFC6PreviewView::GetPageCount() const
{
    return m_preview->pageCount();
}

void CMFC6PreviewView::SetTwoPages(bool twoPages)
{
    m_twoPages = twoPages;
    g_rememberTwoPages = twoPages;
    if (twoPages) {
        m_preview->setFacingPagesViewMode();
    } else {
        m_preview->setSinglePageViewMode();
    }
    m_bar->SetTwoPages(twoPages);
    UpdateStatusText();
}

void CMFC6PreviewView::OnCommand(int command)
{
    switch (command) {
        case Bar::kCmdNextPage:
            // Both page commands step by one page number, in two-page mode too.
            m_preview->setCurrentPage(m_preview->currentPage() + 1);
            UpdateStatusText();
            break;
        case Bar::kCmdPrevPage:
            m_preview->setCurrentPage(std::max(1, m_preview->currentPage() - 1));
            UpdateStatusText();
            break;
        case Bar::kCmdNumPages:
            SetTwoPages(!m_twoPages);
            break;
        case Bar::kCmdZoomIn:
            m_preview->zoomIn();
            break;
        case Bar::kCmdZoomOut:
            m_preview->zoomOut();
            break;
        case Bar::kCmdSetup:
            // The bar can send this command even though the context menu drops its entry, so the
            // permission is tested here as well.
            if (m_setupAllowed) {
                OnSetup();
            }
            break;
        case Bar::kCmdPrint:
            OnPrint();
            break;
        case Bar::kCmdClose:
            OnClose();
            break;
        default:
            break;
    }
}

std::unique_ptr<nmQVUI::CQVContextMenuPopup> CMFC6PreviewView::CreateContextMenu()
{
    auto menu = std::make_unique<nmQVUI::CQVContextMenuPopup>(this);
    if (m_twoPages) {
        menu->LoadForWindow(this, kTwoPagesMenu);
    } else {
        menu->LoadForWindow(this, kOnePageMenu);
    }
    // Both tables contain the setup entry; it is taken out here while setup is not allowed.
    if (!m_setupAllowed) {
        menu->RemoveItem(Bar::kCmdSetup, true);
    }
    // The handler captures this window, so the menu must not outlive it.
    menu->SetCommandHandler([this](int command) { OnCommand(command); });
    return menu;
}

void CMFC6PreviewView::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<nmQVUI::CQVContextMenuPopup> menu = CreateContextMenu();
    // exec returns only once the menu has closed, so the local pointer keeps the menu alive long
    // enough.
    menu->exec(event->globalPos());
    event->accept();
}

QString CMFC6PreviewView::GetPageDescription() const
{
    const QStringList parts = m_pageFormat.split(QLatin1Char('\n'));
    const int total = m_preview->pageCount();
    const int first = m_preview->currentPage();
    // The last page may stand alone in two-page mode. With 5 pages, first 2 gives clamp(4, 1, 2) =
    // 2 pages, and first 5 gives 1. An empty document also counts as 1.
    const int shown = m_twoPages ? std::clamp(total - first + 1, 1, 2) : 1;
    // A format without a second line serves both modes with its first line. The total is used only
    // if that line has a second "%u".
    if (shown == 1 || parts.size() < 2) {
        return FillNumbers(parts.value(0), {first, total});
    }
    return FillNumbers(parts.at(1), {first, first + shown - 1, total});
}

QString CMFC6PreviewView::StatusTextFor(const QString& pageText) const
{
    return pageText;
}

void CMFC6PreviewView::UpdateStatusText()
{
    m_statusText = StatusTextFor(GetPageDescription());
    // An empty text leaves the message already on the status bar in place.
    if (m_statusText.isEmpty()) {
        return;
    }
    // The preview is a window of its own, so its own window() would return the preview; the main
    // window is reached through the parent.
    QWidget* frame = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(frame)) {
        // QMainWindow::statusBar() would create a bar where there is none; findChild only finds an
        // existing one.
        if (QStatusBar* status = main->findChild<QStatusBar*>()) {
            status->showMessage(m_statusText);
        }
    }
}

void CMFC6PreviewView::RebuildPages()
{
    // Read before the new layout, which may have fewer pages. Page 4 of a document that now has 2
    // becomes page 2, and with no pages the clamp still has the valid range 1 to 1.
    const int page = m_preview->currentPage();
    m_preview->updatePreview();
    const int total = m_preview->pageCount();
    // Two pages of a one-page document are one page, also for the next preview.
    if (m_twoPages && total <= 1) {
        SetTwoPages(false);
    }
    m_preview->setCurrentPage(std::clamp(page, 1, std::max(total, 1)));
    UpdateStatusText();
}

}  // namespace ywx
