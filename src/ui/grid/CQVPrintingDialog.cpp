/*
 * Shows the document, page, printer and port of a print job and carries Cancel back to the job.
 * The job's loop calls PrintAbortProc() between pages; it lets waiting events run, so a click
 * reaches reject(), and then reads the flag that reject() sets. The job sees no other sign of a
 * cancel, so it must keep calling.
 */
#include "ui/grid/CQVPrintingDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace ywx {

namespace {

// One flag for the whole program, so it can speak for one job at a time.
bool g_printAborted = false;

}  // namespace

bool IsPrintAborted()
{
    return g_printAborted;
}

void SetPrintAborted(bool aborted)
{
    g_printAborted = aborted;
}

bool PrintAbortProc()
{
    if (!g_printAborted) {
        QCoreApplication::processEvents();
    }
    // A program on its way out prints no further.
    return !g_printAborted && !QCoreApplication::closingDown();
}

CQVPrintingDialog::CQVPrintingDialog(QWidget* parent)
    : CQVDialog(parent),
      m_document(new QLabel(this)),
      m_page(new QLabel(this)),
      m_printer(new QLabel(this)),
      m_port(new QLabel(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setModal(false);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Printing"), this), 0, 0, 1, 2, Qt::AlignHCenter);
    const std::pair<const char*, QLabel*> rows[] = {
        {"Document :", m_document},
        {"Page :", m_page},
        {"Printer :", m_printer},
        {"Port :", m_port},
    };
    int row = 1;
    for (const auto& [caption, value] : rows) {
        layout->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        // A title such as "<b>" is shown as typed, not taken as rich text.
        value->setTextFormat(Qt::PlainText);
        layout->addWidget(value, row, 1);
        ++row;
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &CQVPrintingDialog::reject);
    layout->addWidget(buttons, row, 0, 1, 2, Qt::AlignHCenter);
    // A cancel left from the job before would stop the new one ahead of its first page.
    SetPrintAborted(false);
}

void CQVPrintingDialog::OnInitDialog()
{
    setWindowTitle(QApplication::applicationDisplayName());
    CQVDialog::OnInitDialog();
    // The size must be final before the centring below reads rect().
    adjustSize();
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area =
        over ? over->geometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid()) {
        // For a window at 100,100 of 800 by 600 the centre is 499,399; a dialog of 300 by 200 has
        // its own at 149,99 and so moves to 350,300.
        move(area.center() - rect().center());
    }
}

QLabel* CQVPrintingDialog::ItemLabel(int item) const
{
    switch (item) {
        case kItemDocument:
            return m_document;
        case kItemPrinter:
            return m_printer;
        case kItemPort:
            return m_port;
        case kItemPage:
            return m_page;
        default:
            return nullptr;
    }
}

void CQVPrintingDialog::SetItemText(int item, const QString& text)
{
    if (QLabel* label = ItemLabel(item)) {
        label->setText(text);
    }
}

QString CQVPrintingDialog::ItemText(int item) const
{
    const QLabel* label = ItemLabel(item);
    return label ? label->text() : QString();
}

void CQVPrintingDialog::reject()
{
    // Set before the base class closes the dialog, so code run by the closing already finds the
    // job aborted.
    SetPrintAborted(true);
    CQVDialog::reject();
}

}  // namespace ywx
