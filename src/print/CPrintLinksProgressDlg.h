#pragma once

#include <QStringList>
#include <atomic>
#include <chrono>
#include <thread>

#include "ui/dialogs/CQVDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace ywx {

class XDocumentSubmitter;

// "Printing linked documents": a worker sends the documents to the printer one after the
// other, half a second apart, while the dialog shows the document in hand and the count.
// "&Abort" stops the worker before its next document; the dialog ends when the worker does
// (accepted after the last document, rejected after an abort). The worker reaches the dialog
// only through queued calls.
class CPrintLinksProgressDlg : public CQVDialog {
public:
    enum EControl : int {
        kIdLink = 12657,
        kIdProgress = 12658,
        kIdCount = 12659,
    };
    // The count text: "Printed %d of %d".
    static constexpr int kStrCount = 12660;
    // The wait before each document.
    static constexpr std::chrono::milliseconds kPause{500};

    // The documents are full paths; printer empty for the default printer.
    CPrintLinksProgressDlg(const QStringList& documents, const QString& printer, QWidget* parent);
    ~CPrintLinksProgressDlg() override;

    int GetPrintedCount() const { return m_printed; }
    // "document: reason" for each document that did not print.
    const QStringList& GetFailures() const { return m_failures; }
    QString GetLinkText() const;
    QString GetCountText() const;
    QProgressBar* GetProgressBar() const { return m_progress; }
    QPushButton* GetAbortButton() const { return m_abort; }
    bool IsAbortRequested() const { return m_abortFlag.load(); }

    // "&Abort", Escape and closing the window: the worker stops before the next document.
    void reject() override;

protected:
    void OnInitDialog() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Work(QStringList documents, QString printer, XDocumentSubmitter* submitter);
    void OnDocumentDone(bool printed, const QString& failure);
    void OnWorkerEnd(int result);

    QStringList m_documents;
    QString m_printer;
    int m_total;
    int m_done = 0;
    int m_printed = 0;
    QStringList m_failures;
    std::atomic<bool> m_abortFlag{false};
    std::thread m_worker;
    QLabel* m_link;
    QProgressBar* m_progress;
    QLabel* m_count;
    QPushButton* m_abort;
};

}  // namespace ywx
