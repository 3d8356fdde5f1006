/*
 * Checks how templates are made from a box of a chart and how a new project is built from one. The
 * fixture gives the project four template folders inside a temporary directory, and the folder in
 * the requested path decides which kind of template comes out. The tests load a chart, build
 * through CreateTemplateFromBox or directly through a builder, then inspect the returned project
 * or the file reopened from disk. The fixture replaces process-wide settings (access filter maker,
 * serializer registry, new-project entries) and puts them back when it ends, so the tests must not
 * run side by side in one process. The last test covers the integer options in which branch
 * templates keep chart values.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CProject.h"
#include "core/DefaultProject.h"
#include "core/NewProjectEntries.h"
#include "core/XCommand.h"
#include "core/XThumbnailRenderer.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChEasyDesign.h"
#include "definitions/XChExpGroup.h"
#include "entities/XChScenario.h"
#include "model/PositionCodes.h"
#include "model/PositionLevel.h"
#include "model/XChart.h"
#include "platform/text/TestGuiApp.h"
#include "storage/AccessFilter.h"
#include "storage/BuiltInModule.h"
#include "storage/FileResult.h"
#include "storage/ProjectEntries.h"
#include "storage/templates/CBoxDsnTemplateBuilder.h"
#include "storage/templates/CBranchTemplateApplier.h"
#include "storage/templates/CBranchTemplateBuilder.h"
#include "storage/templates/TemplateBuilding.h"
#include "storage/templates/TemplateKinds.h"
#include "storage/templates/TemplateWalks.h"
#include "storage/xml/ContentReadFixture.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CChartStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CProjectStyle.h"
#include "styles/EXProperty.h"
#include "styles/StyleDefaults.h"
#include "styles/XPropT.h"

namespace {

using namespace qvtest;
using ywx::CDataUnknown;
using ywx::CProject;
using ywx::XChPosition;
using ywx::XObj;
using ywx::XPtr;

// The folders of each kind of template, as the application names them, and the handle that
// gives its projects their file access.
class CTemplateFolderHost final : public CBareHost, public ywx::XDataSource {
public:
    int32_t GetAccessHandle() override { return CFakeHost::kAccessHandle; }
    uint32_t GetDefaultFillColour() override { return kFillColour; }
    // The colour a new chart falls back to when its branch template keeps no colours; the
    // new-project test compares the chart's first colour with it.
    static constexpr uint32_t kFillColour = 0xEEDDCC;
    // The kind is the index into m_folders. A kind outside the array returns false and leaves out
    // as it was; a folder that has not been set yet is copied to out but still answers false.
    bool GetText(int32_t kind, QString& out, bool) override
    {
        // The range is tested while kind is still signed, because a negative kind cast to size_t
        // would become a huge index.
        if (kind < 0 || kind >= static_cast<int32_t>(m_folders.size())) {
            return false;
        }
        out = m_folders[static_cast<size_t>(kind)];
        return !out.isEmpty();
    }
    // Indexed by folder kind, in the order of the names in the fixture's constructor. The entries
    // stay empty until that constructor fills them.
    std::array<QString, 4> m_folders;
};

// What the design application was asked, while a test watches it.
struct STemplateApplyCall {
    // The pointers are kept as bare addresses for comparison and hold no reference, so they are
    // meaningful only while the test keeps the objects alive.
    XObj* source;
    XObj* second;
    ywx::XIterator* items;
    int32_t mode;
};
std::vector<STemplateApplyCall>& TemplateApplyCalls()
{
    // The recorder is handed over as a plain function pointer and has no place for context, so the
    // calls go to a static list. The list outlives a test, which is why the fixture's destructor
    // empties it.
    static std::vector<STemplateApplyCall> calls;
    return calls;
}
// Takes the place of the real design application through SNewProjectEntries. It changes nothing in
// the chart and reports success, so the builder carries on as if the designs had been applied.
bool RecordTemplateApply(XObj* source, XObj* second, ywx::XIterator* items, int32_t mode)
{
    TemplateApplyCalls().push_back({source, second, items, mode});
    return true;
}

// Lists the boxes in walk order with top itself at index 0. For a company holding a, b, c and d
// nested in one another it gives five entries, with c at index 3; the tests pick boxes by such
// indexes.
std::vector<XChPosition*> BoxesBelow(XChPosition* top)
{
    std::vector<XChPosition*> boxes;
    ywx::WalkBranch(top, [&](XChPosition* box) { boxes.push_back(box); });
    return boxes;
}

// Returns null when the project has no main sub-chart. The box is a bare pointer that holds no
// reference, so the project must stay alive while it is used.
XChPosition* RootBoxOf(CProject& project)
{
    XPtr<ywx::XChSubChart> subChart;
    return project.GetMainSubChart(&subChart) && subChart ? subChart->GetRootPosition() : nullptr;
}

// The top of a sub-chart is part of the walk but fails the kind test, so this count can be smaller
// than the number of boxes walked.
size_t CountPersonBoxes(XChPosition* top)
{
    size_t count = 0;
    for (XChPosition* box : BoxesBelow(top)) {
        count += ywx::IsKindCode2To4(box) ? 1 : 0;
    }
    return count;
}

// Adds up the persons of the project's scenarios, so a person listed in two scenarios would count
// twice.
size_t CountPersons(CProject& project)
{
    size_t count = 0;
    XPtr<ywx::XIterator> scenarios;
    project.GetScenarios(&scenarios);
    for (const XPtr<XObj>& scenario : ywx::ItemsOf(scenarios.Get())) {
        XPtr<ywx::XIterator> persons;
        // An item that is not a scenario leaves persons empty and adds 0 to the sum below.
        if (auto* typed = dynamic_cast<ywx::XChScenario*>(scenario.Get())) {
            typed->GetPersons(persons);
        }
        count += persons ? static_cast<size_t>(persons->GetCount()) : 0;
    }
    return count;
}

// Reads one style record from the easy design that a branch template holds for a style kind and
// level. The template argument Kind picks the property and the parameter kind picks the design, so
// callers must pass the same value for both. When the design or its style is missing the result is
// false and out is unchanged.
template <class Style, int Kind>
bool EasyDesignStyle(CProject& project, int32_t kind, int32_t level, Style& out)
{
    XPtr<ywx::XChEasyDesign> design;
    if (!project.FindEasyDesign(ywx::BranchDesignId(kind, level), &design) || !design) {
        return false;
    }
    ywx::XPropAuto<ywx::CPropT<Style, Kind>> property(0);
    if (!design->AsDataObject()->GetStyle(property, 0)) {
        return false;
    }
    out = property.GetRecord();
    return true;
}

// Sets up the global services and folders that template building relies on, and offers the helpers
// for loading, path making and reopening. The previous global values are kept in the private
// members until the destructor restores them.
class TemplateTest : public ContentReadTest {
protected:
    TemplateTest()
    {
        EnsureGuiApp();
        m_oldFilterMaker = ywx::SetAccessFilterMaker(&sm::CAccessFilter::Create);
        m_registry.AddModule(&ywx::CreateBuiltInModule);
        m_oldRegistry = ywx::SetSerializerRegistry(&m_registry);
        // A copy of the whole entry set is kept because a test may install a changed set, and the
        // destructor must be able to bring back each entry.
        m_oldEntries = ywx::NewProjectEntries();
        // The position of a name is its folder kind: 0 is designs, 1 boxes, 2 branches and 3
        // designboxes. The loop runs over the host's folders, so this list must have as many names
        // as m_folders has entries.
        const char* names[] = {"designs", "boxes", "branches", "designboxes"};
        for (size_t kind = 0; kind < m_folderHost->m_folders.size(); ++kind) {
            const QString folder = m_dir.filePath(QString::fromLatin1(names[kind]));
            QDir().mkpath(folder);
            m_folderHost->m_folders[kind] = folder;
        }
        // The project is built on the folder host because CreateTemplateFromBox is given just a
        // box and a path; the tests then expect it to tell the template kind from the host's
        // folders.
        m_project = XPtr<CProject>(new CProject(m_folderHost.Get()));
        m_project->Attach();
    }
    ~TemplateTest() override
    {
        // The project goes first, while the registry and filter maker it was working with are
        // still installed.
        m_project = {};
        ywx::SetNewProjectEntries(m_oldEntries);
        TemplateApplyCalls().clear();
        // m_registry is a member and dies right after this body, so the global pointer must stop
        // referring to it here.
        ywx::SetSerializerRegistry(m_oldRegistry);
        ywx::SetAccessFilterMaker(m_oldFilterMaker);
    }

    // A fatal assertion inside a helper ends the helper but not the test that called it, so a
    // missing sample also shows up as later failures in that test.
    void LoadSample()
    {
        // QV_TEST_DATA is a string literal joined to the rest at compile time; cleanPath then
        // resolves the two upward steps.
        QFile sample(QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml")));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        const QByteArray xml = sample.readAll();
        ASSERT_EQ(Load(std::string(xml.constData(), static_cast<size_t>(xml.size()))),
                  ywx::kFileOk);
    }
    // A chart whose company is a box with an assistant and a report, the report with a report.
    void LoadSmallChart()
    {
        ASSERT_EQ(Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:hierarchy>"
                       "<qvml:company><qvml:position id=\"top\">"
                       "<qvml:group id=\"a\" type=\"assistants\"><qvml:position id=\"helper\"/>"
                       "</qvml:group><qvml:position id=\"report\"><qvml:position id=\"deeper\"/>"
                       "</qvml:position></qvml:position></qvml:company></qvml:hierarchy>"
                       "</qvml:chart>\n"),
                  ywx::kFileOk);
    }

    // The first box of the chart that stands for a person, and its first report.
    XChPosition* TopBox() { return BoxesBelow(Root())[1]; }

    // The kind must be 0 to 3, since it is used as an index without a check. Only the path is
    // made; no file is created.
    QString TemplatePath(int folderKind, const QString& name)
    {
        return QDir(m_folderHost->m_folders[static_cast<size_t>(folderKind)]).filePath(name);
    }

    XPtr<CProject> Reopen(const QString& path)
    {
        XPtr<CProject> opened;
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function with a result. After a failed load the caller has to test the returned pointer.
        EXPECT_EQ(ywx::LoadProjectFromFile(&opened, m_folderHost.Get(), &path, 0, -1),
                  ywx::kFileOk);
        return opened;
    }

    XPtr<CTemplateFolderHost> m_folderHost{new CTemplateFolderHost};
    // Removes itself and all templates written into it when the fixture is destroyed.
    QTemporaryDir m_dir;
    ywx::CSerializer m_registry;

private:
    ywx::XSerializerRegistry* m_oldRegistry = nullptr;
    ywx::AccessFilterMaker m_oldFilterMaker = nullptr;
    ywx::SNewProjectEntries m_oldEntries;
};

}  // namespace

// Builds one template per folder kind, plus one outside the four folders, and checks kind and
// design texts both on the returned project and after a round trip through the file.
TEST_F(TemplateTest, EachKindIsSavedAsATemplateFileThatReopensAsThatKindWithTheDesignTexts)
{
    LoadSample();
    XPtr<CProject> plain;
    ASSERT_EQ(ywx::CreateDefaultProject(&plain, m_folderHost.Get(), false, nullptr), 0);
    ywx::CProjectStyle plainStyle(ywx::CProjectStyle::kMaskShowSymbols);
    plain->GetProjectStyle(plainStyle);
    // The opposite of what a default project has, so the value can only turn up in a template if
    // it was copied from the source. With a default of 1, for example, the source gets 0.
    const uint8_t otherSymbols = plainStyle.showSymbols ? 0 : 1;
    {
        CSetUpScope setUp(*m_project);
        ywx::XPropAuto<ywx::CPropT<ywx::CProjectStyle, ywx::kPropProjectStyle>> texts(
            ywx::CProjectStyle::kMaskText80 | ywx::CProjectStyle::kMaskShowSymbols);
        texts.text80 = ywx::XVariant::InitString(QStringLiteral("Designed by Ann"));
        texts.showSymbols = otherSymbols;
        m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(
            &texts, static_cast<ywx::XProject*>(m_project.Get())));
    }
    struct SCase {
        int folderKind;  // -1: directly in the temporary folder
        // The kind the project reports as its format, which is also the one that survives in the
        // file.
        int32_t formatKind;
        // The kind that was asked for through the path. It differs from formatKind where a design
        // template also carries the box's design, as the file is then an ordinary design template.
        int32_t givenKind;
    };
    // The first four rows follow the host's folder order. The last has a path in none of the
    // folders and is expected to give the same result as folder 3, a design template with the
    // box's design.
    const SCase cases[] = {
        {0, ywx::kTemplateKindDesign, ywx::kTemplateKindDesign},
        {1, ywx::kTemplateKindBoxDesign, ywx::kTemplateKindBoxDesign},
        {2, ywx::kTemplateKindBranch, ywx::kTemplateKindBranch},
        {3, ywx::kTemplateKindDesign, ywx::kTemplateKindDesignWithBox},
        {-1, ywx::kTemplateKindDesign, ywx::kTemplateKindDesignWithBox},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.folderKind);
        const QString path = c.folderKind < 0
                                 ? m_dir.filePath(QStringLiteral("loose.qvxt"))
                                 : TemplatePath(c.folderKind, QStringLiteral("t.qvxt"));
        XPtr<CProject> made;
        ASSERT_EQ(ywx::CreateTemplateFromBox(TopBox(), path, &made), ywx::kFileOk);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetTemplateKind(), c.formatKind);
        EXPECT_EQ(made->GetGivenTemplateKind(), c.givenKind);
        ywx::CProjectStyle style(ywx::CProjectStyle::kAllFieldsMask);
        made->GetProjectStyle(style);
        EXPECT_EQ(style.text80.Text(), QStringLiteral("Designed by Ann"));
        // A template built afresh takes only the design texts (a design template copies the
        // project whole).
        if (c.formatKind != ywx::kTemplateKindDesign) {
            // The template holds a value other than the flipped one, which shows that the symbols
            // setting was not taken over along with the texts.
            EXPECT_NE(style.showSymbols, otherSymbols);
        }

        XPtr<CProject> reopened = Reopen(path);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->GetTemplateKind(), c.formatKind);
        reopened->GetProjectStyle(style);
        EXPECT_EQ(style.text80.Text(), QStringLiteral("Designed by Ann"));
    }
    // A design template that carries the box's design holds box design 0.
    XPtr<CProject> withBox;
    // A path ending in a slash names a folder, so the template is built in memory only. The
    // temporary root is none of the four template folders, which selects the kind with the box's
    // design.
    ASSERT_EQ(ywx::CreateTemplateFromBox(TopBox(), m_dir.path() + QLatin1Char('/'), &withBox),
              ywx::kFileOk);
    EXPECT_TRUE(withBox->FindBoxDesign(0, nullptr));
}

TEST_F(TemplateTest, AFolderPathBuildsWithoutWritingAndBadBoxesOrSavesHandNothingOut)
{
    LoadSample();
    // The closing slash is what makes this a folder path; the kind is still taken from the folder.
    const QString branches = m_folderHost->m_folders[ywx::kTemplateKindBranch] + QLatin1Char('/');
    XPtr<CProject> made;
    ASSERT_EQ(ywx::CreateTemplateFromBox(TopBox(), branches, &made), ywx::kFileOk);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetTemplateKind(), ywx::kTemplateKindBranch);
    EXPECT_TRUE(QDir(branches).entryList(QDir::Files).isEmpty());

    XPtr<CProject> untouched;
    EXPECT_EQ(ywx::CreateTemplateFromBox(nullptr, branches, &untouched), ywx::kTemplateNoBox);
    // A file that cannot be written: the template is dropped and out stays empty.
    const QString blocked = TemplatePath(ywx::kTemplateKindBranch, QStringLiteral("taken.qvxt"));
    // A directory already standing under the file's name makes the write fail.
    ASSERT_TRUE(QDir().mkpath(blocked));
    const int32_t failed = ywx::CreateTemplateFromBox(TopBox(), blocked, &untouched);
    EXPECT_FALSE(ywx::IsFileSuccess(failed));
    EXPECT_FALSE(untouched);
    // The failed save must not have removed or replaced what stood at the path.
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

// Covers the copying of a whole sub-chart: boxes and drawings stay, persons go, and the design
// application is called once on the copy.
TEST_F(TemplateTest, ADesignTemplateCopiesTheSubChartWithoutPersonsAndAppliesItsDesigns)
{
    LoadSample();
    ywx::SNewProjectEntries entries = ywx::NewProjectEntries();
    // Only this entry is changed in the copy of the current set, so the other entries keep working
    // during the build.
    entries.applyDesignToSelection = &RecordTemplateApply;
    ywx::SetNewProjectEntries(entries);
    // Without persons in the source, the later check for zero persons would pass even if nothing
    // had been stripped.
    ASSERT_GT(CountPersons(*m_project), 0U);

    XPtr<CProject> made;
    // The last box of the walk is given on purpose. The template still has as many person boxes as
    // the entire source chart, so the box only tells which sub-chart to copy.
    ASSERT_EQ(ywx::CreateTemplateFromBox(BoxesBelow(TopBox()).back(),
                                         TemplatePath(0, QStringLiteral("d.qvxt")), &made),
              ywx::kFileOk);
    ASSERT_TRUE(made);
    EXPECT_EQ(CountPersons(*made), 0U);
    // The boxes that stand for persons are kept although the persons themselves are gone.
    EXPECT_EQ(CountPersonBoxes(RootBoxOf(*made)), CountPersonBoxes(Root()));
    XPtr<ywx::XIterator> drawings;
    XPtr<ywx::XChSubChart> sourceSubChart;
    XPtr<ywx::XChSubChart> copiedSubChart;
    m_project->GetMainSubChart(&sourceSubChart);
    made->GetMainSubChart(&copiedSubChart);
    ASSERT_TRUE(copiedSubChart);
    XPtr<ywx::XIterator> copiedDrawings;
    sourceSubChart->GetDrawings(drawings);
    copiedSubChart->GetDrawings(copiedDrawings);
    ASSERT_TRUE(drawings && copiedDrawings);
    EXPECT_EQ(copiedDrawings->GetCount(), drawings->GetCount());

    // The copied chart answers reference group 0.
    XPtr<ywx::XChart> copiedChart;
    XPtr<ywx::XChExpGroup> group;
    ASSERT_TRUE(copiedSubChart->GetChart(&copiedChart) && copiedChart);
    copiedChart->GetRefGroup(group);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetId(), 0);

    ASSERT_EQ(TemplateApplyCalls().size(), 1U);
    const STemplateApplyCall& call = TemplateApplyCalls().front();
    // The designs are applied to the new sub-chart, not to the one in the source project. Both
    // sides are compared by object address.
    EXPECT_EQ(call.source, copiedSubChart.Root());
    EXPECT_EQ(call.second, nullptr);
    EXPECT_EQ(call.items, nullptr);
    EXPECT_EQ(call.mode, 0);
}

// Checks the choice of the representative box: the shallowest level wins, an assistant loses a
// tie, and boxes marked as taken out by their reference group do not count.
TEST_F(TemplateTest, ABoxDesignTemplateTakesTheShallowestUsableBoxOfTheSubChart)
{
    LoadSample();
    const std::vector<XChPosition*> boxes = BoxesBelow(Root());
    // Each box's fill names the box, so that the template shows which box it was made from.
    {
        CSetUpScope setUp(*m_project);
        for (XChPosition* box : boxes) {
            ywx::XPropAuto<ywx::CPropT<ywx::CBoxStyle, ywx::kPropBoxStyle>> fill(
                ywx::CBoxStyle::kMaskBackground);
            ywx::InitBackground(fill.background, ywx::CBackgroundValue::kSimpleColor);
            // The id serves as a colour value, so the fill found in the template later identifies
            // the box it came from.
            fill.background.color = static_cast<uint32_t>(box->GetId());
            m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&fill, box));
        }
    }
    XChPosition* top = nullptr;
    XChPosition* assistant = nullptr;
    XChPosition* report = nullptr;
    // The boxes of levels 1 and 2 that are not assistants. Excluding them leaves the assistant as
    // the shallowest box still usable.
    std::vector<XChPosition*> shallow;
    for (XChPosition* box : boxes) {
        const int32_t level = ywx::GetPositionLevel(box);
        if (!ywx::IsKindCode2To4(box) || level > 2) {
            continue;
        }
        if (level == 1 && !top) {
            top = box;
        } else if (level == 2 && box->GetKindCode() == ywx::kLinkAssistant && !assistant) {
            assistant = box;
        } else if (level == 2 && box->GetKindCode() != ywx::kLinkAssistant) {
            // Keeps the first report in walk order, since that is the one expected to win among
            // several on level 2.
            report = report ? report : box;
        }
        if (box->GetKindCode() != ywx::kLinkAssistant) {
            shallow.push_back(box);
        }
    }
    // The assistant comes first in the walk.
    ASSERT_TRUE(top && assistant && report);
    // This order gives the tie case its meaning: a search that simply took the first box of level
    // 2 would return the assistant instead of the report.
    ASSERT_LT(std::find(boxes.begin(), boxes.end(), assistant),
              std::find(boxes.begin(), boxes.end(), report));

    struct SCase {
        std::vector<XChPosition*> excluded;
        XChPosition* chosen;  // null: none
    };
    // With nothing excluded the level 1 box wins. Without it, assistant and report meet on level 2
    // and the report wins. Without all the shallow boxes the assistant is chosen ahead of deeper
    // reports. With every box excluded there is no representative.
    const SCase cases[] = {
        {{}, top},
        // On a tie the assistant gives way.
        {{top}, report},
        {shallow, assistant},
        {boxes, nullptr},
    };
    for (const SCase& c : cases) {
        // The marks live on the boxes of the shared source project, so those of the previous case
        // are cleared before the new ones are set.
        for (XChPosition* box : boxes) {
            box->SetStoredStateBits(ywx::kStateRefGroupMark2, false);
        }
        for (XChPosition* box : c.excluded) {
            box->SetStoredStateBits(ywx::kStateRefGroupMark2, true);
        }
        // The pointer starts out filled so that the failing case can show that Build empties it.
        XPtr<CProject> made(new CProject(m_folderHost.Get()));
        const int32_t result =
            ywx::CBoxDsnTemplateBuilder(static_cast<ywx::XIFHolder*>(m_folderHost.Get()))
                .Build(&made, Root(), 0);
        if (!c.chosen) {
            EXPECT_EQ(result, ywx::kTemplateNoRepresentative);
            EXPECT_FALSE(made);
            continue;
        }
        ASSERT_EQ(result, 0);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetTemplateKind(), ywx::kTemplateKindBoxDesign);
        XPtr<ywx::XChBoxDesign> design;
        XPtr<ywx::XChDesignList> list;
        XPtr<ywx::XChDesignItem> item;
        // The template keeps its single result as box design 0, and the style is looked up in that
        // design's list -1.
        ASSERT_TRUE(made->FindBoxDesign(0, &design) && design->FindDesignList(-1, list) &&
                    list->FindItem(ywx::kPropBoxStyle, item));
        ywx::XPropAuto<ywx::CPropT<ywx::CBoxStyle, ywx::kPropBoxStyle>> fill(
            ywx::CBoxStyle::kMaskBackground);
        ASSERT_TRUE(item->AsDataObject()->GetStyle(fill, 0));
        EXPECT_EQ(fill.background.color, static_cast<uint32_t>(c.chosen->GetId()));
    }
    XPtr<CProject> none;
    // A builder made with an empty project pointer has neither a project to build into nor a host
    // to make one, so it stops before looking at the box.
    EXPECT_EQ(ywx::CBoxDsnTemplateBuilder(XPtr<CProject>()).Build(&none, top, 0),
              ywx::kTemplateNoTarget);
}

// Compares the fields shown by the source box's layout with the definitions in the template, then
// checks that the layout in the template is a separate object belonging to the template.
TEST_F(TemplateTest, ABoxDesignTemplateKeepsFieldIdsAsStoredFieldsAndOwnsItsLayout)
{
    LoadSample();
    XChPosition* box = TopBox();
    ywx::CL6PosStyle sourceStyle(ywx::CL6PosStyle::kMaskBoxLayout);
    ASSERT_TRUE(box->GetL6PositionStyle(sourceStyle, false) && sourceStyle.boxLayout);
    XPtr<ywx::XIterator> shown;
    sourceStyle.boxLayout->GetFieldDefinitions(&shown);
    std::vector<int32_t> shownIds;
    for (const XPtr<XObj>& field : ywx::ItemsOf(shown.Get())) {
        shownIds.push_back(field->AsDataObject()->GetId());
    }
    // An empty list would let the comparison of ids pass without testing anything.
    ASSERT_FALSE(shownIds.empty());

    XPtr<CProject> made;
    ASSERT_EQ(ywx::CreateTemplateFromBox(box, m_folderHost->m_folders[1] + QLatin1Char('/'), &made),
              ywx::kFileOk);
    ASSERT_TRUE(made);
    XPtr<ywx::XIterator> fields;
    made->GetFieldDefs(&fields);
    std::vector<int32_t> madeIds;
    for (const XPtr<XObj>& field : ywx::ItemsOf(fields.Get())) {
        CDataUnknown* data = field->AsDataObject();
        madeIds.push_back(data->GetId());
        ywx::XPropAuto<ywx::CPropT<ywx::CFieldDefStyle, ywx::kPropFieldDefStyle>> style(
            ywx::CFieldDefStyle::kMaskType | ywx::CFieldDefStyle::kMaskFieldClass);
        data->GetStyle(style, 0);
        EXPECT_EQ(style.fieldClass, ywx::CFieldDefStyle::kFieldClassStored);
        // This bit of the type must be clear in the template's field definitions, whatever the
        // source had.
        EXPECT_EQ(style.type & 0x10000, 0);
    }
    // Both lists are sorted because only the set of ids matters, not their order. A missing, extra
    // or doubled id still makes them differ.
    std::sort(shownIds.begin(), shownIds.end());
    std::sort(madeIds.begin(), madeIds.end());
    EXPECT_EQ(madeIds, shownIds);

    XPtr<ywx::XChBoxDesign> design;
    ASSERT_TRUE(made->FindBoxDesign(0, &design) && design);
    XPtr<ywx::XChDesignList> list;
    XPtr<ywx::XChDesignItem> item;
    ASSERT_TRUE(design->FindDesignList(-1, list) && list);
    ASSERT_TRUE(list->FindItem(ywx::kPropL6PositionStyle, item) && item);
    ywx::XPropAuto<ywx::CPropT<ywx::CL6PosStyle, ywx::kPropL6PositionStyle>> layout(
        ywx::CL6PosStyle::kMaskBoxLayout);
    ASSERT_TRUE(item->AsDataObject()->GetStyle(layout, 0));
    ASSERT_TRUE(layout.boxLayout);
    // A shared layout would let a change in the template reach the source chart, so a different
    // object is required, and its data factory must be the new project.
    EXPECT_NE(layout.boxLayout.Root(), sourceStyle.boxLayout.Root());
    EXPECT_EQ(layout.boxLayout->AsDataObject()->GetDataFactory(),
              static_cast<ywx::CDataFactory*>(made.Get()));
    EXPECT_FALSE(list->FindItem(ywx::kPropFormulaStyle, item));
    EXPECT_FALSE(list->FindItem(ywx::kPropFormula6, item));

    // The extra box design of a design template brings no field definitions.
    XPtr<CProject> target;
    CreateDefaultProject(&target, m_folderHost.Get(), false, nullptr);
    XPtr<CProject> again;
    // Here the builder gets a ready project instead of a host and adds the box design to that
    // project.
    ASSERT_EQ(ywx::CBoxDsnTemplateBuilder(target).Build(&again, box, 0), 0);
    // The iterator first receives the list of the earlier template, which is known not to be
    // empty, so the zero below has to come from the second call.
    made->GetFieldDefs(&fields);
    again->GetFieldDefs(&fields);
    EXPECT_EQ(fields->GetCount(), 0);
}

// Builds from the root, so the template must hold designs for the levels of the entire chart. The
// chart's own values travel as integer options and the preview as a bitmap.
TEST_F(TemplateTest, ABranchTemplateKeepsEveryLevelsStylesTheChartValuesAndAPreview)
{
    LoadSample();
    XPtr<ywx::XChart> chart;
    ASSERT_TRUE(TopBox()->GetChart(&chart) && chart);
    XPtr<CProject> made;
    ywx::CBranchTemplateBuilder builder(static_cast<ywx::XIFHolder*>(m_folderHost.Get()));
    ASSERT_EQ(builder.Build(&made, Root()), 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetTemplateKind(), ywx::kTemplateKindBranch);

    int32_t deepest = 0;
    for (XChPosition* box : BoxesBelow(Root())) {
        deepest = std::max(deepest, ywx::GetPositionLevel(box));
    }
    for (int32_t kind : {ywx::kPropLineStyle, ywx::kPropLineShadow, ywx::kPropBranchStyle,
                         ywx::kPropBranchSpacing}) {
        // The loop goes one level beyond the deepest on purpose. With a deepest level of 4,
        // designs must exist for -1 to 4 and must be absent for 5.
        for (int32_t level = -1; level <= deepest + 1; ++level) {
            SCOPED_TRACE(kind * 100 + level);
            EXPECT_EQ(made->FindEasyDesign(ywx::BranchDesignId(kind, level), nullptr),
                      level <= deepest);
        }
    }
    for (int32_t level = -1; level <= deepest; ++level) {
        ywx::CBranchLayout branch(0);
        ASSERT_TRUE((EasyDesignStyle<ywx::CBranchLayout, ywx::kPropBranchStyle>(
            *made, ywx::kPropBranchStyle, level, branch)));
        // A branch moved by hand in the source must not hand its shift on to charts made from the
        // template.
        EXPECT_EQ(branch.displacement.first, 0.0);
        EXPECT_EQ(branch.displacement.second, 0.0);
    }

    ywx::CChartStyle source(ywx::CChartStyle::kAllFieldsMask);
    chart->GetChartStyle(source);
    // The position in this array is the option index: 0 chartValue1, 1 chartValue2, 2 boxCode, 3
    // color1 and 4 color2. The new-project test writes and removes options by the same indexes.
    const int32_t expected[] = {source.chartValue1, source.chartValue2, source.boxCode,
                                static_cast<int32_t>(source.color1),
                                static_cast<int32_t>(source.color2)};
    for (int32_t index = 0; index < ywx::kBranchChartOptionCount; ++index) {
        int32_t value = 0;
        // The result tells a stored value from the default; had an option been missing, value
        // would be -7 and the call would return false.
        EXPECT_TRUE(made->ReadIntOption(ywx::kBranchChartOption, value, index, -7));
        EXPECT_EQ(value, expected[index]);
    }

    const ywx::CThumbnail& preview = made->GetThumbnail();
    EXPECT_EQ(preview.Kind(), ywx::kTemplatePictureBitmap);
    EXPECT_EQ(preview.Width(), ywx::kTemplatePreviewSide);
    EXPECT_EQ(preview.Height(), ywx::kTemplatePreviewSide);
    ASSERT_GT(preview.ByteCount(), 2);
    // A bitmap file starts with the letters BM, so the bytes include the file header and not just
    // pixels.
    EXPECT_EQ(preview.Bytes()[0], 'B');
    EXPECT_EQ(preview.Bytes()[1], 'M');

    // Without a renderer there is no preview.
    ywx::XThumbnailRenderer* old = ywx::RegisterThumbnailRenderer(nullptr);
    XPtr<CProject> bare;
    ywx::CBranchTemplateBuilder(static_cast<ywx::XIFHolder*>(m_folderHost.Get()))
        .Build(&bare, Root());
    // The renderer is registered for the whole process, so it is put back before the assertion
    // that could leave the test early.
    ywx::RegisterThumbnailRenderer(old);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetThumbnail().Kind(), 0);
    EXPECT_FALSE(bare->GetThumbnail().HasMemory());
}

// Uses a single line of boxes, so the level of each is known: a is 1, b is 2, c is 3 and d is 4
// when counted in the full chart.
TEST_F(TemplateTest, ABranchTemplateOfAShortBranchStillStylesTheTopAssistantsAndFirstLevel)
{
    ASSERT_EQ(Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:hierarchy><qvml:company>"
                   "<qvml:position id=\"a\"><qvml:position id=\"b\"><qvml:position id=\"c\">"
                   "<qvml:position id=\"d\"/></qvml:position></qvml:position></qvml:position>"
                   "</qvml:company></qvml:hierarchy></qvml:chart>\n"),
              ywx::kFileOk);
    std::vector<XChPosition*> boxes = BoxesBelow(Root());
    ASSERT_EQ(boxes.size(), 5U);
    // A box taken out by its reference group adds no level of its own, but its reports do.
    boxes[2]->SetStoredStateBits(ywx::kStateRefGroupMark2, true);
    XPtr<CProject> made;
    ASSERT_EQ(ywx::CBranchTemplateBuilder(static_cast<ywx::XIFHolder*>(m_folderHost.Get()))
                  .Build(&made, boxes[3]),
              0);
    // The walk starts at the box's manager "b", the given box "c" being level 1.
    for (int32_t level : {-1, 0, 1, 2}) {
        EXPECT_TRUE(made->FindEasyDesign(ywx::BranchDesignId(ywx::kPropLineStyle, level), nullptr))
            << level;
    }
    EXPECT_FALSE(made->FindEasyDesign(ywx::BranchDesignId(ywx::kPropLineStyle, 3), nullptr));

    // The top of the walk counts from 1.
    XPtr<CProject> fromTop;
    ASSERT_EQ(ywx::CBranchTemplateBuilder(static_cast<ywx::XIFHolder*>(m_folderHost.Get()))
                  .Build(&fromTop, Root()),
              0);
    // Level 2 belongs to b, which is marked as taken out, so it is left out of this list. c and d
    // still supply 3 and 4 although they sit below b.
    for (int32_t level : {-1, 0, 1, 3, 4}) {
        EXPECT_TRUE(
            fromTop->FindEasyDesign(ywx::BranchDesignId(ywx::kPropBranchSpacing, level), nullptr))
            << level;
    }
    EXPECT_FALSE(fromTop->FindEasyDesign(ywx::BranchDesignId(ywx::kPropBranchSpacing, 5), nullptr));

    XPtr<CProject> none;
    // A missing out pointer is answered with an error code before anything is built.
    EXPECT_EQ(ywx::CBranchTemplateBuilder(static_cast<ywx::XIFHolder*>(m_folderHost.Get()))
                  .Build(nullptr, Root()),
              ywx::kTemplateNoTarget);
}

// Follows a branch template all the way: saved, reopened, altered, then used twice to make a new
// project, first with the chart colours and then without them.
TEST_F(TemplateTest, ANewProjectFromABranchTemplateShowsTheSampleTreeInTheTemplatesStyles)
{
    LoadSample();
    XPtr<CProject> made;
    ASSERT_EQ(
        ywx::CreateTemplateFromBox(TopBox(), TemplatePath(2, QStringLiteral("b.qvxt")), &made),
        ywx::kFileOk);
    // The styles are taken from the reopened file, so the test also covers what saving and loading
    // keep.
    XPtr<CProject> branch = Reopen(TemplatePath(2, QStringLiteral("b.qvxt")));
    ASSERT_TRUE(branch);
    ASSERT_EQ(branch->GetTemplateKind(), ywx::kTemplateKindBranch);
    // The top's branch style reaches the new chart's top box, and the chart takes the kept
    // chart values.
    {
        XPtr<ywx::XChEasyDesign> top;
        ASSERT_TRUE(branch->FindEasyDesign(ywx::BranchDesignId(ywx::kPropBranchStyle, -1), &top));
        CSetUpScope setUp(*branch);
        ywx::XPropAuto<ywx::CPropT<ywx::CBranchLayout, ywx::kPropBranchStyle>> style(
            ywx::CBranchLayout::kMaskStyle);
        style.style = ywx::CBranchLayout::kBranchList;
        branch->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&style, top.Root()));
        // Index 1 is chartValue2, and 3 and 4 are the two colours. The numbers are made up so that
        // they cannot be mistaken for values from the sample.
        branch->WriteIntOption(ywx::kBranchChartOption, 7, 1);
        branch->WriteIntOption(ywx::kBranchChartOption, 0x123456, 3);
        branch->WriteIntOption(ywx::kBranchChartOption, 0x654321, 4);
    }
    XPtr<CProject> fresh;
    ASSERT_FALSE(ywx::IsFailureCode(
        ywx::CreateDefaultProject(&fresh, m_folderHost.Get(), true, branch.Get())));
    ASSERT_TRUE(fresh);
    XChPosition* root = RootBoxOf(*fresh);
    ASSERT_TRUE(root);
    const std::vector<XChPosition*> boxes = BoxesBelow(root);
    // Nine of the ten boxes lie on levels 1 to 4, as counted below: 2 + 4 + 2 + 1. The tenth has a
    // level outside that range.
    ASSERT_EQ(boxes.size(), 10U);
    const std::vector<int32_t> perLevel = [&] {
        // Five entries let the level serve directly as the index; entry 0 is never raised because
        // the test below starts at 1.
        std::vector<int32_t> counts(5, 0);
        for (XChPosition* box : boxes) {
            const int32_t level = ywx::GetPositionLevel(box);
            if (level >= 1 && level <= 4) {
                ++counts[static_cast<size_t>(level)];
            }
        }
        return counts;
    }();
    EXPECT_EQ(perLevel, (std::vector<int32_t>{0, 2, 4, 2, 1}));
    struct SSize {
        int32_t level;
        double width;
        double height;
    };
    const SSize sizes[] = {
        {-1, 0.3, 0.3}, {1, 0.9, 0.7}, {2, 0.7, 0.5}, {3, 0.5, 0.5}, {4, 0.3, 0.3}};
    for (XChPosition* box : boxes) {
        ywx::CPosLayout layout(ywx::CPosLayout::kMaskBoxSize);
        // The top of a sub-chart shows no box of its own.
        if (!ywx::IsKindCode2To4(box)) {
            continue;
        }
        ASSERT_TRUE(box->GetPositionLayout(layout, false));
        // A box whose level has no row in the table gets no size check.
        for (const SSize& size : sizes) {
            if (size.level == ywx::GetPositionLevel(box)) {
                EXPECT_DOUBLE_EQ(layout.boxSize.first, size.width) << size.level;
                EXPECT_DOUBLE_EQ(layout.boxSize.second, size.height) << size.level;
            }
        }
    }
    ywx::CBranchLayout rootBranch(ywx::CBranchLayout::kMaskStyle);
    ASSERT_TRUE(root->GetBranchStyle(rootBranch, false));
    EXPECT_EQ(rootBranch.style, ywx::CBranchLayout::kBranchList);

    // Returns the chart's style by value. If the project has no top box or chart, the style comes
    // back as constructed, without any chart values.
    const auto chartStyleOf = [](CProject& project) {
        ywx::CChartStyle style(ywx::CChartStyle::kAllFieldsMask);
        XPtr<ywx::XChart> chart;
        XChPosition* top = RootBoxOf(project);
        if (top && top->GetChart(&chart) && chart) {
            chart->GetChartStyle(style);
        }
        return style;
    };
    ywx::CChartStyle style = chartStyleOf(*fresh);
    EXPECT_EQ(style.chartValue2, 7);
    EXPECT_EQ(style.color1, 0x123456U);
    EXPECT_EQ(style.color2, 0x654321U);
    // Both colours were stored, so the chart uses its own.
    EXPECT_EQ(style.noColors, 0);

    // Without the colours the chart's background follows its sub-chart, filled with the
    // application's default colour.
    {
        CSetUpScope setUp(*branch);
        // Only the colours are removed. The option at index 1 stays, which is why chartValue2 is
        // still 7 in the second project.
        branch->RemoveOption(ywx::kBranchChartOption, 3);
        branch->RemoveOption(ywx::kBranchChartOption, 4);
    }
    ASSERT_FALSE(ywx::IsFailureCode(
        ywx::CreateDefaultProject(&fresh, m_folderHost.Get(), true, branch.Get())));
    style = chartStyleOf(*fresh);
    EXPECT_EQ(style.noColors, 1);
    EXPECT_EQ(style.color1, CTemplateFolderHost::kFillColour);
    EXPECT_EQ(style.chartValue2, 7);
}

// Calls the preview renderer directly, first with zeros for size and bytes, then with a size too
// large for it, and last through the project's file information.
TEST_F(TemplateTest, APreviewAskedWithoutASizeIs176SquareInTheLeastBuffer)
{
    LoadSample();
    XPtr<CProject> made;
    ASSERT_EQ(ywx::CBranchTemplateBuilder(static_cast<ywx::XIFHolder*>(m_folderHost.Get()))
                  .Build(&made, Root()),
              0);
    ywx::CBranchTemplateApplier applier(static_cast<ywx::XProject*>(made.Get()));
    std::vector<uint8_t> buffer;
    int32_t bytes = 0;
    // A width and height of 0 ask for the default size, which the call writes back into these
    // variables.
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(applier.RenderPreview(buffer, bytes, width, height, false),
              ywx::kTemplatePictureBitmap);
    EXPECT_EQ(width, 176);
    EXPECT_EQ(height, 176);
    // The buffer keeps its full smallest length of 32767 bytes, while bytes tells how much of it
    // the picture fills. A reader must go by bytes, not by the length of the buffer.
    EXPECT_EQ(buffer.size(), 0x7FFFU);
    EXPECT_GT(bytes, 0);
    EXPECT_LE(bytes, 0x7FFF);

    // A size no buffer count can hold makes no picture and leaves the sizes alone.
    std::vector<uint8_t> huge;
    // 2^20 by 2^20 is 2^40 pixels, far more than a 32-bit byte count can express, so the call has
    // to refuse before it allocates.
    width = 1 << 20;
    height = 1 << 20;
    bytes = 0;
    EXPECT_EQ(applier.RenderPreview(huge, bytes, width, height, false), 0);
    EXPECT_TRUE(huge.empty());
    EXPECT_EQ(width, 1 << 20);
    EXPECT_EQ(bytes, 0);

    // The file information of a branch template shows the chart it makes.
    made->SetThumbnail(ywx::CThumbnail());
    ywx::CChartFileInfo info;
    made->GetProjectInfo(info, 0x8);
    EXPECT_EQ(info.thumbnail.Kind(), ywx::kTemplatePictureBitmap);
}

// Checks the contract of ReadIntOption: true with the stored number, or false with the caller's
// default when the option is missing or holds another type.
TEST_F(TemplateTest, IntegerOptionsReadBackOnlyAsIntegers)
{
    CSetUpScope setUp(*m_project);
    int32_t value = 0;
    // value starts at 0, so finding -1 afterwards shows that a failed read still writes the
    // default.
    EXPECT_FALSE(m_project->ReadIntOption(ywx::kBranchChartOption, value, 2, -1));
    EXPECT_EQ(value, -1);
    ASSERT_TRUE(m_project->WriteIntOption(ywx::kBranchChartOption, 42, 2));
    EXPECT_TRUE(m_project->ReadIntOption(ywx::kBranchChartOption, value, 2, -1));
    EXPECT_EQ(value, 42);
    m_project->SetOption(ywx::kBranchChartOption, 3,
                         ywx::XVariant::InitString(QStringLiteral("x")));
    // The option exists but holds text. The text is not converted, and the 42 left from the read
    // before is replaced by the default 5.
    EXPECT_FALSE(m_project->ReadIntOption(ywx::kBranchChartOption, value, 3, 5));
    EXPECT_EQ(value, 5);
}
