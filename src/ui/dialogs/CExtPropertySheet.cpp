/*
 * Runs a tabbed dialog around pages that its caller owns. The first show, or Create, initializes
 * it once: it scales a small template to the largest page, builds tabs and buttons from the lists
 * filled so far, records anchors for resizing and picks the start page. Pages must therefore be
 * added before that. A tab change passes from the tab control to OnTabChanging, which may refuse
 * it, and then to OnTabChanged, which creates and shows the page. OK and Cancel notify the pages
 * before the dialog closes.
 */
#include "ui/dialogs/CExtPropertySheet.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

#include "panels/info/DialogLayoutMetrics.h"
#include "ui/dialogs/CQVPropertySheetTabControl.h"
#include "ui/dialogs/DialogUnits.h"
#include "ui/dialogs/WindowPlacement.h"

namespace ywx {

namespace {

// The sheet's own layout, in dialog units: its size, the tab area, the separator above the
// button row, and OK and Cancel.
const QSize kTemplateUnits(128, 87);
const QRect kPlaceholderUnits(7, 7, 114, 55);
const QRect kSeparatorUnits(7, 62, 114, 1);
const QRect kOkUnits(17, 66, 50, 14);
const QRect kCancelUnits(71, 66, 50, 14);

// Anchors are percentages of the sheet's growth: 0 stays put, 100 follows the right or bottom
// edge.
constexpr int kFull = 100;
// Given as the bottom right anchor, this means the same as the top left one, so the widget moves
// but keeps its size.
const QPoint kNoAnchor(-1, -1);

// The room a button's text needs beside its own width.
constexpr int kButtonTextPadding = 15;

int Metric(DialogLayoutMetrics::EEntry entry, const QWidget* dialog)
{
    return GetDialogLayoutMetrics().GetPixels(entry, dialog);
}

}  // namespace

// The sheet's tabs: a change of tab asks the sheet first and is taken back when the shown page
// refuses to let go.
class CExtPropertySheet::CInnerTabCtrl : public CQVPropertySheetTabControl {
public:
    explicit CInnerTabCtrl(CExtPropertySheet* sheet)
        : CQVPropertySheetTabControl(sheet), m_sheet(sheet)
    {
        connect(this, &QTabBar::currentChanged, this,
                [this](int index) { OnCurrentChanged(index); });
    }

    // Tabs added or removed while this is set change no page.
    bool m_quiet = false;
    // The tab the sheet has agreed to. The bar's own index runs ahead of it until the sheet has
    // answered.
    int m_approved = -1;

private:
    // Qt reports a change after it has moved the selection, so a refusal has to move it back. With
    // tab 0 approved and tab 2 clicked, a refusal selects 0 again, and the quiet flag keeps that
    // step from asking the pages once more.
    void OnCurrentChanged(int index)
    {
        if (m_quiet) {
            m_approved = index;
            return;
        }
        if (index == m_approved) {
            return;
        }
        if (!m_sheet->OnTabChanging(m_approved, index)) {
            m_quiet = true;
            setCurrentIndex(m_approved);
            m_quiet = false;
            // Read back from the bar, because setCurrentIndex ignores an index out of range such
            // as -1.
            m_approved = currentIndex();
            return;
        }
        m_approved = index;
        m_sheet->OnTabChanged(index);
    }

