#include "panels/search/CDragInfo.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "panels/search/CSearchPanel.h"
#include "panels/search/SearchRun.h"

namespace ywx {

namespace {

QLabel* IconLabel(const QIcon& icon, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(16, 16));
    return label;
}

}  // namespace

CDragInfo::CDragInfo(const QRect& link, QWidget* parent) : CQVDialog(parent), m_link(link)
{
    setWindowTitle(QStringLiteral("Drag & Drop"));
    const QList<QIcon> icons = CSearchPanel::RowIcons();
    const QIcon card = icons.value(nmSearch::kIconPlacedPerson);
    auto* layout = new QGridLayout(this);
    const struct {
        const char* before;
        const char* after;
    } rows[] = {
        {"Drag the ",
         "icon over any box in your chart to move the selected item to a new "
         "supervisor."},
        {"Ctrl-Drag the ", "icon over any box in your chart to create a \ncopy of the selection."},
        {"Drag the ",
         "icon into the sub-chart panel to move the selected box to report to the "
         "top position of the selected sub-chart"},
        {"Ctrl-Drag the ",
         "icon into the sub-chart panel to add a subordinate box to the top "
         "the position of the selected sub-chart."},
    };
    int row = 0;
    for (const auto& text : rows) {
        layout->addWidget(new QLabel(QString::fromLatin1(text.before), this), row, 0);
        layout->addWidget(IconLabel(card, this), row, 1);
        auto* after = new QLabel(QString::fromLatin1(text.after), this);
        after->setWordWrap(true);
        layout->addWidget(after, row, 2);
        ++row;
    }
    layout->addWidget(IconLabel(icons.value(nmSearch::kIconOrphanWithManager), this), row, 1);
    layout->addWidget(new QLabel(QStringLiteral("Orphan records with managers."), this), row++, 2);
    layout->addWidget(IconLabel(icons.value(nmSearch::kIconOrphan), this), row, 1);
    layout->addWidget(new QLabel(QStringLiteral("Orphan records without managers."), this), row++,
                      2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, row, 0, 1, 3);
}

void CDragInfo::OnInitDialog()
{
    CQVDialog::OnInitDialog();
    adjustSize();
    const QRect placed = nmSearch::PlaceBesideLink(m_link, width(), height());
    move(placed.topLeft());
}

}  // namespace ywx
