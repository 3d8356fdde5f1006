/*
 * Checks how a chart's positions become a text table, from a single row to the finished export and
 * its quoting. A test picks people by number, fills a position list with them, describes the
 * columns in a settings object and compares the text that comes back, with a record for each cell
 * where it asks for them. Cells that may need quotes leave the export wrapped in a marker, which a
 * second step resolves once the target is known. The co-manager test loads a small chart of its
 * own.
 */
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "ExportTestChart.h"
#include "print/export/CCopyTableInfo.h"

namespace {

using qvexporttest::ExportChartTest;

// People are numbered from 1 in these calls while m_people counts from 0, so person 3 is
// m_people[2].
class ExportTableTest : public ExportChartTest {
protected:
    QString Export(CCopyTableInfo& settings, std::initializer_list<int> people,
                   std::vector<TableCellInfo>* infos = nullptr)
    {
        ywx::CXPositionList list;
        Fill(list, people);
        QString text;
        ExportTableText(settings, text, &list, infos);
        return text;
    }
    // A cell's text as the table marks it for quoting.
    static QString Mark(const QString& text)
    {
        // Inner quotes stay single here; doubling them is left to EscapeExportCell.
        const QString marker{QChar(kExportCellMarker)};
        return marker + text + marker;
    }
    // An empty relationship turns the reporting columns off; the tests below show it with idMode 0
    // and with kIdModeField.
    CCopyTableInfo Settings(const QStringList& fields, const QString& relationship, int idMode,
                            bool headers)
    {
        CCopyTableInfo settings(m_project.Get());
        settings.m_exportedFields = fields;
        settings.m_relationshipField = relationship;
        settings.m_idMode = idMode;
        settings.m_headers = headers;
        return settings;
    }
};

// IDs are 1-based places in the export. With people 4, 5 and 1, person 4 becomes 1 and names its
// manager, person 1, as 3, because that manager is third in the list. Person 1 has no manager and
// gets an empty cell, which must stay distinct from the -1 below.
TEST_F(ExportTableTest, GeneratedIdsNumberPositionsAndTheirManagers)
{
    // A field named like a generated column is dropped from the header and the rows.
    CCopyTableInfo settings = Settings({"QV_Position_ID", "Name", "Salary"}, "Name",
                                       CCopyTableInfo::kIdModeGenerated, true);
    // Money keeps the formatter's grouping, so the separator marks it.
    EXPECT_EQ(Export(settings, {4, 5, 1}),
              "QV_Position_ID\tQV_Reports_To\tName\tSalary\r\n"
              "1\t3\tAl Brown\t$900\r\n"
              "2\t1\tZed Ray\t\r\n"
              "3\t\tPerson 1\t" +
                  Mark("$1,250") + "\r\n");
    // A manager outside the export is -1.
    EXPECT_EQ(Export(settings, {5}),
              "QV_Position_ID\tQV_Reports_To\tName\tSalary\r\n"
              "1\t-1\tZed Ray\t\r\n");
}

TEST_F(ExportTableTest, ReportingColumnHoldsTheManagersFieldText)
{
    // With headers the "ReportsTo" field gives way to the reporting column of that name.
    CCopyTableInfo settings =
        Settings({"Name", "ReportsTo", "Title"}, "Name", CCopyTableInfo::kIdModeField, true);
    // The reporting column comes last in this mode, whereas generated IDs put both of theirs
    // first. Person 4 shows "Person 1" there, the Name of its manager.
    EXPECT_EQ(Export(settings, {1, 4, 6}),
              "Name\tTitle\tReportsTo\r\n"
              "Person 1\tChief\t\r\n"
              "Al Brown\tSupport\tPerson 1\r\n"
              "Cy Young\t\tAl Brown\r\n");
    // Without headers there are no reserved names: "ReportsTo" is an ordinary column.
    settings.m_headers = false;
    // "one" is the person's own ReportsTo value and the final "Person 1" is the manager's name.
    // The two marks have different causes: a comma in the name, quotes in the title.
    EXPECT_EQ(Export(settings, {2}),
              Mark("Smith, Ann") + "\tone\t" + Mark("Sales \"East\"") + "\tPerson 1\r\n");
    // Without a relationship field there are no reporting columns at all.
    settings.m_relationshipField.clear();
    // Headers go back on because the name is reserved through the relationship field: with that
    // cleared, ReportsTo keeps its place even under a header.
    settings.m_headers = true;
    EXPECT_EQ(Export(settings, {6}), "Name\tReportsTo\tTitle\r\nCy Young\t\t\r\n");
}

TEST_F(ExportTableTest, CellsNeedingQuotesAreMarkedUntilTheTargetIsKnown)
{
    CCopyTableInfo settings = Settings({"Name", "Title", "ReportsTo"}, QString(), 0, false);
    const QString text = Export(settings, {2, 3});
    // Line breaks and tabs inside a value become blanks.
    EXPECT_EQ(text, Mark("Smith, Ann") + "\t" + Mark("Sales \"East\"") +
                        "\tone\r\nBea Jones\tSales Lead\ttwo lines\r\n");

    struct SCase {
        int type;
        QString expected;
    };
    // For comma-separated output the markers turn into quotes and inner quotes double, so Sales
    // "East" becomes "Sales ""East""". Tab-separated and clipboard text just lose the markers, and
    // kTypeFile leaves them in. The tabs between cells stay in all four results.
    const SCase cases[] = {
        {CCopyTableInfo::kTypeCommaSeparated,
         "\"Smith, Ann\"\t\"Sales \"\"East\"\"\"\tone\r\nBea Jones\tSales Lead\ttwo lines\r\n"},
        {CCopyTableInfo::kTypeTabSeparated,
         "Smith, Ann\tSales \"East\"\tone\r\nBea Jones\tSales Lead\ttwo lines\r\n"},
        {CCopyTableInfo::kTypeClipboard,
         "Smith, Ann\tSales \"East\"\tone\r\nBea Jones\tSales Lead\ttwo lines\r\n"},
        {CCopyTableInfo::kTypeFile, text},
    };
    for (const SCase& c : cases) {
        QString resolved = text;
        EscapeExportCell(resolved, c.type);
        EXPECT_EQ(resolved, c.expected) << c.type;
    }
}

TEST_F(ExportTableTest, EmptyExportsAndEmptyRows)
{
    CCopyTableInfo settings = Settings({"Title"}, QString(), 0, true);
    QString text;
    // Three leftover records show that a null list also empties the vector. Headers are on, yet no
    // header line is written either.
    std::vector<TableCellInfo> infos(3);
    ExportTableText(settings, text, nullptr, &infos);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(infos.empty());
    // A row whose only cell is empty is left out, and so are its cell records.
    EXPECT_EQ(Export(settings, {6, 4}, &infos), "Title\r\nSupport\r\n");
    EXPECT_EQ(infos.size(), 2u);
}

TEST_F(ExportTableTest, CellRecordsFollowTheTextCellByCell)
{
    CCopyTableInfo settings =
        Settings({"Name", "Salary"}, "Name", CCopyTableInfo::kIdModeGenerated, true);
    std::vector<TableCellInfo> infos;
    Export(settings, {1}, &infos);
    struct SExpected {
        int row;
        int column;
        int type;
    };
    // Two rows of four columns give eight records in reading order: row kind 0 goes with the
    // header, -1 with the person. The last one belongs to the $1,250 salary, and 1250 times 10,000
    // is the 12500000 checked below.
    const SExpected expected[] = {{0, 0, 1},  {0, 1, 1},  {0, 2, 1},  {0, 3, 1},
                                  {-1, 0, 0}, {-1, 1, 0}, {-1, 2, 2}, {-1, 3, 3}};
    // Ends the test on a mismatch, as the loop runs to infos.size() and could otherwise read past
    // expected.
    ASSERT_EQ(infos.size(), std::size(expected));
    for (size_t i = 0; i < infos.size(); ++i) {
        EXPECT_EQ(infos[i].rowKind, expected[i].row) << i;
        EXPECT_EQ(infos[i].column, expected[i].column) << i;
        EXPECT_EQ(infos[i].valueType, expected[i].type) << i;
    }
    // The amount rides along for the spreadsheet, in ten-thousandths.
    EXPECT_EQ(infos.back().value.GetAmount(), 12500000);
    // The relationship column is a text column.
    settings.m_idMode = CCopyTableInfo::kIdModeField;
    // Field mode puts the reporting column last, so back() is now that column's record, not
    // Salary's.
    Export(settings, {4}, &infos);
    EXPECT_EQ(infos.back().valueType, TableCellInfo::kText);
}

TEST_F(ExportTableTest, OrdinalsAreFoundByPositionId)
{
    ywx::CXPositionList list;
    // Person 3 stands at places 1 and 3, and the search has to answer with the first. Ordinals
    // start at 1, which leaves -1 for positions outside the list and for null.
    Fill(list, {3, 5, 3});
    EXPECT_EQ(FindPositionOrdinal(list, m_people[2].Get()), 1);
    EXPECT_EQ(FindPositionOrdinal(list, m_people[4].Get()), 2);
    EXPECT_EQ(FindPositionOrdinal(list, m_people[0].Get()), -1);
    EXPECT_EQ(FindPositionOrdinal(list, nullptr), -1);
}

TEST(ExportRowTest, TheListSeparatorDecidesWhichCellsAreMarked)
{
    // With a semicolon as separator the comma in "a, b" is harmless, while "c;d" needs the marker.
    // AddCell answers with the new cell's zero-based column.
    TableRowBuilder row(QLatin1Char(';'));
    std::vector<TableCellInfo> infos;
    row.AttachCellInfos(&infos);
    EXPECT_EQ(row.AddCell(QStringLiteral("a, b")), 0);
    EXPECT_EQ(row.AddCell(QStringLiteral("c;d")), 1);
    // The marker character never reaches a cell's text.
    row.AddCell(QStringLiteral("e") + QChar(kExportCellMarker) + QStringLiteral("f\r\ng\th"));
    // Records come from NoteCell, not from AddCell: three cells were added but one was noted, so
    // the vector holds a single entry.
    row.NoteCell(TableCellInfo::kDataRow, 2, TableCellInfo::kText);
    const QString marker{QChar(kExportCellMarker)};
    EXPECT_EQ(row.Join(), "a, b\t" + marker + "c;d" + marker + "\tef g h");
    EXPECT_EQ(infos.size(), 1u);
    row.Clear();
    EXPECT_EQ(row.Join(), QString());
}

}  // namespace

