#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/XPtr.h"
#include "definitions/XChConstant.h"
#include "styles/CConstantStyle.h"
#include "ui/grid/CQVGridWnd.h"

namespace ywx {

class CDefineConstantComboBox;
class CDefineConstantDlg;
class IConstantEdit;
class IUserPrompts;
class XProject;

// The grid of the Define Constants dialog: one row per constant (icon, name, type, value).
// Edits stay in the rows until the dialog writes them through its host.
class CDefineConstantTbl : public CQVGridWnd {
public:
    enum EColumn : int {
        kColumnIcon = 0,
        kColumnName = 1,
        kColumnType = 2,
        kColumnValue = 3,
        kColumnCount = 4,
    };
    // Type words of the constant types offered.
    enum EConstantType : uint32_t {
        kTypeText = 3,
        kTypeNumber = 7,
        kTypeDate = 8,
        kTypePercentage = 0xB7,
    };
    // Answers of CheckReferences.
    enum ECheckAnswer : int {
        kCheckConfirmed = 6,  // the user chose OK in the warning
        kCheckCancelled = 7,
        kCheckNothingFound = 2,  // the caller asks its own question
    };

    // One row: the constant's name and type word, its value as the user edits it (a
    // percentage without its "%" sign, times 100) and the constant it shows (null for a new
    // row).
    class CConstantDesc : public CConstantStyle {
    public:
        CConstantDesc() : CConstantStyle(kAllFieldsMask) {}
        QString Name() const { return constantName.Text(); }
        uint32_t TypeWord() const { return static_cast<uint32_t>(constantKind); }
        int32_t ValueKind() const { return ValueKindOf(constantKind); }
        bool IsPercentage() const { return TypeWord() == kTypePercentage; }

        QString valueText;
        XPtr<XChConstant> constant;
    };

    // host may be null (no rows then); dialog gives the prompts and hears of focus changes.
    CDefineConstantTbl(IConstantEdit* host, CDefineConstantDlg* dialog, QWidget* parent);
    ~CDefineConstantTbl() override;

    // Reads the host's constants into the rows and sets the grid up; no cell has the focus.
    void Load();
    // Splits the client width: 20 for the icon, then halves of what is left.
    void ResizeColumns();
    void ResizeColumns(int clientWidth);
    void FillAllRows();
    // Fills the row from its description (desc, or the row's own when null).
    void FillRow(int row, const CConstantDesc* desc = nullptr);
    CConstantDesc* GetDesc(int row);
    int GetDescCount() const { return static_cast<int>(m_rows.size()); }
    // Appends a new text constant with a free name and opens the editor on its name.
    void AddRow();
    // Deletes the focused row after the reference check and the user's consent.
    void DeleteRow();
    // Checks a cell's text (the given one, else the cell's); the message of a failure is kept
    // as the error text.
    bool Validate(int row, int column, const QString* text);
    // Checks the name and the value of every row that can be edited; false at the first that
    // fails, with its cell.
    bool ValidateRows(int& row, int& column);
    // The row's new type word from its type cell; false when its value did not convert.
    bool OnTypeChanged(int row, uint32_t typeWord);
    // The row of the built-in constant, which can be neither edited nor deleted.
    bool IsFixedRow(int row) const;

    // Looks for uses of the constants in the project's expressions and, when some use them,
    // warns with each use: 6 OK, 7 Cancel (also when the search could not finish), 2 nothing
    // found.
    static int CheckReferences(XProject* project, const std::vector<XPtr<XChConstant>>& constants,
                               QWidget* parent, IUserPrompts& prompts);

    const QString& ErrorText() const { return m_errorText; }
    const std::vector<XPtr<XChConstant>>& DeletedConstants() const { return m_deleted; }
    CDefineConstantComboBox* TypeBox(int row) const;
    // Writes an ended edit after checking it; a rejected text reopens the editor.
    void ApplyEditedCellText(const CEditedCellText& record) override;
    virtual void OnFocusChanged();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    IUserPrompts& Prompts() const;
    // The value text a new empty value of the row's type shows: 0, or today for a date.
    QString DefaultValueText(const CConstantDesc& desc) const;
    bool Convert(XVariant& value, int targetKind, int textKind) const;

    std::vector<CConstantDesc> m_rows;
    std::vector<XPtr<XChConstant>> m_deleted;
    QString m_errorText;
    int m_editedRow = -1;
    int m_editedColumn = -1;
    CDefineConstantDlg* m_dialog;
    IConstantEdit* m_host;
    bool m_loaded = false;
};

}  // namespace ywx
