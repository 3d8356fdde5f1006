/*
 * Turns tab-separated table text into a workbook with one sheet, by way of libxlsxwriter. A
 * CSheetFormatPlan built from the cell records says which columns and heading cells are text or
 * dates, and WriteCell consults it to choose between a number and a string. WriteTableText splits
 * the text and hands each piece to WriteCell. Close sets the column widths, finishes the workbook
 * and renames it into place. The first error sticks: later writes fail at once, and Close then
 * only frees the workbook and returns false.
 */
#include "print/export/CXlsxSheetWriter.h"

#include "print/export/CCopyTableInfo.h"

#include <xlsxwriter.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace nmExport {

namespace {

// A cell holds at most this many characters; longer texts keep their start.
constexpr qsizetype kMaxCellChars = 32767;
// Widest column the file format allows, in characters.
constexpr double kMaxColumnWidth = 255.0;
// Digits a spreadsheet keeps exactly.
constexpr int kMaxPlainDigits = 15;
// Amounts are whole numbers of ten-thousandths: 123450 is written as 12.345.
constexpr double kMoneyScale = 10000.0;

const char* const kWriterSource = "libxlsxwriter";

QString ErrorText(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code));
}

}  // namespace

// ---- formats ----

CSheetFormatPlan::CSheetFormatPlan(const std::vector<TableCellInfo>* cells, bool textOnly)
{
    // Sorts the records by their reach: a negative rowKind covers a column, a negative column the
    // whole first row, anything else one cell of the first row. The order numbers start at 1, so 0
    // can mark an entry that was not set. A record without a format is skipped and does not undo
    // an earlier one, while a later one with a format replaces it. With textOnly, date records
    // have no effect.
    if (!cells) {
        return;
    }
    size_t order = 0;
    for (const TableCellInfo& info : *cells) {
        ++order;
        int format = kFormatNone;
        if (info.valueType == TableCellInfo::kText) {
            format = kFormatText;
        } else if (info.valueType == TableCellInfo::kDate && !textOnly) {
            format = kFormatDate;
            m_hasDates = true;
        }
        if (format == kFormatNone) {
            continue;
        }
        if (info.rowKind < 0) {
            Put(m_columns, info.column, order, format);
        } else if (info.column < 0) {
            m_firstRow = CEntry{order, format};
        } else {
            Put(m_firstRowCells, info.column, order, format);
        }
    }
}

// Grows the list up to the column; the entries in between keep order 0, which Find reports as not
// set. Columns the sheet cannot have are ignored.
void CSheetFormatPlan::Put(std::vector<CEntry>& list, int column, size_t order, int format)
{
    if (column < 0 || column >= LXW_COL_MAX) {
        return;
    }
    if (static_cast<size_t>(column) >= list.size()) {
        list.resize(static_cast<size_t>(column) + 1);
    }
    list[static_cast<size_t>(column)] = CEntry{order, format};
}

const CSheetFormatPlan::CEntry* CSheetFormatPlan::Find(const std::vector<CEntry>& list,
                                                       int64_t column)
{
    if (column < 0 || static_cast<uint64_t>(column) >= list.size()) {
        return nullptr;
    }
    const CEntry& entry = list[static_cast<size_t>(column)];
    return entry.order != 0 ? &entry : nullptr;
}

int CSheetFormatPlan::ColumnFormat(int64_t column) const
{
    const CEntry* entry = Find(m_columns, column);
    return entry ? entry->format : kFormatNone;
}

int CSheetFormatPlan::FormatOf(int64_t row, int64_t column) const
{
    if (row == 0) {
        // The header's own records hold in the first row: a column's data format is not the
        // format of its heading.
        const CEntry* header = nullptr;
        // Of the record for the whole row and the one for this cell, the later wins: a row record
        // of order 2 yields to a cell record of order 5. If neither is set, the column's format
        // applies to the heading too.
        for (const CEntry* entry : {&m_firstRow, Find(m_firstRowCells, column)}) {
            if (entry && entry->order != 0 && (!header || entry->order > header->order)) {
                header = entry;
            }
        }
        if (header) {
            return header->format;
        }
    }
    const CEntry* entry = Find(m_columns, column);
    return entry ? entry->format : kFormatNone;
}