    CExtPropertySheet* m_sheet;
};

CExtPropertySheet::CExtPropertySheet(const QString& caption, QWidget* parent, int startPage,
                                     bool resizable, const QString& placementKey)
    : QDialog(parent),
      m_wndTabs(nullptr),
      m_placeholder(new QWidget(this)),
      m_separator(new QFrame(this)),
      m_ok(new QPushButton(tr("OK"), this)),
      m_cancel(new QPushButton(tr("Cancel"), this)),
      m_caption(caption),
      m_placementKey(placementKey),
      m_selectPage(startPage),
      m_resizable(resizable)
{
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    // The button goes through the accept override, so a click and a direct call to accept ask the
    // pages alike.
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    Reset(false);
}

CExtPropertySheet::~CExtPropertySheet()
{
    // The tabs are removed quietly, so no page is notified while the sheet is going away.
    Reset(true);
    // The pages belong to whoever built the sheet.
    for (PageEntry& entry : m_pages) {
        // OnTabChanged makes the sheet the parent of a page. Without this step the QWidget
        // destructor would delete such pages as children.
        if (entry.page && entry.page->parentWidget() == this) {
            entry.page->hide();
            entry.page->setParent(nullptr);
        }
    }
}

bool CExtPropertySheet::Create(QWidget* parent, bool show)
{
    if (m_initialized) {
        return false;
    }
    if (parent != parentWidget()) {
        // The flags are passed along because setParent without them would turn the dialog into an
        // embedded child widget.
        setParent(parent, windowFlags());
    }
    // Must be set before the initialization, which leaves out the button row for a modeless sheet.
    m_modeless = true;
    setModal(false);
    EnsureInitialized();
    if (show) {
        this->show();
    }
    return true;
}

void CExtPropertySheet::AddPage(CExtPropertyPage* page, bool disabled)
{
    if (page) {
        m_pages.push_back({page, disabled});
    }
}

void CExtPropertySheet::RemovePage(CExtPropertyPage* page)
{
    RemovePage(GetPageIndex(page));
}

void CExtPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount()) {
        return;
    }
    m_pages.erase(m_pages.begin() + index);
}

CExtPropertyPage* CExtPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)].page.data()
                                                : nullptr;
}

int CExtPropertySheet::GetPageIndex(const CExtPropertyPage* page) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (m_pages[static_cast<size_t>(i)].page == page) {
            return i;
        }
    }
    return -1;
}

CExtPropertyPage* CExtPropertySheet::GetActivePage() const
{
    return m_activePage < 0 ? nullptr : GetPage(m_activePage);
}

bool CExtPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount()) {
        return false;
    }
    if (!m_initialized) {
        // There are no tabs yet, so the index is only remembered; the initialization replaces it
        // if that page is disabled.
        m_startPage = index;
        return true;
    }
    // Qt selects the first tab by itself when it is added, and selecting it again would emit no
    // signal.
    if (m_wndTabs->currentIndex() == index) {
        // The tab is selected already but its page is not shown yet: the first page.
        if (m_activePage != index && OnTabChanging(m_activePage, index)) {
            m_wndTabs->m_approved = index;
            OnTabChanged(index);
        }
    } else {
        // The signal runs the whole change before this returns, so the comparison below tells
        // whether the pages agreed.
        m_wndTabs->setCurrentIndex(index);
    }
    return m_activePage == index;
}

bool CExtPropertySheet::SetActivePage(CExtPropertyPage* page)
{
    const int index = GetPageIndex(page);
    return index >= 0 && SetActivePage(index);
}

void CExtPropertySheet::SetPageDisabled(int index, bool disabled)
{
    if (index < 0 || index >= GetPageCount()) {
        return;
    }
    if (disabled && index == m_activePage) {
        // The first other enabled page takes over. With page 0 disabled and page 1 shown,
        // disabling page 1 moves on to page 2; with no candidate the page stays.
        for (int other = 0; other < GetPageCount(); ++other) {
            if (other != index && !IsPageDisabled(other)) {
                SetActivePage(other);
                break;
            }
        }
    }
    m_pages[static_cast<size_t>(index)].disabled = disabled;
    // A page added after the initialization has no tab to update.
    if (m_initialized && index < m_wndTabs->count()) {
        // Qt moves the selection off a tab it disables; the sheet has chosen already.
        m_wndTabs->m_quiet = m_wndTabs->currentIndex() == index;
        m_wndTabs->setTabEnabled(index, !disabled);
        m_wndTabs->m_quiet = false;
        m_wndTabs->update();
    }
}

bool CExtPropertySheet::IsPageDisabled(int index) const
{
    return index >= 0 && index < GetPageCount() && m_pages[static_cast<size_t>(index)].disabled;
}

