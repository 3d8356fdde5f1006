/*
 * Decides which field definition of a project stands for each numbered standard field.
 * ReadIdentifySource copies what is needed out of the project, and IdentifyFieldsFrom works on
 * that copy and the process-wide name tables without going back to the project. A stored
 * identification settles the result by itself; without one, the Track Changes fields are paired
 * first and the standard fields still open are then searched for by name and value type. Real
 * fields are paired through PairStandardField and its reverse map, so no field stands for two
 * standard fields and the earlier pairing wins. The name tables are built once, and the public
 * name functions call LoadStandardFields before reading them.
 */
#include "print/export/FieldIdentification.h"

#include "core/CProject.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/FormulaChecks.h"
#include "definitions/XChFieldDef.h"
#include "styles/CProjectStyle.h"
#include "styles/CTrackingStyle.h"
#include "styles/FieldTypeWord.h"
#include "undo/CTracking.h"
#include "util/StringTable.h"

#include <QHash>
#include <QStringList>
#include <QtEndian>
#include <mutex>
#include <vector>

namespace nmIdentify {

namespace {

constexpr int kStrStandardFields = 12473;
constexpr int kStrTitle = 7003;
// The project option that names the preferred employee-id field.
constexpr int32_t kOptionEmployeeIdField = 1016;
// The project's answer for its default employee-id field.
constexpr int32_t kDefaultEmployeeIdKind = 2;
// Value types of field definitions, as identification compares them.
constexpr int32_t kTypeNone = 0;
constexpr int32_t kTypeText = 1;
constexpr int32_t kTypePersonName = 2;
constexpr int32_t kTypeMoney = 3;
constexpr int32_t kTypeNumber = 4;
constexpr int32_t kTypePicture = 5;
constexpr int32_t kTypeDate = 6;
constexpr uint32_t kTypeMask = 0xFF;

// The standard names as the program's own language has them. The user-interface list is the
// string table's text, which a translation may replace; the canonical one never changes.
constexpr char kCanonicalStandardFields[] =
    "Name;Job Title;Employee ID;Hire Date;Worker Category;Email Address;Work Phone;"
    "Work Location;Department;Business Unit;Date of Birth;Ethnicity;IsHispanic;Gender;Photo;"
    "Cost Center;FLSA Status;Employee Status;Salary;Salary Grade;Scheduled Hours;"
    "Last Performance Review Date;Performance Rating;Potential Rating;Key Employee;"
    "Job Function;Retirement Band;";

struct CStandardTables {
    // One slot more than there are standard fields, so an index from 1 to 27 is used as it stands;
    // slot 0 stays empty.
    std::vector<QString> indexToName = std::vector<QString>(kStandardFieldCount + 1);
    QHash<QString, int32_t> nameToIndex;
    // The keys are what NormalizeWithTables makes of the user-interface names, so a name has to go
    // through the same steps before it is looked up here.
    QHash<QString, int32_t> normalisedToIndex;
    // User-interface name -> canonical name, only when the two lists differ.
    QHash<QString, QString> translation;
};

// The tables are written only inside the call_once of LoadStandardFields and only read afterwards,
// so a reader that has passed through that function needs no lock.
CStandardTables& Tables()
{
    static CStandardTables tables;
    return tables;
}

// Drops only the blank and the underscore; hyphens and other white space stay. "E-mail_Address"
// becomes "E-MAILADDRESS", which is why IsEmailSpelling lists hyphenated forms.
QString StripAndUpper(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c != u' ' && c != u'_') {
            out += c;
        }
    }
    return out.toUpper();
}

// Expects text that StripAndUpper has already treated. "EMAIL" is not listed because it is already
// the form the others are turned into.
bool IsEmailSpelling(const QString& normalised)
{
    return normalised == QLatin1String("E-MAIL") || normalised == QLatin1String("E-MAILADDRESS") ||
           normalised == QLatin1String("EMAILADDRESS");
}