// Spreadsheet formats write months with a small m, so "dd.MM.yyyy" becomes "dd.mm.yyyy". Other
// characters stay as they are.
QString SpreadsheetDateFormat(const QString& shortDatePattern)
{
    QString out = shortDatePattern;
    for (QChar& c : out) {
        switch (c.unicode()) {
            case u'd':
            case u'D':
                c = QLatin1Char('d');
                break;
            case u'm':
            case u'M':
                c = QLatin1Char('m');
                break;
            case u'y':
            case u'Y':
                c = QLatin1Char('y');
                break;
            default:
                break;
        }
    }
    return out;
}

// Accepts only text that a number can stand for: an optional minus, digits, and perhaps a point
// with digits after it. "12.5" and "0.5" pass; "007" would lose its zeros and is refused, as are
// "+5", ".5", "5.", "1e3" and text with spaces. value counts only when the result is true.
bool ReadPlainNumber(QStringView text, double& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'-') {
        ++i;
    }
    const qsizetype intStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        ++i;
    }
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == u'0')) {
        return false;
    }
    qsizetype fracDigits = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            ++i;
        }
        fracDigits = i - fracStart;
        if (fracDigits == 0) {
            return false;
        }
    }
    // Anything left over after the number refuses the text. The digits on both sides of the point
    // count together, so a 16-digit card or account number stays text and keeps its last digit.
    if (i != n || intDigits + fracDigits > kMaxPlainDigits) {
        return false;
    }
    const QByteArray latin = text.toLatin1();
    value = std::strtod(latin.constData(), nullptr);
    // "-0" would come back as 0 and lose its sign.
    return !(value == 0 && text[0] == u'-');
}

// ---- writer ----

struct CXlsxSheetWriter::CImpl {
    QString path;
    // QTemporaryFile removes its file when destroyed, which clears away a workbook that did not
    // reach its final name.
    QTemporaryFile temp;
    CSheetFormatPlan plan;
    QString dateFormat;
    bool fit = false;
    // Once set it stays set: WriteCell refuses further cells and Close does not put the file in
    // place.
    bool failed = false;
    // Non-null from the constructor until the workbook is closed. The sheet and the formats belong
    // to it and are freed with it, so none of them may be used after workbook_close.
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* textFormat = nullptr;
    lxw_format* dateFormatObj = nullptr;
    // Longest text per column in UTF-16 units, gathered only when columns are to be fitted.
    std::vector<uint16_t> widths;
    int64_t columnCount = 0;

    // Null means no special format. That is also the answer for a date column when the writer was
    // given no date format.
    lxw_format* Format(int kind) const
    {
        switch (kind) {
            case CSheetFormatPlan::kFormatText:
                return textFormat;
            case CSheetFormatPlan::kFormatDate:
                return dateFormatObj;
            default:
                return nullptr;
        }
    }
};

