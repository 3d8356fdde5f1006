#include "ui/COptionsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CReaderOptions.h"
#include "ui/UiStrings.h"
#include "ui/UiStyles.h"

namespace ywx {

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("COptionsSheet", text);
}

}  // namespace

COptionsPropPage::COptionsPropPage(CReaderOptions* options, QWidget* parent)
    : QWidget(parent), m_options(options)
{
    if (m_options) {
        m_restoreLastDoc = m_options->m_restoreLastDoc;
        m_count = m_options->m_recentListCount;
    }
    auto* start = new QGroupBox(Text("Start:"), this);
    m_restore = new QCheckBox(Text("&On application start, open the last project saved"), start);
    m_restore->setChecked(m_restoreLastDoc);
    (new QVBoxLayout(start))->addWidget(m_restore);

    m_styles = new QComboBox(this);
    for (int style = 0; style < CReaderOptions::kUiStyleCount; ++style) {
        m_styles->addItem(UiStyleName(style), style);
    }
    m_styles->setCurrentIndex(
        m_styles->findData(NormalizeUiStyle(m_options ? m_options->m_uiStyle : 0)));

    m_counts = new QComboBox(this);
    m_counts->setEditable(true);
    for (int count = 1; count <= CReaderOptions::kMaxRecentListCount; ++count) {
        m_counts->addItem(QString::number(count));
    }
    m_counts->setCurrentIndex(m_counts->findText(QString::number(m_count)));
    m_counts->setEditText(QString::number(m_count));
    m_counts->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(start, 0, 0, 1, 3);
    grid->addWidget(new QLabel(Text("&Color scheme:"), this), 1, 0);
    grid->addWidget(m_styles, 1, 1, 1, 2);
    grid->addWidget(new QLabel(Text("&Recently used file list :"), this), 2, 0);
    grid->addWidget(m_counts, 2, 1);
    grid->addWidget(new QLabel(Text("entries"), this), 2, 2);
}

int COptionsPropPage::ValidateCount(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        return 1;
    }
    return std::clamp(value, 1, CReaderOptions::kMaxRecentListCount);
}

int COptionsPropPage::ValidateCountBox()
{
    m_count = ValidateCount(m_counts->currentText());
    m_counts->setEditText(QString::number(m_count));
    return m_count;
}

bool COptionsPropPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_counts && event->type() == QEvent::FocusOut) {
        ValidateCountBox();
    }
    return QWidget::eventFilter(watched, event);
}

void COptionsPropPage::OnOK()
{
    if (!m_options) {
        return;
    }
    m_restoreLastDoc = m_restore->isChecked();
    m_options->m_restoreLastDoc = m_restoreLastDoc;
    m_options->SetRecentListCount(ValidateCountBox());
    if (m_styles->currentIndex() >= 0) {
        m_options->m_uiStyle = m_styles->currentData().toInt();
    }
}

COptionsSheet::COptionsSheet(CReaderOptions* options, QWidget* parent)
    : QDialog(parent), m_page(new COptionsPropPage(options, this))
{
    setWindowTitle(UiString(kStrOptionsCaption));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    layout->addWidget(buttons);
}

void COptionsSheet::accept()
{
    m_page->OnOK();
    QDialog::accept();
}

}  // namespace ywx
