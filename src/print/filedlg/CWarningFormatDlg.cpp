/*
 * Lays out a warning dialog of an icon, an HTML text and an OK button; both constructors hand a
 * text id, a placeholder filter and its context to Build, which passes them to the text control
 * along with LoadFormatText.
 */
#include "print/filedlg/CWarningFormatDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "print/filedlg/FormatWarningText.h"
#include "ui/controls/CIEStatic.h"

namespace ywx {

namespace {

constexpr int kIconSize = 32;
constexpr int kTextWidth = 360;
constexpr int kTextHeight = 110;

}  // namespace

CWarningFormatDlg::CWarningFormatDlg(QWidget* parent, int /*dialogId*/) : CQVDialog(parent)
{
    // The text has its own id, 13057. The dialog id, 13056, is also the id of the lost-format
    // text, so passing the dialog id on to Build would ask for that page instead.
    Build(kHtmlWarningFormat, &FillWarningFormatText, 0);
}

CWarningFormatDlg::CWarningFormatDlg(QWidget* parent, int htmlId, bool (*fill)(QString&, intptr_t),
                                     intptr_t fillContext)
    : CQVDialog(parent)
{
    Build(htmlId, fill, fillContext);
}

void CWarningFormatDlg::Build(int htmlId, bool (*fill)(QString&, intptr_t), intptr_t fillContext)
{
    setWindowTitle(QStringLiteral("Quorvin"));
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("id%1").arg(kIdIcon));
    m_icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kIconSize, kIconSize));
    m_icon->setAlignment(Qt::AlignTop);
    // The context travels as a plain integer: 0 for FillWarningFormatText, which ignores it, but
    // the dialog's address for FillLostFormatText, which casts it back to a pointer.
    m_text = new CIEStatic(&LoadFormatText, htmlId, fill, fillContext, this);
    m_text->setObjectName(QStringLiteral("id%1").arg(kIdText));
    m_text->setMinimumSize(kTextWidth, kTextHeight);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text lies on the dialog's face, as a label would.
    m_text->viewport()->setAutoFillBackground(false);

    auto* row = new QHBoxLayout;
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CWarningFormatDlg::accept);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(buttons);
}

}  // namespace ywx
