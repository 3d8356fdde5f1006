#include <gtest/gtest.h>

#include <QDir>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ContentReadFixture.h"
#include "core/XCommand.h"
#include "model/PositionCodes.h"
#include "storage/AccessFilter.h"
#include "storage/FileResult.h"

namespace {

using namespace qvtest;

// Where every box of a chart stands: its manager, the nearest box above it that is no group
// (none for a top box), and the order of each box's reports. A box is named by its person; the
// co-box, which shows nobody, by "co-box".
struct SChartShape {
    std::map<std::string, std::string> managers;
    std::map<std::string, std::vector<std::string>> reports;
};

// Deletes boxes of the repository's sample chart, read by the chart reader through the real
// access filter, from a fresh load each time.
class SampleDeleteTest : public ContentReadTest {
protected:
    SampleDeleteTest()
    {
        m_oldMaker = ywx::SetAccessFilterMaker(&sm::CAccessFilter::Create);
        m_registry.AddModule(&QVML::CreateXmlModule);
        m_oldRegistry = ywx::SetSerializerRegistry(&m_registry);
    }
    ~SampleDeleteTest() override
    {
        m_project = {};
        ywx::SetSerializerRegistry(m_oldRegistry);
        ywx::SetAccessFilterMaker(m_oldMaker);
    }

    bool LoadSample()
    {
        m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        m_project->Attach();
        const QString sample =
            QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml"));
        return m_project->LoadFromFile(&sample, ywx::kFormatAny) == ywx::kFileOk && Root();
    }

    static std::string NameOf(ywx::CPosition* position)
    {
        if (position->GetKindCode() == ywx::kLinkCoBox) {
            return "co-box";
        }
        const ywx::XPtr<ywx::XChPerson> person = PersonOf(position);
        return person ? PersonValue(person.Get(), kNameField).toStdString() : std::string();
    }

    // The reports of a position in their order, groups seen through.
    static std::vector<ywx::CPosition*> ReportsOf(ywx::CPosition* position)
    {
        auto backwards = [](ywx::CPosition* owner) {
            std::vector<ywx::CPosition*> children(owner->Children().begin(),
                                                  owner->Children().end());
            return std::vector<ywx::CPosition*>(children.rbegin(), children.rend());
        };
        std::vector<ywx::CPosition*> reports;
        std::vector<ywx::CPosition*> pending = backwards(position);
        while (!pending.empty()) {
            ywx::CPosition* next = pending.back();
            pending.pop_back();
            if (next->GetKindCode() == ywx::XChPosition::kKindRecordGroup) {
                const std::vector<ywx::CPosition*> members = backwards(next);
                pending.insert(pending.end(), members.begin(), members.end());
            } else {
                reports.push_back(next);
            }
        }
        return reports;
    }

    SChartShape Shape()
    {
        SChartShape shape;
        std::vector<std::pair<ywx::CPosition*, std::string>> pending{{Root(), ""}};
        while (!pending.empty()) {
            const auto [position, manager] = pending.back();
            pending.pop_back();
            for (ywx::CPosition* report : ReportsOf(position)) {
                const std::string name = NameOf(report);
                shape.managers[name] = manager;
                shape.reports[manager].push_back(name);
                pending.emplace_back(report, name);
            }
        }
        return shape;
    }

    ywx::CPosition* BoxNamed(const std::string& name)
    {
        std::vector<ywx::CPosition*> pending = ReportsOf(Root());
        while (!pending.empty()) {
            ywx::CPosition* box = pending.back();
            pending.pop_back();
            if (NameOf(box) == name) {
                return box;
            }
            const std::vector<ywx::CPosition*> reports = ReportsOf(box);
            pending.insert(pending.end(), reports.begin(), reports.end());
        }
        return nullptr;
    }

    // The project's delete command, as the program sends it.
    void Delete(ywx::CPosition& box)
    {
        ywx::CDataUnknown& data = box;
        ywx::XObj& target = data;
        m_project->ExecuteCommand(
            ywx::XCommand::XCommandWithObject(ywx::kCmdDeleteObjects, nullptr, &target));
    }