CXlsxSheetWriter::CXlsxSheetWriter(const QString& path, const CSheetFormatPlan& plan,
                                   const QString& dateFormat, bool fitColumns)
    : m_impl(std::make_unique<CImpl>())
{
    CImpl& d = *m_impl;
    d.path = path;
    d.plan = plan;
    d.dateFormat = dateFormat;
    d.fit = fitColumns;
    m_error.source = QString::fromLatin1(kWriterSource);
    m_error.description = QDir::toNativeSeparators(path);
    // The workbook is written beside its final name and renamed over it when whole, so a failed
    // export never leaves a broken file under the name.
    const QFileInfo target(path);
    d.temp.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    // There is no exception on failure: the workbook stays null, the cause is in m_error, and
    // WriteCell and Close return false.
    if (path.isEmpty() || target.isDir() || !d.temp.open()) {
        d.failed = true;
        m_error.code = LXW_ERROR_CREATING_XLSX_FILE;
        m_error.meaning = ErrorText(LXW_ERROR_CREATING_XLSX_FILE);
        return;
    }
    // Closing keeps the file and its name, under which the library then writes by itself.
    d.temp.close();
    lxw_workbook_options options{};
    // In this mode the library holds only the current row in memory, so cells must be written in
    // ascending row order.
    options.constant_memory = LXW_TRUE;
    const QByteArray tempName = QFile::encodeName(d.temp.fileName());
    d.workbook = workbook_new_opt(tempName.constData(), &options);
    if (d.workbook) {
        d.sheet = workbook_add_worksheet(d.workbook, nullptr);
    }
    if (!d.workbook || !d.sheet) {
        d.failed = true;
        m_error.code = LXW_ERROR_MEMORY_MALLOC_FAILED;
        m_error.meaning = ErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    d.textFormat = workbook_add_format(d.workbook);
    format_set_num_format(d.textFormat, "@");
    if (!dateFormat.isEmpty()) {
        d.dateFormatObj = workbook_add_format(d.workbook);
        format_set_num_format(d.dateFormatObj, dateFormat.toUtf8().constData());
    }
    if (lxw_format* first = d.Format(plan.FirstRowFormat())) {
        // Rows are streamed, so the first row's format goes in before its cells.
        worksheet_set_row(d.sheet, 0, LXW_DEF_ROW_HEIGHT, first);
    }
}

// workbook_close is also the library's way to free a workbook, so it has to be called even when
// the result is not wanted.
CXlsxSheetWriter::~CXlsxSheetWriter()
{
    if (m_impl->workbook) {
        // Never finished: the partial file is dropped with the temporary name.
        workbook_close(m_impl->workbook);
        m_impl->workbook = nullptr;
    }
}

bool CXlsxSheetWriter::WriteCell(int64_t row, int64_t column, QStringView text,
                                 const ywx::XVariant* typed)
{
    CImpl& d = *m_impl;
    if (d.failed) {
        return false;
    }
    lxw_error result = LXW_NO_ERROR;
    // A cell outside the sheet's limits is an error that ends the export, not a cell to leave out.
    if (row < 0 || row >= LXW_ROW_MAX || column < 0 || column >= LXW_COL_MAX) {
        result = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    } else if (!text.isEmpty() || (typed && typed->Kind() != ywx::kVarEmpty)) {
        const auto r = static_cast<lxw_row_t>(row);
        const auto c = static_cast<lxw_col_t>(column);
        const int kind = d.plan.FormatOf(row, column);
        lxw_format* format = d.Format(kind);
        double number = 0;
        bool isNumber = false;
        // In a text column even a typed number is written as its text, so the cell shows exactly
        // what the table shows. Elsewhere a typed amount, number or date goes in as a number, and
        // any other text is tried with ReadPlainNumber.
        if (kind != CSheetFormatPlan::kFormatText) {
            if (typed && typed->Kind() == ywx::kVarAmount) {
                number = static_cast<double>(typed->GetAmount()) / kMoneyScale;
                isNumber = true;
            } else if (typed && typed->Kind() == ywx::kVarNumber) {
                number = typed->GetDouble();
                isNumber = true;
            } else if (typed && typed->Kind() == ywx::kVarDate) {
                number = typed->GetDouble();
                isNumber = true;
                // A date needs a date format to read as one, whatever its column says.
                if (d.dateFormatObj) {
                    format = d.dateFormatObj;
                }
            } else {
                isNumber = ReadPlainNumber(text, number);
            }
        }
        if (isNumber) {
            result = worksheet_write_number(d.sheet, r, c, number, format);
        } else {
            QStringView kept = text.left(kMaxCellChars);
            // The limit counts UTF-16 units and may fall inside a surrogate pair. The lone first
            // half is dropped, which leaves 32766 units.
            if (kept.size() < text.size() && kept.back().isHighSurrogate()) {
                kept.chop(1);
            }
            result = worksheet_write_string(d.sheet, r, c, kept.toUtf8().constData(), format);
        }
        if (result == LXW_NO_ERROR && d.fit) {
            if (static_cast<size_t>(column) >= d.widths.size()) {
                d.widths.resize(static_cast<size_t>(column) + 1, 0);
            }
            uint16_t& width = d.widths[static_cast<size_t>(column)];
            // Measures the table's text even where a number was written. The limit of 32767 also
            // keeps the length within 16 bits.
            width = static_cast<uint16_t>(
                std::max<qsizetype>(width, std::min<qsizetype>(text.size(), kMaxCellChars)));
        }
        d.columnCount = std::max(d.columnCount, column + 1);
    }
    if (result != LXW_NO_ERROR) {
        d.failed = true;
        m_error.code = static_cast<uint32_t>(result);
        m_error.meaning = ErrorText(result);
        return false;
    }
    return true;
}

bool CXlsxSheetWriter::WriteTableText(QStringView text, const std::vector<TableCellInfo>* cells)
{
    size_t next = 0;
    const size_t count = cells ? cells->size() : 0;
    const bool header = count > 0 && (*cells)[0].rowKind >= 0;
    // Heading records come first and have served the format plan already; next stops at the first
    // data record.
    while (next < count && (*cells)[next].rowKind >= 0) {
        ++next;
    }
    // The typed value of a data cell, when the next record is that cell's.
    auto typedValue = [&](int64_t row, int64_t column) -> const ywx::XVariant* {
        if (next >= count || (header && row == 0)) {
            return nullptr;
        }
        const TableCellInfo& info = (*cells)[next];
        // A record is used up only by a cell in its own column. With records for columns 0 and 2,
        // the cell in column 1 gets none and the record for column 2 waits. The records must
        // therefore follow the order of the cells in the text.
        if (info.column != column) {
            return nullptr;
        }
        ++next;
        return &info.value;
    };
    int64_t row = 0;
    int64_t column = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Runs one step past the end so that the last cell is written without a separator after it.
    // The text "a", tab, "b", CR LF, "c" gives a and b in row 0 and c in row 1.
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n;
        const QChar c = end ? QChar() : text[i];
        if (!end && c != u'\t' && c != u'\r' && c != u'\n') {
            continue;
        }
        // Text after the last line break is a row of its own; an empty one is not.
        if (!(end && column == 0 && start == n)) {
            if (!WriteCell(row, column, text.mid(start, i - start), typedValue(row, column))) {
                return false;
            }
        }
        if (c == u'\t') {
            ++column;
        } else if (!end) {
            // Skips the line feed of a CR LF pair, which would otherwise count as another, empty
            // row. A lone CR or LF ends a row as well.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
                ++i;
            }
            ++row;
            column = 0;
        }
        start = i + 1;
    }
    return true;
}

