#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XVariant.h"

struct TableCellInfo;

namespace nmExport {

// What went wrong while a workbook was written: the writer's code and its text, who said it and
// what it was doing. A code of 0 is no error.
struct CSpreadsheetError {
    uint32_t code = 0;
    QString meaning;
    QString source;
    QString description;

    bool IsSet() const { return code != 0; }
};

// Our own code for a name that asks for the old binary workbook format, which is not written.
inline constexpr uint32_t kErrorFormatNotWritable = 0x80004001u;

// The number formats a sheet's cells get from the cell records of an export: a data record
// formats its whole column, a header record with a column below 0 the first row, any other
// header record its own cell of the first row. In the first row the header records hold over
// the columns' formats; elsewhere, and among records of one kind, the later record holds, as a
// later format laid over a range replaces an earlier one.
class CSheetFormatPlan {
public:
    enum EFormat : int { kFormatNone = 0, kFormatText = 1, kFormatDate = 2 };

    CSheetFormatPlan() = default;
    // With textOnly only the text records count (the pasted sheets of the panels).
    CSheetFormatPlan(const std::vector<TableCellInfo>* cells, bool textOnly);

    int FormatOf(int64_t row, int64_t column) const;
    int ColumnFormat(int64_t column) const;
    int FirstRowFormat() const { return m_firstRow.format; }
    bool HasDates() const { return m_hasDates; }

private:
    struct CEntry {
        size_t order = 0;
        int format = kFormatNone;
    };
    static const CEntry* Find(const std::vector<CEntry>& list, int64_t column);
    static void Put(std::vector<CEntry>& list, int column, size_t order, int format);

    std::vector<CEntry> m_columns;
    std::vector<CEntry> m_firstRowCells;
    CEntry m_firstRow;
    bool m_hasDates = false;
};

// The short date pattern of the user's regional settings written with the spreadsheet file's
// own letters: every day, month and year letter, whatever its case, becomes d, m or y.
QString SpreadsheetDateFormat(const QString& shortDatePattern);

// Writes one worksheet of a new .xlsx workbook row by row, keeping only the current row and the
// width of each column in memory. Rows must come in ascending order. The file appears under its
// name only when it was written whole.
class CXlsxSheetWriter {
public:
    CXlsxSheetWriter(const QString& path, const CSheetFormatPlan& plan, const QString& dateFormat,
                     bool fitColumns);
    ~CXlsxSheetWriter();
    CXlsxSheetWriter(const CXlsxSheetWriter&) = delete;
    CXlsxSheetWriter& operator=(const CXlsxSheetWriter&) = delete;

    // One cell. A typed value (money, number or date) goes in as a number; otherwise a text
    // that reads as a plain number does, unless the cell is formatted as text. False once an
    // error stopped the writing.
    bool WriteCell(int64_t row, int64_t column, QStringView text, const ywx::XVariant* typed);
    // Writes the rows of tab-separated text (CR LF, LF or CR between rows), from row 0. The
    // cell records of the export that made the text, when given, bring the typed values of its
    // data cells: they follow the text cell for cell after the header records.
    bool WriteTableText(QStringView text, const std::vector<TableCellInfo>* cells = nullptr);
    // Finishes the file; false with the error when it could not be written.
    bool Close();

    const CSpreadsheetError& Error() const { return m_error; }

private:
    struct CImpl;
    std::unique_ptr<CImpl> m_impl;
    CSpreadsheetError m_error;
};

// Whether the text is a plain decimal number that a spreadsheet shows just as it is written
// (no leading zeros, no grouping, at most 15 digits), and its value.
bool ReadPlainNumber(QStringView text, double& value);

}  // namespace nmExport
