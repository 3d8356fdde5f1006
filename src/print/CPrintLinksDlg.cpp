/*
 * Lets the user drop documents from a list before they are printed. The constructor fills the
 * check list in document order, so row i of the widget and entry i of m_documents name the same
 * document. The two bulk buttons go through CheckAll, and accept() relies on the shared index to
 * reduce m_documents to the checked entries. Cancelling leaves the full list in place, so a caller
 * must look at the dialog result before using it.
 */
#include "print/CPrintLinksDlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

namespace ywx {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CPrintLinksDlg", text);
}

}  // namespace

CPrintLinksDlg::CPrintLinksDlg(const QStringList& documents, QWidget* parent)
    : CQVDialog(parent, QStringLiteral("PrintLinksDlg")),
      m_documents(documents),
      m_list(new QListWidget(this))
{
    setWindowTitle(Tr("Select printable documents"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setUniformItemSizes(true);
    for (const QString& document : m_documents) {
        auto* item = new QListWidgetItem(document, m_list);
        // The flags leave out editing and dragging, so the user can neither change a row's text
        // nor move it away from its index in m_documents.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    auto* selectAll = new QPushButton(Tr("Select &All"), this);
    auto* selectNone = new QPushButton(Tr("Select &None"), this);
    selectAll->setObjectName(QStringLiteral("id%1").arg(kIdSelectAll));
    selectNone->setObjectName(QStringLiteral("id%1").arg(kIdSelectNone));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // OK depends on the number of documents, not on the checks: with every row unchecked it still
    // accepts and gives an empty list.
    m_ok->setEnabled(!m_documents.isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintLinksDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPrintLinksDlg::reject);
    connect(selectAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(selectNone, &QPushButton::clicked, this, [this] { CheckAll(false); });

    // The list takes what the dialog grows by; the buttons keep to their corners.
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0, 1, 4);
    layout->addWidget(selectAll, 1, 0);
    layout->addWidget(selectNone, 1, 1);
    layout->setColumnStretch(2, 1);
    layout->addWidget(buttons, 1, 3);
    layout->setRowStretch(0, 1);
}

void CPrintLinksDlg::CheckAll(bool checked)
{
    for (int i = 0; i < m_list->count(); ++i) {
        m_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void CPrintLinksDlg::accept()
{
    QStringList kept;
    for (int i = 0; i < m_list->count(); ++i) {
        // With A, B and C listed and B unchecked, kept becomes A, C.
        if (m_list->item(i)->checkState() == Qt::Checked) {
            kept.push_back(m_documents.at(i));
        }
    }
    // The list is replaced before the base class closes the dialog, so code that reacts to the
    // acceptance already reads the reduced one.
    m_documents = kept;
    CQVDialog::accept();
}

}  // namespace ywx
