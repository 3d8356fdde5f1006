#pragma once

#include <QString>
#include <QWidget>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "print/filedlg/IPreview.h"

class QPainter;
class QThread;

namespace ywx {

class XChartApp;

// The preview pane of the file dialogs: loads the preview of the chosen file on a worker thread
// while the dialog stays responsive, and paints it once it is ready. Requests that arrive while a
// load runs cancel it (through the owner's cancel signal) and collapse to the latest path. The
// user-interface thread waits only for the worker to take its copy of the path.
//
// Derived classes load in LoadPreview (on the worker: it touches no widget) and draw in
// DrawPreview; their destructor calls StopLoading first, so that no load runs into a
// half-destroyed object.
class CPreviewBase : public QWidget, public IPreview {
public:
    explicit CPreviewBase(XChartApp* owner, QWidget* parent = nullptr);
    ~CPreviewBase() override;
    CPreviewBase(const CPreviewBase&) = delete;
    CPreviewBase& operator=(const CPreviewBase&) = delete;

    // IPreview
    bool RequestPreview(const QString& path) override;
    bool CreateOnPlaceholder(int controlId, QWidget* dialog) override;
    QWidget* GetWindow() override { return this; }
    void EnablePreview(bool on) override;
    void CancelLoad() override;
    void ReleaseWindow() override;

    // Cancels a running load and waits for its worker; the pane then starts over, empty.
    void StopLoading();

    bool IsPreviewEnabled() const { return m_enabled; }
    bool IsReady() const;
    bool IsBusy() const;
    bool IsPending() const { return m_pending; }
    bool IsEmpty() const { return m_empty; }
    bool IsDrawn() const { return m_drawn; }
    const QString& CurrentPath() const { return m_currentPath; }
    const QString& RequestedPath() const { return m_requestedPath; }
    QColor BackgroundColor() const { return m_background; }

protected:
    // Under the preview; nothing in the base.
    virtual void DrawBackground(QPainter& /*painter*/) {}
    virtual void DrawPreview(QPainter& painter) = 0;
    // Builds the preview of the file on the worker thread; it may poll the owner's cancel
    // signal and stop early.
    virtual void LoadPreview(const QString& /*path*/) {}
    // Starts the body on a new low-priority thread; false when no thread could start.
    virtual bool StartWorker(std::function<void()> body);

    XChartApp* Owner() const { return m_owner; }
    void SetBackgroundColor(const QColor& color) { m_background = color; }
    void ResetState();

    void paintEvent(QPaintEvent* event) override;

private:
    void OnPreviewRequest();
    void WorkerProc();
    // Queued from the worker: repaint and show the cursor of the state.
    void Invalidate();
    void UpdateCursor();
    void JoinWorker();

    // Held by the worker for a whole load, and by StopLoading.
    std::mutex m_pathLock;
    // Guards ready, busy and the hand-over.
    mutable std::mutex m_stateLock;
    std::condition_variable m_handOverEvent;
    bool m_handedOver = false;
    QString m_currentPath;
    QString m_requestedPath;
    bool m_enabled = true;
    bool m_ready = true;
    bool m_pending = false;
    bool m_busy = false;
    bool m_empty = true;
    bool m_drawn = false;
    bool m_waitCursor = false;
    QColor m_background;
    XChartApp* m_owner;
    std::unique_ptr<QThread> m_worker;
};

}  // namespace ywx
