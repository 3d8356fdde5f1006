#include <gtest/gtest.h>

#include <map>
#include <string>

#include "entities/DrawingFixture.h"
#include "model/SelectionAnalyser.h"

namespace qvtest {
namespace {

// A chart: root R with A (a1, a2 below it), B and C; every box of its own record.
class SelectionAnalyserTest : public DrawingTest {
protected:
    SelectionAnalyserTest()
    {
        m_chart = MakeChart();
        m_boxes["A"] = AddBox(m_root, 10);
        m_boxes["a1"] = AddBox(m_boxes["A"], 11);
        m_boxes["a2"] = AddBox(m_boxes["A"], 12);
        m_boxes["B"] = AddBox(m_root, 20);
        m_boxes["C"] = AddBox(m_root, 30);
    }

    // The verdict and the roots' names for boxes added in the order given.
    std::string Analyse(const std::vector<std::string>& names)
    {
        CSelectionAnalyser analyser(m_boxes["A"]->GetSubChartObject(), false);
        for (const std::string& name : names) {
            analyser.Add(name == "R" ? m_root : m_boxes[name]);
        }
        std::string out = std::to_string(analyser.Verdict());
        for (CPosition* root : analyser.Roots()) {
            for (const auto& [name, box] : m_boxes) {
                if (box == root) {
                    out += " " + name;
                }
            }
        }
        return out;
    }

    CChart* m_chart = nullptr;
    std::map<std::string, CPosition*> m_boxes;
};

TEST_F(SelectionAnalyserTest, ReadsBranchesMembersAndRoots)
{
    for (const auto& [name, box] : m_boxes) {
        ASSERT_NE(box, nullptr) << name;
    }
    struct SCase {
        std::vector<std::string> selected;
        std::string expected;
    };
    const SCase cases[] = {
        // A whole branch selected: that branch moves as one.
        {{"A", "a1", "a2"}, "1 A"},
        {{"a2", "a1", "A"}, "1 A"},
        {{"B"}, "1 B"},
        // Exactly all members of one box: that box's members move.
        {{"a1", "a2"}, "2 A"},
        // A box with unselected boxes below it moves them along, as a root.
        {{"A"}, "3 A"},
        {{"A", "B", "C"}, "3 A B C"},
        // Separate branches, in the order they were given.
        {{"a1", "B"}, "3 a1 B"},
        {{"B", "a1", "a2"}, "3 B a1 a2"},
        // A box below a selected one whose last box is unselected stays a root of its own.
        {{"A", "a1"}, "3 A a1"},
        // Only record boxes may be selected.
        {{"R"}, "0"},
        {{"A", "R"}, "0"},
        {{}, "0"},
    };
    for (const SCase& c : cases) {
        std::string given;
        for (const std::string& name : c.selected) {
            given += name + " ";
        }
        EXPECT_EQ(Analyse(c.selected), c.expected) << given;
    }
}

}  // namespace
}  // namespace qvtest