// The case numbers are positions in the standard list, counted from 1: 4 is "Hire Date", 15
// "Photo", 19 "Salary". Inserting or moving a name in the list means renumbering here. An index
// outside 1 to 27 gives kTypeNone, which only a definition with a low byte of 0 equals.
int32_t ExpectedType(int32_t index)
{
    switch (index) {
        case 4:
        case 11:
        case 22:
            return kTypeDate;
        case 15:
            return kTypePicture;
        case 19:
        case 21:
        case 23:
        case 24:
            return kTypeNumber;
        default:
            return index >= 1 && index <= kStandardFieldCount ? kTypeText : kTypeNone;
    }
}

// Formula fields (bit 16 of the type word) compute their values and never stand for a
// standard field by name.
bool HasBit16(uint32_t flags)
{
    return (flags & static_cast<uint32_t>(ywx::kFormulaFieldBit)) != 0;
}

// NormalizeFieldName over tables that may still be in the making.
void NormalizeWithTables(const CStandardTables& tables, QString& name);

// The identifying fields of Track Changes: name, job title and employee id; -2 while not set.
void ReadTrackingFields(ywx::XProject* project, CIdentifySource& source)
{
    ywx::XPtr<ywx::XChTracking> tracking;
    if (!project->GetTracking(&tracking) || !tracking) {
        return;
    }
    auto* recorder = dynamic_cast<ywx::CTracking*>(tracking.Get());
    // Each mask bit is tested after the call, so a field the style does not carry keeps its -2 in
    // the source instead of taking over a meaningless value.
    ywx::CTrackingStyle style(ywx::CTrackingStyle::kIdentifyingFieldsMask);
    if (!recorder || !recorder->GetTrackingStyle(style)) {
        return;
    }
    if (style.mask & ywx::CTrackingStyle::kMaskFirstIdentifyingField) {
        source.trackingName = style.firstIdentifyingField;
    }
    if (style.mask & ywx::CTrackingStyle::kMaskSecondIdentifyingField) {
        source.trackingTitle = style.secondIdentifyingField;
    }
    if (style.mask & ywx::CTrackingStyle::kMaskThirdIdentifyingField) {
        source.trackingEmployeeId = style.thirdIdentifyingField;
    }
}

struct CFieldEntry {
    const CIdentifyField* field = nullptr;
    QString normalised;
};

}  // namespace

void LoadStandardFields()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CStandardTables& t = Tables();
        const QString shown = ywx::LoadResString(kStrStandardFields);
        const QString canonical = QString::fromLatin1(kCanonicalStandardFields);
        // With identical lists the translation table stays empty, and normalising then depends on
        // the spelling of the name alone.
        const bool translated = shown != canonical;
        const QStringList shownParts = shown.split(QLatin1Char(';'));
        const QStringList canonicalParts = canonical.split(QLatin1Char(';'));
        // The text after the last semicolon is no entry.
        for (qsizetype k = 1; k < shownParts.size(); ++k) {
            const QString& name = shownParts[k - 1];
            if (name.isEmpty()) {
                continue;
            }
            if (k > kStandardFieldCount) {
                break;
            }
            const auto index = static_cast<int32_t>(k);
            t.indexToName[static_cast<size_t>(index)] = name;
            t.nameToIndex.insert(name, index);
            // The translation goes in before the name is normalised below, because
            // NormalizeWithTables looks it up to recognise a translated "Job Title" or "Email
            // Address".
            if (translated && k - 1 < canonicalParts.size() && !canonicalParts[k - 1].isEmpty()) {
                t.translation.insert(name, canonicalParts[k - 1]);
            }
            QString normalised = name;
            // NormalizeFieldName cannot be used here: it calls LoadStandardFields, which would
            // enter the same call_once again while it is still running and never return.
            NormalizeWithTables(t, normalised);
            t.normalisedToIndex.insert(normalised, index);
        }
    });
}

