/*
 * Checks how the numbered standard fields are paired with the fields of a chart. The lower-level
 * tests build a source by hand, run the identification on it and look pairs up by standard index;
 * they cover name matching, type checks, the order of the automatic rules and pairs stored as
 * bytes. The chart tests then go through the report service and the dialog, which work on a loaded
 * project. A field may serve one standard field at most, and that rule shows both in the automatic
 * pairing and in the dialog's greyed-out entries.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QtEndian>

#include "ExportTestChart.h"
#include "panels/info/IStandardFields.h"
#include "print/export/CIdentifyFieldsDlg.h"
#include "print/export/FieldIdentification.h"
#include "styles/FieldTypeWord.h"

namespace {

using nmIdentify::CIdentification;
using nmIdentify::CIdentifyField;
using nmIdentify::CIdentifySource;

constexpr uint32_t kIdentText = ywx::kTypeWordGeneral;
constexpr uint32_t kIdentNumber = ywx::kTypeWordNumber;
constexpr uint32_t kIdentDate = ywx::kTypeWordDate;
constexpr uint32_t kIdentPicture = ywx::kTypeWordPicture;
// A text type with one bit set above the plain type words; name pairing is expected to skip a
// field flagged this way.
constexpr uint32_t kIdentFormulaText = ywx::kTypeWordGeneral | 0x10000u;

CIdentifyField IdentField(int32_t id, uint32_t flags, const char* name)
{
    return CIdentifyField{id, flags, QString::fromLatin1(name)};
}

// Each pair takes eight bytes, index first, then id, both little-endian. For example {15, -2} is
// stored as 0F 00 00 00 FE FF FF FF.
QByteArray StoredPairs(std::initializer_list<std::pair<int32_t, int32_t>> pairs)
{
    QByteArray out;
    for (const auto& [index, id] : pairs) {
        char bytes[8];
        qToLittleEndian<qint32>(index, bytes);
        qToLittleEndian<qint32>(id, bytes + 4);
        // The explicit length matters, since the numbers contain zero bytes that would end a C
        // string early.
        out.append(bytes, 8);
    }
    return out;
}

// A missing entry reads as kNoField, so the -1 expectations below mean that the index was left
// unpaired.
int32_t PairedWith(const CIdentification& result, int32_t index)
{
    const auto found = result.find(index);
    return found != result.end() ? found->second : nmIdentify::kNoField;
}

TEST(FieldIdentificationTest, NamesNormaliseAndTheStandardListIsReadOnce)
{
    // Case, blanks, hyphens and underscores drop out, and the spellings with and without "address"
    // meet in EMAIL.
    const struct {
        const char* name;
        const char* normalised;
    } cases[] = {
        {"Job Title", "JOBTITLE"},
        {"E-Mail", "EMAIL"},
        {"Email Address", "EMAIL"},
        {"e-mail address", "EMAIL"},
        {"Employee_ID", "EMPLOYEEID"},
        {" cost  center_", "COSTCENTER"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nmIdentify::GetNormalizedFieldName(QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.normalised))
            << c.name;
    }
    // Standard fields are numbered 1 to 27. The indexes on either side give an empty name, and
    // FindStandardField answers 0 for no match; its flag turns on the normalised comparison.
    EXPECT_EQ(nmIdentify::GetStandardFieldName(1), QStringLiteral("Name"));
    EXPECT_EQ(nmIdentify::GetStandardFieldName(27), QStringLiteral("Retirement Band"));
    EXPECT_TRUE(nmIdentify::GetStandardFieldName(0).isEmpty());
    EXPECT_TRUE(nmIdentify::GetStandardFieldName(28).isEmpty());
    EXPECT_EQ(nmIdentify::FindStandardField(QStringLiteral("Employee ID"), false), 3);
    EXPECT_EQ(nmIdentify::FindStandardField(QStringLiteral("employee_id"), false), 0);
    EXPECT_EQ(nmIdentify::FindStandardField(QStringLiteral("employee_id"), true), 3);
    EXPECT_EQ(nmIdentify::FindStandardField(QStringLiteral("E-Mail"), true), 6);

    // Index 19 takes money but no date, and 15 takes a picture but no text. Indexes 0 and 28 lie
    // outside the list and suit nothing.
    const struct {
        int32_t index;
        uint32_t flags;
        bool compatible;
    } types[] = {
        {1, ywx::kTypeWordPersonName, true},
        {9, kIdentNumber, true},
        {19, kIdentDate, false},
        {19, ywx::kTypeWordMoney, true},
        {4, kIdentDate, true},
        {15, kIdentPicture, true},
        {15, kIdentText, false},
        {2, kIdentText, true},
        {0, kIdentText, false},
        {28, kIdentText, false},
        {21, kIdentText, false},
    };
    for (const auto& t : types) {
        EXPECT_EQ(nmIdentify::IsStandardFieldTypeCompatible(t.index, t.flags), t.compatible)
            << t.index << " " << t.flags;
    }
}

TEST(FieldIdentificationTest, AutomaticIdentificationByFormatThenNameThenNormalisedName)
{
    CIdentifySource source;
    // Fields 11 and 12 carry names that match no standard field, so their formats have to pair
    // them. Fields 14 and 18 compete for index 6, and 15 to 17 have fitting names with types or
    // flags that decide the outcome.
    source.fields = {
        IdentField(10, kIdentPicture, "Photo"),
        IdentField(11, ywx::kTypeWordPersonName, "Full Name"),
        IdentField(12, ywx::kTypeWordTitle, "Position"),
        IdentField(13, kIdentText, "Employee_ID"),
        IdentField(14, kIdentText, "E-Mail"),
        IdentField(15, kIdentDate, "Salary"),
        IdentField(16, kIdentNumber, "Department"),
        IdentField(17, kIdentFormulaText, "Gender"),
        IdentField(18, kIdentText, "Email Address"),
    };
    CIdentification result;
    nmIdentify::IdentifyFieldsFrom(source, result);
    EXPECT_EQ(PairedWith(result, 1), 11);  // the Name format
    EXPECT_EQ(PairedWith(result, 2), 12);  // the Title format
    EXPECT_EQ(PairedWith(result, 3), 13);  // "EMPLOYEEID"
    // The exact name wins over the normalised one.
    EXPECT_EQ(PairedWith(result, 6), 18);
    EXPECT_EQ(PairedWith(result, 15), 10);
    EXPECT_EQ(PairedWith(result, 9), 16);   // text expected, numbers accepted
    EXPECT_EQ(PairedWith(result, 19), -1);  // a date is no salary
    EXPECT_EQ(PairedWith(result, 14), -1);  // formula fields are never paired by name

    // Without the exact name the hyphenated spelling pairs in the second pass.
    source.fields.pop_back();
    // The same result object is used again, so the earlier pair of 6 with 18 must be replaced and
    // not kept.
    nmIdentify::IdentifyFieldsFrom(source, result);
    EXPECT_EQ(PairedWith(result, 6), 14);
}

TEST(FieldIdentificationTest, TrackChangesFieldsComeFirstAndArePairedOnce)
{
    CIdentifySource source;
    source.fields = {IdentField(20, kIdentText, "Name"), IdentField(21, kIdentText, "Job Title"),
                     IdentField(22, kIdentText, "Badge")};
    // Field 21 takes index 1 although field 20 is literally called "Name", which shows that the
    // tracking choice outranks the name rules. The unmapped tracking employee id does not stop the
    // project's option from filling index 3 with field 22.
    source.trackingName = 21;
    source.trackingTitle = nmIdentify::kNoField;
    source.trackingEmployeeId = nmIdentify::kUnmappedField;
    source.employeeIdOption = 22;
    CIdentification result;
    nmIdentify::IdentifyFieldsFrom(source, result);
    EXPECT_EQ(PairedWith(result, 1), 21);
    // "Job Title" is paired already, so its own standard field stays open.
    EXPECT_EQ(PairedWith(result, 2), -1);
    EXPECT_EQ(PairedWith(result, 3), 22);  // the preferred field of the project's option

    // Excluded fields are not chosen automatically; the name falls back to the first other one.
    source.trackingName = nmIdentify::kUnmappedField;
    source.employeeIdOption = nmIdentify::kNoField;
    source.defaultEmployeeId = 20;
    // Field 20 is excluded and still reaches index 3, because the exclusion holds for automatic
    // choices and not for the project's default. Index 1 then falls to 21, which leaves nothing
    // suitable for index 2.
    const std::set<int32_t> excluded = {20};
    nmIdentify::IdentifyFieldsFrom(source, result, &excluded);
    EXPECT_EQ(PairedWith(result, 3), 20);  // the project's default employee-id field
    EXPECT_EQ(PairedWith(result, 1), 21);
    EXPECT_EQ(PairedWith(result, 2), -1);
}

TEST(FieldIdentificationTest, AStoredIdentificationIsReadInWholePairs)
{
    CIdentifySource source;
    source.fields = {IdentField(30, kIdentPicture, "Photo"), IdentField(31, kIdentText, "Name"),
                     IdentField(32, kIdentDate, "Salary")};
    source.hasStored = true;
    // (15, -2) leaves Photo unmapped; a field already paired and a later pair for an index
    // already paired are ignored; so are unknown and unsuitable fields and a torn last pair.
    source.stored = StoredPairs({{15, -2}, {1, 31}, {2, 31}, {1, 30}, {5, 99}, {19, 32}}) +
                    QByteArray("\x04\x00\x00", 3);
    CIdentification result;
    nmIdentify::IdentifyFieldsFrom(source, result);
    // The whole map is compared, so automatic pairs must not be mixed in: Photo would match index
    // 15 by name, but the stored -2 stands. The input is six pairs plus three bytes, 51 in all,
    // and two pairs survive.
    const CIdentification expected = {{15, -2}, {1, 31}};
    EXPECT_EQ(result, expected);

    // A stored value of one byte still replaces the automatic identification.
    source.stored = QByteArray(1, '\0');
    // One byte makes no whole pair, so the result is empty even though field 31 would match index
    // 1 automatically.
    nmIdentify::IdentifyFieldsFrom(source, result);
    EXPECT_TRUE(result.empty());
}

class FieldIdentificationChartTest : public qvexporttest::ExportChartTest {
protected:
    // The fallback of -100 differs from both kNoField and kUnmappedField, so a field missing from
    // the chart cannot pass for an unpaired one.
    int32_t FieldId(const QString& name)
    {
        for (const CIdentifyField& field : nmIdentify::ReadIdentifySource(m_project.Get()).fields) {
            if (field.name == name) {
                return field.id;
            }
        }
        return -100;
    }
};

TEST_F(FieldIdentificationChartTest, TheReportReadersServiceIdentifiesTheChartsOwnFields)
{
    // The service has to be started before it can be fetched. The null registration at the end
    // keeps it from staying registered for later tests.
    Report::StartStandardFields();
    Report::IStandardFields* service = Report::GetStandardFields();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetStandardFieldName(2), QStringLiteral("Job Title"));
    std::map<int32_t, int32_t> result;
    service->IdentifyFields(m_project.Get(), result);
    EXPECT_EQ(PairedWith(result, 1), FieldId(QStringLiteral("Name")));
    // "Title" and "Job Title" differ even when normalised, so neither name comparison can have
    // made this pair.
    EXPECT_EQ(PairedWith(result, 2), FieldId(QStringLiteral("Title")));
    EXPECT_EQ(PairedWith(result, 15), FieldId(QStringLiteral("Photo")));
    EXPECT_EQ(PairedWith(result, 19), FieldId(QStringLiteral("Salary")));
    // The map is still full from the call above; a null project has to empty it.
    service->IdentifyFields(nullptr, result);
    EXPECT_TRUE(result.empty());
    Report::RegisterStandardFields(nullptr);
}

TEST_F(FieldIdentificationChartTest, TheGridGreysOutAChosenFieldInTheOtherRows)
{
    ywx::CIdentifyFieldsDlg dialog(m_project.Get());
    dialog.EnsureInitialized();
    QTableWidget* grid = dialog.Grid();
    ASSERT_EQ(grid->rowCount(), nmIdentify::kStandardFieldCount);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Quorvin Field"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("User Field"));
    // The grid is sorted by name, so a row cannot be worked out from a standard index and has to
    // be searched for.
    auto rowOf = [grid](const char* name) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->text() == QLatin1String(name)) {
                return row;
            }
        }
        return -1;
    };
    // Sorted by the standard names.
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Business Unit"));
    EXPECT_EQ(dialog.ChoiceAt(rowOf("Name"))->currentText(), QStringLiteral("Name"));
    EXPECT_EQ(dialog.ChoiceAt(rowOf("Photo"))->currentText(), QStringLiteral("Photo"));
    // A picture field is offered only where a picture is expected.
    EXPECT_EQ(dialog.ChoiceAt(rowOf("Department"))->findText(QStringLiteral("Photo")), -1);

    // An entry that is absent also counts as not enabled. That is why ReportsTo is first seen
    // enabled in the Cost Center row before it is expected to be greyed out there.
    auto enabled = [&dialog](int row, const QString& text) {
        QComboBox* combo = dialog.ChoiceAt(row);
        auto* model = qobject_cast<QStandardItemModel*>(combo->model());
        const int at = combo->findText(text);
        return at >= 0 && model->item(at)->isEnabled();
    };
    const int department = rowOf("Department");
    const int costCenter = rowOf("Cost Center");
    EXPECT_TRUE(enabled(costCenter, QStringLiteral("ReportsTo")));
    dialog.ChoiceAt(department)
        ->setCurrentIndex(dialog.ChoiceAt(department)->findText(QStringLiteral("ReportsTo")));
    EXPECT_FALSE(enabled(costCenter, QStringLiteral("ReportsTo")));
    EXPECT_TRUE(enabled(department, QStringLiteral("ReportsTo")));
    EXPECT_FALSE(enabled(costCenter, QStringLiteral("Name")));
    // The blank and the {Unmapped} entries name no field, so several rows may hold them at once
    // and they stay enabled throughout.
    for (int row = 0; row < grid->rowCount(); ++row) {
        EXPECT_TRUE(enabled(row, QStringLiteral(" "))) << row;
        EXPECT_TRUE(enabled(row, QStringLiteral("{Unmapped}"))) << row;
    }
    dialog.ChoiceAt(rowOf("Photo"))
        ->setCurrentIndex(dialog.ChoiceAt(rowOf("Photo"))->findText(QStringLiteral("{Unmapped}")));

    // The pairs are read after accepting, once the choices made in the combo boxes have been taken
    // over.
    dialog.accept();
    const auto& pairs = dialog.GetIdentifiedFields();
    const auto has = [&pairs](int32_t index, int32_t id) {
        return std::find(pairs.begin(), pairs.end(), std::pair{index, id}) != pairs.end();
    };
    EXPECT_TRUE(has(9, FieldId(QStringLiteral("ReportsTo"))));
    EXPECT_TRUE(has(15, nmIdentify::kUnmappedField));
    EXPECT_TRUE(has(1, FieldId(QStringLiteral("Name"))));
    EXPECT_FALSE(has(16, nmIdentify::kNoField));  // rows left empty give no pair
}

}  // namespace
