/*
 * Turns a list of positions into tab-separated text, one line per position, and packs the export
 * settings into bytes and back. ExportTableText settles the columns first, then collects each
 * position's values, has ExportCellText format them and lets a TableRowBuilder join them into a
 * line. The builder puts a marker character around cells that need quoting, and EscapeExportCell
 * later turns those markers into quotes, drops them or leaves them, depending on the export type.
 * Pack and Unpack share no table of fields, so their reads and writes must stay in the same order.
 */
#include "print/export/CCopyTableInfo.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "platform/locale/SystemLocale.h"
#include "print/LinkTests.h"
#include "styles/CMoneyStyle.h"
#include "styles/FieldTypeWord.h"
#include "styles/IPUPicture.h"
#include "util/StringTable.h"
#include "util/XLocaleInfo.h"
#include "view/FieldValueCompare.h"

namespace {

// Cell text for a picture that is neither a path nor a URL.
constexpr int kStrEmbedded = 3037;
constexpr int kStrReportsTo = 12168;
constexpr int kLocaleListSeparator = 0x0C;

// Pack writes this number first, and Unpack reads one block for each of the levels 1, 2 and 3 it
// reaches. A new field belongs behind the existing ones, under a higher number, so that bytes
// packed earlier stay readable.
constexpr int32_t kPackedFormVersion = 3;

// Gives an empty name for a null field or one without a definition, so a search for an empty name
// would match such fields. GetManagerFieldText rejects an empty relationship field before it
// searches.
QString DefinitionName(ywx::XChField* field)
{
    ywx::XPtr<ywx::XChFieldDef> definition;
    QString name;
    if (field && field->GetFieldDef(definition) && definition) {
        definition->GetDisplayName(name);
    }
    return name;
}

// The first value of the position whose definition has the name.
ywx::XPtr<ywx::XChField> FindValueByName(ywx::XChPosition* position, const QString& name)
{
    ywx::XPtr<ywx::XIterator> fields;
    position->GetFieldFormats(fields);
    ywx::XPtr<ywx::XObj> next;
    while (fields && fields->Next(next)) {
        auto field = ywx::XPtr<ywx::XChField>::Cast(next.Get());
        // Empties the holder that the following Next call fills again; the value found is kept in
        // its own pointer.
        next.ResetObjectPtr();
        if (HoldsExportValue(field.Get()) && DefinitionName(field.Get()) == name) {
            return field;
        }
    }
    return {};
}

// Line breaks and tabs would break the table's rows and cells; the marker character is the
// builder's own.
QString HarmlessCellText(QString text)
{
    // EscapeExportCell flips its quote state at each marker, so one left over from the user's text
    // would shift the quoting of everything behind it.
    text.remove(QChar(kExportCellMarker));
    // The pair goes before the single characters, so that "a\r\nb" becomes "a b" with one space
    // and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// ---- packed form ----

class CPackWriter {
public:
    // Counts the bytes whether or not they fit, which lets a caller measure with a null buffer
    // first and then pack into one of the right size.
    CPackWriter(uint8_t* buffer, size_t size) : m_buffer(buffer), m_size(size) {}
    void Bytes(const void* data, size_t count)
    {
        // A piece that does not fit is left out whole, but the count still moves past the end.
        // Later pieces then fail the test too, so the buffer holds an unbroken beginning of the
        // packed form, without gaps.
        if (m_buffer && m_used + count <= m_size) {
            std::memcpy(m_buffer + m_used, data, count);
        }
        m_used += count;
    }
    void Int(int32_t value)
    {
        // Shifts the value as unsigned and stores the lowest byte first, whatever the machine's
        // own byte order: 258 becomes 02 01 00 00.
        const uint32_t v = static_cast<uint32_t>(value);
        const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        Bytes(bytes, 4);
    }
    void Byte(uint8_t value) { Bytes(&value, 1); }
    // Writes each UTF-16 unit low byte first and then a 16-bit zero, with no length in front. "AB"
    // takes six bytes: 41 00 42 00 00 00.
    void String(const QString& text)
    {
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            const uint8_t bytes[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
            Bytes(bytes, 2);
        }
        const uint8_t zero[2] = {0, 0};
        Bytes(zero, 2);
    }
    size_t Used() const { return m_used; }

private:
    uint8_t* m_buffer;
    size_t m_size;
    size_t m_used = 0;
};

// Reads what CPackWriter wrote. The position never passes the size, so the unsigned subtractions
// in the checks cannot wrap, and a failed read leaves the position where it was. A null buffer
// counts as empty, which makes each read fail.
class CPackReader {
public:
    CPackReader(const uint8_t* buffer, size_t size) : m_buffer(buffer), m_size(buffer ? size : 0) {}
    bool Int(int32_t& out)
    {
        if (m_size - m_used < 4) {
            return false;
        }
        const uint8_t* b = m_buffer + m_used;
        out = static_cast<int32_t>(
            static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
            (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
        m_used += 4;
        return true;
    }
    bool Byte(uint8_t& out)
    {
        if (m_size - m_used < 1) {
            return false;
        }
        out = m_buffer[m_used++];
        return true;
    }
    // A string ends at its 16-bit zero; one that runs past the bytes is not read.
    bool String(QString& out)
    {
        // The result is empty after a failure, not left at its previous text.
        out.clear();
        // Looks for the terminator first and moves the position only once it is found. With an odd
        // number of bytes left, the last one is never read as half a unit.
        for (size_t at = m_used; m_size - at >= 2; at += 2) {
            const char16_t unit = static_cast<char16_t>(m_buffer[at] | (m_buffer[at + 1] << 8));
            if (unit == 0) {
                QString text;
                text.reserve(static_cast<qsizetype>((at - m_used) / 2));
                for (size_t i = m_used; i < at; i += 2) {
                    text.append(QChar(static_cast<char16_t>(m_buffer[i] | (m_buffer[i + 1] << 8))));
                }
                out = std::move(text);
                m_used = at + 2;
                return true;
            }
        }
        return false;
    }
    size_t Remaining() const { return m_size - m_used; }
    size_t Used() const { return m_used; }

private:
    const uint8_t* m_buffer;
    size_t m_size;
    size_t m_used = 0;
};

}  // namespace

// ---- settings ----

CCopyTableInfo::CCopyTableInfo(ywx::XProject* project) : CSortInfoExt(project) {}

// The same lookup for callers that need just the text and not which manager supplied it.
bool CCopyTableInfo::GetManagerKeyText(ywx::XChPosition* position, QString& out) const
{
    return GetManagerFieldText(out, position, nullptr);
}

// Finds the text of the relationship field on the position's manager. When it returns false the
// text is empty and the manager argument is untouched. True means that a value was found, and the
// manager, if asked for, is the one holding it.
bool CCopyTableInfo::GetManagerFieldText(QString& text, ywx::XChPosition* position,
                                         ywx::XPtr<ywx::XChPosition>* manager) const
{
    text.clear();
    if (!position || m_relationshipField.isEmpty()) {
        return false;
    }
    ywx::XPtr<ywx::XChPosition> superior;
    const int32_t kind = position->GetManager(&superior);
    if (kind < 0 || !superior) {
        return false;
    }
    std::vector<ywx::XPtr<ywx::XChPosition>> managers;
    if (kind == ywx::kLinkCoBox) {
        // Reached through a co-manager box: the managers are the co-managers beside it.
        ywx::XPtr<ywx::XChPosition> group;
        // If the group cannot be reached, the list of managers stays empty and the lookup ends in
        // false.
        if (superior->GetParent(&group) >= 0 && group) {
            ywx::XPtr<ywx::XIterator> members;
            group->GetChildren(members);
            ywx::XPtr<ywx::XObj> next;
            while (members && members->Next(next)) {
                auto member = ywx::XPtr<ywx::XChPosition>::Cast(next.Get());
                next.ResetObjectPtr();
                // Members that are co-manager boxes themselves are passed over, since they lead to
                // managers and are not candidates here.
                if (member && member->GetLinkKind() != ywx::kLinkCoBox) {
                    managers.push_back(std::move(member));
                }
            }
        }
    } else {
        managers.push_back(superior);
    }
    // The first manager with a value for the field wins, so among co-managers the order in which
    // the group lists its children decides.
    for (const auto& candidate : managers) {
        ywx::XPtr<ywx::XChField> value = FindValueByName(candidate.Get(), m_relationshipField);
        if (value) {
            ywx::FieldValueSortText(text, value.Get());
            if (manager) {
                *manager = candidate;
            }
            return true;
        }
    }
    return false;
}

// Returns the bytes the whole form needs, even when that is more than the buffer holds. A result
// above the given size means that the buffer has only the beginning.
size_t CCopyTableInfo::Pack(uint8_t* buffer, size_t size) const
{
    CPackWriter out(buffer, size);
    out.Int(kPackedFormVersion);
    out.Int(m_exportType);
    out.Int(m_idMode);
    out.Byte(m_headers ? 1 : 0);
    out.Int(static_cast<int32_t>(m_exportedFields.size()));
    for (const QString& name : m_exportedFields) {
        out.String(name);
    }
    out.String(m_relationshipField);
    out.Int(m_dialogMode);
    // The number of keys goes in front of them, so Unpack takes it from the bytes and does not
    // assume its own.
    out.Int(kKeyCount);
    for (int i = 0; i < kKeyCount; ++i) {
        out.String(m_keys[i]);
    }
    // The flags follow as a block after all key names, not paired with them; Unpack runs the same
    // two loops.
    for (int i = 0; i < kKeyCount; ++i) {
        out.Byte(m_ascending[i] ? 1 : 0);
    }
    // A setting of its own, apart from the form version at the front, which is always the current
    // constant.
    out.Int(m_packedVersion);
    return out.Used();
}

// Stores each setting as soon as it is read. If the bytes end early, the settings read so far keep
// their new values and the later ones keep what they had. The result is the number of bytes used
// and gives no separate sign of failure.
size_t CCopyTableInfo::Unpack(const uint8_t* buffer, size_t size)
{
    CPackReader in(buffer, size);
    int32_t version = -1;
    if (!in.Int(version)) {
        // Without a readable version each block below is skipped and the result is 0.
        version = -1;
    }
    if (version >= 1) {
        int32_t value = 0;
        uint8_t byte = 0;
        int32_t count = 0;
        if (!in.Int(value)) {
            return in.Used();
        }
        m_exportType = value;
        if (!in.Int(value)) {
            return in.Used();
        }
        m_idMode = value;
        if (!in.Byte(byte)) {
            return in.Used();
        }
        m_headers = byte != 0;
        // Every name takes at least its terminator: a count the bytes cannot hold is damage.
        if (!in.Int(count) || count < 0 || static_cast<size_t>(count) > in.Remaining() / 2) {
            return in.Used();
        }
        // The count was checked against the bytes left, two per name at least. With 9 bytes left,
        // for example, 4 names could fit and a count of 5 is refused before this loop.
        for (int32_t i = 0; i < count; ++i) {
            QString name;
            if (!in.String(name)) {
                return in.Used();
            }
            m_exportedFields.append(name);
        }
        QString text;
        if (!in.String(text)) {
            return in.Used();
        }
        m_relationshipField = text;
        if (!in.Int(value)) {
            return in.Used();
        }
        m_dialogMode = value;
    }
    if (version >= 2) {
        int32_t count = 0;
        if (!in.Int(count)) {
            return in.Used();
        }
        // Keeps the index inside the key arrays and makes a negative count mean no keys.
        count = std::clamp(count, 0, static_cast<int32_t>(kKeyCount));
        for (int32_t i = 0; i < count; ++i) {
            QString name;
            if (!in.String(name)) {
                return in.Used();
            }
            m_keys[static_cast<size_t>(i)] = name;
        }
        for (int32_t i = 0; i < count; ++i) {
            uint8_t byte = 0;
            if (!in.Byte(byte)) {
                return in.Used();
            }
            // Only a byte of exactly 1 sets this flag, while any nonzero byte sets the header flag
            // above. Pack writes nothing but 0 and 1 for either.
            m_ascending[static_cast<size_t>(i)] = byte == 1;
        }
    }
    if (version >= 3) {
        int32_t value = 0;
        if (in.Int(value)) {
            m_packedVersion = value;
        }
    }
    return in.Used();
}

// ---- rows ----

TableRowBuilder::TableRowBuilder()
{
    // Takes the first character of the system's list separator, or a comma if there is none. Join
    // uses it to tell which cells need markers; the cells themselves are always parted by tabs.
    const QString list = qvplatform::SystemLocaleString(kLocaleListSeparator);
    m_separator = list.isEmpty() ? QLatin1Char(',') : list.at(0);
}

// Returns the zero-based column of the new cell, which callers hand on to NoteCell so that text
// and cell information refer to the same place.
int TableRowBuilder::AddCell(const QString& text)
{
    m_cells.append(HarmlessCellText(text));
    return static_cast<int>(m_cells.size()) - 1;
}

int TableRowBuilder::AddResCell(int stringId)
{
    return AddCell(ywx::LoadResString(stringId));
}

// Does nothing unless a list was attached, so callers can report their cells without checking.
void TableRowBuilder::NoteCell(int rowKind, int column, int valueType, const ywx::XVariant& value)
{
    if (m_infos) {
        m_infos->push_back(TableCellInfo{rowKind, column, valueType, value});
    }
}

// With a comma as separator, the cells "a,b" and "c" become marker, a,b, marker, tab, c. A cell
// with a quote is marked as well, because EscapeExportCell doubles quotes only between markers.
QString TableRowBuilder::Join() const
{
    QString out;
    for (const QString& cell : m_cells) {
        const bool marked = cell.contains(m_separator) || cell.contains(QLatin1Char('"'));
        if (marked) {
            out += QChar(kExportCellMarker);
        }
        out += cell;
        if (marked) {
            out += QChar(kExportCellMarker);
        }
        out += QLatin1Char('\t');
    }
    // Removes the tab behind the last cell. A single empty cell therefore gives an empty line,
    // while two empty cells give one tab; ExportTableText relies on this difference when it drops
    // rows.
    if (!out.isEmpty()) {
        out.chop(1);
    }
    return out;
}

// ---- table ----

QString ExportCellText(ywx::XChField* value, ywx::XLocaleInfo* formatter, ywx::XVariant* typedValue)
{
    QString text;
    if (!value) {
        return text;
    }
    ywx::XVariant raw;
    // Money, number and date give text only when the stored value has the matching kind and a
    // formatter exists; otherwise the cell stays empty. The typed value is passed out only
    // together with such text, so the two never disagree.
    switch (value->GetBaseType()) {
        case ywx::kValueKindMoney: {
            ywx::XPtr<ywx::XChFieldDef> definition;
            ywx::CMoneyStyle style(0);
            // Money also needs the style from its definition; without one, no amount is shown.
            if (ywx::ReadFieldValue(value, raw) && raw.Kind() == ywx::kVarAmount && formatter &&
                value->GetFieldDef(definition) && definition && definition->GetMoneyStyle(style)) {
                formatter->FormatMoney(text, raw.GetAmount(), &style);
                if (typedValue) {
                    *typedValue = raw;
                }
            }
            break;
        }
        case ywx::kValueKindNumber:
            if (ywx::ReadFieldValue(value, raw) && raw.Kind() == ywx::kVarNumber && formatter) {
                formatter->FormatAmount(text, raw.GetDouble(), nullptr);
                if (typedValue) {
                    *typedValue = raw;
                }
            }
            break;
        case ywx::kValueKindPicture: {
            ywx::XPtr<ywxpu::IPUPicture> picture;
            if (ywx::GetLinkedPicture(value, picture) && picture) {
                const int32_t kind = picture->GetKind();
                if (kind == ywxpu::IPUPicture::kKindPath || kind == ywxpu::IPUPicture::kKindUrl) {
                    if (ywx::CDataUnknown* data = picture->AsDataObject()) {
                        data->GetDisplayName(text);
                    }
                } else {
                    text = ywx::LoadResString(kStrEmbedded);
                }
            }
            break;
        }
        case ywx::kValueKindDate:
            // A date of zero counts as no date and leaves the cell empty.
            if (ywx::ReadFieldValue(value, raw) && raw.Kind() == ywx::kVarDate &&
                raw.GetDouble() != 0 && formatter) {
                formatter->FormatDate(text, raw.GetDouble(), QString());
                if (typedValue) {
                    *typedValue = raw;
                }
            }
            break;
        default:
            ywx::GetLinkedValueText(value, text, true);
            break;
    }
    // Cleaned before the link is looked at, so the comparison below is between two cleaned texts.
    text = HarmlessCellText(text);
    // Adds the link behind a colon: "Ann" with the link "ann-page" gives "Ann:ann-page". An empty
    // text is replaced by the link, and a link equal to the text is not repeated.
    if (ywx::HasKind32Value(value)) {
        ywx::XVariant address;
        if (ywx::GetValueLinkAddress(value, address) && address.Kind() == ywx::kVarText) {
            const QString link = HarmlessCellText(address.Text());
            if (!link.isEmpty() && link != text) {
                text = text.isEmpty() ? link : text + QLatin1Char(':') + link;
            }
        }
    }
    return text;
}

// Gives the place counted from 1, or -1 if the position is null or not listed. Positions are
// compared by id, not by pointer, and null entries are counted: in A, null, B the place of B is 3.
int FindPositionOrdinal(const ywx::CXPositionList& positions, ywx::XChPosition* position)
{
    if (!position) {
        return -1;
    }
    const int32_t id = position->GetId();
    int ordinal = 0;
    for (ywx::XChPosition* entry : positions) {
        ++ordinal;
        if (entry && entry->GetId() == id) {
            return ordinal;
        }
    }
    return -1;
}

// Appends to the text without clearing it, but always empties the cell information first, even
// when there are no positions and nothing else happens. The header line is written even if no data
// row survives.
void ExportTableText(const CCopyTableInfo& settings, QString& text,
                     const ywx::CXPositionList* positions, std::vector<TableCellInfo>* infos)
{
    if (infos) {
        infos->clear();
    }
    if (!positions || positions->IsEmpty()) {
        return;
    }
    // Without a relationship field neither kind of manager column appears. With one, the id mode
    // selects either two generated number columns or one text column.
    const bool relationship = !settings.m_relationshipField.isEmpty();
    const bool generated = relationship && settings.m_idMode == CCopyTableInfo::kIdModeGenerated;
    const bool fieldColumn = relationship && settings.m_idMode == CCopyTableInfo::kIdModeField;
    const QString reportsTo = ywx::LoadResString(kStrReportsTo);
    // Headings that the table adds itself. An exported field of the same name is left out so that
    // the heading does not appear twice; with headers off nothing is reserved and such a field
    // keeps its column.
    QStringList reserved;
    if (settings.m_headers && relationship) {
        if (generated) {
            reserved << QString::fromUtf16(kPositionIdColumn)
                     << QString::fromUtf16(kReportsToColumn);
        } else if (fieldColumn) {
            reserved << reportsTo;
        }
    }
    // The exported columns, and for each field name the columns it fills.
    QStringList columns;
    for (const QString& name : settings.m_exportedFields) {
        if (!name.isEmpty() && !reserved.contains(name)) {
            columns.append(name);
        }
    }
    // A name may be exported more than once: the columns Name, Title, Name give Name the places 0
    // and 2, and both get the value.
    QHash<QString, std::vector<int>> columnsOfName;
    for (int c = 0; c < columns.size(); ++c) {
        columnsOfName[columns[c]].push_back(c);
    }

    TableRowBuilder row;
    if (settings.m_headers) {
        row.AttachCellInfos(infos);
        auto header = [&row](const QString& name) {
            row.NoteCell(TableCellInfo::kHeaderRow, row.AddCell(name), TableCellInfo::kText);
        };
        // The generated columns come before the fields and the manager text comes after them. The
        // data rows below must keep this order, or the values end up under the wrong headings.
        if (generated) {
            header(QString::fromUtf16(kPositionIdColumn));
            header(QString::fromUtf16(kReportsToColumn));
        }
        for (const QString& name : columns) {
            header(name);
        }
        if (fieldColumn) {
            header(reportsTo);
        }
        text += row.Join();
        text += QStringLiteral("\r\n");
    }

    // Information on data cells is gathered apart from the header's, so that a dropped row can be
    // taken back by shrinking this list. It joins the caller's list at the end.
    std::vector<TableCellInfo> dataInfos;
    row.AttachCellInfos(infos ? &dataInfos : nullptr);
    // Generated numbers: each position id's first place in the list.
    std::unordered_map<int32_t, int> ordinalOfId;
    // Null entries are counted here just as in the row loop, so a manager's number equals the one
    // in its own row. For the ids 7, 9, 7 the id 7 keeps place 1, though its second row is
    // numbered 3.
    if (generated) {
        int ordinal = 0;
        for (ywx::XChPosition* position : *positions) {
            ++ordinal;
            if (position) {
                ordinalOfId.emplace(position->GetId(), ordinal);
            }
        }
    }
    // Stays null when the settings have no project or the project offers no services; money,
    // number and date cells are then empty.
    ywx::XLocaleInfo* formatter = nullptr;
    if (ywx::XProject* project = settings.GetProject()) {
        if (ywx::XIFHolder* services = project->GetApplicationServices()) {
            formatter = services->GetLocaleInfoIf();
        }
    }
    // The columns a definition fills, found once per definition.
    std::unordered_map<ywx::XChFieldDef*, const std::vector<int>*> columnsOfDefinition;
    // Stands for definitions that fill no column, so that they are remembered too and their names
    // are not looked up again. The map keeps pointers into columnsOfName, which must therefore not
    // change once the rows begin.
    static const std::vector<int> kNoColumns;
    std::vector<ywx::XPtr<ywx::XChField>> cells(static_cast<size_t>(columns.size()));
    int ordinal = 0;
    for (ywx::XChPosition* position : *positions) {
        ++ordinal;
        // The entry gives no row but has used up its number, so the generated numbers can have
        // gaps.
        if (!position) {
            continue;
        }
        row.Clear();
        const size_t infosBefore = dataInfos.size();
        if (generated) {
            int column = row.AddCell(QString::number(ordinal));
            row.NoteCell(TableCellInfo::kDataRow, column, TableCellInfo::kGenerated);
            QString managerText;
            ywx::XPtr<ywx::XChPosition> manager;
            QString managerCell;
            // The cell stays empty if no manager has a value for the relationship field, and shows
            // -1 if the manager found is not among the exported positions.
            if (settings.GetManagerFieldText(managerText, position, &manager) && manager) {
                const auto found = ordinalOfId.find(manager->GetId());
                managerCell = QString::number(found == ordinalOfId.end() ? -1 : found->second);
            }
            column = row.AddCell(managerCell);
            row.NoteCell(TableCellInfo::kDataRow, column, TableCellInfo::kGenerated);
        }
        // One walk over the position's values fills every column it has a value for.
        std::fill(cells.begin(), cells.end(), ywx::XPtr<ywx::XChField>());
        ywx::XPtr<ywx::XIterator> fields;
        position->GetFieldFormats(fields);
        ywx::XPtr<ywx::XObj> next;
        while (fields && fields->Next(next)) {
            auto field = ywx::XPtr<ywx::XChField>::Cast(next.Get());
            next.ResetObjectPtr();
            ywx::XPtr<ywx::XChFieldDef> definition;
            if (!HoldsExportValue(field.Get()) || !field->GetFieldDef(definition) || !definition) {
                continue;
            }
            auto known = columnsOfDefinition.find(definition.Get());
            if (known == columnsOfDefinition.end()) {
                QString name;
                definition->GetDisplayName(name);
                const auto byName = columnsOfName.constFind(name);
                known = columnsOfDefinition
                            .emplace(definition.Get(),
                                     byName == columnsOfName.constEnd() ? &kNoColumns : &*byName)
                            .first;
            }
            // The first value wins: when a position has several for the same name, the later ones
            // do not replace it.
            for (int c : *known->second) {
                if (!cells[static_cast<size_t>(c)]) {
                    cells[static_cast<size_t>(c)] = field;
                }
            }
        }
        for (const auto& field : cells) {
            ywx::XVariant typed;
            const int column =
                row.AddCell(field ? ExportCellText(field.Get(), formatter, &typed) : QString());
            // A column without a value still gets a cell, noted as text with no typed value, so
            // the columns of all rows line up.
            const int type = field ? field->GetBaseType() : TableCellInfo::kText;
            row.NoteCell(TableCellInfo::kDataRow, column, type, typed);
        }
        if (fieldColumn) {
            QString managerText;
            // The result can be ignored because a failed lookup leaves the text empty, and the
            // cell is needed either way.
            settings.GetManagerFieldText(managerText, position, nullptr);
            row.NoteCell(TableCellInfo::kDataRow, row.AddCell(managerText), TableCellInfo::kText);
        }
        const QString joined = row.Join();
        // Happens only when the row has no cells or a single empty one. Several empty cells still
        // leave tabs and keep the row, and generated rows always contain their number. The cell
        // information noted for the dropped row goes with it.
        if (joined.isEmpty()) {
            dataInfos.resize(infosBefore);
            continue;
        }
        text += joined;
        text += QStringLiteral("\r\n");
    }
    if (infos) {
        infos->insert(infos->end(), dataInfos.begin(), dataInfos.end());
    }
}

// Settles the markers that Join left. The file type keeps the text as it is, markers included, the
// comma-separated type turns them into quotes, and other types just lose them. Tabs and line ends
// are untouched.
void EscapeExportCell(QString& text, int exportType)
{
    if (exportType == CCopyTableInfo::kTypeFile) {
        return;
    }
    if (exportType != CCopyTableInfo::kTypeCommaSeparated) {
        text.remove(QChar(kExportCellMarker));
        return;
    }
    QString out;
    out.reserve(text.size());
    bool quoted = false;
    for (const QChar c : text) {
        // Markers come in pairs, so each one switches between inside and outside a quoted cell.
        // Marker, a"b, marker becomes "a""b", with the inner quote doubled.
        if (c == QChar(kExportCellMarker)) {
            quoted = !quoted;
            out += QLatin1Char('"');
        } else if (quoted && c == QLatin1Char('"')) {
            out += QStringLiteral("\"\"");
        } else {
            out += c;
        }
    }
    text = std::move(out);
}
