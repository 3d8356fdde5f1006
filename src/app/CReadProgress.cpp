#include "app/CReadProgress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QWidget>

namespace ywx {

namespace {

// How often, at most, the running read lets the dialog take the user's clicks and repaint.
constexpr qint64 kEventIntervalMs = 50;

bool OnUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

CReadProgress::CReadProgress(const QString& path, QWidget* window, int delayMs)
    : m_path(path), m_window(window), m_delayMs(delayMs)
{
    m_clock.start();
}

CReadProgress::~CReadProgress()
{
    Finish();
}

bool CReadProgress::StopRequested()
{
    if (m_cancelled || !m_window || !OnUiThread()) {
        return m_cancelled;
    }
    const qint64 elapsed = m_clock.elapsed();
    if (!m_dialog) {
        if (elapsed < m_delayMs) {
            return false;
        }
        m_dialog = new QProgressDialog(
            QCoreApplication::translate("CReadProgress", "Opening \"%1\"…")
                .arg(QFileInfo(m_path).fileName()),
            QCoreApplication::translate("CReadProgress", "Cancel"), 0, 0, m_window.data());
        m_dialog->setObjectName(QStringLiteral("readProgress"));
        // Nothing else of the program may be used while the read runs: the window still shows
        // the chart that was open before, and a second open or a close would pull the model
        // from under the read.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
        m_shown = true;
        m_lastEvents = elapsed - kEventIntervalMs;
    }
    if (elapsed - m_lastEvents >= kEventIntervalMs) {
        m_lastEvents = elapsed;
        QCoreApplication::processEvents();
    }
    m_cancelled = m_dialog && m_dialog->wasCanceled();
    return m_cancelled;
}

void CReadProgress::AddMessage(int32_t line, const QString& text)
{
    m_messages.push_back(SMessage{line, text});
}

void CReadProgress::Finish()
{
    // The window owns the dialog while it lives; the pointer clears itself if the window goes
    // first.
    delete m_dialog.data();
    m_dialog = nullptr;
}

QStringList CReadProgress::MessageLines() const
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(m_messages.size()));
    for (const SMessage& message : m_messages) {
        lines.append(message.line > 0
                         ? QStringLiteral("%1:%2: %3")
                               .arg(m_path, QString::number(message.line), message.text)
                         : QStringLiteral("%1: %2").arg(m_path, message.text));
    }
    return lines;
}

}  // namespace ywx
