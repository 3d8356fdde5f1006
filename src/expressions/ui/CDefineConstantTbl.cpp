/*
 * Keeps one record per constant, with its value as text, and shows the records in a grid where
 * name and value are typed and the type is picked from a box. Load fills the records from the
 * host; AddRow, DeleteRow, OnTypeChanged and ApplyEditedCellText change them, and FillRow brings
 * the cells up to date. The records, not the cells, are what ValidateRows checks and the dialog
 * writes. Percentages are held multiplied by 100 and without their sign, which is added for
 * display. Deleted constants are collected in m_deleted for the dialog to remove on OK.
 */
#include "expressions/ui/CDefineConstantTbl.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "core/TypeCodes.h"
#include "core/XDataUnknown.h"
#include "core/XProject.h"
#include "definitions/XChConstant.h"
#include "expressions/ui/CDefineConstantComboBox.h"
#include "expressions/ui/CDefineConstantDlg.h"
#include "expressions/ui/CExpressionsWarning.h"
#include "expressions/ui/ConstantReferences.h"
#include "expressions/ui/ConstantTypeIcons.h"
#include "expressions/ui/IUserPrompts.h"
#include "platform/locale/SystemLocale.h"
#include "util/StringTable.h"
#include "util/XIterT.h"
#include "view/ViewInterfaces.h"