QString GetStandardFieldName(int32_t index)
{
    LoadStandardFields();
    // The range is checked before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (index < 1 || index > kStandardFieldCount) {
        return QString();
    }
    return Tables().indexToName[static_cast<size_t>(index)];
}

// With the English list, "employee_id" is unknown as an exact name but gives 3 when normalised, as
// both it and "Employee ID" become "EMPLOYEEID".
int32_t FindStandardField(const QString& name, bool normalised)
{
    LoadStandardFields();
    const CStandardTables& t = Tables();
    if (normalised) {
        return t.normalisedToIndex.value(GetNormalizedFieldName(name), 0);
    }
    return t.nameToIndex.value(name, 0);
}

void NormalizeFieldName(QString& name)
{
    LoadStandardFields();
    NormalizeWithTables(Tables(), name);
}

namespace {

void NormalizeWithTables(const CStandardTables& tables, QString& name)
{
    // The translation table is keyed by the names exactly as they are shown, so the untouched name
    // is kept for the lookup before it is stripped.
    const QString given = name;
    name = StripAndUpper(name);
    const auto found = tables.translation.constFind(given);
    if (found != tables.translation.constEnd()) {
        // For a translated standard name the canonical name decides, not its own spelling. Only
        // the job title and the e-mail address get a common word; any other translated name keeps
        // its own stripped form.
        const QString canonical = StripAndUpper(*found);
        if (canonical == QLatin1String("JOBTITLE")) {
            name = ywx::LoadResString(kStrTitle);
        } else if (IsEmailSpelling(canonical)) {
            name = QStringLiteral("EMAIL");
        }
    } else if (IsEmailSpelling(name)) {
        name = QStringLiteral("EMAIL");
    }
    // Stripped a second time because the word loaded from the string table may contain blanks or
    // lower-case letters.
    name = StripAndUpper(name);
}

}  // namespace

QString GetNormalizedFieldName(const QString& name)
{
    QString out = name;
    NormalizeFieldName(out);
    return out;
}

bool IsStandardFieldTypeCompatible(int32_t index, ywx::XChFieldDef* definition)
{
    return definition && IsStandardFieldTypeCompatible(index, definition->GetFlags());
}

// Only the low byte of the flags counts. A money field (3) is taken as a number, so it suits
// "Salary" and also a text field such as "Cost Center"; a date (6) suits neither. The leniency
// runs one way: text is not accepted where a number or a date is expected.
bool IsStandardFieldTypeCompatible(int32_t index, uint32_t flags)
{
    int32_t type = static_cast<int32_t>(flags & kTypeMask);
    if (type == kTypePersonName) {
        type = kTypeText;
    } else if (type == kTypeMoney) {
        type = kTypeNumber;
    }
    const int32_t expected = ExpectedType(index);
    return type == expected || (expected == kTypeText && type == kTypeNumber);
}

// Only the field is checked, not the index: an index that already has a field would be overwritten
// and its old reverse entry left behind. Callers therefore make sure that the index is still open.
void PairStandardField(CIdentification& result, CReverseIdentification& reverse, int32_t index,
                       int32_t fieldId)
{
    if (reverse.count(fieldId)) {
        return;
    }
    result[index] = fieldId;
    reverse[fieldId] = index;
}

