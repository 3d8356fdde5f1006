/*
 * Copies parts of a loaded project into a new project and checks what arrives, what stays behind
 * and what makes a copy fail. A test loads the sample or builds a small project, feeds a copy with
 * CopyObject or AddPerson, and takes the new project from Finish, which also reports refusals.
 * Other checks save through SaveProjectToFile and reopen the file, so the copy and its stored form
 * are tested together. The fixture installs a global filter maker and serializer registry for each
 * test and puts the old ones back. Box trees are compared as sorted ids or as text shapes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../../bench/ChartXmlGenerator.h"
#include "core/CFullCopy.h"
#include "core/XSaveChoice.h"
#include "definitions/CCriteria.h"
#include "definitions/CRefGroup.h"
#include "definitions/ProjectSetUp.h"
#include "entities/CChartCache.h"
#include "entities/CDrawing.h"
#include "entities/XChScenario.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "model/XChart.h"
#include "reports/XChReport.h"
#include "storage/AccessFilter.h"
#include "storage/BuiltInModule.h"
#include "storage/FileResult.h"
#include "storage/ProjectEntries.h"
#include "storage/SaveServices.h"
#include "storage/copy/CCopyChart.h"
#include "storage/copy/CCopyPersons.h"
#include "storage/copy/CCopySelection.h"
#include "storage/copy/CMarker.h"
#include "storage/copy/CProjectCopy.h"
#include "storage/copy/CSaveSubChartSelection.h"
#include "storage/copy/CommitSteps.h"
#include "storage/copy/CopyStorageSupport.h"
#include "storage/xml/ContentReadFixture.h"

namespace {

using namespace qvtest;
using ywx::CDataUnknown;
using ywx::CProject;
using ywx::XObj;
using ywx::XPtr;

// A selection as a chart view gives it: chosen objects of one sub-chart, with the rectangle and
// flags the view gives copied drawings.
class CCopyTestSelection final : public ywx::CObj, public ywx::XSelection {
public:
    XObj* GetRootSubChart() override { return m_root.Get(); }
    void GetSelectedObjects(XPtr<ywx::XIterator>& out) override
    {
        XPtr<ywx::CFakeIterator> items(new ywx::CFakeIterator);
        for (const XPtr<XObj>& item : m_items) {
            items->Add(item.Get());
        }
        out = XPtr<ywx::XIterator>(items.Get());
    }
    // Only requests made for a label are counted, so a test can tell a label that lost its box
    // from a drawing that is copied as it is.
    int32_t GetDrawingFlags(XObj*, bool isLabel) override
    {
        m_labelsAsked += isLabel ? 1 : 0;
        return m_flags;
    }
    void GetDrawingRect(ywx::SDrawingRect& out, XObj*, bool) override { out = m_rect; }
    // Records each object asked about before answering, so m_refused fills up even when the answer
    // is true. Tests use it to see which objects the copy could not take along.
    bool CanCopy(XObj* object) override
    {
        m_refused.emplace_back(object);
        return m_canCopy;
    }

    XPtr<XObj> m_root;
    std::vector<XPtr<XObj>> m_items;
    std::vector<XPtr<XObj>> m_refused;
    // Given the wrong way round: the copy puts left before right and top before bottom.
    ywx::SDrawingRect m_rect{3.5, 4.5, 1.5, 2.5};
    // The drawing test expects this value in the low byte of the copied drawing's flags.
    int32_t m_flags = 0x21;
    bool m_canCopy = true;
    int m_labelsAsked = 0;
};

// A save of one chart, sub-chart or selection, with no options.
class CCopyTestChoice final : public ywx::CObj, public ywx::XSaveChoice {
public:
    explicit CCopyTestChoice(XObj* object) : m_object(object) {}
    XObj* GetSaveObject() override { return m_object.Get(); }
    int32_t GetCopyMode() override { return 0; }
    // Answers true with an empty iterator, so the save gets a valid reply that adds no objects.
    // The out pointer may itself be null and is checked before it is written.
    bool GetObjectsOfType(int32_t, XPtr<ywx::XIterator>* out) override
    {
        if (out) {
            *out = nullptr;
        }
        return true;
    }

private:
    XPtr<XObj> m_object;
};

// Turns an iterator into a vector of data objects. Items without a data object are dropped, so the
// result can be shorter than the list, and the order of the rest is kept. The vector holds
// references, so its entries stay valid after the iterator is gone.
std::vector<XPtr<CDataUnknown>> DataOf(ywx::XIterator* items)
{
    std::vector<XPtr<CDataUnknown>> out;
    for (const XPtr<XObj>& item : ywx::ItemsOf(items)) {
        if (CDataUnknown* data = item->AsDataObject()) {
            out.emplace_back(data);
        }
    }
    return out;
}

std::vector<XPtr<CDataUnknown>> ChildrenOf(CDataUnknown* owner, int32_t typeCode)
{
    XPtr<ywx::XIterator> items;
    // A null owner skips the query and leaves the iterator empty, so a missing chart shows up as a
    // list without children instead of a crash here.
    if (owner) {
        owner->GetObjects(typeCode, &items);
    }
    return DataOf(items.Get());
}

std::vector<int32_t> IdsOf(const std::vector<XPtr<CDataUnknown>>& objects)
{
    std::vector<int32_t> ids;
    for (const XPtr<CDataUnknown>& object : objects) {
        ids.push_back(object->GetId());
    }
    return ids;
}

// Boxes below a position, the position included, with their ids.
std::vector<int32_t> BoxIds(ywx::CPosition* root)
{
    // Walks the tree with an explicit stack. Null entries are skipped, which also makes a null
    // root give an empty list.
    std::vector<int32_t> ids;
    std::vector<ywx::CPosition*> pending = {root};
    while (!pending.empty()) {
        ywx::CPosition* position = pending.back();
        pending.pop_back();
        if (!position) {
            continue;
        }
        ids.push_back(position->GetId());
        for (ywx::CPosition* child : position->Children()) {
            pending.push_back(child);
        }
    }
    // The stack visits later siblings first, so the ids are sorted to make two trees comparable
    // whatever the walking order. Equal lists therefore prove the same set of boxes but not the
    // same structure; CopyShapeOf is used where structure matters.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Follows the last child at each level, so the result is the end of the last branch and not
// necessarily the deepest box. A root without children is returned itself, and null stays null.
ywx::CPosition* LeafOf(ywx::CPosition* at)
{
    while (at && !at->Children().empty()) {
        at = at->Children().back();
    }
    return at;
}

// The boxes below a position, breadth first, the position left out.
std::vector<ywx::CPosition*> BoxesBelow(ywx::CPosition* root)
{
    std::vector<ywx::CPosition*> boxes;
    if (root) {
        boxes.assign(root->Children().begin(), root->Children().end());
    }
    // The vector grows while it is walked, so the loop uses an index and reads the size again each
    // time; iterators would not survive a reallocation. With A and B at the top and C below A, the
    // list goes from A, B to A, B, C.
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes.insert(boxes.end(), boxes[i]->Children().begin(), boxes[i]->Children().end());
    }
    return boxes;
}

// Gives null when the project has no main sub-chart or its root is not a CPosition. BoxIds and
// CopyShapeOf accept that null, so a failed copy shows as a wrong value in the comparison.
ywx::CPosition* RootOf(CProject& project)
{
    XPtr<ywx::XChSubChart> subChart;
    if (!project.GetMainSubChart(&subChart) || !subChart) {
        return nullptr;
    }
    return dynamic_cast<ywx::CPosition*>(subChart->GetRootPosition());
}

// Gives each test the global access filter maker and a serializer registry with the built-in and
// XML modules. The setters return the previous values, which are kept so that the destructor can
// restore them for tests outside this fixture.
class CopyStorageTest : public ContentReadTest {
protected:
    CopyStorageTest()
    {
        m_oldFilterMaker = ywx::SetAccessFilterMaker(&sm::CAccessFilter::Create);
        m_registry.AddModule(&ywx::CreateBuiltInModule);
        m_registry.AddModule(&QVML::CreateXmlModule);
        m_oldRegistry = ywx::SetSerializerRegistry(&m_registry);
    }
    ~CopyStorageTest() override
    {
        // The project is released first, while the registry and filter maker it worked with are
        // still installed. The registry is a member that dies after this body, so the global
        // pointer must be put back here or it would point to a destroyed object.
        m_project = {};
        ywx::SetSerializerRegistry(m_oldRegistry);
        ywx::SetAccessFilterMaker(m_oldFilterMaker);
    }

    void LoadSample()
    {
        // QV_TEST_DATA is a string literal joined to the relative path at compile time, and
        // cleanPath then removes the parent steps. GoogleTest builds a new fixture for each test,
        // so edits made to one loaded sample do not reach the next test.
        QFile sample(QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml")));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        const QByteArray xml = sample.readAll();
        ASSERT_EQ(Load(std::string(xml.constData(), static_cast<size_t>(xml.size()))),
                  ywx::kFileOk);
    }

    // Returns a plain pointer while the local reference ends with the function, so the result may
    // be used only as long as the project holds the sub-chart.
    CDataUnknown* MainSubChart(CProject& project)
    {
        XPtr<ywx::XChSubChart> subChart;
        project.GetMainSubChart(&subChart);
        return subChart ? subChart->AsDataObject() : nullptr;
    }
    // The main chart is reached as the owner of the main sub-chart, so it is null whenever there
    // is no main sub-chart.
    CDataUnknown* MainChart(CProject& project)
    {
        CDataUnknown* subChart = MainSubChart(project);
        return subChart ? subChart->GetOwner() : nullptr;
    }

    // Saves what the choice names as a .zdx file and opens the file into a new project.
    XPtr<CProject> SaveAndReopen(XObj* saveObject, int32_t* result = nullptr)
    {
        // The counter gives part1.zdx, part2.zdx and so on, since a test may save several times
        // into the same directory and must not read back an earlier file.
        const QString path = m_dir.filePath(QStringLiteral("part%1.zdx").arg(++m_files));
        XPtr<CCopyTestChoice> choice(new CCopyTestChoice(saveObject));
        const int32_t saved = ywx::SaveProjectToFile(choice.Get(), &path, 0, false);
        if (result) {
            *result = saved;
        }
        // The save's result has been handed out by now, so a caller that expects a failure can
        // read it although the returned project is empty. Callers that expect success assert the
        // pointer before using it.
        if (saved != ywx::kFileOk) {
            return {};
        }
        XPtr<CProject> opened(new CProject(m_host.Get()));
        opened->Attach();
        EXPECT_EQ(opened->LoadFromFile(&path, -1), ywx::kFileOk);
        return opened;
    }

    ywx::CSerializer m_registry;
    ywx::XSerializerRegistry* m_oldRegistry = nullptr;
    ywx::AccessFilterMaker m_oldFilterMaker = nullptr;
    // Removes its directory and the saved files when the fixture is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

}  // namespace

TEST_F(CopyStorageTest, AChartASubChartAndASelectionSavedAsObjectStreamsReopenWithTheirBoxes)
{
    LoadSample();
    const std::vector<int32_t> boxes = BoxIds(Root());
    // Guards the comparisons below: with a nearly empty tree, a copy that lost its boxes could
    // still look right.
    ASSERT_GT(boxes.size(), 3U);
    const size_t drawings = ChildrenOf(MainChart(*m_project), ywx::kTypeDrawing).size();
    ASSERT_GT(drawings, 0U);
    // These saves had nothing to write before the copies were installed at start-up.
    for (CDataUnknown* whole : {MainChart(*m_project), MainSubChart(*m_project)}) {
        XPtr<CProject> reopened = SaveAndReopen(whole);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(BoxIds(RootOf(*reopened)), boxes);
        EXPECT_EQ(ChildrenOf(MainChart(*reopened), ywx::kTypeDrawing).size(), drawings);
        // The persons the boxes show come along.
        EXPECT_EQ(PersonOf(LeafOf(RootOf(*reopened))).IsNull(), false);
    }

    ywx::CPosition* leaf = LeafOf(Root());
    XPtr<CCopyTestSelection> selection(new CCopyTestSelection);
    selection->m_root = XPtr<XObj>(MainSubChart(*m_project));
    selection->m_items.emplace_back(static_cast<CDataUnknown*>(leaf));
    XPtr<CProject> reopened = SaveAndReopen(static_cast<ywx::XSelection*>(selection.Get()));
    ASSERT_TRUE(reopened);
    const std::vector<int32_t> copied = BoxIds(RootOf(*reopened));
    // The copy gets a root of its own with the id kNextFreeId instead of the source's root, and
    // the chosen leaf keeps its id. No manager or sibling of the leaf may appear. BoxIds sorts, so
    // the root's id stands first.
    EXPECT_EQ(copied, (std::vector<int32_t>{ywx::kNextFreeId, leaf->GetId()}));
}

TEST_F(CopyStorageTest, FinishAloneHandsOutADefaultProjectAndANonProjectSourceFails)
{
    LoadSample();
    {
        XPtr<ywx::CCopyChart> copy(
            new ywx::CCopyChart(static_cast<ywx::CDataFactory*>(m_project.Get())));
        XPtr<CProject> target;
        // Finish is called with no CopyObject before it. It still succeeds and gives a project,
        // but one without a scenario.
        ASSERT_EQ(copy->Finish(&target), 0);
        ASSERT_TRUE(target);
        XPtr<ywx::XIterator> scenarios;
        target->GetScenarios(&scenarios);
        EXPECT_EQ(DataOf(scenarios.Get()).size(), 0U);
    }
    // The source's objects are attached again once the copy is done.
    EXPECT_FALSE(Root()->IsNotAttached());

    // A position is given as the source where a project is needed. The refusal is read from
    // Finish, so a caller has to look at its result and not assume that CopyObject has settled the
    // matter.
    XPtr<ywx::CCopyChart> notAProject(new ywx::CCopyChart(Root()));
    notAProject->CopyObject(Root());
    XPtr<CProject> target;
    EXPECT_EQ(notAProject->Finish(&target), ywx::CCopyStorage::kErrRefused);
    EXPECT_FALSE(target);
}

TEST_F(CopyStorageTest, APersonsCopyPlacesTheFirstPersonInANewChartOfTheScenario)
{
    LoadSample();
    XPtr<ywx::XIterator> scenarios;
    m_project->GetScenarios(&scenarios);
    const std::vector<XPtr<CDataUnknown>> sourceScenarios = DataOf(scenarios.Get());
    ASSERT_EQ(sourceScenarios.size(), 1U);
    const std::vector<XPtr<CDataUnknown>> persons =
        ChildrenOf(sourceScenarios.front().Get(), ywx::kTypePerson);
    ASSERT_GT(persons.size(), 2U);

    // The second person is given twice: it is copied once.
    XPtr<ywx::CFakeIterator> chosen(new ywx::CFakeIterator);
    for (size_t i : {size_t{1}, size_t{2}, size_t{1}}) {
        chosen->Add(persons[i].Get());
    }
    XPtr<CProject> target;
    ASSERT_EQ(ywx::CopyPersons(&target, static_cast<ywx::XIterator*>(chosen.Get())), 0);
    ASSERT_TRUE(target);
    target->GetScenarios(&scenarios);
    const std::vector<XPtr<CDataUnknown>> copiedScenarios = DataOf(scenarios.Get());
    ASSERT_EQ(copiedScenarios.size(), 1U);
    CDataUnknown* scenario = copiedScenarios.front().Get();
    EXPECT_EQ(scenario->GetId(), sourceScenarios.front()->GetId());
    // The copied persons are expected in ascending id order, whatever the order they were chosen
    // in, hence the min and max. Two ids for three given persons also shows that the repeated one
    // was copied once.
    EXPECT_EQ(IdsOf(ChildrenOf(scenario, ywx::kTypePerson)),
              (std::vector<int32_t>{std::min(persons[1]->GetId(), persons[2]->GetId()),
                                    std::max(persons[1]->GetId(), persons[2]->GetId())}));
    // One new hierarchy, none of the source's.
    const std::vector<XPtr<CDataUnknown>> hierarchies = ChildrenOf(scenario, ywx::kTypeHierarchy);
    ASSERT_EQ(hierarchies.size(), 1U);
    ywx::CPosition* root = RootOf(*target);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Children().size(), 1U);
    XPtr<ywx::XChPerson> shown = PersonOf(root->Children().front());
    ASSERT_TRUE(shown);
    // The order of choice does matter here: persons[1] was given first, so it is the one placed in
    // the new chart's only box.
    EXPECT_EQ(shown->AsDataObject()->GetId(), persons[1]->GetId());
}

TEST_F(CopyStorageTest, PersonsOfTwoScenariosOrANullPersonFailTheCopy)
{
    LoadSample();
    XPtr<ywx::XIterator> scenarios;
    m_project->GetScenarios(&scenarios);
    CDataUnknown* first = DataOf(scenarios.Get()).front().Get();
    XPtr<ywx::XChScenario> second;
    XPtr<ywx::XChPerson> stranger;
    {
        // The second scenario and its person are made inside this block, so the set-up scope has
        // ended before a copy starts.
        CSetUpScope setUp(*m_project);
        ASSERT_GE(m_project->CreateScenario(&second, nullptr), 0);
        ASSERT_GE(second->CreatePerson(stranger), 0);
    }
    const XPtr<CDataUnknown> own = ChildrenOf(first, ywx::kTypePerson).front();

    XPtr<ywx::CCopyPersons> mixed(
        new ywx::CCopyPersons(static_cast<ywx::CDataFactory*>(m_project.Get())));
    mixed->AddPerson(own.Get());
    // Each person is acceptable alone; what fails the copy is that the two belong to different
    // scenarios. The test reads that from Finish, which also leaves the target empty.
    mixed->AddPerson(stranger.Get());
    XPtr<CProject> target;
    EXPECT_EQ(mixed->Finish(&target), ywx::CCopyStorage::kErrRefused);
    EXPECT_FALSE(target);

    XPtr<ywx::CCopyPersons> none(
        new ywx::CCopyPersons(static_cast<ywx::CDataFactory*>(m_project.Get())));
    // A null person is not skipped. It fails the whole copy, even though nothing else was added.
    none->AddPerson(nullptr);
    EXPECT_EQ(none->Finish(&target), ywx::CCopyStorage::kErrRefused);
}

TEST_F(CopyStorageTest, NoCopyCarriesTheProtectionKey)
{
    LoadSample();
    const uint8_t key[] = {1, 2, 3, 4};
    m_project->SetPropertyById(CProject::kPropProtectionKey, key, sizeof(key));
    // The source must really hold a key, or the empty keys expected below would prove nothing.
    ASSERT_FALSE(m_project->GetProtectionKey().Empty());

    XPtr<CProject> whole;
    // The full copy fills the target in one call, while the chart copy below is fed with
    // CopyObject and completed by Finish. Both ways have to leave the key out, so both are tried.
    ASSERT_EQ(ywx::SaveCopyServicesSlot().copyProject(whole, *m_project), 0);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->GetProtectionKey().Empty());
    // The full copy holds what the source holds.
    EXPECT_EQ(BoxIds(RootOf(*whole)), BoxIds(Root()));

    // A chart copy carries every clamping of the project, whatever the chart uses.
    XPtr<ywx::XIterator> fields;
    m_project->GetFieldDefs(&fields);
    const std::vector<XPtr<CDataUnknown>> definitions = DataOf(fields.Get());
    ASSERT_FALSE(definitions.empty());
    // The clamping is created with the id of an existing field definition, here the last one in
    // the list.
    const int32_t clampingId = definitions.back()->GetId();
    {
        ywx::CDoingScope doing(m_project.Get());
        ASSERT_TRUE(
            m_project->CreateObject(m_project.Get(), ywx::kTypeClamping, clampingId, nullptr));
    }
    // The copy is made only after the clamping has been added, so the clamping is part of the
    // source it reads.
    XPtr<ywx::CCopyStorage> chart = ywx::SaveCopyServicesSlot().makeChartCopy(*m_project);
    chart->CopyObject(MainChart(*m_project));
    XPtr<CProject> part;
    ASSERT_EQ(chart->Finish(&part), 0);
    EXPECT_TRUE(part->GetProtectionKey().Empty());
    EXPECT_EQ(BoxIds(RootOf(*part)), BoxIds(Root()));
    XPtr<CDataUnknown> clamping;
    EXPECT_TRUE(part->FindObject(ywx::kTypeClamping, clampingId, &clamping) && clamping);
}

TEST_F(CopyStorageTest, ASelectionCopyTakesTheChosenBoxWithItsContextAndNoOtherBox)
{
    LoadSample();
    ywx::CPosition* leaf = LeafOf(Root());
    const XPtr<CDataUnknown> chosen(leaf);
    XPtr<CCopyTestSelection> selection(new CCopyTestSelection);
    selection->m_root = XPtr<XObj>(MainSubChart(*m_project));
    // The selection names only its sub-chart and has no items. The box reaches the copy through
    // CopyObject below, which is how a copy taken straight from the services is fed.
    XPtr<ywx::CCopyStorage> copy =
        ywx::SaveCopyServicesSlot().makeSelectionCopy(*m_project, *selection);
    copy->CopyObject(chosen.Get());
    XPtr<CProject> target;
    ASSERT_EQ(copy->Finish(&target), 0);
    ASSERT_TRUE(target);

    EXPECT_EQ(BoxIds(RootOf(*target)), (std::vector<int32_t>{ywx::kNextFreeId, leaf->GetId()}));
    CDataUnknown* chart = MainChart(*target);
    ASSERT_TRUE(chart);
    // The chart and its owner keep their source ids although only a box was chosen, and the box
    // designs and the person come too. The root box is the exception, with kNextFreeId in place of
    // the source's id.
    EXPECT_EQ(chart->GetId(), MainChart(*m_project)->GetId());
    EXPECT_EQ(chart->GetOwner()->GetId(), MainChart(*m_project)->GetOwner()->GetId());
    EXPECT_FALSE(ChildrenOf(chart, ywx::kTypeBoxDesign).empty());
    EXPECT_FALSE(PersonOf(RootOf(*target)->Children().front()).IsNull());
    // Boxes made in the copy later never take an id the source has given.
    EXPECT_GE(target->PeekNextId(ywx::kTypePosition), m_project->PeekNextId(ywx::kTypePosition));
}

TEST_F(CopyStorageTest, ALineToAnUncopiedBoxStaysBehindAndTheSelectionDecidesWhetherThatFails)
{
    LoadSample();
    const std::vector<XPtr<CDataUnknown>> lines =
        ChildrenOf(MainChart(*m_project), ywx::kTypeAuxLine);
    ASSERT_FALSE(lines.empty());
    // The line is left behind in both rounds and CanCopy is asked about it once. With true, Finish
    // returns 0 and the copied chart has no line; with false, it returns kErrRefused and there is
    // no target at all.
    for (bool canCopy : {true, false}) {
        XPtr<CCopyTestSelection> selection(new CCopyTestSelection);
        selection->m_root = XPtr<XObj>(MainSubChart(*m_project));
        selection->m_canCopy = canCopy;
        XPtr<ywx::CCopyStorage> copy =
            ywx::SaveCopyServicesSlot().makeSelectionCopy(*m_project, *selection);
        copy->CopyObject(static_cast<CDataUnknown*>(LeafOf(Root())));
        copy->CopyObject(lines.front().Get());
        XPtr<CProject> target;
        const int32_t result = copy->Finish(&target);
        EXPECT_EQ(result, canCopy ? 0 : ywx::CCopyStorage::kErrRefused);
        EXPECT_EQ(target.IsNull(), !canCopy);
        ASSERT_EQ(selection->m_refused.size(), 1U);
        EXPECT_EQ(selection->m_refused.front().Get(), static_cast<XObj*>(lines.front().Get()));
        if (target) {
            EXPECT_TRUE(ChildrenOf(MainChart(*target), ywx::kTypeAuxLine).empty());
        }
    }
}

TEST_F(CopyStorageTest, ACopiedDrawingTakesTheSelectionsRectangleAndFlags)
{
    LoadSample();
    const std::vector<XPtr<CDataUnknown>> drawings =
        ChildrenOf(MainChart(*m_project), ywx::kTypeDrawing);
    ASSERT_FALSE(drawings.empty());
    XPtr<CCopyTestSelection> selection(new CCopyTestSelection);
    selection->m_root = XPtr<XObj>(MainSubChart(*m_project));
    XPtr<ywx::CCopyStorage> copy =
        ywx::SaveCopyServicesSlot().makeSelectionCopy(*m_project, *selection);
    copy->CopyObject(drawings.front().Get());
    XPtr<CProject> target;
    ASSERT_EQ(copy->Finish(&target), 0);

    const std::vector<XPtr<CDataUnknown>> copied =
        ChildrenOf(MainChart(*target), ywx::kTypeDrawing);
    ASSERT_EQ(IdsOf(copied), std::vector<int32_t>{drawings.front()->GetId()});
    auto* drawing = dynamic_cast<ywx::CDrawing*>(copied.front().Get());
    ASSERT_TRUE(drawing);
    // The view gave 3.5, 4.5, 1.5, 2.5, so 3.5 and 1.5 change places, and so do 4.5 and 2.5. The
    // source drawing's own rectangle plays no part in the expected values.
    EXPECT_DOUBLE_EQ(drawing->Bounds().left, 1.5);
    EXPECT_DOUBLE_EQ(drawing->Bounds().top, 2.5);
    EXPECT_DOUBLE_EQ(drawing->Bounds().right, 3.5);
    EXPECT_DOUBLE_EQ(drawing->Bounds().bottom, 4.5);
    // Only the low byte is compared with the view's flags; the test makes no claim about the
    // higher bits.
    EXPECT_EQ(drawing->Flags() & 0xFF, 0x21);
    // A chart of drawings only still gets one box, showing a new person.
    ywx::CPosition* root = RootOf(*target);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Children().size(), 1U);
    EXPECT_FALSE(PersonOf(root->Children().front()).IsNull());
}

TEST_F(CopyStorageTest, ASubChartIsSelectedAsItsBoxesThenItsDrawingsThenItsLines)
{
    LoadSample();
    XPtr<CCopyTestChoice> choice(new CCopyTestChoice(MainSubChart(*m_project)));
    XPtr<ywx::XSelection> selection = ywx::CSaveSubChartSelection::Make(*choice);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->GetRootSubChart(), static_cast<XObj*>(MainSubChart(*m_project)));
    // This selection agrees to leave an object out, even for null. By the rule tested with the
    // uncopied line, that answer lets a copy go on without the object instead of failing.
    EXPECT_TRUE(selection->CanCopy(nullptr));
    XPtr<ywx::XIterator> items;
    selection->GetSelectedObjects(items);
    std::vector<int32_t> kinds;
    for (const XPtr<CDataUnknown>& item : DataOf(items.Get())) {
        // Runs of one type shrink to a single entry, so many boxes, drawings and lines give just
        // three values. A type that came back later in the list would be added again and break the
        // comparison.
        if (kinds.empty() || kinds.back() != item->GetTypeCode()) {
            kinds.push_back(item->GetTypeCode());
        }
    }
    EXPECT_EQ(kinds,
              (std::vector<int32_t>{ywx::kTypePosition, ywx::kTypeDrawing, ywx::kTypeAuxLine}));
    // Something that is no drawing has no flags; a choice that names no sub-chart no selection.
    EXPECT_EQ(selection->GetDrawingFlags(m_project.Get(), false), 0);
    XPtr<CCopyTestChoice> other(new CCopyTestChoice(MainChart(*m_project)));
    EXPECT_FALSE(ywx::CSaveSubChartSelection::Make(*other));
}

TEST_F(CopyStorageTest, AProjectCopyKeepsTheSourcesOrderOfReferenceGroups)
{
    LoadSample();
    // Holds references to the groups, since they are used again below to build the target with the
    // same ids.
    std::vector<XPtr<CDataUnknown>> made;
    {
        ywx::CDoingScope doing(m_project.Get());
        for (int i = 0; i < 3; ++i) {
            XPtr<ywx::XChExpGroup> group;
            ASSERT_GE(m_project->CreateExpGroup(&group), 0);
            made.emplace_back(group->AsDataObject());
        }
        // The last one moves to the front of the three.
        CProject::MoveBefore(made[2].Get(), made[0].Get(), ywx::kStructureBefore);
    }
    // The groups were made as 0, 1, 2 and now stand as 2, 0, 1. The list is read through the
    // project and may hold other groups, so the next check makes sure that the moved one is in it.
    const std::vector<int32_t> order = IdsOf(ChildrenOf(m_project.Get(), ywx::kTypeRefGroup));
    ASSERT_NE(std::find(order.begin(), order.end(), made[2]->GetId()), order.end());

    // A target that holds the same groups in another order takes the source's.
    XPtr<CProject> target(new CProject(m_host.Get()));
    target->Attach();
    {
        // The groups are created in the order 0, 1, 2 under the source's ids. The copy therefore
        // finds them in place and has to move them, not merely create them in the right order.
        ywx::CDoingScope doing(target.Get());
        for (const XPtr<CDataUnknown>& group : made) {
            ASSERT_TRUE(
                target->CreateObject(target.Get(), ywx::kTypeRefGroup, group->GetId(), nullptr));
        }
    }
    // If the lists already agreed, a copy that ignores the order would pass too.
    ASSERT_NE(IdsOf(ChildrenOf(target.Get(), ywx::kTypeRefGroup)), order);
    {
        ywx::CDoingScope doing(target.Get());
        ASSERT_EQ(ywx::CProjectCopy(*target).CopyFromProject(*m_project), 0);
    }
    EXPECT_EQ(IdsOf(ChildrenOf(target.Get(), ywx::kTypeRefGroup)), order);
    EXPECT_EQ(BoxIds(RootOf(*target)), BoxIds(Root()));
}

TEST_F(CopyStorageTest, AnObjectTheTargetCannotTakeIsPassedOverWithEverythingInIt)
{
    LoadSample();
    XPtr<ywx::CCopyChart> copy(
        new ywx::CCopyChart(static_cast<ywx::CDataFactory*>(m_project.Get())));
    const int32_t scenarioId = 4711;
    const int32_t name = 1;
    // A negative id names an object every project has; one the target lacks is not made, and
    // nothing written inside it lands anywhere.
    ASSERT_TRUE(copy->BeginObject(ywx::kTypeDrawing, -7, true));
    // BeginObject returns true even inside an object that cannot be made, so the walk goes on and
    // everything in it is swallowed. Each BeginObject is matched by an EndObject with the same
    // type and id, the inner one first, which is how the copy knows where the skipped stretch
    // ends.
    ASSERT_TRUE(copy->BeginObject(ywx::kTypeScenario, scenarioId, true));
    copy->PutProperty(name, &name, 0);
    copy->EndObject(ywx::kTypeScenario, scenarioId, true);
    copy->EndObject(ywx::kTypeDrawing, -7, true);
    CProject* target = copy->GetTargetProject();
    XPtr<CDataUnknown> found;
    EXPECT_FALSE(target->FindObject(ywx::kTypeScenario, scenarioId, &found));

    // The walk goes on where it was.
    ASSERT_TRUE(copy->BeginObject(ywx::kTypeScenario, scenarioId, true));
    // The same id now succeeds at the top level, so the earlier miss came from the object around
    // it and not from the scenario or its id.
    copy->EndObject(ywx::kTypeScenario, scenarioId, true);
    EXPECT_TRUE(target->FindObject(ywx::kTypeScenario, scenarioId, &found));
}

namespace {

// A source that reports the children it is given, in order, and nothing else.
class CReportingSource final : public CFakeEntity<XNoInterface> {
public:
    CReportingSource() : CFakeEntity(nullptr, 1, ywx::kTypeHierarchy) {}
    void AcceptAction(ywx::XAction& action) override
    {
        // The end of the properties is reported before the first child, with no property ahead of
        // it, so an action sees an object that has children only.
        action.OnProperty(ywx::XAction::kEndOfProperties, nullptr, 0);
        for (const XPtr<CDataUnknown>& child : m_children) {
            action.OnChild(child.Get());
        }
    }
    void Add(int32_t typeCode, int32_t id)
    {
        // The children belong to no project and carry just an id and a type code, which is what
        // decides where the target puts them.
        m_children.emplace_back(new CFakeEntity<XNoInterface>(nullptr, id, typeCode));
    }
    std::vector<XPtr<CDataUnknown>> m_children;
};

}  // namespace

TEST_F(CopyStorageTest, CopiedLevelDesignsAndReportItemsLandWhereTheTargetKeepsThem)
{
    XPtr<ywx::XChScenario> scenario;
    // The sample is not loaded here; the scenario and its chart are created new, so the designs
    // below are not mixed with the sample's.
    ASSERT_EQ(m_project->CreateScenarioWithChart(&scenario, nullptr, false), 1);
    CDataUnknown* chart = MainChart(*m_project);
    ASSERT_TRUE(chart);
    XPtr<CReportingSource> designs(new CReportingSource);
    designs->Add(ywx::kTypeBoxDesign, 3);
    designs->Add(ywx::kTypeBoxDesign, 20);
    {
        ywx::CDoingScope doing(m_project.Get());
        ywx::CFullCopy(chart, 0).Execute(designs.Get());
    }
    // A level builds on the one before it; levels above the highest share its design.
    std::vector<int32_t> levels = IdsOf(ChildrenOf(chart, ywx::kTypeBoxDesign));
    std::sort(levels.begin(), levels.end());
    // Level 3 brings levels 1 and 2 with it, because each builds on the one before. Level 20 lies
    // above the highest, so it ends up at 15 and no level 20 is made, which the check of the last
    // sorted value confirms.
    for (int32_t level : {-1, 1, 2, 3, 15}) {
        EXPECT_NE(std::find(levels.begin(), levels.end(), level), levels.end()) << level;
    }
    EXPECT_EQ(levels.back(), 15);

    XPtr<ywx::XChReport> report;
    {
        ywx::CDoingScope doing(m_project.Get());
        ASSERT_GE(m_project->CreateReport(&report), 0);
    }
    XPtr<CReportingSource> items(new CReportingSource);
    // The ids are given out of numeric order on purpose: the expected list is the same -5, -3, -9,
    // so a target that sorted them would fail.
    for (int32_t id : {-5, -3, -9}) {
        items->Add(ywx::kTypeRepGroupItem, id);
    }
    {
        ywx::CDoingScope doing(m_project.Get());
        ywx::CFullCopy(report->AsDataObject(), 0).Execute(items.Get());
    }
    XPtr<ywx::XIterator> groupItems;
    report->GetGroupItems(groupItems);
    EXPECT_EQ(IdsOf(DataOf(groupItems.Get())), (std::vector<int32_t>{-5, -3, -9}));
}

TEST_F(CopyStorageTest, ASelectionCopyLeavesOutPersonLinksAndTheLinksOfALabelToAnUncopiedBox)
{
    LoadSample();
    std::vector<ywx::CPosition*> boxes = BoxesBelow(Root());
    // The link needs a person at both ends, so boxes without one are dropped. Three must remain:
    // two to copy and one to leave behind.
    std::erase_if(boxes, [](ywx::CPosition* box) { return PersonOf(box).IsNull(); });
    ASSERT_GE(boxes.size(), 3U);
    ywx::CPosition* first = boxes[0];
    ywx::CPosition* second = boxes[1];
    // The list is breadth first, so its last box cannot lie above the first two. Leaving it out
    // does not take a manager away from a copied box.
    ywx::CPosition* uncopied = boxes.back();
    const XPtr<ywx::XChPerson> linked = PersonOf(first);
    const XPtr<ywx::XChPerson> target = PersonOf(second);
    ASSERT_TRUE(linked && target);
    const int32_t linkedId = linked->AsDataObject()->GetId();
    const int32_t targetId = target->AsDataObject()->GetId();
    XPtr<ywx::XIterator> scenarios;
    m_project->GetScenarios(&scenarios);
    auto* cache = dynamic_cast<ywx::CChartCache*>(
        ywx::copysupport::ChartCacheOf(DataOf(scenarios.Get()).front().Get()));
    ASSERT_TRUE(cache);

    // A drawing bound to a box that stays behind, next to a drawing bound to a copied one.
    const std::vector<XPtr<CDataUnknown>> drawings =
        ChildrenOf(MainChart(*m_project), ywx::kTypeDrawing);
    ASSERT_GE(drawings.size(), 2U);
    {
        ywx::CDoingScope doing(m_project.Get());
        // The property takes both ids in one 64-bit value, the linked person in the upper half and
        // the target in the lower. Ids 5 and 7 would give 0x0000000500000007. The casts through
        // uint32_t keep a negative id from spilling its sign bits into the other half.
        const uint64_t pair = (static_cast<uint64_t>(static_cast<uint32_t>(linkedId)) << 32) |
                              static_cast<uint32_t>(targetId);
        cache->SetPropertyById(ywx::kChartCacheLink, &pair, 0);
        // A box is found in the sub-chart the drawing is bound to.
        const int32_t mainSubChart = MainSubChart(*m_project)->GetId();
        const int32_t away = uncopied->GetId();
        const int32_t kept = second->GetId();
        drawings[0]->SetPropertyById(ywx::kDrawingPropSubChart, &mainSubChart, 0);
        drawings[0]->SetPropertyById(ywx::kDrawingPropPosition, &away, 0);
        drawings[1]->SetPropertyById(ywx::kDrawingPropSubChart, &mainSubChart, 0);
        drawings[1]->SetPropertyById(ywx::kDrawingPropPosition, &kept, 0);
    }
    // The link and the anchor are checked in the source first, so their absence in the copy is the
    // copy's doing and not a failed set-up.
    ASSERT_EQ(cache->GetLinkTarget(linkedId), targetId);
    ASSERT_EQ(dynamic_cast<ywx::CDrawing*>(drawings[0].Get())->AnchorObject(),
              static_cast<CDataUnknown*>(uncopied));

    XPtr<CCopyTestSelection> selection(new CCopyTestSelection);
    selection->m_root = XPtr<XObj>(MainSubChart(*m_project));
    XPtr<ywx::CCopyStorage> copy =
        ywx::SaveCopyServicesSlot().makeSelectionCopy(*m_project, *selection);
    // Both drawings are chosen but only two of the three boxes, so drawings[0] arrives without the
    // box it is bound to.
    for (CDataUnknown* chosen :
         {static_cast<CDataUnknown*>(first), static_cast<CDataUnknown*>(second), drawings[0].Get(),
          drawings[1].Get()}) {
        copy->CopyObject(chosen);
    }
    XPtr<CProject> copied;
    ASSERT_EQ(copy->Finish(&copied), 0);

    // Both persons come along, but the link between them does not.
    XPtr<ywx::XIterator> copiedScenarios;
    copied->GetScenarios(&copiedScenarios);
    CDataUnknown* scenario = DataOf(copiedScenarios.Get()).front().Get();
    const std::vector<int32_t> persons = IdsOf(ChildrenOf(scenario, ywx::kTypePerson));
    EXPECT_NE(std::find(persons.begin(), persons.end(), linkedId), persons.end());
    EXPECT_NE(std::find(persons.begin(), persons.end(), targetId), persons.end());
    auto* copiedCache = dynamic_cast<ywx::CChartCache*>(ywx::copysupport::ChartCacheOf(scenario));
    ASSERT_TRUE(copiedCache);
    // The answer -1 stands for a person without a link. Both persons were found above, so the link
    // was left out although each of its ends is there.
    EXPECT_EQ(copiedCache->GetLinkTarget(linkedId), -1);

    // The label of the box left behind loses its box; the other keeps its own.
    XPtr<CDataUnknown> away;
    XPtr<CDataUnknown> kept;
    ASSERT_TRUE(MainChart(*copied)->FindObject(ywx::kTypeDrawing, drawings[0]->GetId(), &away));
    ASSERT_TRUE(MainChart(*copied)->FindObject(ywx::kTypeDrawing, drawings[1]->GetId(), &kept));
    CDataUnknown* awayAnchor = dynamic_cast<ywx::CDrawing*>(away.Get())->AnchorObject();
    // The drawing may have no anchor or be bound to something else; it just must not be bound to a
    // box.
    EXPECT_TRUE(!awayAnchor || awayAnchor->GetTypeCode() != ywx::kTypePosition);
    CDataUnknown* keptAnchor = dynamic_cast<ywx::CDrawing*>(kept.Get())->AnchorObject();
    ASSERT_TRUE(keptAnchor);
    EXPECT_EQ(keptAnchor->GetTypeCode(), ywx::kTypePosition);
    EXPECT_EQ(keptAnchor->GetId(), second->GetId());
    // Only the label left without its box is given the view's label look.
    EXPECT_EQ(selection->m_labelsAsked, 1);
}

TEST_F(CopyStorageTest, WithAFieldMapTheCopiedCriteriaReferToTheRenumberedField)
{
    LoadSample();
    XPtr<ywx::XIterator> fields;
    m_project->GetFieldDefs(&fields);
    const std::vector<XPtr<CDataUnknown>> definitions = DataOf(fields.Get());
    ASSERT_GE(definitions.size(), 2U);
    const int32_t from = definitions[0]->GetId();
    const int32_t to = definitions[1]->GetId();
    // The stored form below has a single byte for the field's id, so the test works only with ids
    // under 256.
    ASSERT_LT(from, 256);
    ASSERT_LT(to, 256);
    // [field] = "Smith", in its stored form.
    const auto stored = [](int32_t field) {
        return std::vector<uint8_t>{
            0xF7, 0x00, 0x01, 0xF7, 0x00, 0x01, 0x04, 0x00, 0x05, static_cast<uint8_t>(field),
            0,    0,    0,    0x01, 0x06, 0x03, 0x05, 'S',  'm',  'i',
            't',  'h',  0x01};
    };
    XPtr<ywx::XChExpGroup> group;
    {
        ywx::CDoingScope doing(m_project.Get());
        ASSERT_GE(m_project->CreateExpGroup(&group), 0);
    }
    // Gives null when the object is not a reference group or has no criteria. bytesOf turns that
    // null into an empty vector, so a missing expression fails the comparison instead of crashing.
    const auto criteriaOf = [](CDataUnknown* object) -> ywx::CCriteria* {
        auto* refGroup = dynamic_cast<ywx::CRefGroup*>(object);
        XPtr<ywx::XChCriteria> criteria;
        if (!refGroup || !refGroup->GetCriteria(criteria)) {
            return nullptr;
        }
        return dynamic_cast<ywx::CCriteria*>(criteria.Get());
    };
    ywx::CCriteria* source = criteriaOf(group->AsDataObject());
    ASSERT_TRUE(source);
    {
        ywx::CDoingScope doing(m_project.Get());
        const std::vector<uint8_t> bytes = stored(from);
        source->SetPropertyById(ywx::kCriteriaPropExpression, bytes.data(),
                                static_cast<int32_t>(bytes.size()));
    }
    const auto bytesOf = [](ywx::CCriteria* criteria) {
        std::vector<uint8_t> bytes;
        if (criteria && criteria->Expression()) {
            // WriteFormat1 receives only a position in the buffer and no length, so the vector
            // must be given the full stored size before it writes.
            bytes.resize(static_cast<size_t>(criteria->Expression()->GetStoredSizeFormat1()));
            uint8_t* cursor = bytes.data();
            criteria->Expression()->WriteFormat1(cursor);
        }
        return bytes;
    };
    // The source has to give back exactly the bytes it was given. After that, a difference in the
    // copy can come only from the copying.
    ASSERT_EQ(bytesOf(source), stored(from));

    const expression::CFieldIdMap map = {{from, to}};
    // The first round shows that the id stays as it is without a map, the second that it changes
    // from the first definition's id to the second's. The remaining bytes must be the same in both
    // rounds.
    for (const bool mapped : {false, true}) {
        XPtr<CCopyTestSelection> selection(new CCopyTestSelection);
        selection->m_root = XPtr<XObj>(MainSubChart(*m_project));
        // The copy is constructed directly and not taken from the services, because SetFieldDefMap
        // is called on a CCopySelection and the services hand out a CCopyStorage.
        XPtr<ywx::CCopySelection> copy(new ywx::CCopySelection(
            static_cast<ywx::CDataFactory*>(m_project.Get()), *selection, nullptr));
        if (mapped) {
            // The target holds the definition that the map renumbers to, as a save of the
            // definitions makes it before anything that refers to it.
            CProject* target = copy->GetTargetProject();
            ywx::CDoingScope doing(target);
            ASSERT_TRUE(target->CreateObject(target, ywx::kTypeFieldDef, to, nullptr));
            // The map is passed by its address. It is declared outside the loop, so it outlives
            // every copy made here.
            copy->SetFieldDefMap(&map);
        }
        copy->CopyObject(group->AsDataObject());
        XPtr<CProject> copied;
        ASSERT_EQ(copy->Finish(&copied), 0);
        XPtr<CDataUnknown> found;
        ASSERT_TRUE(copied->FindObject(ywx::kTypeRefGroup, group->AsDataObject()->GetId(), &found));
        EXPECT_EQ(bytesOf(criteriaOf(found.Get())), stored(mapped ? to : from)) << mapped;
    }
}

TEST_F(CopyStorageTest, ADrawingBoundToTheSelectionsSubChartIsBoundToTheCopysMainSubChart)
{
    LoadSample();
    const std::vector<ywx::CPosition*> boxes = BoxesBelow(Root());
    // The box must allow a sub-chart and also have children, so that the new sub-chart is split
    // off a real branch.
    const auto split = std::find_if(boxes.begin(), boxes.end(), [](ywx::CPosition* box) {
        return box->CanBreakIntoSubChart(false) && !box->Children().empty();
    });
    ASSERT_NE(split, boxes.end());
    XPtr<XObj> made;
    {
        ywx::CDoingScope doing(m_project.Get());
        ASSERT_TRUE((*split)->CreateSubChart(&made, false) && made);
    }
    CDataUnknown* subChart = made->AsDataObject();
    ASSERT_TRUE(subChart);
    const std::vector<XPtr<CDataUnknown>> drawings =
        ChildrenOf(MainChart(*m_project), ywx::kTypeDrawing);
    ASSERT_FALSE(drawings.empty());
    auto* drawing = dynamic_cast<ywx::CDrawing*>(drawings.front().Get());
    {
        ywx::CDoingScope doing(m_project.Get());
        const int32_t id = subChart->GetId();
        // Only the sub-chart is set, without a position, so the drawing's anchor is expected to be
        // the sub-chart itself.
        drawing->SetPropertyById(ywx::kDrawingPropSubChart, &id, 0);
    }
    ASSERT_EQ(drawing->AnchorObject(), subChart);
    ASSERT_NE(subChart->GetId(), MainChart(*m_project)->GetId());

    XPtr<CCopyTestSelection> selection(new CCopyTestSelection);
    selection->m_root = XPtr<XObj>(subChart);
    XPtr<ywx::CCopyStorage> copy =
        ywx::SaveCopyServicesSlot().makeSelectionCopy(*m_project, *selection);
    copy->CopyObject(drawing);
    XPtr<CProject> copied;
    ASSERT_EQ(copy->Finish(&copied), 0);
    XPtr<CDataUnknown> found;
    ASSERT_TRUE(MainChart(*copied)->FindObject(ywx::kTypeDrawing, drawing->GetId(), &found));
    CDataUnknown* anchor = dynamic_cast<ywx::CDrawing*>(found.Get())->AnchorObject();
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->GetTypeCode(), ywx::kTypeSubChart);
    // The expected anchor is the copy's main sub-chart, recognised by having the same id as its
    // chart. The source sub-chart's id was asserted to differ from the source chart's, so an
    // anchor that kept its old id would not pass.
    EXPECT_EQ(anchor->GetId(), MainChart(*copied)->GetId());
}

namespace {

// A box tree as text: each box by its id (groups "g", co-boxes "co") and link kind, its
// children in brackets.
std::string CopyShapeOf(ywx::CPosition* position)
{
    if (!position) {
        return "-";
    }
    // The group test comes first, so a position that is both a group and a co-box is shown as a
    // group.
    std::string out = position->IsGroup() ? "g" : position->IsCoBox() ? "co" : "";
    out += std::to_string(position->GetId());
    out += ":" + std::to_string(position->GetLinkKind());
    // A box without children gets no brackets. For example, 22:4[g23:6[24:4]] is box 22 with link
    // kind 4, holding group 23 with link kind 6, which holds box 24 with link kind 4.
    if (!position->Children().empty()) {
        out += "[";
        bool first = true;
        for (ywx::CPosition* child : position->Children()) {
            out += (first ? "" : " ") + CopyShapeOf(child);
            first = false;
        }
        out += "]";
    }
    return out;
}

// The box of the sample's chart that shows the record.
ywx::CPosition* CopyBoxOf(ywx::CPosition* root, int32_t id)
{
    std::vector<ywx::CPosition*> pending = {root};
    while (!pending.empty()) {
        ywx::CPosition* at = pending.back();
        pending.pop_back();
        // A group with the wanted id is not accepted, but its children are still searched, so
        // boxes inside groups are found. The result is null when no box has the id.
        if (at && at->GetId() == id && !at->IsGroup()) {
            return at;
        }
        if (at) {
            pending.insert(pending.end(), at->Children().begin(), at->Children().end());
        }
    }
    return nullptr;
}

}  // namespace

// Selection copies of boxes in groups, of co-managers and of boxes standing for split boxes,
// on the sample with its box 22's children in two groups.
class CopyRegroupTest : public CopyStorageTest {
protected:
    // The sample with the six boxes below box 22 in two groups of three.
    void SetUp() override
    {
        QFile sample(QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml")));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        std::string grouped;
        // The groups are added to the text of the sample before it is loaded. This works line by
        // line, so an opening tag goes ahead of the line that names the first record and a closing
        // tag follows the line that names the last.
        for (const QByteArray& line : sample.readAll().split('\n')) {
            const bool opens =
                line.contains("id=\"Record_19\"") || line.contains("id=\"Record_22\"");
            // The numbers in this text are not box ids. The groups written here are 23 and 27 in
            // the asserted shapes, with boxes 24 to 26 and 28 to 30, while box 19 lies elsewhere,
            // below box 18.
            const bool closes =
                line.contains("id=\"Record_21\"") || line.contains("id=\"Record_24\"");
            grouped += opens ? "<qvml:group id=\"Team" +
                                   line.mid(line.indexOf("Record_") + 7, 2).toStdString() +
                                   "\" type=\"department\">"
                             : "";
            grouped += line.toStdString();
            grouped += closes ? "</qvml:group>\n" : "\n";
        }
        ASSERT_EQ(Load(grouped), ywx::kFileOk);
    }
    ywx::CPosition* Box(int32_t id) { return CopyBoxOf(Root(), id); }
    XPtr<CCopyTestSelection> Selection(const std::vector<int32_t>& ids)
    {
        XPtr<CCopyTestSelection> selection(new CCopyTestSelection);
        selection->m_root = XPtr<XObj>(MainSubChart(*m_project));
        for (int32_t id : ids) {
            selection->m_items.emplace_back(static_cast<CDataUnknown*>(Box(id)));
        }
        return selection;
    }
    // The copy of the boxes as a new project.
    XPtr<CProject> CopyBoxes(const std::vector<int32_t>& ids)
    {
        XPtr<CCopyTestSelection> selection = Selection(ids);
        XPtr<ywx::CCopyStorage> copy =
            ywx::SaveCopyServicesSlot().makeSelectionCopy(*m_project, *selection);
        // Unlike a save, which gets the boxes from the selection alone, a copy taken straight from
        // the services has to be given each box here. The order of the ids is the order in which
        // they are added.
        for (int32_t id : ids) {
            copy->CopyObject(static_cast<CDataUnknown*>(Box(id)));
        }
        XPtr<CProject> target;
        EXPECT_EQ(copy->Finish(&target), 0);
        return target;
    }
};

TEST_F(CopyRegroupTest, PartsOfGroupsKeepTheirGroupsInTheCopyAndInTheSavedFile)
{
    ASSERT_EQ(CopyShapeOf(Box(22)), "22:4[g23:6[24:4 25:4 26:4] g27:6[28:4 29:4 30:4]]");
    ASSERT_EQ(CopyShapeOf(Box(31)), "31:4[g32:6[33:4 34:4 35:4] 36:4[37:4 38:4 39:4 40:4]]");
    // Each shape starts with the copy's own root, written as -1:5. The last case expects a new
    // group under the source's next free position id, which is read while the table is built,
    // before any copy is made.
    const struct {
        std::vector<int32_t> boxes;
        std::string shape;
    } cases[] = {
        // One box of each group: both groups come, each with its box only.
        {{22, 24, 28}, "-1:5[22:4[g23:6[24:4] g27:6[28:4]]]"},
        // Boxes of one group: a box holding a single group holds its boxes instead.
        {{22, 24, 25}, "-1:5[22:4[24:4 25:4]]"},
        // Without their manager the groups come below the nearest copied box.
        {{24, 28}, "-1:5[g23:6[24:4] g27:6[28:4]]"},
        {{31, 33}, "-1:5[31:4[33:4]]"},
        // A plain box beside a group stays beside it.
        {{31, 33, 36}, "-1:5[31:4[g32:6[33:4] 36:4]]"},
        // A box below a copy that holds groups gets a group of its own.
        {{28, 44},
         "-1:5[g27:6[28:4] g" + std::to_string(m_project->PeekNextId(ywx::kTypePosition)) +
             ":6[44:4]]"},
    };
    // Each case runs twice, first as a direct copy and then through a saved file. The same shape
    // is expected both times, so a group that is right in memory but lost in the file is caught as
    // well.
    for (const auto& each : cases) {
        XPtr<CProject> target = CopyBoxes(each.boxes);
        ASSERT_TRUE(target);
        EXPECT_EQ(CopyShapeOf(RootOf(*target)), each.shape) << each.shape;
        // The temporary selection lives to the end of this whole expression, so it outlasts the
        // save that reads from it.
        XPtr<CProject> reopened =
            SaveAndReopen(static_cast<ywx::XSelection*>(Selection(each.boxes).Get()));
        ASSERT_TRUE(reopened);
        EXPECT_EQ(CopyShapeOf(RootOf(*reopened)), each.shape) << each.shape;
    }
}

TEST_F(CopyRegroupTest, ACoManagerComesWithItsCoBoxAndItsArrangement)
{
    ASSERT_EQ(CopyShapeOf(Box(5)),
              "5:4[g6:6[co9:1[10:4 11:4 12:4] 7:2 8:2] 13:4[14:4 15:4 16:4 17:4] 18:4[19:4 20:4 "
              "21:4]]");
    // Co-box 9 is chosen in none of the cases but comes along with co-managers 7 and 8. In the
    // first case group 6 stays because box 13 stands beside it; in the second it is the only thing
    // below box 5, so its contents move up into box 5.
    const struct {
        std::vector<int32_t> boxes;
        std::string shape;
    } cases[] = {
        {{2, 5, 13, 8}, "-1:5[2:4[5:4[g6:6[co9:1 8:2] 13:4]]]"},
        {{5, 7, 8}, "-1:5[5:4[co9:1 7:2 8:2]]"},
        // Alone, the co-manager makes the box it lands below arrange co-managers.
        {{8}, "-1:5[co9:1 8:2]"},
    };
    for (const auto& each : cases) {
        XPtr<CProject> target = CopyBoxes(each.boxes);
        ASSERT_TRUE(target);
        EXPECT_EQ(CopyShapeOf(RootOf(*target)), each.shape) << each.shape;
        XPtr<CProject> reopened =
            SaveAndReopen(static_cast<ywx::XSelection*>(Selection(each.boxes).Get()));
        ASSERT_TRUE(reopened);
        EXPECT_EQ(CopyShapeOf(RootOf(*reopened)), each.shape) << each.shape;
    }
    XPtr<CProject> alone = CopyBoxes({8});
    ASSERT_TRUE(alone);
    // Just the low five bits are compared. The root was made by the copy, so this arrangement
    // comes from the copy and not from a box in the source.
    EXPECT_EQ(RootOf(*alone)->BranchArrangement() & 0x1F, 20);
}

TEST_F(CopyRegroupTest, ABoxStandingForASplitBoxIsCopiedAsTheSplitBox)
{
    ywx::CPosition* split = Box(31);
    XPtr<XObj> made;
    {
        ywx::CDoingScope doing(m_project.Get());
        ASSERT_TRUE(split->CreateSubChart(&made, false));
    }
    auto* subChart = made ? dynamic_cast<ywx::XChSubChart*>(made.Get()) : nullptr;
    ASSERT_TRUE(subChart);
    auto* subRoot = dynamic_cast<ywx::CPosition*>(subChart->GetRootPosition());
    ASSERT_TRUE(subRoot);
    ASSERT_EQ(subRoot->Children().size(), 1U);
    ywx::CPosition* standIn = subRoot->Children().front();
    ASSERT_EQ(standIn->Twin(), split);
    const XPtr<CDataUnknown> chosen(standIn);

    XPtr<CCopyTestSelection> selection(new CCopyTestSelection);
    // The selection's root is the new sub-chart here, not the main one as in the other tests of
    // this class.
    selection->m_root = made;
    selection->m_items.emplace_back(chosen.Get());
    XPtr<ywx::CCopyStorage> copy =
        ywx::SaveCopyServicesSlot().makeSelectionCopy(*m_project, *selection);
    copy->CopyObject(chosen.Get());
    XPtr<CProject> target;
    ASSERT_EQ(copy->Finish(&target), 0);
    ASSERT_TRUE(target);
    // The split box comes in the chart's own tree, showing its person.
    ywx::CPosition* copied = CopyBoxOf(RootOf(*target), 31);
    ASSERT_TRUE(copied);
    // The box is found under the split box's id, 31, and sits directly below the copy's root
    // because no manager of it was chosen.
    EXPECT_EQ(copied->GetOwnerPosition(), RootOf(*target));
    EXPECT_EQ(PersonOf(copied).IsNull(), false);
    EXPECT_TRUE(selection->m_refused.empty());
}

TEST_F(CopyStorageTest, ACopyLeavesTheProjectItMadeSkippingTheCommitsOptionalSteps)
{
    LoadSample();
    EXPECT_EQ(ywx::GetSkipCommitSteps(*m_project), 1);
    // The setter returns the value that was in force before, so it gives 1 here although it has
    // just stored 0.
    EXPECT_EQ(ywx::SetSkipCommitSteps(*m_project, 0), 1);
    EXPECT_EQ(ywx::GetSkipCommitSteps(*m_project), 0);
    ywx::SetSkipCommitSteps(*m_project, 1);

    XPtr<CCopyTestSelection> selection(new CCopyTestSelection);
    selection->m_root = XPtr<XObj>(MainSubChart(*m_project));
    // Covers the chart, selection and persons copies in turn. Finish is called on each without any
    // object, which is enough to get a project whose flag can be checked.
    for (int kind = 0; kind < 3; ++kind) {
        XPtr<ywx::CCopyStorage> copy =
            kind == 0   ? ywx::SaveCopyServicesSlot().makeChartCopy(*m_project)
            : kind == 1 ? ywx::SaveCopyServicesSlot().makeSelectionCopy(*m_project, *selection)
                        : ywx::ProjectCopiers().makePersonsCopy(*m_project);
        ASSERT_TRUE(copy);
        XPtr<CProject> target;
        ASSERT_EQ(copy->Finish(&target), 0);
        ASSERT_TRUE(target);
        // A flag cleared while the copy's edit is open is set again when the copy ends.
        ywx::SetSkipCommitSteps(*target, 0);
        // Letting go of the copy is what ends it. The target has a reference of its own, so the
        // project survives and its flag can still be read.
        copy = {};
        EXPECT_EQ(ywx::GetSkipCommitSteps(*target), 1) << kind;
    }
}

TEST_F(CopyRegroupTest, AnIncludedSubChartPoursItsBoxesIntoTheCopysSubChartWhichIsMadeCurrent)
{
    XPtr<XObj> made;
    {
        ywx::CDoingScope doing(m_project.Get());
        // The sub-chart is split off and then given the text Split by a command. That makes its
        // name recognisable, so the check at the end can tell it from the copy's own sub-chart.
        ASSERT_TRUE(Box(31)->CreateSubChart(&made, false));
        m_project->ExecuteCommand(
            ywx::XCommand::InitKind5WithText(QStringLiteral("Split"), made.Get()));
    }
    XPtr<ywx::CFakeIterator> included(new ywx::CFakeIterator);
    included->Add(made.Get());
    XPtr<CCopyTestSelection> selection = Selection({24});
    // The third argument lists the sub-charts to include; the field map test passes null there.
    // Just box 24 is chosen, so the boxes of the branch at 31 can arrive only through this list.
    XPtr<ywx::CCopySelection> copy(
        new ywx::CCopySelection(m_project.Get(), *selection, included.Get()));
    copy->CopyObject(static_cast<CDataUnknown*>(Box(24)));
    XPtr<CProject> target;
    ASSERT_EQ(copy->Finish(&target), 0);
    ASSERT_TRUE(target);
    // The included sub-chart's boxes come into the copy's own sub-chart, which keeps its name
    // and is the copy's current sub-chart, first in its chart's list.
    std::vector<int32_t> expected = BoxIds(Box(31));
    // Box 24 comes with its group.
    expected.insert(expected.end(), {23, 24, ywx::kNextFreeId});
    std::vector<int32_t> copied = BoxIds(RootOf(*target));
    // Ids from the source's next free position id upward were given out by the copy itself and
    // have no counterpart in the source, so they are removed first. The root's kNextFreeId is
    // below that limit and stays, which is why it is in the expected list.
    copied.erase(std::remove_if(copied.begin(), copied.end(),
                                [this](int32_t id) {
                                    return id >= m_project->PeekNextId(ywx::kTypePosition);
                                }),
                 copied.end());
    // The three ids were added behind a sorted list, so it has to be sorted again. The copied ids
    // need no sorting, since remove_if keeps the order of what is left.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copied, expected);
    CDataUnknown* subChart = MainSubChart(*target);
    ASSERT_TRUE(subChart);
    EXPECT_EQ(subChart->GetOwner(), MainChart(*target));
    ywx::XVariant name;
    subChart->GetName(name);
    EXPECT_NE(name.Text(), QStringLiteral("Split"));
    XPtr<ywx::XIterator> listed;
    ASSERT_TRUE(dynamic_cast<ywx::XChart*>(MainChart(*target))->GetSubCharts(listed));
    const std::vector<XPtr<CDataUnknown>> subCharts = DataOf(listed.Get());
    ASSERT_FALSE(subCharts.empty());
    EXPECT_EQ(subCharts.front().Get(), subChart);
}
