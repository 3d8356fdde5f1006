#include "panels/search/CSearchFrameWnd.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "core/XChartApp.h"
#include "panels/search/CSearchPanel.h"
#include "ui/dialogs/ProgramHelp.h"
#include "ui/panels/CPanelLink.h"
#include "ui/panels/CQVPanelToolBar.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int kStrCaption = 12391;
// The toolbar's commands, in its order.
constexpr int kToolBarCommands[] = {
    CSearchPanel::kCmdPrint,  CSearchPanel::kCmdPrintPreview,   CSearchPanel::kCmdCopy,
    CSearchPanel::kCmdExport, CSearchPanel::kCmdModifySettings,
};
// Gaps of the two bands.
constexpr int kTopBandExtra = 41;
constexpr int kBottomBandExtra = 10;
constexpr int kButtonGap = 5;
constexpr int kAreaBoxBottom = 5;
constexpr int kLabelGap = 7;
constexpr int kLinkGap = 15;

QPointer<CSearchFrameWnd>& TheSearchFrame()
{
    static QPointer<CSearchFrameWnd> frame;
    return frame;
}

}  // namespace

CSearchFrameWnd::CSearchFrameWnd(IPaletteManager* owner, QWidget* parent)
    : CPaletteBaseFrame(parent),
      CQVPalette(owner),
      m_client(new QWidget(this)),
      m_toolBar(new CQVPanelToolBar(m_client))
{
    setObjectName(QStringLiteral("searchFrame"));
    setCentralWidget(m_client);
    m_client->installEventFilter(this);
    for (int command : kToolBarCommands) {
        QAction* action = m_toolBar->addAction(LoadResString(command));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] {
            if (m_panel) {
                m_panel->OnCommand(command);
            }
        });
    }
    m_toolBar->setGeometry(0, 0, width(), kToolBarHeight);
}

CSearchFrameWnd::~CSearchFrameWnd()
{
    Release();
}

bool CSearchFrameWnd::CreatePanel(XChartApp* app)
{
    m_panel = new CSearchPanel(app, m_client);
    m_panel->SetHostFrame(this);
    if (app) {
        m_panel->Attach(app, false);
    }
    m_panel->OnInitialUpdate();
    m_panel->show();
    if (m_panel->IsReadOnlyBacking()) {
        RemoveToolBarCommand(CSearchPanel::kCmdModifySettings);
    }
    // The controls of the two bands live in the frame's client area.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_panel->GetSearchButton(), m_panel->GetModeLink(), m_panel->GetAreaBox(),
             m_panel->GetAreaLabel(), m_panel->GetDragDropLink(), m_panel->GetSubChartsLink()}) {
        const bool shown = !widget->isHidden();
        widget->setParent(m_client);
        widget->setVisible(shown);
        widget->installEventFilter(this);
    }
    OnClientSize();
    return true;
}

void CSearchFrameWnd::GetCaption(QString& out) const
{
    out = LoadResString(kStrCaption);
}

bool CSearchFrameWnd::HasToolBarCommand(int commandId) const
{
    for (const QAction* action : m_toolBar->actions()) {
        if (action->data().toInt() == commandId) {
            return true;
        }
    }
    return false;
}

void CSearchFrameWnd::RemoveToolBarCommand(int commandId)
{
    const QList<QAction*> actions = m_toolBar->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->data().toInt() == commandId) {
            m_toolBar->RemoveButton(i);
            return;
        }
    }
}

void CSearchFrameWnd::HideExportCommand()
{
    SetExportRemoved();
    RemoveToolBarCommand(CSearchPanel::kCmdExport);
}

void CSearchFrameWnd::HidePrintCommands()
{
    SetPrintingRemoved();
    RemoveToolBarCommand(CSearchPanel::kCmdPrint);
    RemoveToolBarCommand(CSearchPanel::kCmdPrintPreview);
}

bool CSearchFrameWnd::OnPaletteCommand(int commandId)
{
    if (commandId == kCmdHelp) {
        ShowProgramHelp(kHelpContext, kHelpShowContext);
        return true;
    }
    return m_panel && m_panel->OnCommand(commandId);
}

bool CSearchFrameWnd::OnUpdatePaletteCommand(int commandId, SCommandState& state)
{
    return m_panel && m_panel->OnUpdateCommand(commandId, state);
}

// ---- Layout ----

QRect CSearchFrameWnd::CurrentPlaceholder() const
{
    const bool standard = !m_panel || m_panel->IsStandardMode();
    return (standard ? CSearchPanel::kStandardPlaceholder : CSearchPanel::kAdvancedPlaceholder)
        .translated(0, kToolBarHeight);
}

void CSearchFrameWnd::MeasureTopBand()
{
    if (!m_panel || !m_panel->GetStandardCtrl()) {
        return;
    }
    m_topBand =
        CurrentPlaceholder().height() + m_panel->GetSearchButton()->height() + kTopBandExtra;
}

void CSearchFrameWnd::MeasureBottomBand()
{
    if (!m_panel) {
        return;
    }
    m_bottomBand =
        m_panel->GetAreaBox()->height() + m_panel->GetAreaLabel()->height() + kBottomBandExtra;
}

