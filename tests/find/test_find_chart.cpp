/*
 * Runs the find and replace processors against a real chart loaded from generated XML, with a fake
 * view that records the boxes gone to, the boxes selected and the questions asked. The fixture
 * loads the document, collects the boxes and field ids, and its Run helper attaches a processor to
 * the shared FindInfo and executes it. Tests steer the search by setting properties on the
 * container's common and replace settings before calling Run. Because the state lives on between
 * runs, a step often depends on where the previous one stopped.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "FindFakes.h"
#include "app/ChartAppImpl.h"
#include "boxes/CL6Root.h"
#include "core/CDataFactory.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "find/FindInfo.h"
#include "find/FindProcessors.h"
#include "find/Selectors.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "storage/xml/ContentReadFixture.h"
#include "styles/CL6PosStyle.h"
#include "styles/ILSCell.h"
#include "styles/ILSItem.h"

namespace {

using namespace nsFind;

// A small chart: a name, a title and a salary shown in every box.
std::string FindChartDocument()
{
    // A null title or salary leaves the whole field value out of the document, which is how the
    // chart gets its blank fields.
    struct SPerson {
        const char* name;
        const char* title;
        const char* salary;
    };
    // The names are picked for the search rules: "Ann Smith" and "SMITH, Jo" hold the word in two
    // cases, and "Smithson" holds it as part of a longer word. One person has no title and five
    // have no salary; the replace test relies on both counts.
    static const SPerson kPeople[] = {
        {"Person 1", "Chief", "1250"},   {"Ann Smith", "Sales", nullptr},
        {"Smithson", "Sales", nullptr},  {"Bea Jones", "Support", nullptr},
        {"SMITH, Jo", "Sales", nullptr}, {"Cy Young", nullptr, nullptr},
    };
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:amounts><qvml:amountInfo id=\"AmountInfo_1\" format=\"1F\" iDigits=\"2\" "
        "sDecimal=\".\" sThousand=\",\"/></qvml:amounts>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>"
        "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"name\">Name</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_2\" uid=\"2\" type=\"title\">Title</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_3\" uid=\"3\" type=\"amount\" "
        "valueInfoRef=\"AmountInfo_1\">Salary</qvml:fieldDef>"
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_2\"/></qvml:labelRow>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_3\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    int number = 0;
    // The counter goes up before use, so ids run from Person_1 to Person_6 in table order, and the
    // hierarchy below refers to them by those numbers.
    for (const SPerson& person : kPeople) {
        text += "<qvml:person id=\"Person_" + std::to_string(++number) + "\"><qvml:fieldValues>";
        // Names and titles go into the XML unescaped, so table entries must not contain characters
        // such as & or <.
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">" + std::string(person.name) +
                "</qvml:fieldTextValue>";
        if (person.title != nullptr) {
            text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">" + std::string(person.title) +
                    "</qvml:fieldTextValue>";
        }
        if (person.salary != nullptr) {
            text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_3\" amount=\"" +
                    std::string(person.salary) + "\"/>";
        }
        text += "</qvml:fieldValues></qvml:person>";
    }
    // 1 heads 2, 3 and 4; 4 heads 5 and 6.
    auto box = [](int person) {
        // The position element is opened but not closed, so that subordinates can be nested in it.
        // The caller has to add one closing tag per box.
        return "<qvml:position id=\"Record_" + std::to_string(person) + "\" personRef=\"Person_" +
               std::to_string(person) + "\"><qvml:boxView boxLayoutRef=\"LayoutInfo_1\"/>";
    };
    // Boxes 2, 3 and 5 are closed at once because they have nobody below them. The three closing
    // tags after box 6 end box 6, then its head 4, then the top box 1.
    text += "</qvml:people><qvml:hierarchy><qvml:company>" + box(1) + box(2) + "</qvml:position>" +
            box(3) + "</qvml:position>" + box(4) + box(5) + "</qvml:position>" + box(6) +
            "</qvml:position></qvml:position></qvml:position></qvml:company></qvml:hierarchy>"
            "</qvml:chart>\n";
    return text;
}

// A small generated chart, searched through a view that walks its main sub-chart.
class FindChartTest : public qvtest::ContentReadTest {
protected:
    void SetUp() override
    {
        // Amounts are shown through the application's number formats.
        m_app =
            ywx::XPtr<ywx::CChartAppImpl>(new ywx::CChartAppImpl(QLocale::c(), m_appDir.path()));
        // The host must have the application as its locale before the document is loaded and
        // amounts are shown; TearDown takes it away again.
        m_host->m_locale = ywx::XPtr<ywx::XLocaleInfo>(m_app.Get());
        ASSERT_EQ(Load(FindChartDocument()), 0);
        ASSERT_TRUE(m_project->GetMainSubChart(&m_subChart) && m_subChart);
        m_view.shown = m_subChart.Get();
        // The visitor takes a plain function pointer, so the lambda cannot capture anything; the
        // list to fill travels through the context argument and is cast back inside.
        ywx::VisitIfMember(
            m_subChart.Get(),
            [](ywx::XChPosition* position, void* context) {
                static_cast<std::vector<ywx::XChPosition*>*>(context)->push_back(position);
            },
            &m_view.positions);
        // The people's boxes and the sub-chart's own root.
        ASSERT_EQ(m_view.positions.size(), 7u);
        // Index 0 of the positions is the root, so positions[n] is the box of Person n:
        // positions[1] is "Person 1" and positions[6] is "Cy Young".
        ywx::XPtr<ywx::XIterator> fields;
        m_project->GetFieldDefs(&fields);
        // A null iterator ends the loop at once and leaves the list empty; the size check after it
        // then stops the test. The ids come in definition order: Name, Title, Salary.
        for (ywx::XPtr<ywx::XObj> next; fields && fields->Next(next);) {
            m_fieldIds.push_back(next->AsFieldDef()->GetId());
        }
        ASSERT_EQ(m_fieldIds.size(), 3u);
    }
    void TearDown() override
    {
        // The settings are dropped first, then the find state, and the locale last, so that
        // neither outlives the chart services it was used with.
        m_container.common->CurrentSettings.Set(nullptr);
        m_info.reset();
        m_host->m_locale = {};
    }

    // The name a box shows.
    QString NameOf(ywx::XChPosition* position) const
    {
        ywx::XPtr<ywx::XChField> value;
        QString text;
        // Id 0 in the list is the Name field. A box without a value for it, such as the root,
        // yields an empty string, not an error.
        if (position->FindFieldFormat(m_fieldIds.at(0), &value) && value) {
            ywx::GetLinkedValueText(value.Get(), text, false);
        }
        return text;
    }
    static std::vector<ywx::XPtr<ywx::XChFieldDef>> ShownFields(ywx::XChPosition* position)
    {
        std::vector<ywx::XPtr<ywx::XChFieldDef>> out;
        // The mask asks for the box layout alone. If the box has no style or no layout, or the
        // layout is not a CL6Root, the result is an empty list, which callers catch with a size
        // check.
        ywx::CL6PosStyle style(ywx::CL6PosStyle::kMaskBoxLayout);
        if (!position->GetL6PositionStyle(style, false) || !style.boxLayout) {
            return out;
        }
        auto* root = dynamic_cast<ywx::CL6Root*>(style.boxLayout.Get());
        if (root == nullptr) {
            return out;
        }
        // The walk object carries the cursor between calls, so a new one is needed for every pass
        // through a layout.
        ywx::CL6Root::SItemWalk walk;
        while (ywxl6::ILSItem* item = root->NextLayoutItem(walk)) {
            ywx::XPtr<ywx::XChFieldDef> definition;
            // An item counts as a field only if its id is not -1 and a definition was handed out;
            // other layout items are skipped.
            if (item->GetFieldDef(&definition) != -1 && definition) {
                out.push_back(definition);
            }
        }
        return out;
    }
    QStringList Names(const std::vector<ywx::XChPosition*>& positions) const
    {
        QStringList names;
        for (ywx::XChPosition* position : positions) {
            names << NameOf(position);
        }
        return names;
    }
    bool Run(IFindProcessor& processor, int flags = 0)
    {
        // The holder forces a new list after the chart data changed.
        processor.AttachFindState(m_info.get(), m_processorForce);
        // The force flag works for one run: a test sets it, the next Run passes it on and clears
        // it here.
        m_processorForce = false;
        // Attaching comes before executing because it decides which processor the state uses and
        // whether its list must be built again.
        return m_info->Execute(flags);
    }
    bool m_processorForce = false;

    QTemporaryDir m_appDir;
    ywx::XPtr<ywx::CChartAppImpl> m_app;
    ywx::XPtr<ywx::XChSubChart> m_subChart;
    std::vector<int32_t> m_fieldIds;
    qvtest::CFindFakeContainer m_container;
    qvtest::CFindFakeCallback m_view;
    CFProcFind m_find{&m_container};
    CFProcReplace m_replace{&m_container};
    // Members are initialised in the order of declaration, so the view and the container must stay
    // above this line, as their address and settings are used here.
    std::unique_ptr<FindInfo> m_info =
        std::make_unique<FindInfo>(&m_view, m_container.common, m_container.replace);
};

TEST_F(FindChartTest, TheBoxesShowTheirFieldsInLayoutOrder)
{
    ywx::XChPosition* first = m_view.positions[1];
    const std::vector<ywx::XPtr<ywx::XChFieldDef>> fields = ShownFields(first);
    ASSERT_EQ(fields.size(), 3u);
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i]->GetId(), m_fieldIds[i]);
    }
    EXPECT_EQ(NameOf(first), QStringLiteral("Person 1"));
}

TEST_F(FindChartTest, TheLayoutWalkTakesTheBandsFirstAndTheRowsInOrder)
{
    ywx::XPtr<ywx::CL6Root> layout;
    ASSERT_TRUE(ywx::CreateLayout(m_project.Get(), layout) && layout);
    // The quiet scope lasts to the end of the test and so covers the property change and all
    // insertions made below.
    ywx::CDataFactory::CQuietScope quiet(*layout->GetDataFactory());
    // One header line, two rows of two cells.
    const int32_t counts[4] = {1, 0, 2, 2};
    layout->ReadProperty(ywx::CL6Root::kPropCounts, counts, 4);
    const struct {
        int32_t row;
        int32_t column;
        int32_t field;
    } placed[] = {{1, 0, 1}, {0, 1, 0}, {0, ywxl6::kBandHeaderFirst, 2}};
    // Items are inserted in an order unlike the walk's: field 1 in row 1, field 0 in row 0, field
    // 2 in the header band. The result 2, 0, 1 can then come only from the places in the layout,
    // with the two empty cells passed over.
    for (const auto& at : placed) {
        ywx::XPtr<ywxl6::ILSItem> item;
        ywx::XPtr<ywxl6::ILSCell> cell;
        ASSERT_TRUE(layout->FindItem(m_fieldIds[size_t(at.field)], &item) && item);
        ASSERT_TRUE(layout->GetCell(at.row, at.column, &cell) && cell);
        ASSERT_TRUE(cell->InsertItem(0, item.Get(), nullptr));
    }
    std::vector<int32_t> walked;
    ywx::CL6Root::SItemWalk walk;
    while (ywxl6::ILSItem* item = layout->NextLayoutItem(walk)) {
        // With a null argument the call just returns the field id and hands out no definition.
        walked.push_back(item->GetFieldDef(nullptr));
    }
    EXPECT_EQ(walked, (std::vector<int32_t>{m_fieldIds[2], m_fieldIds[0], m_fieldIds[1]}));
    // A finished walk stays finished: asking once more with the same cursor gives null and does
    // not start over.
    EXPECT_EQ(layout->NextLayoutItem(walk), nullptr);
}

TEST_F(FindChartTest, FindNextGoesToEachMatchingBoxOnce)
{
    m_container.common->FindWhat.Set(QStringLiteral("smith"));
    // Whole word rules out "Smithson", and as case is not asked for, "smith" still matches both
    // "Ann Smith" and "SMITH, Jo".
    m_container.common->WholeWord.Set(1);
    EXPECT_TRUE(Run(m_find));
    EXPECT_TRUE(Run(m_find));
    EXPECT_EQ(Names(m_view.goneTo), (QStringList{"Ann Smith", "SMITH, Jo"}));
    EXPECT_TRUE(m_view.asked.empty());
    // The third run is past the last match, so the view is asked whether to go on from the top. No
    // box is visited in this run: the list of visited boxes has 2 entries before it and just 3
    // after the backward run that follows.
    EXPECT_TRUE(Run(m_find));
    EXPECT_EQ(m_view.asked, (std::vector<int>{IFindCallback::kAskContinueFromTop}));
    // Find Previous from the end.
    EXPECT_TRUE(Run(m_find, IFindInfo::kExecuteBackwards));
    ASSERT_EQ(m_view.goneTo.size(), 3u);
    EXPECT_EQ(NameOf(m_view.goneTo.back()), QStringLiteral("SMITH, Jo"));

    // With case, nothing; without whole word, the longer name too, the boxes of the sub-chart
    // shown selected together.
    m_container.common->MatchCase.Set(1);
    // No name contains a lower-case "smith", so the new match option must discard the earlier
    // matches.
    EXPECT_FALSE(Run(m_find));
    EXPECT_EQ(m_view.asked.back(), IFindCallback::kAskNothingFound);
    m_container.common->MatchCase.Set(0);
    m_container.common->WholeWord.Set(0);
    m_container.common->SearchType.Set(kSearchSelectAll);
    EXPECT_TRUE(Run(m_find));
    EXPECT_EQ(Names(m_view.selected), (QStringList{"Ann Smith", "Smithson", "SMITH, Jo"}));
    EXPECT_EQ(m_view.areas.back(), kAreaActiveSubChart);
}

TEST_F(FindChartTest, AmountsAreSearchedAsTheyAreShown)
{
    QString shown;
    ywx::XPtr<ywx::XChField> salary;
    ASSERT_TRUE(m_view.positions[1]->FindFieldFormat(m_fieldIds[2], &salary) && salary);
    // The processor's own text is checked first, because it is what the search compares with: the
    // stored 1250 becomes "$1,250.00".
    ASSERT_TRUE(m_find.GetValueText(salary.Get(), shown));
    EXPECT_EQ(shown, QStringLiteral("$1,250.00"));

    m_container.common->SearchType.Set(kSearchSelectAll);
    m_container.common->FindWhat.Set(QStringLiteral("1,250"));
    EXPECT_TRUE(Run(m_find));
    EXPECT_EQ(Names(m_view.selected), (QStringList{"Person 1"}));
    // The bare digits fail because the shown text has a comma after the 1.
    m_container.common->FindWhat.Set(QStringLiteral("1250"));
    EXPECT_FALSE(Run(m_find));
    // An empty text finds nothing.
    m_container.common->FindWhat.Set(QString());
    EXPECT_FALSE(Run(m_find));
    // The two questions belong to the failed searches, for "1250" and for the empty text; the
    // successful one asked nothing.
    EXPECT_EQ(m_view.asked.size(), 2u);
}

TEST_F(FindChartTest, TheReplacePageSearchesOneFieldOrTheBlankOnes)
{
    auto settings = std::make_shared<FindInfoSettings>(m_container.common);
    // These settings are not passed to m_info. The replace search reaches them through the common
    // settings, so they have to be made current before any run.
    m_container.common->CurrentSettings.Set(settings);
    const std::vector<ywx::XPtr<ywx::XChFieldDef>> fields = ShownFields(m_view.positions[1]);
    ASSERT_EQ(fields.size(), 3u);

    // Names are not titles.
    m_container.common->FindWhat.Set(QStringLiteral("Smith"));
    // The same text finds nothing in Title and "Ann Smith" in Name, which shows that the search
    // keeps to the chosen field.
    settings->FieldDef.Set(fields[1].Get());
    EXPECT_FALSE(Run(m_replace));
    settings->FieldDef.Set(fields[0].Get());
    EXPECT_TRUE(Run(m_replace));
    EXPECT_EQ(Names(m_view.goneTo), (QStringList{"Ann Smith"}));

    // Replace All over the blank titles.
    settings->FieldDef.Set(fields[1].Get());
    // With this on, "Smith" no longer decides the matches; boxes with an empty title do. Only "Cy
    // Young" has none, so one box is changed.
    settings->ReplaceBlank.Set(1);
    m_container.replace->ReplaceWith.Set(QStringLiteral("n/a"));
    m_container.replace->ReplaceType.Set(kReplaceTypeReplace);
    m_container.replace->SearchArea.Set(kAreaEntireChart);
    m_container.common->SearchType.Set(kSearchSelectAll);
    {
        // A replacement edits the chart, so the run is enclosed in a doing scope on the project;
        // the find runs above need none.
        ywx::CDoingScope doing(m_project.Get());
        EXPECT_TRUE(Run(m_replace));
    }
    EXPECT_EQ(m_view.asked.back(), IFindCallback::kAskReplaceCompleted);
    // The box just filled is no longer blank and leaves the list, so nothing remains to replace.
    EXPECT_EQ(m_info->GetMatchCount(), 0u);
    ywx::XPtr<ywx::XChField> title;
    ASSERT_TRUE(m_view.positions[6]->FindFieldFormat(fields[1]->GetId(), &title) && title);
    QString text;
    EXPECT_TRUE(ywx::GetLinkedValueText(title.Get(), text, false));
    EXPECT_EQ(text, QStringLiteral("n/a"));

    // A salary takes only a number: text it cannot read leaves the blank salaries as they are.
    settings->FieldDef.Set(fields[2].Get());
    settings->ReplaceBlank.Set(1);
    {
        ywx::CDoingScope doing(m_project.Get());
        EXPECT_TRUE(Run(m_replace));
    }
    // Five of the six people have no salary. All five stay in the list because "n/a", still the
    // replacement text, cannot be read as a number.
    EXPECT_EQ(m_info->GetMatchCount(), 5u);
    ywx::XPtr<ywx::XChField> salary;
    ASSERT_TRUE(m_view.positions[6]->FindFieldFormat(fields[2]->GetId(), &salary) && salary);
    // The string still holds "n/a" from the title check, so an empty result proves that the call
    // cleared it.
    EXPECT_TRUE(m_replace.GetValueText(salary.Get(), text));
    EXPECT_EQ(text, QString());
    m_container.replace->ReplaceWith.Set(QStringLiteral("2,000"));
    {
        ywx::CDoingScope doing(m_project.Get());
        // Field and blank option are the same as in the last run, so a new list has to be asked
        // for explicitly.
        m_processorForce = true;
        EXPECT_TRUE(Run(m_replace));
    }
    EXPECT_EQ(m_info->GetMatchCount(), 0u);
    // The field object was fetched before the replacement and is read again without a new lookup.
    // The typed "2,000" was taken as a number and comes back in the salary's own format.
    EXPECT_TRUE(m_replace.GetValueText(salary.Get(), text));
    EXPECT_EQ(text, QStringLiteral("$2,000.00"));
}

}  // namespace
