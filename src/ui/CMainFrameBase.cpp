/*
 * Provides the common part of the main window: the document area, the status panes, saved
 * placement and bar state, closing, menus rebuilt at each opening, and the server that takes
 * command lines from a newly started copy. Both ways of closing save the frame state and then
 * close the documents, with m_closing guarding against a second round. A registered menu is
 * remembered as a template and reset from it before it shows. The server checks the peer's user,
 * then goes through probe, answer, length, data and acknowledgement, and runs the command line
 * later from the event loop.
 */
#include "ui/CMainFrameBase.h"

#include <QByteArray>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QtEndian>
#include <memory>

#include "app/AppProfile.h"
#include "core/XChartApp.h"
#include "ui/CQVRChildFrame.h"
#include "ui/HandOver.h"
#include "ui/UiStyles.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kBarState = QStringLiteral("BarState");
// A geometry record is a few dozen bytes; anything longer is no record of ours.
constexpr int kMaxPlacementText = 1024;
// Widths of the panes after the message pane, in order.
constexpr int kPaneWidths[] = {190, 150};

// What a hand-over connection has received so far.
struct SHandOverState {
    // The fields mark how far the exchange has come: probed is set once the first byte was right,
    // expected stays -1 until the length is read, and data grows up to expected. The signed 64-bit
    // type keeps -1 distinct from every 32-bit length, 0 included.
    bool probed = false;
    qint64 expected = -1;
    QByteArray data;
};

}  // namespace

const QString& CMainFrameBase::CommandProfile()
{
    static const QString profile = QStringLiteral("Drovannic Quorvin 2020ProfileReader");
    return profile;
}

const QString& CMainFrameBase::PlacementKey()
{
    static const QString key = QStringLiteral("WindowPlacement");
    return key;
}

CMainFrameBase::CMainFrameBase(XChartApp* app, QWidget* parent) : QMainWindow(parent), m_app(app)
{
    resize(1024, 720);
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("documents"));
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdiArea);
}

CMainFrameBase::~CMainFrameBase()
{
    // This runs before the base class destructor destroys the child windows, so the lock is
    // already in place while they go. The app may be null.
    if (m_app) {
        m_app->LockBroadcast();
    }
}

// ---- Placement and state ----

bool CMainFrameBase::ApplyWindowPlacement()
{
    // The geometry is stored as base64 text, where 4 characters carry 3 bytes, so the limit of
    // 1024 characters allows 768 bytes. A missing, overlong or rejected record gives false.
    const QString text = AppProfile::GetString(kSettings, PlacementKey());
    if (text.isEmpty() || text.size() > kMaxPlacementText) {
        return false;
    }
    return restoreGeometry(QByteArray::fromBase64(text.toLatin1()));
}

void CMainFrameBase::SaveWindowPlacement() const
{
    AppProfile::WriteString(kSettings, PlacementKey(),
                            QString::fromLatin1(saveGeometry().toBase64()));
}

void CMainFrameBase::SaveFrameState()
{
    SaveWindowPlacement();
    AppProfile::WriteString(CommandProfile(), kBarState,
                            QString::fromLatin1(saveState().toBase64()));
    // The hook runs after both records are written, on either way of closing.
    if (m_closeHook) {
        m_closeHook();
    }
}

bool CMainFrameBase::LoadFrameState()
{
    const QString text = AppProfile::GetString(CommandProfile(), kBarState);
    // A bar state is a few kilobytes; a longer text is no state of ours.
    if (text.isEmpty() || text.size() > 4 * kMaxHandOverBytes) {
        return false;
    }
    // restoreState matches toolbars and dock widgets by object name, so they have to exist and be
    // named before this is called.
    return restoreState(QByteArray::fromBase64(text.toLatin1()));
}

void CMainFrameBase::ReapplyUiStyle(int style)
{
    ApplyUiStyle(style, false);
}

// ---- Status bar ----

void CMainFrameBase::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar%1").arg(kStatusBarId));
    size_t widthIndex = 0;
    for (const int id : GetStatusIndicators()) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QStringLiteral("pane%1").arg(id));
        if (id == kPaneMessage) {
            bar->addWidget(pane, 1);
        } else {
            // Fixed widths are handed out in order to the panes other than the message pane: the
            // first gets 190, the second 150, and further ones keep the size of their content.
            if (widthIndex < std::size(kPaneWidths)) {
                pane->setFixedWidth(kPaneWidths[widthIndex++]);
            }
            bar->addPermanentWidget(pane);
        }
        m_panes[id] = pane;
    }
}

QLabel* CMainFrameBase::GetStatusPane(int indicatorId) const
{
    const auto it = m_panes.find(indicatorId);
    return it != m_panes.end() ? it->second : nullptr;
}

bool CMainFrameBase::SetStatusPaneText(int indicatorId, const QString* text, bool update)
{
    QLabel* pane = GetStatusPane(indicatorId);
    // A null text or an unknown pane is reported as false and changes nothing; an empty text is
    // valid and clears the pane.
    if (text == nullptr || pane == nullptr) {
        return false;
    }
    pane->setText(*text);
    // repaint draws at once, so the text shows even while a long operation keeps the event loop
    // from running.
    if (update) {
        pane->repaint();
    }
    return true;
}

