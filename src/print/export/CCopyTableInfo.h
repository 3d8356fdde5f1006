#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/XVariant.h"
#include "print/export/CSortInfo.h"

namespace ywx {
class XChField;
class XChPosition;
class XLocaleInfo;
}  // namespace ywx

// One cell of an export table, in the order of the text: its row kind, its column within the
// row and the type of the value it came from. The typed value rides along in memory for the
// spreadsheet writer; it is empty for header and generated cells.
struct TableCellInfo {
    enum ERowKind : int { kHeaderRow = 0, kDataRow = -1 };
    enum EValueType : int {
        kGenerated = 0,  // the two generated number columns
        kText = 1,       // header cells, the relationship column, text values
        kMoney = 3,
        kNumber = 4,
        kPicture = 5,
        kDate = 6,
    };

    int rowKind = kDataRow;
    int column = 0;
    int valueType = kText;
    ywx::XVariant value;
};

// The settings of one data export.
class CCopyTableInfo : public CSortInfoExt {
public:
    // Where the text goes.
    enum EExportType : int {
        kTypeNotChosen = -1,
        kTypeClipboard = 0,
        kTypeFile = 1,
        kTypeSpreadsheet = 2,
        kTypeWordProcessor = 3,
        kTypeCommaSeparated = 4,
        kTypeTabSeparated = 5,
    };
    // The form of the reporting columns.
    enum EIdMode : int {
        kIdModeField = 0,      // the manager's value of the relationship field
        kIdModeGenerated = 1,  // generated position numbers
    };
    enum EDialogMode : int {
        kDialogNormal = 0,
        kDialogSilent = 1,    // every available field, no dialog shown
        kDialogPushData = 2,  // scope and target fixed
    };

    explicit CCopyTableInfo(ywx::XProject* project);

    // The manager's text of the relationship field: the superior, or with co-managers the
    // first of them, in group order, that holds the field. False when none does.
    bool GetManagerFieldText(QString& text, ywx::XChPosition* position,
                             ywx::XPtr<ywx::XChPosition>* manager = nullptr) const;

    // The packed form: Pack answers the bytes the form needs and writes only what fits (a
    // null buffer measures); Unpack reads within the bytes given and answers the bytes read.
    size_t Pack(uint8_t* buffer, size_t size) const;
    size_t Unpack(const uint8_t* buffer, size_t size);

    int m_exportType = kTypeNotChosen;
    int m_idMode = kIdModeField;
    int m_packedVersion = 1;
    bool m_headers = true;
    QStringList m_exportedFields;
    QString m_relationshipField;
    int m_dialogMode = kDialogNormal;

protected:
    bool GetManagerKeyText(ywx::XChPosition* position, QString& out) const override;
};

// The cells of one row of an export table.
class TableRowBuilder {
public:
    // The separator from the user's list separator.
    TableRowBuilder();
    explicit TableRowBuilder(QChar separator) : m_separator(separator) {}

    void AttachCellInfos(std::vector<TableCellInfo>* infos) { m_infos = infos; }
    // Appends a cell (tabs, line breaks and the marker character made harmless) and answers
    // its column.
    int AddCell(const QString& text);
    int AddResCell(int stringId);
    void NoteCell(int rowKind, int column, int valueType, const ywx::XVariant& value = {});
    void Clear() { m_cells.clear(); }
    // The cells joined by tabs; a cell that holds the separator or a quote is wrapped in the
    // marker character.
    QString Join() const;

    QChar Separator() const { return m_separator; }

private:
    QStringList m_cells;
    std::vector<TableCellInfo>* m_infos = nullptr;
    QChar m_separator;
};

// The character that wraps a cell needing quotes until the export type is known.
inline constexpr char16_t kExportCellMarker = u'\x1B';

// The reserved column names of the generated reporting columns.
inline constexpr const char16_t* kPositionIdColumn = u"QV_Position_ID";
inline constexpr const char16_t* kReportsToColumn = u"QV_Reports_To";

// Builds the table text of the positions, in their order, into text (rows end with CR LF);
// with infos, one record per cell. No positions give an empty text and no header.
void ExportTableText(const CCopyTableInfo& settings, QString& text,
                     const ywx::CXPositionList* positions, std::vector<TableCellInfo>* infos);
// Resolves the cell markers for the export type: comma-separated files get quoted cells with
// their quotes doubled, every other target the bare cells; a file of a type not yet chosen
// keeps them.
void EscapeExportCell(QString& text, int exportType);
// The 1-based place of the position (by id) in the list; -1 when it is not there.
int FindPositionOrdinal(const ywx::CXPositionList& positions, ywx::XChPosition* position);
// The text one field value gives in a cell, by the value's type; money, number and date texts
// come from the formatter (none: empty). typedValue receives the value of those three types.
QString ExportCellText(ywx::XChField* value, ywx::XLocaleInfo* formatter,
                       ywx::XVariant* typedValue = nullptr);