QRect CExtPropertySheet::GetPageRect() const
{
    // The placeholder spans the tab strip and the page below it. With its top at 10, a height of
    // 300 and a strip of 24, the page starts at 34 and is 276 high.
    return m_placeholder->geometry().adjusted(0, m_stripHeight, 0, 0);
}

CQVPropertySheetTabControl* CExtPropertySheet::TabControl() const
{
    return m_wndTabs;
}

QPushButton* CExtPropertySheet::TemplateButton(int id) const
{
    return id == kIdOk ? m_ok : id == kIdCancel ? m_cancel : nullptr;
}

QPushButton* CExtPropertySheet::Button(int id) const
{
    if (QPushButton* button = TemplateButton(id)) {
        return button;
    }
    for (const auto& button : m_createdButtons) {
        // Extra buttons carry their id as a property, set when OnInitDialog creates them.
        if (button && button->property("qvButtonId").toInt() == id) {
            return button;
        }
    }
    return nullptr;
}

// Without clear this only sets the starting state, as the constructor needs; with it the tabs and
// the extra buttons go too.
void CExtPropertySheet::Reset(bool clear)
{
    if (clear) {
        if (m_wndTabs) {
            m_wndTabs->m_quiet = true;
            while (m_wndTabs->count() > 0) {
                m_wndTabs->removeTab(m_wndTabs->count() - 1);
            }
            m_wndTabs->m_quiet = false;
        }
        for (auto& button : m_createdButtons) {
            delete button.data();
        }
        m_buttons.clear();
        m_createdButtons.clear();
    }
    // Goes back to the page given to the constructor, dropping one remembered by SetActivePage.
    m_startPage = m_selectPage;
    m_activePage = -1;
    m_stripHeight = 0;
    m_deferFocus = true;
    m_modeless = false;
}

void CExtPropertySheet::EnableSavedPlacement(bool restoreNow)
{
    // A sheet of fixed size, or one without a key to store under, never saves or restores its
    // placement.
    if (!m_resizable || m_placementKey.isEmpty()) {
        return;
    }
    m_placementEnabled = true;
    if (restoreNow) {
        RestoreWindowPlacement(*this, QString::fromLatin1(kResizableSheets), m_placementKey);
    }
}

void CExtPropertySheet::EnsureInitialized()
{
    if (m_initialized) {
        return;
    }
    // Set before OnInitDialog, because SetActivePage, called at its end, would otherwise just
    // remember the start page instead of showing it.
    m_initialized = true;
    OnInitDialog();
}

// Qt's show, exec and hide all come through here, which makes it the one place for the first
// initialization and for saving the placement.
void CExtPropertySheet::setVisible(bool visible)
{
    if (visible) {
        EnsureInitialized();
    } else if (isVisible() && m_placementEnabled) {
        // Saved while the window is still visible; hiding a sheet that is already hidden writes
        // nothing.
        SaveWindowPlacement(*this, QString::fromLatin1(kResizableSheets), m_placementKey);
    }
    QDialog::setVisible(visible);
}

void CExtPropertySheet::FillButtonInfo(std::vector<ButtonInfo>& buttons) const
{
    // An empty caption leaves the template button's own text. LayOutButtons keeps the list order,
    // so OK stands left of Cancel.
    buttons.push_back({QString(), kIdOk, kAlignRight});
    buttons.push_back({QString(), kIdCancel, kAlignRight});
}

QSize CExtPropertySheet::PagePixels(const CExtPropertyPage& page) const
{
    return MapDialogRect(*this, QRect(QPoint(0, 0), page.TemplateUnits())).size();
}

QString CExtPropertySheet::TabText(int index) const
{
    const CExtPropertyPage* page = GetPage(index);
    if (page && !page->Title().isEmpty()) {
        return page->Title();
    }
    if (page && !page->TemplateCaption().isEmpty()) {
        return page->TemplateCaption();
    }
    // Tabs without any name count from one: index 0 becomes "Page1".
    return QStringLiteral("Page%1").arg(index + 1);
}