void CMainFrameBase::SetStatusMessage(const QString& text, bool update)
{
    SetStatusPaneText(kPaneMessage, &text, update);
}

QString CMainFrameBase::GetStatusPaneText(int indicatorId) const
{
    QLabel* pane = GetStatusPane(indicatorId);
    return pane != nullptr ? pane->text() : QString();
}

// ---- Documents ----

CQVView* CMainFrameBase::GetActiveChartView() const
{
    auto* frame = dynamic_cast<CQVRChildFrame*>(m_mdiArea->activeSubWindow());
    if (frame == nullptr) {
        // Without a focused window the area still has a current one.
        const QList<QMdiSubWindow*> windows =
            m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        // The activation history lists the most recently activated window last. A window that is
        // not a CQVRChildFrame casts to null, and the result is then null too.
        frame = windows.isEmpty() ? nullptr : dynamic_cast<CQVRChildFrame*>(windows.back());
    }
    return frame != nullptr ? frame->GetActiveView() : nullptr;
}

// ---- Closing ----

bool CMainFrameBase::CloseFrame(bool noSavePrompt)
{
    // A call made while a close is already running, for example from the close hook, reports
    // success without starting another.
    if (m_closing) {
        return true;
    }
    if (!noSavePrompt && !SaveAllModified()) {
        return false;
    }
    // Set before close(), which calls closeEvent directly: closeEvent then goes straight to the
    // base class. Otherwise the user would be asked about saving even with noSavePrompt, and the
    // state would be written a second time.
    m_closing = true;
    SaveFrameState();
    CloseAllDocuments();
    close();
    m_closing = false;
    return true;
}

void CMainFrameBase::OnForcedClose()
{
    CloseFrame(true);
}

void CMainFrameBase::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        QMainWindow::closeEvent(event);
        return;
    }
    // This is the path of a close that did not start in CloseFrame. If saving is refused, the
    // event is ignored and the window stays open with its documents untouched.
    if (!SaveAllModified()) {
        event->ignore();
        return;
    }
    m_closing = true;
    SaveFrameState();
    CloseAllDocuments();
    m_closing = false;
    QMainWindow::closeEvent(event);
}

void CMainFrameBase::changeEvent(QEvent* event)
{
    // The locale and the colours of the system changed: what is cached of them is read again.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) {
        update();
    }
    QMainWindow::changeEvent(event);
}

// ---- Dynamic menu lists ----

int CMainFrameBase::GetDynamicId(int kind) const
{
    // The -1 for an unknown kind can go straight to FindCommand, which finds nothing for negative
    // ids.
    const auto it = m_dynamicIds.find(kind);
    return it != m_dynamicIds.end() ? it->second : -1;
}

QAction* CMainFrameBase::FindCommand(QMenu* popup, int commandId) const
{
    if (popup == nullptr || commandId < 0) {
        return nullptr;
    }
    for (QAction* action : popup->actions()) {
        // The isValid test matters because toInt on missing data gives 0, which would match a
        // command with id 0. Entries that open a submenu are skipped, and submenus are not
        // searched.
        if (action->data().isValid() && action->data().toInt() == commandId &&
            action->menu() == nullptr) {
            return action;
        }
    }
    return nullptr;
}

void CMainFrameBase::RegisterDynamicPopup(QMenu* popup)
{
    // The template is taken from the menu as it stands now, so the menu must already hold its own
    // items and none of the list entries added at an opening. An item without data is recorded
    // with id -1.
    std::vector<SMenuItem> items;
    for (QAction* action : popup->actions()) {
        items.push_back({action->data().isValid() ? action->data().toInt() : -1, action->text(),
                         action->menu()});
    }
    m_popupTemplates[popup] = std::move(items);
    QObject::connect(popup, &QMenu::aboutToShow, this,
                     [this, popup] { OnToolkitMenuMessage(popup); });
}

void CMainFrameBase::RestoreDynamicPopup(QMenu* popup)
{
    // A menu that was never registered has no template and is left as it is.
    const auto it = m_popupTemplates.find(popup);
    if (it == m_popupTemplates.end()) {
        return;
    }
    // The list of the last opening goes; the menu starts again from its own items.
    for (QAction* action : popup->actions()) {
        // A plain action is deleted, so pointers to it from an earlier opening are no longer
        // valid. A submenu's action belongs to that submenu and is only taken out, because the
        // template adds the same submenu again. actions() returns a copy of the list, so removing
        // entries does not disturb the loop.
        if (action->menu() == nullptr) {
            popup->removeAction(action);
            delete action;
        } else {
            popup->removeAction(action);
        }
    }
    for (const SMenuItem& item : it->second) {
        if (item.subMenu != nullptr) {
            popup->addMenu(item.subMenu);
            continue;
        }
        // A separator was recorded with no text and no data, so both together identify it here.
        if (item.text.isEmpty() && item.id < 0) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(item.text);
        action->setData(item.id);
    }
}