namespace {

// The chief heads a group of two co-managers and the co-box of their shared report.
std::string CoManagerDocument()
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>"
        "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"name\">Name</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_2\" uid=\"2\" type=\"text\">Code</qvml:fieldDef>"
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    // The first co-manager has no code, so the second one's is the report's.
    const char* people[][2] = {
        {"Chief", "C"}, {"Co One", nullptr}, {"Co Two", "T"}, {"Shared", "S"}};
    // The box lambda derives the person's id from the record's number, so this count has to follow
    // the order of the array.
    int number = 0;
    for (const auto& person : people) {
        text += "<qvml:person id=\"Person_" + std::to_string(++number) + "\"><qvml:fieldValues>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">" + std::string(person[0]) +
                "</qvml:fieldTextValue>";
        // A null code leaves the element out altogether, so Co One has no Code value, not an empty
        // one.
        if (person[1] != nullptr) {
            text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">" + std::string(person[1]) +
                    "</qvml:fieldTextValue>";
        }
        text += "</qvml:fieldValues></qvml:person>";
    }
    // The position element is left open for the caller to close. That lets box(1) enclose the
    // group and the co-box, while the co-managers' boxes are closed at once.
    auto box = [](int person) {
        return "<qvml:position id=\"Record_" + std::to_string(person) + "\" personRef=\"Person_" +
               std::to_string(person) + "\"><qvml:boxView boxLayoutRef=\"LayoutInfo_1\"/>";
    };
    text += "</qvml:people><qvml:hierarchy><qvml:company>" + box(1) +
            "<qvml:group id=\"G_Co\" type=\"comanagers\">" + box(2) + "</qvml:position>" + box(3) +
            "</qvml:position></qvml:group><qvml:position id=\"G_CoBox\" type=\"cobox\">" + box(4) +
            "</qvml:position></qvml:position></qvml:position></qvml:company></qvml:hierarchy>"
            "</qvml:chart>\n";
    return text;
}

