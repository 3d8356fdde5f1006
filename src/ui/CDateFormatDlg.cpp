/*
 * Lets the user edit a packed date-format word through two lists and two check boxes. The
 * constructor unpacks the word into the controls, and GetFormatWord packs their current state
 * again, so no copy of the word is kept. Date ids and list rows are different numberings, and the
 * format table translates between them in both directions; a time is stored directly as its row.
 */
#include "ui/CDateFormatDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

#include "text/DateTimeFormatTable.h"

namespace ywx {

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("CDateFormatDlg", text);
}

}  // namespace

CDateFormatDlg::CDateFormatDlg(uint16_t word, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text("Format Date"));
    const CDateTimeFormatTable& table = GetDateTimeFormatTable();
    QStringList lines;
    table.FillDateList(lines);
    m_dates = new QListWidget(this);
    m_dates->addItems(lines);
    lines.clear();
    table.FillTimeList(lines);
    m_times = new QListWidget(this);
    m_times->addItems(lines);
    m_includeTime = new QCheckBox(Text("&Include time"), this);
    m_includePrefix = new QCheckBox(Text("Include &prefix"), this);

    // The id is cut out of the word by its mask. An id the table does not have falls back to 0, so
    // such a word comes back changed even if the user touches nothing.
    int32_t dateId = word & kDateWordIdMask;
    if (dateId >= CDateTimeFormatTable::kDateCount) {
        dateId = 0;
    }
    // The time is shifted down before it is masked, the reverse of the packing in GetFormatWord; a
    // position past the table also becomes 0.
    int32_t timePosition = (word >> kDateWordTimeShift) & kDateWordTimeMask;
    if (timePosition >= CDateTimeFormatTable::kTimeCount) {
        timePosition = 0;
    }
    m_dates->setCurrentRow(table.GetDatePosition(dateId));
    m_times->setCurrentRow(timePosition);
    m_includePrefix->setChecked((word & kDateWordLabel) != 0);
    m_includeTime->setChecked((word & kDateWordWithTime) != 0);
    // Set by hand because the toggled connection is made afterwards and so misses the initial
    // check state.
    m_times->setEnabled(m_includeTime->isChecked());
    connect(m_includeTime, &QCheckBox::toggled, m_times, &QWidget::setEnabled);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Text("&Date Format:"), this), 0, 0);
    grid->addWidget(new QLabel(Text("&Time Format:"), this), 0, 1);
    grid->addWidget(m_dates, 1, 0);
    grid->addWidget(m_times, 1, 1);
    grid->addWidget(m_includeTime, 2, 1);
    grid->addWidget(m_includePrefix, 2, 0);
    grid->addWidget(buttons, 3, 0, 1, 2);
}

CDateFormatDlg::~CDateFormatDlg() = default;

uint16_t CDateFormatDlg::GetFormatWord() const
{
    // currentRow is -1 when no row is current; the clamp keeps a negative number from being
    // shifted into the word.
    const int timePosition = std::max(0, m_times->currentRow());
    const int32_t dateId = GetDateTimeFormatTable().GetDateIdAt(m_dates->currentRow());
    // The time row is packed even when the time is not included, so the choice is still there when
    // the word is opened again.
    uint32_t word = (static_cast<uint32_t>(timePosition) << kDateWordTimeShift) |
                    static_cast<uint32_t>(dateId & kDateWordIdMask);
    if (m_includeTime->isChecked()) {
        word |= kDateWordWithTime;
    }
    if (m_includePrefix->isChecked()) {
        word |= kDateWordLabel;
    }
    return static_cast<uint16_t>(word);
}

}  // namespace ywx