void CExtPropertySheet::OnInitDialog()
{
    const CDialogUnitBase units = GetDialogUnitBase(*this);
    resize(MapDialogRect(units, QRect(QPoint(0, 0), kTemplateUnits)).size());
    m_placeholder->setGeometry(MapDialogRect(units, kPlaceholderUnits));
    m_separator->setGeometry(MapDialogRect(units, kSeparatorUnits));
    m_ok->setGeometry(MapDialogRect(units, kOkUnits));
    m_cancel->setGeometry(MapDialogRect(units, kCancelUnits));
    // LayOutButtons shows the listed buttons again, so a template button missing from the list
    // stays hidden.
    m_ok->hide();
    m_cancel->hide();

    if (!m_modeless) {
        std::vector<ButtonInfo> infos;
        FillButtonInfo(infos);
        for (const ButtonInfo& info : infos) {
            // An entry with id 0 makes no button.
            if (info.id == 0) {
                continue;
            }
            QPushButton* button = TemplateButton(info.id);
            if (button) {
                if (!info.caption.isEmpty()) {
                    button->setText(info.caption);
                }
            } else {
                button = new QPushButton(info.caption, this);
                button->setProperty("qvButtonId", info.id);
                // Qt would make a focused auto-default button the default one; this keeps Enter
                // with OK.
                button->setAutoDefault(false);
                // The id is captured by value, since the list it comes from ends with this block.
                connect(button, &QPushButton::clicked, this,
                        [this, id = info.id] { OnButtonCommand(id); });
                m_createdButtons.emplace_back(button);
            }
            m_buttons.push_back({button, info.alignment});
        }
    }

    QSize sideSize;
    if (QWidget* side = GetSideWindow()) {
        sideSize = side->size();
    }

    // The largest page that can be chosen sets the size of the tab area.
    int largestWidth = 0;
    int largestHeight = 0;
    for (int i = 0; i < GetPageCount(); ++i) {
        const CExtPropertyPage* page = GetPage(i);
        // Disabled pages and pages without a template do not count, so one enabled later may be
        // larger than the tab area.
        if (!page || IsPageDisabled(i) || page->TemplateUnits().isEmpty()) {
            continue;
        }
        const QSize pixels = PagePixels(*page);
        largestWidth = std::max(largestWidth, pixels.width());
        largestHeight = std::max(largestHeight, pixels.height());
    }

    QRect area = m_placeholder->geometry();
    m_placeholder->hide();
    m_wndTabs = new CInnerTabCtrl(this);
    m_wndTabs->setGeometry(area);
    // Adding the first tab selects it, which must not show a page while the layout is unfinished.
    m_wndTabs->m_quiet = true;
    for (int i = 0; i < GetPageCount(); ++i) {
        m_wndTabs->addTab(TabText(i));
        m_wndTabs->setTabEnabled(i, !IsPageDisabled(i));
    }
    m_wndTabs->m_quiet = false;
    m_wndTabs->m_approved = m_wndTabs->currentIndex();
    // The strip can be measured only once its tabs exist.
    m_stripHeight = m_wndTabs->CalcStripSize().height();

    // The sheet changes by as much as the tab area, so the margins stay. An area of 200 by 100, a
    // largest page of 300 by 180 and a strip of 24 give changes of 100 and 104; smaller pages give
    // negative changes and shrink the sheet.
    const int widthChange = largestWidth - area.width();
    int heightChange = largestHeight + m_stripHeight - area.height();
    area.setWidth(area.width() + widthChange);
    area.setHeight(area.height() + heightChange);
    QSize sheet(width() + widthChange, height() + heightChange);
    m_placeholder->setGeometry(area);
    m_wndTabs->setGeometry(area);

    if (QWidget* side = GetSideWindow()) {
        const int gap = Metric(DialogLayoutMetrics::kSideGap, this);
        side->setParent(this);
        // QRect::right is the last pixel inside the area, hence the added 1.
        side->setGeometry(QRect(QPoint(area.right() + 1 + gap, area.top()), sideSize));
        side->stackUnder(m_wndTabs);
        side->show();
        sheet.rwidth() += sideSize.width() + gap;
    }
    if (QWidget* bottom = GetBottomWindow()) {
        const int margin = Metric(DialogLayoutMetrics::kMarginAcross, this);
        const int grow = bottom->height() + Metric(DialogLayoutMetrics::kMarginDown, this);
        bottom->setParent(this);
        bottom->setGeometry(margin, area.bottom() + 1, sheet.width() - 2 * margin,
                            bottom->height());
        bottom->show();
        sheet.rheight() += grow;
        // The button row is moved by this value later, so it must include the bottom window.
        heightChange += grow;
    }
    resize(sheet);

    if (m_modeless) {
        // Without a button row the sheet ends one margin below the tab area.
        resize(width(), area.bottom() + 1 + Metric(DialogLayoutMetrics::kMarginDown, this));
        if (QWidget* owner = parentWidget()) {
            move(owner->geometry().center() - rect().center());
        }
        m_ok->hide();
        m_cancel->hide();
        m_separator->hide();
    } else {
        LayOutButtons(heightChange, widthChange);
    }

    // The sheet never shrinks below the size its pages need.
    setMinimumSize(size());
    // The tab control shrinks to its strip, so it does not cover the pages, which are its siblings
    // below it.
    m_wndTabs->resize(m_wndTabs->width(), m_stripHeight);
    m_wndTabs->show();

    if (m_resizable) {
        const int side = GetSideWindow() ? GetSideWidthPercent() : 0;
        const int below = GetBottomWindow() ? GetBottomHeightPercent() : 0;
        // AddAnchor records the current geometry as its base, so the layout must be final by now.
        // With a side share of 30, the page area takes 70 percent of any extra width and the side
        // window the rest.
        AddAnchor(m_cancel, QPoint(kFull, kFull));
        AddAnchor(m_ok, QPoint(kFull, kFull));
        AddAnchor(m_separator, QPoint(0, kFull), QPoint(kFull, kFull));
        // The hidden placeholder is anchored as well, because GetPageRect derives the place of
        // pages created after a resize from it.
        AddAnchor(m_placeholder, QPoint(0, 0), QPoint(kFull - side, kFull - below));
        AddAnchor(m_wndTabs, QPoint(0, 0), QPoint(kFull - side, 0));
        if (QWidget* sideWindow = GetSideWindow()) {
            AddAnchor(sideWindow, QPoint(kFull - side, 0), QPoint(kFull, kFull));
        }
        if (QWidget* bottom = GetBottomWindow()) {
            AddAnchor(bottom, QPoint(0, kFull - below), QPoint(kFull, kFull));
        }
        for (const InternalButtonInfo& info : m_buttons) {
            // OK and Cancel come up a second time here; the new anchor replaces the first, so one
            // aligned left stays at the left edge.
            AddAnchor(info.button,
                      info.alignment == kAlignLeft ? QPoint(0, kFull) : QPoint(kFull, kFull));
        }
    } else {
        setFixedSize(size());
    }
    setSizeGripEnabled(m_resizable);

    setWindowTitle(m_caption);
    // A start page that cannot be chosen gives way to the first that can.
    int start = m_startPage;
    if (start < 0 || start >= GetPageCount() || IsPageDisabled(start)) {
        start = -1;
        for (int i = 0; i < GetPageCount() && start < 0; ++i) {
            start = IsPageDisabled(i) ? -1 : i;
        }
    }
    // When every page is disabled the index is -1, and no page is shown.
    SetActivePage(start);
    // Later page changes focus their control at once; only the first one has to wait for the
    // dialog's own focus handling.
    m_deferFocus = false;
    // Comes last, so that the anchors stretch the finished layout to the restored size.
    EnableSavedPlacement(true);
}

