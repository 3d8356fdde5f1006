/*
 * Shows the preferences page inside a one-page sheet and carries values between its controls and
 * the reader's options. The page copies the options at construction, fills its controls when they
 * are first made, and writes back in OnOK, which the sheet's apply notification calls. The typed
 * recent-file count passes through one clamp, both when its box loses the focus and when the
 * values are written.
 */
#include "ui/COptionsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CReaderOptions.h"
#include "ui/UiStrings.h"
#include "ui/UiStyles.h"
#include "ui/dialogs/ProgramHelp.h"

namespace ywx {

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("COptionsSheet", text);
}

// The page's size in dialog units, as its layout was drawn.
const QSize kPreferencesUnits(250, 100);

}  // namespace

// The controls do not exist yet, so the values wait in members. With null options the page keeps
// its defaults: reopening off, 4 entries.
COptionsPropPage::COptionsPropPage(CReaderOptions* options)
    : CExtPropertyPage(kPreferencesUnits, Text("Preferences")), m_options(options)
{
    if (m_options) {
        m_restoreLastDoc = m_options->m_restoreLastDoc;
        m_count = m_options->m_recentListCount;
    }
}

void COptionsPropPage::OnInitControls()
{
    auto* start = new QGroupBox(Text("Start:"), this);
    m_restore = new QCheckBox(Text("&On application start, open the last project saved"), start);
    m_restore->setChecked(m_restoreLastDoc);
    (new QVBoxLayout(start))->addWidget(m_restore);

    m_styles = new QComboBox(this);
    for (int style = 0; style < CReaderOptions::kUiStyleCount; ++style) {
        // The style travels as item data, so lookup and write-back do not depend on the list
        // order.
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
    // An editable box shows its edit text even when findText gave -1, so a count outside the list
    // still appears.
    m_counts->setEditText(QString::number(m_count));
    m_counts->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(start, 0, 0, 1, 3);
    // The labels' mnemonics take the focus to the boxes they name.
    auto* styleLabel = new QLabel(Text("&Color scheme:"), this);
    styleLabel->setBuddy(m_styles);
    grid->addWidget(styleLabel, 1, 0);
    grid->addWidget(m_styles, 1, 1, 1, 2);
    auto* countLabel = new QLabel(Text("&Recently used file list :"), this);
    countLabel->setBuddy(m_counts);
    grid->addWidget(countLabel, 2, 0);
    grid->addWidget(m_counts, 2, 1);
    grid->addWidget(new QLabel(Text("entries"), this), 2, 2);
}

// Spaces are trimmed first: " 12 " becomes 9 and "0" becomes 1. A number too large for an int
// fails to convert and gives 1, not the maximum.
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
    if (!m_counts) {
        return m_count;
    }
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

int COptionsPropPage::OnNotify(CPageNotify& notify)
{
    if (notify.code == kPsnApply) {
        OnOK();
        return kPsnRetNoError;
    }
    return CExtPropertyPage::OnNotify(notify);
}

// A page that never made its controls has nothing to hand over, so the options stay as they were.
void COptionsPropPage::OnOK()
{
    if (!m_options || !IsCreated()) {
        return;
    }
    m_restoreLastDoc = m_restore->isChecked();
    m_options->m_restoreLastDoc = m_restoreLastDoc;
    // Validated here again, because Enter can press OK while the count box still has the focus.
    m_options->SetRecentListCount(ValidateCountBox());
    if (m_styles->currentIndex() >= 0) {
        m_options->m_uiStyle = m_styles->currentData().toInt();
    }
}

COptionsSheet::COptionsSheet(CReaderOptions* options, QWidget* parent)
    : CExtHelpPropertySheet(UiString(kStrOptionsCaption), parent, 0, true, QString(),
                            kNoHelpContext),
      m_page(std::make_unique<COptionsPropPage>(options))
{
    AddPage(m_page.get());
}

}  // namespace ywx