CIdentifySource ReadIdentifySource(ywx::XProject* project)
{
    CIdentifySource source;
    if (!project) {
        return source;
    }
    ywx::CProjectStyle style(ywx::CProjectStyle::kMaskText100000);
    // Empty stored bytes count as no stored identification, so the automatic one runs instead of
    // giving an empty result.
    if (project->GetProjectStyle(style) && (style.mask & ywx::CProjectStyle::kMaskText100000) &&
        style.text100000.Kind() == ywx::kVarBytes && !style.text100000.Bytes().isEmpty()) {
        source.hasStored = true;
        source.stored = style.text100000.Bytes();
    }
    ReadTrackingFields(project, source);
    // The option can only be read from a CProject; for another kind of project the preferred field
    // stays kNoField.
    if (auto* concrete = dynamic_cast<ywx::CProject*>(project)) {
        concrete->ReadIntOption(kOptionEmployeeIdField, source.employeeIdOption, 0, kNoField);
    }
    source.defaultEmployeeId = project->GetLinkedFieldId(kDefaultEmployeeIdKind);
    ywx::XPtr<ywx::XIterator> it;
    project->GetFieldDefs(&it);
    ywx::XPtr<ywx::XObj> next;
    while (it && it->Next(next)) {
        auto definition = ywx::XPtr<ywx::XChFieldDef>::Cast(next.Get());
        next.ResetObjectPtr();
        if (!definition) {
            continue;
        }
        CIdentifyField field;
        field.id = definition->GetId();
        field.flags = definition->GetFlags();
        definition->GetDisplayName(field.name);
        // The project's order is kept because the searches in IdentifyFieldsFrom take the first
        // field that fits.
        source.fields.push_back(std::move(field));
    }
    return source;
}

void IdentifyFields(ywx::XProject* project, CIdentification& result,
                    const std::set<int32_t>* excluded, int32_t preferredEmployeeId)
{
    result.clear();
    if (!project) {
        return;
    }
    IdentifyFieldsFrom(ReadIdentifySource(project), result, excluded, preferredEmployeeId);
}