void CExtPropertySheet::LayOutButtons(int heightChange, int widthChange)
{
    QRect separator = m_separator->geometry();
    separator.translate(0, heightChange);
    separator.setWidth(separator.width() + widthChange);
    m_separator->setGeometry(separator);

    const int top =
        separator.top() + separator.height() + Metric(DialogLayoutMetrics::kButtonRowGap, this);
    const int gap = Metric(DialogLayoutMetrics::kButtonGap, this);
    const int narrowest = Metric(DialogLayoutMetrics::kButtonWidth, this);
    const int height = m_cancel->height();
    const auto widthOf = [&](const QPushButton& button) {
        // The ampersand marks the shortcut letter and takes no room of its own.
        const QString text = button.text().remove(QLatin1Char('&'));
        return std::max(narrowest,
                        QFontMetrics(button.font()).horizontalAdvance(text) + kButtonTextPadding);
    };

    // The left group runs right from the separator's left edge, the right group left from its
    // right edge, so that both show their buttons in list order.
    int left = separator.left();
    int right = separator.left() + separator.width();
    const size_t count = m_buttons.size();
    // One pass walks the list from both ends. For Help on the left and OK and Cancel on the right,
    // Cancel is placed first at the right edge. With that edge at 500, widths of 75 and a gap of
    // 6, Cancel starts at 425 and OK at 344.
    for (size_t n = 0; n < count; ++n) {
        const InternalButtonInfo& leftEntry = m_buttons[n];
        if (leftEntry.alignment == kAlignLeft && leftEntry.button) {
            const int w = widthOf(*leftEntry.button);
            leftEntry.button->setGeometry(left, top, w, height);
            leftEntry.button->show();
            left += w + gap;
        }
        const InternalButtonInfo& rightEntry = m_buttons[count - 1 - n];
        if (rightEntry.alignment != kAlignLeft && rightEntry.button) {
            const int w = widthOf(*rightEntry.button);
            right -= w;
            rightEntry.button->setGeometry(right, top, w, height);
            rightEntry.button->show();
            right -= gap;
        }
    }
}

