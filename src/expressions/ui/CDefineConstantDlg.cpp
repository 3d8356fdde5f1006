/*
 * Runs the dialog in which constants are edited: the grid holds working copies of the rows, and no
 * constant is changed through the host until OK. OnInitDialog builds and loads the grid, so until
 * then m_grid is null and the handlers test for it. OnAdd and OnDelete change the grid's rows
 * alone; accept then validates the rows and WriteRows sends them, deletions last, between one
 * BeginEdit and EndEdit. A timer runs from OnInitDialog to done to repaint the grid after
 * midnight.
 */
#include "expressions/ui/CDefineConstantDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "core/XIterator.h"
#include "definitions/XChConstant.h"
#include "expressions/ui/CDefineConstantTbl.h"
#include "expressions/ui/IUserPrompts.h"
#include "ui/dialogs/DialogUnits.h"
#include "view/ViewInterfaces.h"

namespace ywx {

namespace {

constexpr int kWidthUnits = 327;
constexpr int kHeightUnits = 210;
// Shorter than the window of kMidnightSeconds, so a tick lands in it: with ticks at 23:59:59 and
// 0:00:01, the second one does.
constexpr int kMidnightCheckMs = 2000;
// The repaint after midnight happens in the first seconds of the day.
constexpr int kMidnightSeconds = 3;
constexpr double kPercent = 100.0;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

QPushButton* MakeButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

}  // namespace

CDefineConstantDlg::CDefineConstantDlg(IConstantEdit* host, QWidget* parent)
    : CQVDialog(parent, QString()),
      m_host(host),
      m_placeholder(new QWidget(this)),
      m_add(MakeButton(tr("&Add"), kIdAdd, this)),
      m_delete(MakeButton(tr("&Delete"), kIdDelete, this)),
      m_timer(new QTimer(this))
{
    setWindowTitle(tr("Define Constants"));
    auto* ok = MakeButton(tr("OK"), kIdOk, this);
    ok->setDefault(true);
    auto* cancel = MakeButton(tr("Cancel"), kIdCancel, this);
    connect(m_add, &QPushButton::clicked, this, &CDefineConstantDlg::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CDefineConstantDlg::OnDelete);
    connect(ok, &QPushButton::clicked, this, &CDefineConstantDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CDefineConstantDlg::reject);
    connect(m_timer, &QTimer::timeout, this, &CDefineConstantDlg::OnTimer);
    m_timer->setInterval(kMidnightCheckMs);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_placeholder, 1);
    layout->addLayout(buttons);
    resize(MapDialogRect(*this, QRect(0, 0, kWidthUnits, kHeightUnits)).size());
}

CDefineConstantDlg::~CDefineConstantDlg() = default;

IUserPrompts& CDefineConstantDlg::Prompts() const
{
    return m_prompts != nullptr ? *m_prompts : ScreenPrompts();
}

bool CDefineConstantDlg::CanEdit() const
{
    if (m_host == nullptr) {
        return false;
    }
    XPtr<XIterator> unused;
    // The host's answer is the permission; the call needs an iterator, but its contents are
    // ignored here.
    return m_host->GetConstants(unused);
}

void CDefineConstantDlg::OnInitDialog()
{
    CQVDialog::OnInitDialog();
    CreateConstantsGrid();
    m_grid->ResizeColumns();
    UpdateButtons();
    m_timer->start();
}

void CDefineConstantDlg::CreateConstantsGrid()
{
    // Assigned before Load, because clearing the current cell there can call back into
    // UpdateButtons, which reads m_grid.
    m_grid = new CDefineConstantTbl(m_host, this, this);
    m_grid->setObjectName(QString::number(kIdGrid));
    // replaceWidget hands back the old layout item, which the caller must delete; the placeholder
    // widget is not deleted with it and goes separately.
    delete layout()->replaceWidget(m_placeholder, m_grid);
    delete m_placeholder;
    m_placeholder = nullptr;
    m_grid->Load();
}

void CDefineConstantDlg::UpdateButtons()
{
    if (m_grid == nullptr || m_host == nullptr) {
        return;
    }
    int row = 0;
    int column = 0;
    const bool focused = m_grid->GetFocusCell(row, column);
    // A focused cell is not enough: the row must have a record, and the built-in constant cannot
    // be deleted.
    m_delete->setEnabled(focused && m_grid->GetDesc(row) != nullptr && !m_grid->IsFixedRow(row));
    const bool editable = CanEdit();
    m_add->setVisible(editable);
    m_delete->setVisible(editable);
}

void CDefineConstantDlg::OnAdd()
{
    if (m_grid == nullptr || !CanEdit()) {
        return;
    }
    m_grid->AddRow();
    UpdateButtons();
}

void CDefineConstantDlg::OnDelete()
{
    if (m_grid == nullptr || !CanEdit()) {
        return;
    }
    m_grid->DeleteRow();
    UpdateButtons();
    m_add->setFocus(Qt::OtherFocusReason);
}

// Where editing is not allowed, validation and writing are skipped and OK just closes.
void CDefineConstantDlg::accept()
{
    if (m_grid != nullptr && CanEdit()) {
        // A rejected text stays in its row: nothing is written while one fails.
        int row = 0;
        int column = 0;
        if (!m_grid->ValidateRows(row, column)) {
            m_grid->setFocus(Qt::OtherFocusReason);
            m_grid->SetFocusCell(row, column, CQVGridWnd::kFocusEnsureVisible);
            Prompts().ShowMessage(this, m_grid->ErrorText(), QMessageBox::Ok);
            return;
        }
        WriteRows();
    }
    CQVDialog::accept();
}

// Needs a non-null host and validated rows; accept sees to both first. With a handle of 0 nothing
// is written and EndEdit is not called.
void CDefineConstantDlg::WriteRows()
{
    const int64_t handle = m_host->BeginEdit(QStringLiteral("Constants"));
    if (handle == 0) {
        return;
    }
    for (int row = 0; row < m_grid->GetDescCount(); ++row) {
        const CDefineConstantTbl::CConstantDesc& desc = *m_grid->GetDesc(row);
        XVariant value = XVariant::InitString(desc.valueText);
        const int kind = desc.ValueKind();
        m_host->ConvertConstant(value, kind, kind);
        // Reverses the scaling done by Load: a row showing 25% is written as 0.25.
        if (desc.IsPercentage() && value.Kind() == kVarNumber) {
            value.SetTypedDouble(value.GetDouble() / kPercent, kVarNumber);
        }
        const QString name = desc.Name();
        // A row made by AddRow has no constant yet, so null is passed along with its name.
        m_host->SetConstant(desc.constant.Get(), &name, value, desc.TypeWord());
    }
    for (const XPtr<XChConstant>& constant : m_grid->DeletedConstants()) {
        // A null name tells a deletion from a row that stays, which passes a pointer to its name.
        m_host->SetConstant(constant.Get(), nullptr, XVariant(), 0);
    }
    m_host->EndEdit(handle);
}

void CDefineConstantDlg::OnTimer()
{
    const QTime now = QTime::currentTime();
    if (m_grid != nullptr && now.hour() == 0 && now.minute() == 0 &&
        now.second() < kMidnightSeconds) {
        m_grid->viewport()->update();
    }
}

void CDefineConstantDlg::done(int result)
{
    // QDialog's accept and reject both end in done, so the timer stops on either way out.
    m_timer->stop();
    CQVDialog::done(result);
}

}  // namespace ywx