bool CXlsxSheetWriter::Close()
{
    CImpl& d = *m_impl;
    if (!d.workbook) {
        return false;
    }
    // The widths are known only once all cells are in, so the columns are set here. A text of 12
    // characters gives a width of 13, one of 300 the maximum of 255. Without fitting, only columns
    // with a format are set, at the default width.
    if (!d.failed) {
        const int64_t columns = std::max<int64_t>(d.columnCount, 0);
        for (int64_t c = 0; c < columns; ++c) {
            lxw_format* format = d.Format(d.plan.ColumnFormat(c));
            const uint16_t chars =
                static_cast<size_t>(c) < d.widths.size() ? d.widths[static_cast<size_t>(c)] : 0;
            if (!format && chars == 0) {
                continue;
            }
            const double width =
                d.fit && chars > 0 ? std::min(kMaxColumnWidth, chars + 1.0) : LXW_DEF_COL_WIDTH;
            const auto col = static_cast<lxw_col_t>(c);
            worksheet_set_column(d.sheet, col, col, width, format);
        }
    }
    // Runs after a failure too, because it frees the workbook. The pointer is cleared at once so
    // that neither the destructor nor a second Close closes it again.
    const lxw_error result = workbook_close(d.workbook);
    d.workbook = nullptr;
    if (d.failed) {
        return false;
    }
    if (result != LXW_NO_ERROR) {
        d.failed = true;
        m_error.code = static_cast<uint32_t>(result);
        m_error.meaning = ErrorText(result);
        return false;
    }
    // The temporary name was made private; the workbook itself is an ordinary document.
    d.temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code renamed;
    // std::filesystem::rename replaces an existing file, which QFile::rename refuses to do. Both
    // names are in the same directory, so the file is not copied between file systems.
    std::filesystem::rename(QFile::encodeName(d.temp.fileName()).toStdString(),
                            QFile::encodeName(d.path).toStdString(), renamed);
    if (renamed) {
        d.failed = true;
        m_error.code = LXW_ERROR_CREATING_XLSX_FILE;
        m_error.meaning = ErrorText(LXW_ERROR_CREATING_XLSX_FILE);
        return false;
    }
    return true;
}

}  // namespace nmExport