void CExtPropertySheet::AddAnchor(QWidget* widget, QPoint topLeft, QPoint bottomRight)
{
    if (!widget) {
        return;
    }
    if (bottomRight == kNoAnchor) {
        bottomRight = topLeft;
    }
    // A widget has one anchor at most; adding it again starts from its present geometry.
    m_anchors.erase(std::remove_if(m_anchors.begin(), m_anchors.end(),
                                   [widget](const Anchor& a) { return a.widget == widget; }),
                    m_anchors.end());
    m_anchors.push_back({widget, widget->geometry(), size(), topLeft, bottomRight});
}

// Each placement is computed from the recorded base, not from the last one, so rounding does not
// add up over many resizes. If the sheet grows from 400 to 500 wide, a widget anchored from 0 to
// 70 keeps its left edge and gains 70 pixels.
void CExtPropertySheet::ApplyAnchors()
{
    for (const Anchor& anchor : m_anchors) {
        if (!anchor.widget) {
            continue;
        }
        const int dx = width() - anchor.sheetBase.width();
        const int dy = height() - anchor.sheetBase.height();
        const int left = anchor.base.left() + dx * anchor.topLeft.x() / kFull;
        const int top = anchor.base.top() + dy * anchor.topLeft.y() / kFull;
        const int right =
            anchor.base.left() + anchor.base.width() + dx * anchor.bottomRight.x() / kFull;
        const int bottom =
            anchor.base.top() + anchor.base.height() + dy * anchor.bottomRight.y() / kFull;
        anchor.widget->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    }
}

void CExtPropertySheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ApplyAnchors();
}

int CExtPropertySheet::SendNotify(CExtPropertyPage* page, CPageNotify& notify)
{
    // No page counts as consent, since 0 is the answer that lets a step go on.
    return page ? page->OnNotify(notify) : 0;
}

bool CExtPropertySheet::OnTabChanging(int oldIndex, int newIndex)
{
    if (newIndex < 0 || newIndex >= GetPageCount() || IsPageDisabled(newIndex) ||
        !GetPage(newIndex)) {
        return false;
    }
    if (oldIndex == newIndex) {
        return true;
    }
    // The page really shown is asked, not the one at the old index; for the first page there is
    // none, so nothing can refuse.
    if (CExtPropertyPage* shown = GetActivePage()) {
        CPageNotify notify{kPsnKillActive};
        if (SendNotify(shown, notify) != 0) {
            return false;
        }
    }
    return true;
}