    static constexpr int32_t kNameField = 1;
    ywx::CSerializer m_registry;

private:
    ywx::XSerializerRegistry* m_oldRegistry = nullptr;
    ywx::AccessFilterMaker m_oldMaker = nullptr;
};

// Every box with reports, deleted on its own, leaves every other box in the chart: its reports
// take its place beside its manager, in their order, and keep their own reports; the reports
// that co-managers share go to the co-manager who keeps the record; the members of a group the
// box held stand where the group stood. Undo brings the chart back as it was.
TEST_F(SampleDeleteTest, DeletingABoxKeepsEveryOtherBoxUnderItsManager)
{
    struct SCase {
        const char* box;
        // The boxes that move, each with its new manager.
        std::map<std::string, std::string> moved;
        // The reports of one manager afterwards, in order.
        const char* manager;
        std::vector<std::string> reports;
        // A box that shows nobody and goes with the arrangement it served.
        const char* gone = nullptr;
    };
    const std::vector<SCase> cases = {
        // The top box: its assistant goes to the page's own assistants group, its reports
        // become top boxes.
        {"Ava Lindqvist",
         {{"Ben Okafor", ""},
          {"Carla Mendes", ""},
          {"Rosa Jimenez", ""},
          {"Yusuf Demir", ""},
          {"Hanna Virtanen", ""},
          {"Kwame Asante", ""}},
         "",
         {"Ben Okafor", "Carla Mendes", "Rosa Jimenez", "Yusuf Demir", "Hanna Virtanen",
          "Kwame Asante"}},
        // Holds the co-manager pair in a group beside two plain reports.
        {"Carla Mendes",
         {{"Mira Petrova", "Ava Lindqvist"},
          {"Nils Andersen", "Ava Lindqvist"},
          {"Daniel Ruiz", "Ava Lindqvist"},
          {"Ingrid Holm", "Ava Lindqvist"},
          {"Olga Ivanova", "Mira Petrova"},
          {"Pedro Alves", "Mira Petrova"},
          {"Quinn Walsh", "Mira Petrova"}},
         "Ava Lindqvist",
         {"Ben Okafor", "Mira Petrova", "Nils Andersen", "Daniel Ruiz", "Ingrid Holm",
          "Rosa Jimenez", "Yusuf Demir", "Hanna Virtanen", "Kwame Asante"},
         "co-box"},
        // The co-box is no box the delete command takes.
        {"co-box", {}, "co-box", {"Olga Ivanova", "Pedro Alves", "Quinn Walsh"}},
        {"Daniel Ruiz",
         {{"Elif Yilmaz", "Carla Mendes"},
          {"Felix Brandt", "Carla Mendes"},
          {"Gita Rao", "Carla Mendes"},
          {"Hugo Lefevre", "Carla Mendes"}},
         "Carla Mendes",
         {"co-box", "Mira Petrova", "Nils Andersen", "Elif Yilmaz", "Felix Brandt", "Gita Rao",
          "Hugo Lefevre", "Ingrid Holm"}},
        {"Ingrid Holm",
         {{"Jamal Carter", "Carla Mendes"},
          {"Keiko Sato", "Carla Mendes"},
          {"Luca Romano", "Carla Mendes"}},
         "Carla Mendes",
         {"co-box", "Mira Petrova", "Nils Andersen", "Daniel Ruiz", "Jamal Carter", "Keiko Sato",
          "Luca Romano"}},
        // Two columns, on a page of its own.
        {"Rosa Jimenez",
         {{"Samir Haddad", "Ava Lindqvist"},
          {"Tara Quinn", "Ava Lindqvist"},
          {"Umar Siddiqui", "Ava Lindqvist"},
          {"Vera Kowalski", "Ava Lindqvist"},
          {"Wim de Vries", "Ava Lindqvist"},
          {"Xia Chen", "Ava Lindqvist"}},
         "Ava Lindqvist",
         {"Ben Okafor", "Carla Mendes", "Samir Haddad", "Tara Quinn", "Umar Siddiqui",
          "Vera Kowalski", "Wim de Vries", "Xia Chen", "Yusuf Demir", "Hanna Virtanen",
          "Kwame Asante"}},
        // Holds a department group beside a report with reports of his own.
        {"Yusuf Demir",
         {{"Zoe Martin", "Ava Lindqvist"},
          {"Aaron Blake", "Ava Lindqvist"},
          {"Bianca Costa", "Ava Lindqvist"},
          {"Chen Wei", "Ava Lindqvist"}},
         "Ava Lindqvist",
         {"Ben Okafor", "Carla Mendes", "Rosa Jimenez", "Zoe Martin", "Aaron Blake", "Bianca Costa",
          "Chen Wei", "Hanna Virtanen", "Kwame Asante"}},
        {"Chen Wei",
         {{"Dana Levi", "Yusuf Demir"},
          {"Emil Novak", "Yusuf Demir"},
          {"Fatima Zahra", "Yusuf Demir"},
          {"Goran Petrovic", "Yusuf Demir"}},
         "Yusuf Demir",
         {"Zoe Martin", "Aaron Blake", "Bianca Costa", "Dana Levi", "Emil Novak", "Fatima Zahra",
          "Goran Petrovic"}},
        {"Hanna Virtanen",
         {{"Ivan Horvat", "Ava Lindqvist"}, {"Julia Weber", "Ava Lindqvist"}},
         "Ava Lindqvist",
         {"Ben Okafor", "Carla Mendes", "Rosa Jimenez", "Yusuf Demir", "Ivan Horvat", "Julia Weber",
          "Kwame Asante"}},
        {"Kwame Asante",
         {{"Lucia Ferrari", "Ava Lindqvist"},
          {"Marco Bianchi", "Ava Lindqvist"},
          {"Nadia Rahman", "Ava Lindqvist"}},
         "Ava Lindqvist",
         {"Ben Okafor", "Carla Mendes", "Rosa Jimenez", "Yusuf Demir", "Hanna Virtanen",
          "Lucia Ferrari", "Marco Bianchi", "Nadia Rahman"}},
    };
    ASSERT_TRUE(LoadSample());
    const SChartShape loaded = Shape();
    ASSERT_EQ(loaded.managers.size(), 41u);  // 40 persons and the co-box
    // Every box with reports is in the table.
    size_t withReports = 0;
    for (const auto& [manager, reports] : loaded.reports) {
        withReports += manager.empty() ? 0 : 1;
    }
    ASSERT_EQ(withReports, cases.size());

    for (const SCase& test : cases) {
        SCOPED_TRACE(test.box);
        ASSERT_TRUE(LoadSample());
        ywx::CPosition* box = BoxNamed(test.box);
        ASSERT_NE(box, nullptr);
        const bool deletable = box->IsDeletable();
        Delete(*box);

        SChartShape expected = loaded;
        if (deletable) {
            expected.managers.erase(test.box);
        }
        if (test.gone) {
            expected.managers.erase(test.gone);
        }
        for (const auto& [name, manager] : test.moved) {
            expected.managers[name] = manager;
        }
        SChartShape now = Shape();
        EXPECT_EQ(now.managers, expected.managers);
        EXPECT_EQ(now.reports[test.manager], test.reports);

        m_project->UndoRedoCommand(-1);
        EXPECT_EQ(Shape().reports, loaded.reports);
    }
}

}  // namespace
