/*
 * Builds a modal-style question around a list of affected items and fills that list when the
 * dialog is initialised. The constructor creates and lays out the widgets but only keeps the
 * pointer to the caller's lines; OnInitDialog reads them later, so the vector must still exist
 * then. The answer comes back as the dialog result, through accept or reject.
 */
#include "expressions/ui/CExpressionsWarning.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/dialogs/DialogUnits.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int kStrItemName = 12113;
// The dialog's size in dialog units.
constexpr int kWidthUnits = 221;
constexpr int kHeightUnits = 150;

}  // namespace

CExpressionsWarning::CExpressionsWarning(const std::vector<CheckResult>* lines, QWidget* parent)
    : CQVDialog(parent, QString()), m_lines(lines), m_list(new QTreeWidget(this))
{
    setWindowTitle(tr("Warning"));
    auto* top = new QLabel(tr("The following items will be influenced by the changes:"), this);
    m_list->setObjectName(QStringLiteral("5211"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(1);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* question = new QLabel(tr("Are you sure you want to continue?"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    // Enter confirms the dialog while no other button has the focus.
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    // The stretch of 1 gives the list the spare height when the dialog grows.
    layout->addWidget(m_list, 1);
    layout->addWidget(question);
    layout->addLayout(buttons);
    resize(MapDialogRect(*this, QRect(0, 0, kWidthUnits, kHeightUnits)).size());
}

void CExpressionsWarning::OnInitDialog()
{
    CQVDialog::OnInitDialog();
    m_list->setHeaderLabels({LoadResString(kStrItemName)});
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Null lines leave the list empty, with just its header.
    if (m_lines != nullptr) {
        // Each line goes on top: the one found last stands first.
        for (const CheckResult& line : *m_lines) {
            auto* item = new QTreeWidgetItem(QStringList{line.text});
            // The tree takes ownership of the item and deletes it.
            m_list->insertTopLevelItem(0, item);
        }
    }
    // Wide enough for the items and the header.
    m_list->resizeColumnToContents(0);
    const int headerWidth = m_list->header()->sectionSizeHint(0);
    // This step only widens: with a header hint of 120, a column of 80 becomes 120 and one of 200
    // stays.
    if (m_list->columnWidth(0) < headerWidth) {
        m_list->setColumnWidth(0, headerWidth);
    }
}

}  // namespace ywx