class CoManagerExportTest : public qvtest::ContentReadTest {};

TEST_F(CoManagerExportTest, TheFirstCoManagerHoldingTheFieldAnswers)
{
    ASSERT_EQ(Load(CoManagerDocument()), 0);
    ywx::XPtr<ywx::XChSubChart> main;
    ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
    std::vector<ywx::XChPosition*> all;
    ywx::VisitIfMember(
        main.Get(),
        [](ywx::XChPosition* position, void* context) {
            static_cast<std::vector<ywx::XChPosition*>*>(context)->push_back(position);
        },
        &all);
    ywx::XChPosition* shared = nullptr;
    for (ywx::XChPosition* position : all) {
        if (qvexporttest::ExportChartTest::NameOfPosition(position) == QLatin1String("Shared")) {
            shared = position;
        }
    }
    ASSERT_NE(shared, nullptr);
    CCopyTableInfo settings(m_project.Get());
    settings.m_relationshipField = QStringLiteral("Code");
    QString text;
    ywx::XPtr<ywx::XChPosition> manager;
    // Co One comes first but has no Code, so the search moves on to Co Two, and manager tells who
    // supplied the text.
    ASSERT_TRUE(settings.GetManagerFieldText(text, shared, &manager));
    EXPECT_EQ(text, QStringLiteral("T"));
    EXPECT_EQ(qvexporttest::ExportChartTest::NameOfPosition(manager.Get()),
              QStringLiteral("Co Two"));
    settings.m_relationshipField = QStringLiteral("Name");
    // Both co-managers have a Name, so the first one answers now. A null manager argument is
    // accepted.
    ASSERT_TRUE(settings.GetManagerFieldText(text, shared, nullptr));
    EXPECT_EQ(text, QStringLiteral("Co One"));
}

}  // namespace
