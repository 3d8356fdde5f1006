#pragma once

// A preview pane whose load the test holds and releases, and the application whose cancel
// signal it polls.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/ChartAppImpl.h"
#include "core/XPtr.h"
#include "print/filedlg/CPreviewBase.h"

namespace qvtest {

inline void EnsurePreviewTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-preview-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

class CGatedPreview final : public ywx::CPreviewBase {
public:
    explicit CGatedPreview(ywx::XChartApp* owner) : CPreviewBase(owner) { resize(120, 90); }
    ~CGatedPreview() override
    {
        Release();
        StopLoading();
    }

    // While held, a load waits until released or cancelled.
    void Hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void Release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_wake.notify_all();
    }
    std::vector<QString> Loads() const
    {
        std::lock_guard lock(m_mutex);
        return m_loads;
    }
    int Cancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }
    // Whether a load is waiting at the gate.
    bool IsWaiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    // Lets queued calls run until the pane is idle and its cursor is back from the wait
    // shape; false when it does not get there.
    bool SettleDown()
    {
        return QTest::qWaitFor(
            [this] {
                return !IsBusy() && !IsPending() && IsReady() && cursor().shape() != Qt::WaitCursor;
            },
            10000);
    }

    int draws = 0;
    QString drawnPath;
    bool failStart = false;
    // A held load ends as soon as it is cancelled.
    bool stopOnCancel = false;

protected:
    void LoadPreview(const QString& path) override
    {
        std::unique_lock lock(m_mutex);
        m_loads.push_back(path);
        m_waiting = true;
        bool cancelled = false;
        while (m_held && !cancelled) {
            cancelled = stopOnCancel && Owner() != nullptr && Owner()->IsCancelSignalled();
            m_wake.wait_for(lock, std::chrono::milliseconds(1));
        }
        // Without stopOnCancel the load notices the cancel only once the gate opens.
        if (cancelled || (Owner() != nullptr && Owner()->IsCancelSignalled())) {
            ++m_cancelled;
        }
        m_waiting = false;
        m_loaded = path;
    }
    void DrawPreview(QPainter& /*painter*/) override
    {
        ++draws;
        std::lock_guard lock(m_mutex);
        drawnPath = m_loaded;
    }
    bool StartWorker(std::function<void()> body) override
    {
        return !failStart && CPreviewBase::StartWorker(std::move(body));
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_held = false;
    bool m_waiting = false;
    int m_cancelled = 0;
    std::vector<QString> m_loads;
    QString m_loaded;
};

}  // namespace qvtest