void IdentifyFieldsFrom(const CIdentifySource& source, CIdentification& result,
                        const std::set<int32_t>* excluded, int32_t preferredEmployeeId)
{
    result.clear();
    LoadStandardFields();
    CReverseIdentification reverse;
    // The entries and byId point into source.fields, which must stay unchanged until this function
    // returns. Names are normalised once here, as the search below compares them again for each
    // open standard field.
    std::vector<CFieldEntry> fields;
    fields.reserve(source.fields.size());
    QHash<int32_t, const CIdentifyField*> byId;
    for (const CIdentifyField& field : source.fields) {
        fields.push_back(CFieldEntry{&field, GetNormalizedFieldName(field.name)});
        byId.insert(field.id, &field);
    }

    if (source.hasStored) {
        // Whole pairs only: a trailing part of a pair is not read.
        const QByteArray& bytes = source.stored;
        constexpr qsizetype kPairBytes = 8;
        // With 20 stored bytes, two pairs are read and the last 4 bytes are left.
        for (qsizetype at = 0; at + kPairBytes <= bytes.size(); at += kPairBytes) {
            const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
            const int32_t index = qFromLittleEndian<qint32>(p);
            const int32_t fieldId = qFromLittleEndian<qint32>(p + 4);
            // A later pair for an index already paired would leave the reverse map naming a
            // field that no longer stands for anything; the first pair holds.
            if (result.count(index)) {
                continue;
            }
            // An unmapped index gets no reverse entry, so several indexes can be unmapped at once.
            if (fieldId == kUnmappedField) {
                result[index] = kUnmappedField;
                continue;
            }
            const CIdentifyField* field = byId.value(fieldId, nullptr);
            // A pair whose field is gone or no longer has a suitable type is dropped, and its
            // index stays open for a later pair in the bytes.
            if (field && IsStandardFieldTypeCompatible(index, field->flags)) {
                PairStandardField(result, reverse, index, fieldId);
            }
        }
        // Indexes without a stored pair stay unpaired; neither the Track Changes settings nor the
        // names fill them, and the excluded and preferred ids play no part.
        return;
    }

    int32_t name = source.trackingName;
    int32_t title = source.trackingTitle;
    int32_t employee = source.trackingEmployeeId;
    if (preferredEmployeeId == kNoField) {
        preferredEmployeeId = source.employeeIdOption;
    }
    constexpr int32_t kAuto = ywx::CTrackingStyle::kFieldChosenAutomatically;
    int32_t firstRemaining = kNoField;
    int32_t preferredMatch = kNoField;
    bool hasPreferredMatch = false;
    if (name == kAuto || title == kAuto || employee == kAuto) {
        for (const CFieldEntry& entry : fields) {
            const CIdentifyField& field = *entry.field;
            if ((field.flags & kTypeMask) == static_cast<uint32_t>(kTypePicture) ||
                (excluded && excluded->count(field.id))) {
                continue;
            }
            if (firstRemaining == kNoField) {
                firstRemaining = field.id;
            }
            // The whole type word is compared, format included, so a field that merely has the
            // same value type does not match. Once a field is chosen the variable is no longer
            // kAuto, and later matches leave it alone.
            if (field.flags == ywx::kTypeWordPersonName && name == kAuto) {
                name = field.id;
            }
            if (field.flags == ywx::kTypeWordTitle && title == kAuto) {
                title = field.id;
            }
            if (entry.normalised == QLatin1String("EMPLOYEEID") && employee == kAuto) {
                employee = field.id;
            }
            if (field.id == preferredEmployeeId) {
                preferredMatch = field.id;
                hasPreferredMatch = true;
            }
        }
    }
    if (name == kAuto) {
        // Without a person-name field, the first field that is neither a picture nor excluded
        // stands for the name; kNoField remains if there is none.
        name = firstRemaining;
    }
    if (title == kAuto) {
        title = kNoField;
    }
    if (employee == kAuto) {
        // This is reached only when no field considered above normalises to "EMPLOYEEID"; the
        // preferred field then goes before the project's default.
        employee = hasPreferredMatch ? preferredMatch : source.defaultEmployeeId;
    }
    // The order settles conflicts. If field 5 was chosen both as employee id and, as the first
    // remaining field, as the name, the employee id gets it and the name stays open for the search
    // below.
    for (const auto& [index, id] :
         {std::pair{kStandardEmployeeId, employee}, std::pair{kStandardName, name},
          std::pair{kStandardJobTitle, title}}) {
        // Negative values mean that no field was chosen and must not enter the maps as field ids.
        if (id >= 0) {
            PairStandardField(result, reverse, index, id);
        }
    }
    for (int32_t index = 1; index <= kStandardFieldCount; ++index) {
        if (result.count(index)) {
            continue;
        }
        const QString standard = GetStandardFieldName(index);
        if (standard.isEmpty()) {
            continue;
        }
        const QString standardNormalised = GetNormalizedFieldName(standard);
        // Exact names are tried over all fields before normalised ones. With "work phone" (id 8)
        // ahead of "Work Phone" (id 12), both text, the English standard name takes 12.
        for (const bool normalisedPass : {false, true}) {
            for (const CFieldEntry& entry : fields) {
                const CIdentifyField& field = *entry.field;
                if (HasBit16(field.flags)) {
                    continue;
                }
                const bool same = normalisedPass ? entry.normalised == standardNormalised
                                                 : field.name == standard;
                if (same && IsStandardFieldTypeCompatible(index, field.flags)) {
                    PairStandardField(result, reverse, index, field.id);
                    break;
                }
            }
            if (result.count(index)) {
                break;
            }
        }
    }
}

void IdentifyTrackingFields(ywx::XProject* project, int32_t& nameField, int32_t& titleField,
                            int32_t& employeeIdField)
{
    CIdentification result;
    IdentifyFields(project, result);
    // An index missing from the result gives -1, while one that the stored identification leaves
    // unmapped gives -2, so callers should test for a negative value rather than for -1 alone.
    const auto paired = [&result](int32_t index) {
        const auto found = result.find(index);
        return found != result.end() ? found->second : kNoField;
    };
    nameField = paired(kStandardName);
    titleField = paired(kStandardJobTitle);
    employeeIdField = paired(kStandardEmployeeId);
}

}  // namespace nmIdentify
