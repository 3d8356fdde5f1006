/*
 * Runs a page setup dialog with two tabbed pages that share one settings record and one printer
 * copy held by the dialog. A tab change goes from the strip to OnSelectionChange, which asks the
 * current page whether it may be left and then either calls ShowPage or takes the selection back.
 * OK, Print and Preview ask the same question before closing; Cancel does not. Closing goes
 * through done, which gives the caller the result code and remembers the open tab for the next
 * dialog.
 */
#include "print/CPageSetupDlg.h"

#include <QFrame>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

#include "print/PageSetupControls.h"
#include "ui/dialogs/DialogUnits.h"

namespace ywx {

namespace {

// The tab that was open when the dialog last closed, for this run of the program.
int g_lastPageIndex = 0;

// Where a page stands across, in dialog units.
constexpr int kPageLeft = 8;

// The optional starts empty and is moved on as CopyAppPrintData leaves it. GetDevNames and
// ApplyButtonMask ask HasPrinter before they rely on a printer.
CPrintDataCopy CopyOfAppPrinter()
{
    std::optional<CPrinterSettings> settings;
    CopyAppPrintData(settings);
    return CPrintDataCopy(std::move(settings));
}

}  // namespace

// ---- CInnerTab ----

CPageSetupDlg::CInnerTab::CInnerTab(CPageSetupDlg& dialog)
    : CQVPropertySheetTabControl(&dialog), m_dialog(dialog)
{
    connect(this, &QTabBar::currentChanged, this, [this](int index) { OnSelectionChange(index); });
}

void CPageSetupDlg::CInnerTab::OnSelectionChange(int index)
{
    // An index of -1 means that the strip has no current tab. The page already shown needs no
    // check, which also lets OnInitDialog select its first tab quietly.
    if (m_reverting || index < 0 || index == m_dialog.m_currentPage) {
        return;
    }
    // The strip cannot refuse a change before it happens: a page that fails its checks takes
    // the selection back.
    if (!m_dialog.CanLeaveCurrentPage()) {
        // setCurrentIndex emits currentChanged at once and so re-enters this method; the flag ends
        // that nested call.
        m_reverting = true;
        setCurrentIndex(m_dialog.m_currentPage);
        m_reverting = false;
        return;
    }
    m_dialog.ShowPage(index);
}

// ---- CPageSetupDlg ----

CPageSetupDlg::CPageSetupDlg(const PageSettings& source, int helpContextId, QWidget* parent)
    : CQVDialog(parent, QString()),
      m_helpContextId(helpContextId),
      m_settings(source),
      m_printer(CopyOfAppPrinter()),
      m_pagePage(this),
      m_marginsPage(this)
{
    setWindowTitle(QStringLiteral("Page Setup"));
    // The order here is the order of the tabs, and the remembered tab index refers to it.
    m_pages = {&m_pagePage, &m_marginsPage};
    for (CBasePageSetupPage* page : m_pages) {
        page->SetOwner(this);
        page->hide();
    }
}

CPageSetupDlg::~CPageSetupDlg()
{
    // Covers a dialog destroyed without passing through done. The strip is a child widget and
    // still exists here, as children are deleted later by the base class. It is null if the dialog
    // was never set up.
    if (m_tabs != nullptr && m_tabs->currentIndex() >= 0) {
        g_lastPageIndex = m_tabs->currentIndex();
    }
}

int CPageSetupDlg::LastPageIndex()
{
    return g_lastPageIndex;
}

const QString* CPageSetupDlg::GetDevNames()
{
    // The pointer leads into the dialog's own printer copy, so it must not be kept longer than the
    // dialog.
    return m_printer.HasPrinter() ? &m_printer.Settings()->printerName : nullptr;
}

void CPageSetupDlg::RefreshPages()
{
    for (CBasePageSetupPage* page : m_pages) {
        // With false the margins page reloads its margins but keeps centring ticks that are not
        // saved yet.
        page->LoadSettings(false);
    }
}

CBasePageSetupPage* CPageSetupDlg::CurrentPage() const
{
    if (m_currentPage < 0 || m_currentPage >= static_cast<int>(m_pages.size())) {
        return nullptr;
    }
    return m_pages[static_cast<size_t>(m_currentPage)];
}

bool CPageSetupDlg::CanLeaveCurrentPage()
{
    CBasePageSetupPage* page = CurrentPage();
    // With no valid current page there is nothing to check, so leaving is allowed.
    return page == nullptr || page->CanLeavePage();
}

void CPageSetupDlg::OnInitDialog()
{
    CQVDialog::OnInitDialog();
    const CDialogUnitBase units = GetDialogUnitBase(*this);
    resize(MapDialogRect(units, QRect(0, 0, 355, 338)).size());

    // Exists only to turn the tab area from dialog units into pixels; it is hidden once its
    // geometry has been read.
    m_placeholder = new QWidget(this);
    PlaceControl(m_placeholder, kTabPlaceholder, QRect(7, 7, 340, 280));
    const QRect area = m_placeholder->geometry();
    m_placeholder->hide();

    m_tabs = new CInnerTab(*this);
    m_tabs->setObjectName(ControlName(kTabStrip));
    m_tabs->setFocusPolicy(Qt::TabFocus);
    const int pageLeft = MapDialogRect(units, QRect(kPageLeft, 0, 1, 1)).left();
    for (CBasePageSetupPage* page : m_pages) {
        m_tabs->addTab(page->Caption());
        if (!page->CreatePage(this)) {
            return;
        }
        page->resize(MapDialogRect(units, QRect(0, 0, 257, 264)).size());
        page->move(pageLeft, area.bottom() + 1);
    }
    // Measured after all tabs are added. The pages got a provisional place in the loop above and
    // now move to just below the strip.
    const QSize strip = m_tabs->CalcStripSize();
    m_tabs->setGeometry(area.left(), area.top(), area.width(), strip.height());
    for (CBasePageSetupPage* page : m_pages) {
        page->move(pageLeft, m_tabs->geometry().bottom() + 1);
    }

    m_print = new QPushButton(QStringLiteral("&Print..."), this);
    PlaceControl(m_print, kPrintButton, QRect(274, 29, 64, 14));
    m_preview = new QPushButton(QStringLiteral("Print Previe&w..."), this);
    PlaceControl(m_preview, kPreviewButton, QRect(274, 48, 64, 14));
    m_options = new QPushButton(QStringLiteral("&Options..."), this);
    PlaceControl(m_options, kOptionsButton, QRect(274, 67, 64, 14));
    auto* applyTo = new QLabel(QStringLiteral("Apply to"), this);
    PlaceControl(applyTo, kApplyToLabel, QRect(7, 295, 28, 8));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    PlaceControl(line, kApplyToLine, QRect(8, 305, 151, 1));
    m_entireProjectRadio = new QRadioButton(QStringLiteral("&Entire Project"), this);
    PlaceControl(m_entireProjectRadio, kEntireProjectRadio, QRect(15, 309, 70, 13));
    m_currentChartRadio = new QRadioButton(QStringLiteral("&Current Chart"), this);
    PlaceControl(m_currentChartRadio, kCurrentChartRadio, QRect(94, 309, 68, 13));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    PlaceControl(ok, kOkButton, QRect(236, 317, 53, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    PlaceControl(cancel, kCancelButton, QRect(294, 317, 53, 14));
    // The buttons stand at 274 to 338 across, within the strip's 7 to 347, so they are raised
    // above the other child widgets.
    for (QWidget* button : {static_cast<QWidget*>(m_print), static_cast<QWidget*>(m_preview),
                            static_cast<QWidget*>(m_options)}) {
        button->raise();
    }

    connect(m_print, &QPushButton::clicked, this, [this] {
        if (CanLeaveCurrentPage()) {
            EndWith(kResultPrint);
        }
    });
    connect(m_preview, &QPushButton::clicked, this, [this] {
        if (CanLeaveCurrentPage()) {
            EndWith(kResultPreview);
        }
    });
    connect(m_options, &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { EndWith(kResultCancel); });

    // Must follow the placing of the three buttons, since it moves them by their current
    // positions.
    ApplyButtonMask();
    m_entireProject = false;
    m_currentChartRadio->setChecked(true);

    const int last = g_lastPageIndex;
    // A remembered index outside the page list falls back to the first tab. m_currentPage is set
    // before the strip, so that OnSelectionChange sees no change and neither checks a page nor
    // moves the focus.
    m_currentPage = last >= 0 && last < static_cast<int>(m_pages.size()) ? last : 0;
    m_tabs->setCurrentIndex(m_currentPage);
    for (int index = 0; index < static_cast<int>(m_pages.size()); ++index) {
        m_pages[static_cast<size_t>(index)]->setVisible(index == m_currentPage);
    }
}

void CPageSetupDlg::ApplyButtonMask()
{
    // Without a printer the three buttons stay visible but disabled, and the mask is not applied.
    if (!m_printer.HasPrinter()) {
        for (QPushButton* button : {m_print, m_preview, m_options}) {
            button->setEnabled(false);
        }
        return;
    }
    if ((m_buttonMask & kButtonPrint) == 0) {
        m_print->hide();
        // Moves the remaining buttons up to close the gap. Options has to move first, while
        // Preview still stands in its old place.
        m_options->move(m_preview->pos());
        m_preview->move(m_print->pos());
    }
    if ((m_buttonMask & kButtonPreview) == 0) {
        m_preview->hide();
        // Uses the place Preview has now. With only Preview off, Options moves to 48 units down;
        // with Print off too, Preview has already moved up, so Options lands at 29.
        m_options->move(m_preview->pos());
    }
    if ((m_buttonMask & kButtonOptions) == 0) {
        m_options->hide();
    }
}

// Switches without asking the old page; OnSelectionChange has done that before calling.
void CPageSetupDlg::ShowPage(int index)
{
    if (index == m_currentPage || index < 0 || index >= static_cast<int>(m_pages.size())) {
        return;
    }
    if (CBasePageSetupPage* old = CurrentPage()) {
        old->hide();
    }
    m_currentPage = index;
    CBasePageSetupPage* page = CurrentPage();
    page->show();
    // While the user chooses tabs by keyboard the focus stays on the strip, so that the next key
    // still reaches it.
    if (!m_tabs->IsKeyboardSelecting()) {
        FocusCurrentPage();
    }
}

void CPageSetupDlg::FocusCurrentPage()
{
    CBasePageSetupPage* page = CurrentPage();
    if (page == nullptr) {
        return;
    }
    // The first control that takes the focus by Tab, else the page itself.
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isVisibleTo asks whether the child would show with its page, so the test also works
        // before the dialog is on screen. Disabled controls are passed over, such as the margin
        // edits while the minimum margins are in use.
        if (child->isVisibleTo(page) && child->isEnabled() &&
            (child->focusPolicy() & Qt::TabFocus) != 0) {
            child->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    page->setFocus(Qt::OtherFocusReason);
}

void CPageSetupDlg::OnOptions()
{
    if (!m_printer.EditPrinterProperties(this)) {
        return;
    }
    // The printer's new metrics must be in the settings before the pages reload, because the pages
    // read them from there.
    GetPrinterPageMetrics(m_printer, m_settings, nullptr);
    RefreshPages();
}

void CPageSetupDlg::OnOk()
{
    if (!CanLeaveCurrentPage()) {
        return;
    }
    // The radio button is read only after the page has passed its checks.
    m_entireProject = m_entireProjectRadio->isChecked();
    EndWith(kResultOk);
}

void CPageSetupDlg::EndWith(int result)
{
    done(result);
}

// QDialog sends Escape and the window's close button here; overriding it gives them the same
// result code as the Cancel button.
void CPageSetupDlg::reject()
{
    done(kResultCancel);
}

void CPageSetupDlg::done(int result)
{
    // The tab is noted before the base class ends the dialog, whichever result closes it.
    if (m_tabs != nullptr && m_tabs->currentIndex() >= 0) {
        g_lastPageIndex = m_tabs->currentIndex();
    }
    CQVDialog::done(result);
}

}  // namespace ywx
