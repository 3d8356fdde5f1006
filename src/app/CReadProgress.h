#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace ywx {

// What the user sees of one read of a chart file: once the read has taken longer than a moment,
// a progress dialog whose Cancel stops it; and the messages of the read, kept until it ends so
// that they are shown together.
class CReadProgress {
public:
    // How long a read runs before the progress dialog shows.
    static constexpr int kDefaultDelayMs = 500;

    // window: the window the dialog belongs to; without one (a run without windows) no dialog
    // shows and the read is never stopped.
    CReadProgress(const QString& path, QWidget* window, int delayMs = kDefaultDelayMs);
    ~CReadProgress();
    CReadProgress(const CReadProgress&) = delete;
    CReadProgress& operator=(const CReadProgress&) = delete;

    // The reader's question between its steps: shows the dialog once the delay has passed, lets
    // it take the user's clicks, and answers whether the user cancelled.
    bool StopRequested();
    // Keeps a message of the read about the line (0 for none).
    void AddMessage(int32_t line, const QString& text);
    // Closes the dialog; the messages stay.
    void Finish();

    bool Cancelled() const { return m_cancelled; }
    // Whether the progress dialog has been shown.
    bool WasShown() const { return m_shown; }
    bool HasMessages() const { return !m_messages.empty(); }
    // Each message as "file:line: text" ("file: text" for none), in the order given.
    QStringList MessageLines() const;

private:
    struct SMessage {
        int32_t line;
        QString text;
    };

    QString m_path;
    QPointer<QWidget> m_window;
    int m_delayMs;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    QPointer<QProgressDialog> m_dialog;
    std::vector<SMessage> m_messages;
    bool m_cancelled = false;
    bool m_shown = false;
};

}  // namespace ywx
