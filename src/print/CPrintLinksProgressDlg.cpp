/*
 * Submits documents to a printer on a worker thread while the dialog stays responsive.
 * OnInitDialog starts the thread, Work goes through the documents and posts its results to the
 * dialog's thread, OnDocumentDone keeps the counts and failures there, and OnWorkerEnd joins the
 * thread and closes the dialog. The abort flag is the one data member the worker reads directly;
 * counters, failures and widgets belong to the dialog's thread. An abort only raises the flag, and
 * the dialog closes when the worker's last post arrives.
 */
#include "print/CPrintLinksProgressDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include "print/LinkedDocuments.h"
#include "print/XDocumentSubmitter.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CPrintLinksProgressDlg", text);
}

// A label that shortens a long path in its middle, so both its start and its file name show.
class CLinkNameStatic final : public QLabel {
public:
    explicit CLinkNameStatic(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        // A one-pixel minimum and the Ignored policy keep a long path from widening the dialog:
        // the label takes the width the layout gives it.
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setClipRect(contentsRect());
        const QRect area = contentsRect();
        // Only the painted string is shortened. text() keeps the whole path, which is what
        // GetLinkText returns.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
};

// The count text with its two "%d" filled in.
QString CountText(int printed, int total)
{
    QString text = LoadResString(CPrintLinksProgressDlg::kStrCount);
    for (const int number : {printed, total}) {
        // Each pass fills the first "%d" still left, so the order of the numbers matters: 3 and 10
        // turn "Printed %d of %d" into "Printed 3 of 10". A number without a placeholder is left
        // out.
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        if (at >= 0) {
            text.replace(at, 2, QString::number(number));
        }
    }
    return text;
}

}  // namespace

CPrintLinksProgressDlg::CPrintLinksProgressDlg(const QStringList& documents, const QString& printer,
                                               QWidget* parent)
    : CQVDialog(parent),
      m_documents(documents),
      m_printer(printer),
      m_total(static_cast<int>(documents.size())),
      m_link(new CLinkNameStatic(this)),
      m_progress(new QProgressBar(this)),
      m_count(new QLabel(this)),
      m_abort(new QPushButton(Tr("&Abort"), this))
{
    setWindowTitle(Tr("Printing linked documents"));
    m_link->setObjectName(QStringLiteral("id%1").arg(kIdLink));
    m_count->setTextFormat(Qt::PlainText);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(Tr("Link:"), this), 0, 0);
    layout->addWidget(m_link, 0, 1);
    layout->addWidget(m_progress, 1, 0, 1, 2);
    layout->addWidget(m_count, 2, 0, 1, 2);
    layout->addWidget(m_abort, 3, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
    setMinimumWidth(360);
    connect(m_abort, &QPushButton::clicked, this, &CPrintLinksProgressDlg::reject);
}

CPrintLinksProgressDlg::~CPrintLinksProgressDlg()
{
    // The worker ends before the dialog it reports to.
    m_abortFlag.store(true);
    // With the flag already raised, the wait covers at most the document in hand and its pause,
    // not the rest of the list. Calls still queued for the dialog are discarded by Qt when it is
    // destroyed.
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

QString CPrintLinksProgressDlg::GetLinkText() const
{
    return m_link->text();
}

QString CPrintLinksProgressDlg::GetCountText() const
{
    return m_count->text();
}

void CPrintLinksProgressDlg::OnInitDialog()
{
    CQVDialog::OnInitDialog();
    m_progress->setRange(0, m_total);
    m_progress->setValue(0);
    m_count->setText(CountText(0, m_total));
    // A second initialisation must not start another worker: assigning to a std::thread that is
    // still joinable terminates the program.
    if (m_worker.joinable()) {
        return;
    }
    // The thread gets its own copies of the list and the printer name. The submitter is passed by
    // address and must outlive the thread.
    m_worker = std::thread(&CPrintLinksProgressDlg::Work, this, m_documents, m_printer,
                           &GetDocumentSubmitter());
}

void CPrintLinksProgressDlg::Work(QStringList documents, QString printer,
                                  XDocumentSubmitter* submitter)
{
    // A queued call runs later in the dialog's thread, in the order of posting. The posted lambdas
    // therefore capture the worker's locals by value, as these may be gone by then.
    const auto post = [this](auto call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    for (const QString& document : documents) {
        // The flag is read once per document, before its name is shown. An abort during the pause
        // no longer holds back the document that follows it.
        if (m_abortFlag.load()) {
            post([this] { OnWorkerEnd(QDialog::Rejected); });
            return;
        }
        post([this, document] {
            m_link->setText(document);
            m_link->repaint();
        });
        std::this_thread::sleep_for(kPause);
        QString path;
        QString reason;
        bool printed = false;
        // Resolving, checking and submitting must all succeed, or printed stays false. The first
        // step is not handed reason, so its text is set here.
        if (!ResolveLinkedDocument(document, QString(), path)) {
            reason = Tr("it is no local file");
        } else if (CheckPrintableDocument(path, reason)) {
            printed = submitter->Submit(printer, path, QFileInfo(path).fileName(), reason);
        }
        // The two-argument arg() fills both places in one pass, so a path that itself contains
        // "%2" is not altered.
        const QString failure =
            printed ? QString() : QStringLiteral("%1: %2").arg(document, reason);
        post([this, printed, failure] { OnDocumentDone(printed, failure); });
    }
    // Posted last, so every OnDocumentDone has run before the dialog ends.
    post([this] { OnWorkerEnd(QDialog::Accepted); });
}

void CPrintLinksProgressDlg::OnDocumentDone(bool printed, const QString& failure)
{
    ++m_done;
    if (printed) {
        ++m_printed;
    } else {
        m_failures.push_back(failure);
    }
    // The bar counts failures too, the text only successes: three documents with one failure end
    // at 3 on the bar and 2 of 3 in the text.
    m_progress->setValue(m_done);
    m_count->setText(CountText(m_printed, m_total));
}

void CPrintLinksProgressDlg::OnWorkerEnd(int result)
{
    // This call was the worker's last post, so the join hardly waits.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    // done() is called directly because reject() is overridden here and would not close the
    // dialog.
    done(result);
}

void CPrintLinksProgressDlg::reject()
{
    // The dialog stays until the worker has finished the document in hand.
    m_abortFlag.store(true);
    m_abort->setEnabled(false);
}

void CPrintLinksProgressDlg::closeEvent(QCloseEvent* event)
{
    reject();
    // Accepting the event would hide the window while the worker is still running.
    event->ignore();
}

}  // namespace ywx
