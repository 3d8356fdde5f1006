/*
 * Lays out a strip with a stretching drop-down list and a fixed-size button, converting their
 * dialog units to pixels. A change of the list's index goes straight to the owner, while a button
 * click runs through the virtual OnDisplayModeButton, so a derived bar can replace that step. The
 * owner may be null, and then both are ignored here. The list and the button stay usable until
 * OnInitDialog disables them.
 */
#include "ui/panels/CComboBarDlg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>

#include "ui/dialogs/DialogUnits.h"
#include "ui/panels/CDisplayModeBtn.h"
#include "ui/toolbars/ToolbarStrings.h"

namespace nmQVUI {

CComboBarDlg::CComboBarDlg(int comboId, IComboBarOwner* owner, QWidget* parent)
    : ywx::CHelpDlg(parent),
      m_combo(new QComboBox(this)),
      m_button(new CDisplayModeBtn(this)),
      m_owner(owner)
{
    // A child strip of its panel, not a window of its own.
    setWindowFlags(Qt::Widget);
    m_combo->setObjectName(QString::number(comboId));
    const QRect button = ywx::MapDialogRect(*this, QRect(0, 0, kButtonWidth, kButtonHeight));
    // This rectangle only carries two converted sizes: its width is the gap between list and
    // button, its height the height of the bar.
    const QRect frame = ywx::MapDialogRect(*this, QRect(0, kComboTop, kButtonGap, kBarHeight));
    m_button->setFixedSize(button.size());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(frame.width());
    layout->addWidget(m_combo, 1, Qt::AlignTop);
    layout->addWidget(m_button, 0, Qt::AlignTop);
    setFixedHeight(frame.height());
    resize(ywx::MapDialogRect(*this, QRect(0, 0, kBarWidth, kBarHeight)).size());
    QObject::connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_owner != nullptr) {
            m_owner->OnComboSelected(index);
        }
    });
    QObject::connect(m_button, &QPushButton::clicked, this, [this] { OnDisplayModeButton(); });
}

void CComboBarDlg::OnInitDialog()
{
    CHelpDlg::OnInitDialog();
    m_button->show();
    m_button->setEnabled(false);
    m_combo->setEnabled(false);
    m_button->setToolTip(GetTipText(CDisplayModeBtn::kControlId));
    m_initialized = true;
}

QString CComboBarDlg::GetTipText(int controlId)
{
    if (controlId != CDisplayModeBtn::kControlId) {
        return {};
    }
    QString text = nmQVUI::ToolBar::ToolbarText(nmQVUI::ToolBar::kStrDisplayMode);
    // Keeps what follows the first line feed, so "Mode\nChange the mode" gives "Change the mode";
    // a text without one is used whole.
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
    if (lineFeed >= 0) {
        text = text.mid(lineFeed + 1);
    }
    return text.left(kMaxTipLength);
}

void CComboBarDlg::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void CComboBarDlg::OnDisplayModeButton()
{
    if (m_owner == nullptr) {
        return;
    }
    if (QWidget* focus = m_owner->GetMenuFocusWindow()) {
        focus->setFocus();
    }
    m_owner->ShowDisplayModeMenu();
}

QPoint CComboBarDlg::GetMenuPoint() const
{
    const QRect button = m_button->geometry();
    // QRect's bottom is the button's last pixel row, so the extra 1 puts the menu just under it.
    QPoint point = mapToGlobal(button.bottomLeft() + QPoint(0, 1));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int half = screen != nullptr ? screen->geometry().width() / 2 : 0;
    // On a screen 1920 wide, x = 960 keeps the left corner and 961 switches to the right one.
    if (point.x() > half) {
        point = mapToGlobal(button.bottomRight() + QPoint(1, 1));
    }
    return point;
}

}  // namespace nmQVUI