void CSearchFrameWnd::PlaceTopBand()
{
    ISearchCriteriaCtrl* current = m_panel ? m_panel->GetCurrentCtrl() : nullptr;
    if (!current) {
        return;
    }
    const QRect client = m_client->rect();
    QRect place = CurrentPlaceholder();
    place.setLeft(client.left() + kMargin);
    place.setRight(std::max(client.right() - kMargin, place.left() + kMinCriteriaWidth - 1));
    for (ISearchCriteriaCtrl* ctrl : {m_panel->GetStandardCtrl(), m_panel->GetAdvancedCtrl()}) {
        QWidget* widget = ctrl ? ctrl->GetWidget() : nullptr;
        if (widget) {
            if (widget->parentWidget() != m_client) {
                const bool shown = !widget->isHidden();
                widget->setParent(m_client);
                widget->setVisible(shown);
            }
            widget->setGeometry(place);
        }
    }
    QPushButton* button = m_panel->GetSearchButton();
    const QWidget* modeLink = m_panel->GetModeLink();
    QRect buttonRect = button->geometry();
    buttonRect.moveRight(client.right() - kMargin);
    if (buttonRect.left() <= modeLink->geometry().right()) {
        buttonRect.moveLeft(modeLink->geometry().right() + 1);
    }
    button->setGeometry(buttonRect);
}

void CSearchFrameWnd::PlaceBottomBand()
{
    if (!m_panel) {
        return;
    }
    if (m_bottomBand == 0) {
        MeasureBottomBand();
    }
    const QRect client = m_client->rect();
    const int bottom = client.bottom() + 1;
    QWidget* box = m_panel->GetAreaBox();
    const int w = box->width();
    const int h = box->height();
    const auto place = [&](QWidget* widget, int left, int distance) {
        widget->move(client.left() + left, bottom - distance - widget->height());
    };
    place(box, kMargin, kAreaBoxBottom);
    place(m_panel->GetAreaLabel(), kMargin, h + kLabelGap);
    place(m_panel->GetDragDropLink(), w + kLinkGap, h + kAreaBoxBottom);
    place(m_panel->GetSubChartsLink(), w + kLinkGap, kAreaBoxBottom);
    m_bottomRight = m_panel->GetSubChartsLink()->geometry().right();
}

void CSearchFrameWnd::PlaceForm()
{
    const QRect client = m_client->rect();
    m_panel->setGeometry(QRect(QPoint(client.left() + kMargin, client.top() + m_topBand),
                               QPoint(client.right(), client.bottom() - m_bottomBand)));
}

void CSearchFrameWnd::Relayout()
{
    if (!m_panel) {
        return;
    }
    MeasureTopBand();
    PlaceTopBand();
    PlaceBottomBand();
    QPushButton* button = m_panel->GetSearchButton();
    button->move(button->x(), CurrentPlaceholder().bottom() + 1 + kButtonGap);
    QWidget* modeLink = m_panel->GetModeLink();
    modeLink->move(kMargin, button->geometry().bottom() + 1 - modeLink->height());
    // The button never covers the mode link.
    if (button->x() <= modeLink->geometry().right()) {
        button->move(modeLink->geometry().right() + 1, button->y());
    }
    PlaceForm();
}

void CSearchFrameWnd::OnClientSize()
{
    m_toolBar->setGeometry(0, 0, m_client->width(), kToolBarHeight);
    if (!m_panel) {
        return;
    }
    if (m_panel->IsResultsAreaBuilt() || !m_panel->HasSearchIndex()) {
        PlaceTopBand();
        PlaceBottomBand();
        PlaceForm();
    }
}

// ---- Keys ----

bool CSearchFrameWnd::HandleTab(QWidget* focus, bool shift)
{
    if (!m_panel) {
        return false;
    }
    ISearchCriteriaCtrl* standard = m_panel->GetStandardCtrl();
    ISearchCriteriaCtrl* advanced = m_panel->GetAdvancedCtrl();
    if (!standard || !advanced || standard->ContainsWindow(focus) ||
        advanced->ContainsWindow(focus)) {
        return false;
    }
    QWidget* button = m_panel->GetSearchButton();
    QWidget* box = m_panel->GetAreaBox();
    if (focus == button) {
        if (shift) {
            box->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        if (QWidget* first = m_panel->GetCurrentCtrl()->GetFirstFieldBox()) {
            first->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    if (focus == box) {
        if (shift) {
            if (QWidget* last = m_panel->GetCurrentCtrl()->GetLastInput()) {
                last->setFocus(Qt::BacktabFocusReason);
            }
            return true;
        }
        button->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool CSearchFrameWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        OnClientSize();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool backTab = key->key() == Qt::Key_Backtab;
        if ((key->key() == Qt::Key_Tab || backTab) && watched->isWidgetType() &&
            HandleTab(static_cast<QWidget*>(watched),
                      backTab || (key->modifiers() & Qt::ShiftModifier))) {
            return true;
        }
    }
    return CPaletteBaseFrame::eventFilter(watched, event);
}

CSearchFrameWnd* ShowSearchPanel(IPaletteManager* owner, XChartApp* app, QWidget* parent, bool show)
{
    QPointer<CSearchFrameWnd>& existing = TheSearchFrame();
    if (existing) {
        return existing.data();
    }
    auto* frame = new CSearchFrameWnd(owner, parent);
    frame->setGeometry(0, 0, 350, 600);
    if (!frame->CreatePanel(app)) {
        delete frame;
        return nullptr;
    }
    existing = frame;
    if (show) {
        frame->GetPanel()->show();
        frame->show();
    }
    return frame;
}

}  // namespace ywx
