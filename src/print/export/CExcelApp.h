#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "print/export/CXlsxSheetWriter.h"

class QWidget;
struct TableCellInfo;

// One spreadsheet export: constructed, Start, PasteIntoActiveSheet, optionally SaveActiveSheetAs,
// Finish, destroyed. The panels put their table on the clipboard themselves before pasting.
// The sheet is written as an .xlsx workbook; showing it opens the file in the desktop's
// spreadsheet program.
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
    // Writes the sheet under the name; false, with the error kept, when it cannot be written
    // (a name ending in ".xls" asks for the old binary format, which is not written).
    bool SaveActiveSheetAs(const QString& path);
    // With `show` the sheet is handed to the user (a sheet never saved is written to a temporary
    // file first), else it is dropped. False when it could not be written or opened.
    bool Finish(bool show);

    // The error of the last write that failed; empty when none did.
    const nmExport::CSpreadsheetError& GetLastError() const;

private:
    bool WriteSheet(const QString& path);

    struct CState;
    std::unique_ptr<CState> m_state;
};

namespace nmExport {

// The file formats a workbook name asks for.
enum ESaveFormat : int {
    kSaveFormatDefault = 0,   // the spreadsheet's own default (versions before 12)
    kSaveFormatOpenXml = 51,  // .xlsx
    kSaveFormatExcel8 = 56,   // .xls, which cannot be written here
};

// The spreadsheet version the exports are written for.
int SpreadsheetVersion();
// From version 12 on a name ending exactly in ".xls" asks for the old format, any other name
// for .xlsx; before, the default.
int SaveFormatForName(const QString& path, int version);

// What opens a written workbook for the user; by default the desktop's program for the file.
// Tests put a recorder in its place; an empty one restores the default.
using SpreadsheetOpener = std::function<bool(const QString& path)>;
void SetSpreadsheetOpener(SpreadsheetOpener opener);
bool OpenSpreadsheetFile(const QString& path);

// How the exports tell the user of a failure; by default a message box with OK. Tests install
// their own to watch it without a modal loop; an empty one restores the default.
using SpreadsheetMessageHandler = std::function<void(QWidget* parent, const QString& text)>;
void SetSpreadsheetMessageHandler(SpreadsheetMessageHandler handler);

// The message of a writer error ("Excel Error:\nCode = ..."), and showing it.
QString ExcelErrorText(const CSpreadsheetError& error);
void ShowExcelError(QWidget* parent, const CSpreadsheetError& error);

// The chart view's one-call export: writes the table text as a workbook, the cells of text
// records as text, of date records with the user's short date, typed money, numbers and dates
// as values. With a file name the workbook is saved there; with `show` it is opened (from a
// temporary file when there is no name). A failure shows its message and answers false.
bool ExportToExcel(QWidget* parent, bool fitColumns, const QString& fileName,
                   const std::vector<TableCellInfo>* cells, bool show, const QString& tableText);

// The side panels' "Send to Excel": starts the spreadsheet ("Can't open Excel application" when
// that fails), puts `tableText` on the clipboard, pastes it into a new sheet and hands the sheet
// to the user. An empty text finishes without a sheet. False when nothing was sent.
bool SendTableTextToSpreadsheet(QWidget* parent, const QString& tableText,
                                const std::vector<TableCellInfo>* cells = nullptr);

}  // namespace nmExport