namespace ywx {

namespace {

enum EConstantString : int {
    kStrNameEmpty = 12429,
    kStrUnnamedConstant = 12430,
    kStrHeaderName = 12431,
    kStrHeaderType = 12432,
    kStrHeaderValue = 12433,
    kStrBadNumber = 12434,
    kStrBadDate = 12435,
    kStrAskDelete = 12436,
    kStrNameNotUnique = 12438,
    kStrBadName = 12440,
};

constexpr int kIconColumnWidth = 20;
constexpr int kIconUnknown = 0;
constexpr double kPercent = 100.0;
const QChar kPercentSign = QLatin1Char('%');
const QChar kNameForbidden = QLatin1Char(']');

// The numbers select from the icons that Load installs with SetIcons, so the two must be changed
// together.
int IconOf(uint32_t typeWord)
{
    switch (typeWord) {
        case CDefineConstantTbl::kTypeText:
            return 5;
        case CDefineConstantTbl::kTypeDate:
            return 6;
        case CDefineConstantTbl::kTypeNumber:
            return 1;
        case CDefineConstantTbl::kTypePercentage:
            return 7;
        default:
            return kIconUnknown;
    }
}

// The project that holds the constant, through its owning factory.
XProject* ProjectOf(XChConstant* constant)
{
    // A null constant passes through both casts as null, so the function then returns null as
    // well.
    auto* object = dynamic_cast<XObject*>(static_cast<XObj*>(constant));
    XObj* factory = object != nullptr ? object->GetFactory() : nullptr;
    return factory != nullptr ? factory->AsProject() : nullptr;
}

}  // namespace

CDefineConstantTbl::CDefineConstantTbl(IConstantEdit* host, CDefineConstantDlg* dialog,
                                       QWidget* parent)
    : CQVGridWnd(parent), m_dialog(dialog), m_host(host)
{
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
}

CDefineConstantTbl::~CDefineConstantTbl() = default;

IUserPrompts& CDefineConstantTbl::Prompts() const
{
    return m_dialog != nullptr ? m_dialog->Prompts() : ScreenPrompts();
}

// Converts value in place. Without a host no conversion succeeds, and callers that want a text
// fall back to an empty one.
bool CDefineConstantTbl::Convert(XVariant& value, int targetKind, int textKind) const
{
    return m_host != nullptr && m_host->ConvertConstant(value, targetKind, textKind);
}

// Rebuilds the records first and the grid after them, since FillAllRows reads the records. The
// result of GetConstants is not needed here: it governs editing, while the constants are listed
// either way.
void CDefineConstantTbl::Load()
{
    m_rows.clear();
    XPtr<XIterator> iterator;
    if (m_host != nullptr) {
        m_host->GetConstants(iterator);
    }
    XIterT<XChConstant> constants(iterator);
    while (constants.Next()) {
        XChConstant* constant = constants.Current().Get();
        if (constant == nullptr) {
            continue;
        }
        CConstantDesc desc;
        constant->GetConstantStyle(desc);
        desc.mask = CConstantStyle::kAllFieldsMask;
        XVariant value;
        constant->GetConstantValue(value);
        // The user sees and types percentages as whole figures: a stored 0.25 becomes 25 here and
        // is divided again when the dialog writes it.
        if (desc.IsPercentage() && value.Kind() == kVarNumber) {
            value.SetTypedDouble(value.GetDouble() * kPercent, kVarNumber);
        }
        desc.valueText = Convert(value, kVarText, kVarText) ? value.Text() : QString();
        // Ties the record to its constant; this link is what later tells an existing constant from
        // a row that AddRow made.
        desc.constant = constants.Current();
        m_rows.push_back(std::move(desc));
    }

    SetColumnCount(kColumnCount);
    SetIcons(ConstantTypeIcons());
    SetColumnHeaderText(kColumnIcon, QString());
    SetColumnHeaderText(kColumnName, LoadResString(kStrHeaderName));
    SetColumnHeaderText(kColumnType, LoadResString(kStrHeaderType));
    SetColumnHeaderText(kColumnValue, LoadResString(kStrHeaderValue));
    // From here on resizeEvent lays out the columns; before this there are none to lay out.
    m_loaded = true;
    ResizeColumns();
    FillAllRows();
    // Leaves no cell current, so no row counts as focused until the user picks one.
    selectionModel()->clear();
    setCurrentIndex(QModelIndex());
}

void CDefineConstantTbl::ResizeColumns()
{
    ResizeColumns(viewport()->width());
}

void CDefineConstantTbl::ResizeColumns(int clientWidth)
{
    if (GetColumnCount() < kColumnCount) {
        return;
    }
    // The name takes half of what the icon column leaves, and type and value share the other half.
    // Odd pixels go to the right: a width of 421 leaves 401, split into 200 for the name, 100 for
    // the type and 101 for the value. A width below 20 gives a rest of 0 rather than a negative
    // one.
    const int rest = std::max(clientWidth - kIconColumnWidth, 0);
    const int name = rest / 2;
    const int left = rest - name;
    const int type = left / 2;
    SetColumnWidths(kColumnIcon, kColumnIcon, kIconColumnWidth);
    SetColumnWidths(kColumnName, kColumnName, name);
    SetColumnWidths(kColumnType, kColumnType, type);
    SetColumnWidths(kColumnValue, kColumnValue, left - type);
}

void CDefineConstantTbl::FillAllRows()
{
    for (int row = 0; row < GetDescCount(); ++row) {
        FillRow(row);
    }
}

// A number starts at 0 and a date at today; any other kind has no default and stays empty.
QString CDefineConstantTbl::DefaultValueText(const CConstantDesc& desc) const
{
    XVariant value;
    switch (desc.ValueKind()) {
        case kVarNumber:
            value = XVariant::InitTypedDouble(0.0, kVarNumber);
            break;
        case kVarDate:
            // The whole part of an OLE date is the day and the fraction the time, so floor drops
            // the time: 45000.75 becomes 45000.
            value = XVariant::InitTypedDouble(std::floor(qvplatform::CurrentOleDate()), kVarDate);
            break;
        default:
            return QString();
    }
    return Convert(value, kVarText, kVarText) ? value.Text() : QString();
}

// Shows one record in its grid row, adding the row and its type box when they do not exist yet.
// Without a desc it takes the row's own record. It can be repeated on a row at will, and every
// change of type or order relies on that to refresh the cells.
void CDefineConstantTbl::FillRow(int row, const CConstantDesc* desc)
{
    if (desc == nullptr) {
        desc = GetDesc(row);
    }
    if (desc == nullptr || row < 0) {
        return;
    }
    if (GetRowCount() <= row) {
        SetRowCount(row + 1);
    }
    OnSwPublishLayout();
    const uint32_t typeWord = desc->TypeWord();
    SetCellText(kColumnIcon, row, QString());
    SetCellIcon(row, kColumnIcon, IconOf(typeWord));
    SetCellText(kColumnName, row, desc->Name());

    // An existing box is reused, so after a deletion it must take over the type and enabled state
    // of the record that moved into its row.
    auto* box = TypeBox(row);
    if (box == nullptr) {
        box = new CDefineConstantComboBox(this, row, viewport());
        // The view takes ownership of the box.
        setIndexWidget(model()->index(row, kColumnType), box);
    }
    box->SetRow(row);
    box->SelectByData(typeWord);
    box->setEnabled(!IsFixedRow(row));
    SetCellText(kColumnType, row, box->currentText());

    if (desc->valueText.isEmpty()) {
        const QString shown = DefaultValueText(*desc);
        // The default goes into the record as well, so that validation and writing see the value
        // that the cell shows.
        if (CConstantDesc* own = GetDesc(row); own == desc) {
            own->valueText = shown;
        }
    }
    QString value = desc->valueText;
    if (desc->IsPercentage()) {
        value += kPercentSign;
    }
    SetCellText(kColumnValue, row, value);
}

// The pointer leads into m_rows and is no longer valid once a row is added or erased.
CDefineConstantTbl::CConstantDesc* CDefineConstantTbl::GetDesc(int row)
{
    if (row < 0 || row >= GetDescCount()) {
        return nullptr;
    }
    return &m_rows[static_cast<size_t>(row)];
}

CDefineConstantComboBox* CDefineConstantTbl::TypeBox(int row) const
{
    if (row < 0 || row >= model()->rowCount()) {
        return nullptr;
    }
    return dynamic_cast<CDefineConstantComboBox*>(indexWidget(model()->index(row, kColumnType)));
}

// Recognised by the constant's id, not by name or position. A row added in this dialog has no
// constant and so is never fixed.
bool CDefineConstantTbl::IsFixedRow(int row) const
{
    if (row < 0 || row >= GetDescCount()) {
        return false;
    }
    const XPtr<XChConstant>& constant = m_rows[static_cast<size_t>(row)].constant;
    return constant && constant->GetId() == kConstantIdToday;
}

// The new record has the text type, an empty value and no constant; the constant is left to the
// host when the dialog writes the rows.
void CDefineConstantTbl::AddRow()
{
    CConstantDesc desc;
    desc.constantKind = static_cast<int32_t>(kTypeText);
    const QString base = LoadResString(kStrUnnamedConstant);
    QString name = base;
    int counter = 1;
    // Tries the plain name first, then the name with 1, 2 and so on appended. Each pass tests a
    // new name against a finite list, so the loop ends.
    for (bool taken = true; taken;) {
        taken = std::any_of(m_rows.begin(), m_rows.end(),
                            [&](const CConstantDesc& row) { return row.Name() == name; });
        if (taken) {
            name = base + QString::number(counter++);
        }
    }
    desc.constantName.SetString(name);
    m_rows.push_back(std::move(desc));
    const int row = GetDescCount() - 1;
    FillRow(row);
    setFocus(Qt::OtherFocusReason);
    SetFocusCell(row, kColumnName, kFocusEnsureVisible);
    // Qualified because the edit overload of this class hides the base's one-argument slot. The
    // slot still goes through the override below.
    QAbstractItemView::edit(model()->index(row, kColumnName));
}

void CDefineConstantTbl::DeleteRow()
{
    int row = 0;
    int column = 0;
    if (!GetFocusCell(row, column) || GetDesc(row) == nullptr || IsFixedRow(row)) {
        return;
    }
    // A counted copy rather than a reference into the record, because it is used again for
    // m_deleted after the prompts.
    const XPtr<XChConstant> constant = GetDesc(row)->constant;
    bool confirmed = false;
    if (constant) {
        const int answer = CheckReferences(ProjectOf(constant.Get()), {constant}, this, Prompts());
        if (answer == kCheckCancelled) {
            return;
        }
        // Accepting the list of uses already confirms the deletion, so the plain question below is
        // asked just for unused or new constants.
        confirmed = answer == kCheckConfirmed;
    }
    if (!confirmed &&
        Prompts().ShowMessage(this, LoadResString(kStrAskDelete),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    // A row that was added in this dialog has nothing to remove from the project and simply
    // disappears.
    if (constant) {
        m_deleted.push_back(constant);
    }
    m_rows.erase(m_rows.begin() + row);
    // The rows below move up one: they are shown again, and the last grid row goes.
    FillAllRows();
    SetRowCount(GetDescCount());
    OnSwPublishLayout();
    if (!m_rows.empty()) {
        // Focus stays at the same position, or moves to the new last row: deleting row 4 of rows 0
        // to 4 focuses row 3.
        SetFocusCell(std::min(row, GetDescCount() - 1), column, kFocusEnsureVisible);
    }
}

// Checks text, or the cell's own text when text is null, against the rules of the column. On
// failure m_errorText holds the message for the caller to show; on success it is left as it was,
// so it means something only after false. Columns other than name and value pass, and so does a
// row without a record.
bool CDefineConstantTbl::Validate(int row, int column, const QString* text)
{
    const CConstantDesc* desc = GetDesc(row);
    if (desc == nullptr) {
        return true;
    }
    QString checked;
    if (text != nullptr) {
        checked = *text;
    } else {
        GetCellText(column, row, checked);
    }
    if (column == kColumnName) {
        if (checked.isEmpty()) {
            m_errorText = LoadResString(kStrNameEmpty);
            return false;
        }
        if (checked.contains(kNameForbidden)) {
            m_errorText = LoadResString(kStrBadName);
            return false;
        }
        for (int other = 0; other < GetDescCount(); ++other) {
            // The row itself is skipped because an edited name is already in its record by now.
            // The comparison is exact, so names that differ in case count as different.
            if (other != row && m_rows[static_cast<size_t>(other)].Name() == checked) {
                m_errorText = LoadResString(kStrNameNotUnique);
                return false;
            }
        }
        return true;
    }
    if (column != kColumnValue) {
        return true;
    }
    if (desc->IsPercentage()) {
        const qsizetype sign = checked.indexOf(kPercentSign);
        if (sign > 0) {
            checked.truncate(sign);
        }
    }
    const int kind = desc->ValueKind();
    XVariant value = XVariant::InitString(checked);
    // The host decides what reads as a number or date. A failure matters for these two kinds
    // alone; other kinds pass at the end.
    if (Convert(value, kind, kind)) {
        return true;
    }
    if (kind == kVarNumber) {
        m_errorText = LoadResString(kStrBadNumber);
        return false;
    }
    if (kind == kVarDate) {
        m_errorText = LoadResString(kStrBadDate);
        return false;
    }
    return true;
}

// Stops at the first failure, going down the rows and checking the name before the value. row and
// column are set just in that case, and the dialog uses them to focus the cell.
bool CDefineConstantTbl::ValidateRows(int& row, int& column)
{
    for (int at = 0; at < GetDescCount(); ++at) {
        // The built-in row cannot be edited: nothing the user could mend may hold the dialog.
        if (IsFixedRow(at)) {
            continue;
        }
        const CConstantDesc& desc = m_rows[static_cast<size_t>(at)];
        const QString name = desc.Name();
        if (!Validate(at, kColumnName, &name)) {
            row = at;
            column = kColumnName;
            return false;
        }
        if (!Validate(at, kColumnValue, &desc.valueText)) {
            row = at;
            column = kColumnValue;
            return false;
        }
    }
    return true;
}

// Carries the row's value over to the new type by converting its text to the new kind and back to
// text. The factor of 100 plays no part here. The result is false when the old value could not be
// carried over; the row has its new type even then.
bool CDefineConstantTbl::OnTypeChanged(int row, uint32_t typeWord)
{
    CConstantDesc* desc = GetDesc(row);
    if (desc == nullptr) {
        return false;
    }
    desc->constantKind = static_cast<int32_t>(typeWord);
    if (desc->valueText.isEmpty()) {
        FillRow(row);
        return true;
    }
    XVariant value = XVariant::InitString(desc->valueText);
    if (!Convert(value, CConstantStyle::ValueKindOf(desc->constantKind), kVarText)) {
        // An empty text makes FillRow put in the default of the new type, such as today for a
        // date.
        desc->valueText.clear();
        FillRow(row);
        return false;
    }
    const bool ok = Convert(value, kVarText, kVarText);
    desc->valueText = ok ? value.Text() : QString();
    FillRow(row);
    return ok;
}

// Looks for uses of the constants and, if there are some, lets the user decide. The three results
// differ for the caller: nothing found still needs a question, confirmed needs none, and cancelled
// must stop the deletion.
int CDefineConstantTbl::CheckReferences(XProject* project,
                                        const std::vector<XPtr<XChConstant>>& constants,
                                        QWidget* parent, IUserPrompts& prompts)
{
    SConstantReferenceSearch search;
    search.constants = constants;
    // A walk cut short leaves uses unseen: nothing is deleted unchecked.
    if (FindConstantReferences(project, search) != 0) {
        return kCheckCancelled;
    }
    if (search.lines.isEmpty()) {
        return kCheckNothingFound;
    }
    std::vector<CExpressionsWarning::CheckResult> lines;
    lines.reserve(static_cast<size_t>(search.lines.size()));
    for (const QString& line : search.lines) {
        lines.push_back({line, 0});
    }
    // The dialog gets a pointer to lines, which therefore has to outlive it.
    CExpressionsWarning warning(&lines, parent);
    return prompts.RunModal(warning) == QDialog::Accepted ? kCheckConfirmed : kCheckCancelled;
}

// Takes over an edited text. The record receives it before it is checked, so a rejected text stays
// there and ValidateRows finds it again if the user presses OK without mending it.
void CDefineConstantTbl::ApplyEditedCellText(const CEditedCellText& record)
{
    m_editedRow = record.row;
    m_editedColumn = record.column;
    CConstantDesc* desc = GetDesc(record.row);
    if (desc == nullptr) {
        CQVGridWnd::ApplyEditedCellText(record);
        return;
    }
    QString checked = record.newText;
    if (record.column == kColumnName) {
        desc->constantName.SetString(checked);
    } else if (record.column == kColumnValue) {
        // The record keeps the bare figure: 25% typed in the cell is stored as 25, and the sign is
        // put back for display below.
        if (desc->IsPercentage()) {
            const qsizetype sign = checked.indexOf(kPercentSign);
            if (sign >= 0) {
                checked.truncate(sign);
            }
        }
        desc->valueText = checked;
    }
    if (Validate(record.row, record.column, &checked)) {
        CEditedCellText shown = record;
        if (record.column == kColumnValue && desc->IsPercentage()) {
            shown.newText = checked + kPercentSign;
        }
        CQVGridWnd::ApplyEditedCellText(shown);
        return;
    }
    // The cell shows the rejected text so that the user mends it in the editor.
    CQVGridWnd::ApplyEditedCellText(record);
    SetFocusCell(record.row, record.column, kFocusEnsureVisible);
    Prompts().ShowMessage(this, m_errorText, QMessageBox::Ok);
    setFocus(Qt::OtherFocusReason);
    QAbstractItemView::edit(model()->index(record.row, record.column));
}

void CDefineConstantTbl::OnFocusChanged()
{
    if (m_dialog != nullptr) {
        m_dialog->UpdateButtons();
    }
}

bool CDefineConstantTbl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Only names and values are typed; the icon and the type cell open no text editor, and
    // the built-in row none at all.
    if (index.isValid() && (IsFixedRow(index.row()) ||
                            (index.column() != kColumnName && index.column() != kColumnValue))) {
        // False tells the view that no editor was opened. Calls from code, such as the one in
        // AddRow, pass through here too.
        return false;
    }
    return CQVGridWnd::edit(index, trigger, event);
}

void CDefineConstantTbl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base goes first, so that the buttons are updated from the new focus cell.
    CQVGridWnd::currentChanged(current, previous);
    OnFocusChanged();
}

void CDefineConstantTbl::resizeEvent(QResizeEvent* event)
{
    CQVGridWnd::resizeEvent(event);
    if (m_loaded) {
        ResizeColumns();
    }
}

}  // namespace ywx
