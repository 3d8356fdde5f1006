/*
 * Runs file previews on one worker thread at a time and paints the result on the user-interface
 * thread. RequestPreview stores the path, signals cancel and queues OnPreviewRequest, which starts
 * WorkerProc and waits until the worker has copied the path. The worker loads, clears busy and
 * queues OnPreviewRequest again for a path that came meanwhile. Where both locks are needed,
 * m_pathLock is taken before m_stateLock.
 */
#include "print/filedlg/CPreviewBase.h"

#include <QGridLayout>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>

#include "core/XChartApp.h"

namespace ywx {

CPreviewBase::CPreviewBase(XChartApp* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    ResetState();
    m_background = palette().color(QPalette::Button);
    // Qt no longer clears the widget, so paintEvent has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CPreviewBase::~CPreviewBase()
{
    StopLoading();
    if (m_owner != nullptr) {
        m_owner->ClearCancel();
    }
}

void CPreviewBase::ResetState()
{
    {
        std::lock_guard state(m_stateLock);
        m_ready = true;
        m_busy = false;
        m_handedOver = false;
    }
    m_enabled = true;
    m_pending = false;
    m_empty = true;
    m_drawn = false;
    m_currentPath.clear();
    m_requestedPath.clear();
    if (m_owner != nullptr) {
        m_owner->ClearCancel();
    }
}

bool CPreviewBase::IsReady() const
{
    std::lock_guard state(m_stateLock);
    return m_ready;
}

bool CPreviewBase::IsBusy() const
{
    std::lock_guard state(m_stateLock);
    return m_busy;
}

bool CPreviewBase::RequestPreview(const QString& path)
{
    m_requestedPath = path;
    if (!path.isEmpty()) {
        m_empty = false;
        // The path stays in m_requestedPath, and EnablePreview asks for it again when the pane is
        // turned on.
        if (!m_enabled) {
            return true;
        }
        if (path != m_currentPath) {
            CancelLoad();
            m_pending = true;
            // No worker reads the path now: one reads it only while this thread waits for the
            // hand-over.
            m_currentPath = path;
            QMetaObject::invokeMethod(this, &CPreviewBase::OnPreviewRequest, Qt::QueuedConnection);
            return true;
        }
    } else {
        m_empty = true;
    }
    update();
    return true;
}

bool CPreviewBase::CreateOnPlaceholder(int controlId, QWidget* dialog)
{
    if (dialog == nullptr) {
        return false;
    }
    QWidget* placeholder = dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(controlId));
    if (placeholder == nullptr || placeholder == this) {
        return placeholder == this;
    }
    QWidget* parent = placeholder->parentWidget();
    setParent(parent);
    setObjectName(placeholder->objectName());
    setGeometry(placeholder->geometry());
    setSizePolicy(placeholder->sizePolicy());
    setVisible(!placeholder->isHidden());
    // replaceWidget hands back the layout item of the placeholder, which the caller owns; it is
    // null, and the delete does nothing, when the layout does not hold the placeholder.
    if (QLayout* layout = parent != nullptr ? parent->layout() : nullptr) {
        delete layout->replaceWidget(placeholder, this);
    }
    // The placeholder lives until the event loop deletes it; without a name it cannot be found in
    // place of this pane.
    placeholder->setObjectName(QString());
    placeholder->hide();
    placeholder->deleteLater();
    return true;
}

void CPreviewBase::EnablePreview(bool on)
{
    if (on == m_enabled) {
        return;
    }
    m_enabled = on;
    if (m_requestedPath.isEmpty() || m_requestedPath == m_currentPath) {
        update();
        return;
    }
    RequestPreview(m_requestedPath);
}

void CPreviewBase::CancelLoad()
{
    if (m_owner != nullptr) {
        m_owner->SignalCancel();
    }
}

void CPreviewBase::ReleaseWindow()
{
    StopLoading();
    hide();
    setParent(nullptr);
}

void CPreviewBase::OnPreviewRequest()
{
    if (!m_pending) {
        return;
    }
    {
        std::lock_guard state(m_stateLock);
        // The request stays pending, and the call that the worker queues after clearing busy takes
        // it up.
        if (m_busy) {
            return;
        }
        m_busy = true;
        m_handedOver = false;
    }
    m_pending = false;
    // The signal was meant for the load before, which has ended; left on, it would stop the new
    // one too.
    if (m_owner != nullptr) {
        m_owner->ClearCancel();
    }
    if (!StartWorker([this] { WorkerProc(); })) {
        // Nothing runs that could hand over or clear busy: the pane stays free for the next
        // request and draws nothing for this one.
        std::lock_guard state(m_stateLock);
        m_busy = false;
        return;
    }
    std::unique_lock state(m_stateLock);
    // The flag covers a worker that hands over before this wait begins. A StartWorker that returns
    // true without running the body would block here for good.
    m_handOverEvent.wait(state, [this] { return m_handedOver; });
    m_handedOver = false;
}

// Joining the old worker first also keeps its last step, setting ready, from undoing the new
// worker's not-ready state.
bool CPreviewBase::StartWorker(std::function<void()> body)
{
    // The worker before has cleared busy: at most it is finishing its last steps.
    JoinWorker();
    std::unique_ptr<QThread> thread(QThread::create(std::move(body)));
    if (!thread) {
        return false;
    }
    thread->start(QThread::LowPriority);
    if (!thread->isRunning() && !thread->isFinished()) {
        return false;
    }
    m_worker = std::move(thread);
    return true;
}

void CPreviewBase::JoinWorker()
{
    if (m_worker) {
        m_worker->wait();
        m_worker.reset();
    }
}

void CPreviewBase::WorkerProc()
{
    std::unique_lock path(m_pathLock);
    {
        std::lock_guard state(m_stateLock);
        // Set before the hand-over, while the user-interface thread still waits, so no paint can
        // call DrawPreview while LoadPreview is changing the data.
        m_ready = false;
    }
    QMetaObject::invokeMethod(this, &CPreviewBase::Invalidate, Qt::QueuedConnection);
    const QString copy = m_currentPath;
    {
        std::lock_guard state(m_stateLock);
        m_handedOver = true;
    }
    m_handOverEvent.notify_all();

    LoadPreview(copy);

    {
        // Busy is cleared before the call is queued; otherwise that call could find the pane busy
        // and return, leaving the request waiting.
        std::lock_guard state(m_stateLock);
        m_busy = false;
    }
    // A request that came during the load starts now.
    QMetaObject::invokeMethod(this, &CPreviewBase::OnPreviewRequest, Qt::QueuedConnection);
    {
        std::lock_guard state(m_stateLock);
        m_ready = true;
    }
    QMetaObject::invokeMethod(this, &CPreviewBase::Invalidate, Qt::QueuedConnection);
}

void CPreviewBase::Invalidate()
{
    UpdateCursor();
    update();
}

void CPreviewBase::UpdateCursor()
{
    const bool waiting = !IsReady();
    if (waiting != m_waitCursor) {
        m_waitCursor = waiting;
        if (waiting) {
            setCursor(Qt::WaitCursor);
        } else {
            unsetCursor();
        }
    }
}

void CPreviewBase::StopLoading()
{
    CancelLoad();
    // The worker finishes its load (it polls the cancel signal) before the pane goes on.
    JoinWorker();
    std::lock_guard path(m_pathLock);
    ResetState();
    m_waitCursor = false;
}

void CPreviewBase::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_background);
    // A signalled cancel means that the load may have stopped halfway, so its result is not drawn.
    if (!m_enabled || m_empty || !IsReady() ||
        (m_owner != nullptr && m_owner->IsCancelSignalled())) {
        m_drawn = false;
        return;
    }
    DrawBackground(painter);
    DrawPreview(painter);
    if (!m_drawn) {
        m_drawn = true;
        QMetaObject::invokeMethod(this, &CPreviewBase::UpdateCursor, Qt::QueuedConnection);
    }
}

}  // namespace ywx