void CMainFrameBase::MarkDynamicPopups(QMenu* popup, bool hasView)
{
    // Works on the submenus of the popup, not on its plain items. A submenu recognised as dynamic
    // is enabled only when there is a chart view for its commands to act on.
    for (QAction* action : popup->actions()) {
        QMenu* sub = action->menu();
        if (sub == nullptr) {
            continue;
        }
        bool dynamic = false;
        for (const int id : m_dynamicPopupIds) {
            dynamic =
                dynamic || FindCommand(sub, id) != nullptr || m_popupTemplates.count(sub) != 0;
        }
        if (dynamic) {
            action->setEnabled(hasView);
        }
    }
}

void CMainFrameBase::OnToolkitMenuMessage(QMenu* popup)
{
    if (popup == nullptr) {
        return;
    }
    // The order matters: restoring replaces the plain actions and puts the submenus back, and
    // marking then works on the entries that will be shown.
    RestoreDynamicPopup(popup);
    MarkDynamicPopups(popup, GetActiveChartView() != nullptr);
}

// ---- Single-instance hand-over ----

bool CMainFrameBase::StartHandOverServer(const QString& serverName)
{
    if (serverName.isEmpty()) {
        return false;
    }
    {
        // A copy that answers keeps its name; a name left by a copy that ended is taken over.
        QLocalSocket probe;
        // The probe lives in its own block, so its connection is gone before the new server is set
        // up. An answer within 100 ms means another server holds the name, and this one gives way.
        probe.connectToServer(serverName);
        if (probe.waitForConnected(100)) {
            return false;
        }
    }
    // Done only after the probe, since removing the name of a running server would cut it off from
    // new connections.
    QLocalServer::removeServer(serverName);
    auto* server = new QLocalServer(this);
    // The access option takes effect when listening starts, so it has to be set before listen.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName)) {
        delete server;
        return false;
    }
    // The previous server is deleted only once the new one listens, so a failed listen leaves it
    // in place.
    delete m_handOverServer;
    m_handOverServer = server;
    QObject::connect(server, &QLocalServer::newConnection, this,
                     [this] { OnHandOverConnection(); });
    return true;
}

void CMainFrameBase::OnHandOverConnection()
{
    // One signal may stand for several waiting connections, so the loop takes them until none is
    // left.
    while (QLocalSocket* socket = m_handOverServer->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Only a copy run by this user may hand over a command line.
        if (!HandOver::IsPeerThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The state is shared with the handler below and lives as long as the socket's connection
        // to it, so each connection has its own.
        auto state = std::make_shared<SHandOverState>();
        // The data can arrive in pieces and this handler then runs several times; the state tells
        // it where to go on. When more bytes are already there, one run passes through several
        // stages.
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, state] {
            if (!state->probed) {
                char probe = 0;
                if (!socket->getChar(&probe) || probe != HandOver::kProbe) {
                    socket->abort();
                    return;
                }
                state->probed = true;
                // While print preview runs the new copy starts on its own.
                const char answer = m_previewMode ? HandOver::kNo : HandOver::kYes;
                socket->write(&answer, 1);
                socket->flush();
                if (answer != HandOver::kYes) {
                    socket->disconnectFromServer();
                    return;
                }
            }
            if (state->expected < 0) {
                // Nothing is consumed until the whole length field has arrived, so a partial one
                // simply waits for the next signal.
                if (socket->bytesAvailable() < HandOver::kLengthBytes) {
                    return;
                }
                char length[HandOver::kLengthBytes];
                socket->read(length, HandOver::kLengthBytes);
                // The length is sent with its high byte first: the bytes 0, 0, 1, 44 give 1 x 256
                // + 44 = 300. The limit is checked before any data is collected.
                state->expected = qFromBigEndian<quint32>(length);
                if (state->expected > kMaxHandOverBytes) {
                    socket->abort();
                    return;
                }
            }
            // Asks only for what is still due: with 300 expected and 120 received, at most 180
            // more bytes are read.
            state->data += socket->read(state->expected - state->data.size());
            if (state->data.size() < state->expected) {
                return;
            }
            // The acknowledgement confirms that the data arrived in full; it goes out before
            // decoding, so it says nothing about whether the arguments were readable. A text that
            // cannot be decoded is dropped.
            const char ack = HandOver::kYes;
            socket->write(&ack, 1);
            socket->flush();
            QStringList arguments;
            if (HandOver::Decode(state->data, arguments)) {
                // The sender goes on at once; the open runs once the event is handled.
                QTimer::singleShot(0, this,
                                   [this, arguments] { ProcessForeignCommandLine(arguments); });
            }
            socket->disconnectFromServer();
        });
    }
}

int CMainFrameBase::ProcessForeignCommandLine(const QStringList& /*arguments*/)
{
    // The arguments are ignored here and 0 is returned.
    return 0;
}

}  // namespace ywx
