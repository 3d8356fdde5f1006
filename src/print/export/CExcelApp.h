#pragma once

#include <QString>
#include <memory>
#include <vector>

class QWidget;
struct TableCellInfo;

// One spreadsheet export: constructed, Start, PasteIntoActiveSheet, optionally SaveActiveSheetAs,
// Finish, destroyed. The panels put their table on the clipboard themselves before pasting.
class CExcelApp {
public:
    CExcelApp();
    ~CExcelApp();
    CExcelApp(const CExcelApp&) = delete;
    CExcelApp& operator=(const CExcelApp&) = delete;

    // Starts a new workbook of one sheet; false when no spreadsheet can be made.
    bool Start();
    // Takes the clipboard's tab-separated text as the active sheet's cells; the cells of text
    // type in `cells` (none: no formats) keep their text as text; `fitColumns` sizes the columns.
    bool PasteIntoActiveSheet(const std::vector<TableCellInfo>* cells, bool fitColumns);
    bool SaveActiveSheetAs(const QString& path);
    // With `show` the sheet is handed to the user, else it is dropped.
    bool Finish(bool show);

private:
    struct CState;
    std::unique_ptr<CState> m_state;
};

namespace nmExport {

// The side panels' "Send to Excel": starts the spreadsheet ("Can't open Excel application" when
// that fails), puts `tableText` on the clipboard, pastes it into a new sheet and hands the sheet
// to the user. An empty text finishes without a sheet. False when nothing was sent.
bool SendTableTextToSpreadsheet(QWidget* parent, const QString& tableText,
                                const std::vector<TableCellInfo>* cells = nullptr);

}  // namespace nmExport