void CExtPropertySheet::OnTabChanged(int index)
{
    if (index == m_activePage) {
        return;
    }
    CExtPropertyPage* page = GetPage(index);
    if (!page) {
        return;
    }
    if (!page->IsCreated()) {
        // The page gets its parent and size before its controls are made, so OnInitDialog can rely
        // on both.
        page->setParent(this);
        page->setGeometry(GetPageRect());
        page->CreatePage();
        if (m_resizable) {
            const int side = GetSideWindow() ? GetSideWidthPercent() : 0;
            const int below = GetBottomWindow() ? GetBottomHeightPercent() : 0;
            // The anchor's base is the sheet's size at this moment, so a page first opened after a
            // resize still follows correctly.
            AddAnchor(page, QPoint(0, 0), QPoint(kFull - side, kFull - below));
        }
    }
    page->show();
    // The old page is still the active one here, so it must be fetched before the index below
    // changes.
    if (CExtPropertyPage* old = GetActivePage()) {
        old->hide();
        old->lower();
    }
    m_activePage = index;
    CPageNotify active{kPsnSetActive};
    SendNotify(page, active);

    QWidget* chosen = nullptr;
    // While the user moves through the tabs by keyboard, focus is left alone so that the next key
    // still reaches them.
    if (!m_wndTabs->IsKeyboardSelecting()) {
        CPageNotify focus{kPsnQueryInitialFocus};
        SendNotify(page, focus);
        chosen = focus.focus;
        if (chosen) {
            chosen->setFocus(Qt::OtherFocusReason);
        } else {
            for (QWidget* child : page->findChildren<QWidget*>()) {
                // Visibility is tested relative to the page, because during the initialization the
                // sheet is not on screen and isVisible would be false for every control.
                if (child->isVisibleTo(page) && child->isEnabled() &&
                    (child->focusPolicy() & Qt::TabFocus)) {
                    child->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
    }
    if (m_deferFocus && chosen) {
        // DeferFocus raises the page too, once the queued events are done.
        page->DeferFocus(chosen);
    } else {
        page->raise();
    }
}

void CExtPropertySheet::accept()
{
    OnOK();
}

void CExtPropertySheet::reject()
{
    // Escape and the window's close button also arrive here through QDialog, so the shown page can
    // refuse those too.
    OnCancel();
}

void CExtPropertySheet::OnOK()
{
    if (CExtPropertyPage* shown = GetActivePage()) {
        CPageNotify leave{kPsnKillActive};
        // Any non-zero answer keeps the sheet open, before a page has been told to apply.
        if (SendNotify(shown, leave) != 0) {
            return;
        }
    }
    for (const PageEntry& entry : m_pages) {
        if (!entry.page || !entry.page->IsCreated()) {
            continue;
        }
        CPageNotify apply{kPsnApply};
        // Only this answer stops the loop; kPsnRetInvalid does not. Pages earlier in the list have
        // applied by then, so a page can be asked to apply again on the next OK.
        if (SendNotify(entry.page, apply) == kPsnRetInvalidNoChangePage) {
            return;
        }
    }
    QDialog::accept();
}

void CExtPropertySheet::OnCancel()
{
    if (CExtPropertyPage* shown = GetActivePage()) {
        CPageNotify query{kPsnQueryCancel};
        // Only the shown page can refuse. Once it agrees, every created page is reset and the
        // answers are ignored.
        if (SendNotify(shown, query) != 0) {
            return;
        }
    }
    for (const PageEntry& entry : m_pages) {
        // A page never opened has no controls and nothing to reset.
        if (!entry.page || !entry.page->IsCreated()) {
            continue;
        }
        CPageNotify reset{kPsnReset};
        SendNotify(entry.page, reset);
    }
    QDialog::reject();
}

}  // namespace ywx
