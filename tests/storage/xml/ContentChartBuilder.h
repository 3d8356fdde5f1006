/*
 * Writes a whole chart document as text from a seeded generator and, while writing, tallies the
 * boxes, groups, free objects, lines and sub-chart breaks it puts in. Generate clears the text and
 * the tallies, then has its helpers append styles, people and hierarchy to one shared string in
 * document order. Positions records the boxes and their parents, and the free-object and line
 * steps store their own counts. The arrangement mode must be set before Generate, and Expected
 * read after it. DeepChain stands apart: it is static, draws no random numbers and records
 * nothing.
 */
#pragma once

// A seeded generator of whole .qvml charts for the content readers: styles, field definitions,
// people with values, a hierarchy of boxes with assistants and department groups, free objects
// and auxiliary lines. It also tells what a reader must have made of it. Same seed, same bytes.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qvtest {

// The generator is seeded once and not reset by Generate, so a second run on the same builder
// continues the sequence and gives another chart. To repeat a document, use a new builder with the
// same seed, mode and number of persons.
class CContentChartBuilder {
public:
    // What the document holds, in the order the reader meets it.
    struct SExpected {
        // For each box in document order: its person's number and its parent box (-1 for a top
        // box of the company).
        std::vector<int> persons;
        // Holds zero-based box indexes, while persons holds numbers from 1. A box is written
        // before its reports, so a parent index is below the index of its box: one manager with
        // two reports gives persons 1, 2, 3 and parents -1, 0, 0.
        std::vector<int> parents;
        // Each group is written around exactly one box, so this is also the number of boxes inside
        // such groups.
        int assistantsGroups = 0;
        int departmentGroups = 0;
        int freeObjects = 0;
        int auxLines = 0;
        // Counts the boxes written with breakAt; it stays 0 unless mixed arrangements are on.
        int subCharts = 0;
    };

    explicit CContentChartBuilder(uint32_t seed) : m_random(seed) {}

    // Charts as people make them: branches in every arrangement of the tree (tree, staggered,
    // one and two columns), and now and then a manager whose branch continues on a sub-chart.
    // Off by default.
    void SetMixedArrangements(bool on) { m_mixed = on; }

    // These ids repeat the uid attributes spelled out in the fieldDefs text of Generate, so the
    // two must change together.
    static constexpr int kFieldName = 1;
    static constexpr int kFieldTitle = 2;
    static constexpr int kFieldPhone = 3;

    std::string Generate(int persons)
    {
        m_out.clear();
        m_expected = SExpected{};
        // Only a capacity estimate: 1000 persons reserve 608192 bytes. A longer document still
        // comes out whole, at the cost of a reallocation.
        m_out.reserve(static_cast<size_t>(persons) * kBytesPerPerson + kFixedBytes);
        m_out +=
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\">\n";
        Styles();
        m_out +=
            "<qvml:fieldDefs>\n"
            "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"name\" valueInfoRef=\"TextInfo_1\">"
            "Name</qvml:fieldDef>\n"
            "<qvml:fieldDef id=\"FieldDef_2\" uid=\"2\" type=\"title\" valueInfoRef=\"TextInfo_1\">"
            "Title</qvml:fieldDef>\n"
            "<qvml:fieldDef id=\"FieldDef_3\" uid=\"3\" type=\"phone\" valueInfoRef=\"TextInfo_2\">"
            "Phone</qvml:fieldDef>\n"
            "</qvml:fieldDefs>\n"
            "<qvml:layouts defaultInfoRef=\"LayoutInfo_1\"><qvml:boxLayout id=\"LayoutInfo_1\"/>"
            "<qvml:boxLayout id=\"LayoutInfo_2\" leftMargin=\"0.5\"><qvml:boxLabels>"
            "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
            "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_3\"/></qvml:labelRow>"
            "</qvml:boxLabels></qvml:boxLayout></qvml:layouts>\n";
        // This step and the ones after it draw from the same generator, so swapping them changes
        // the random values as well as the element order.
        People(persons);
        m_out += "<qvml:hierarchy>\n<qvml:company>\n";
        Positions(persons);
        m_out += "</qvml:company>\n";
        FreeObjects(persons);
        AuxLines(persons);
        m_out += "</qvml:hierarchy>\n</qvml:chart>\n";
        return m_out;
    }

    // The reference is to the builder's own record, which the next Generate overwrites; copy it to
    // compare two runs.
    const SExpected& Expected() const { return m_expected; }

    // A chain of boxes each the only report of the one before.
    static std::string DeepChain(int depth)
    {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:hierarchy><qvml:company>";
        // One level takes 38 characters plus the digits of its number, so 48 leaves room for any
        // int.
        text.reserve(text.size() + static_cast<size_t>(depth) * 48);
        // All opening tags come first and all closing tags after, in two flat loops, so the depth
        // costs no call stack here. The boxes carry no personRef, and a depth of 0 leaves the
        // company empty.
        for (int i = 0; i < depth; ++i) {
            text += "<qvml:position id=\"p" + std::to_string(i) + "\">";
        }
        for (int i = 0; i < depth; ++i) {
            text += "</qvml:position>";
        }
        return text + "</qvml:company></qvml:hierarchy></qvml:chart>\n";
    }

    static std::string PersonName(int number) { return "Person " + std::to_string(number); }

private:
    static constexpr size_t kBytesPerPerson = 600;
    static constexpr size_t kFixedBytes = 8192;
    // Pick gets this plus one, so a box plans 0 to 5 reports.
    static constexpr int kMaxReports = 5;
    // Depth counts the boxes above: a top box has depth 0, and a box at depth 8 gets no reports,
    // so at most nine boxes nest.
    static constexpr int kMaxDepth = 8;
    // With mixed arrangements, about one manager near the top in this many starts a sub-chart.
    static constexpr int kSubChartOneIn = 40;

    // Returns 0 to count - 1; count must be positive, as zero would divide by zero. The standard
    // fixes the output of mt19937 but not that of its distributions, so the plain remainder gives
    // the same number with any library.
    int Pick(int count) { return static_cast<int>(m_random() % static_cast<uint32_t>(count)); }

    void Styles()
    {
        m_out +=
            "<qvml:styles>\n"
            "<qvml:fonts defaultInfoRef=\"FontInfo_1\">"
            "<qvml:fontInfo id=\"FontInfo_1\" faceName=\"Arial\"/></qvml:fonts>\n"
            "<qvml:texts defaultInfoRef=\"TextInfo_1\">"
            "<qvml:textInfo id=\"TextInfo_1\" fontInfoRef=\"FontInfo_1\"/>"
            "<qvml:textInfo id=\"TextInfo_2\" fontInfoRef=\"FontInfo_1\" showLabel=\"true\"/>"
            "</qvml:texts>\n"
            "<qvml:lines defaultInfoRef=\"LineInfo_1\"><qvml:lineInfo id=\"LineInfo_1\"/>"
            "<qvml:lineInfo id=\"LineInfo_2\"/></qvml:lines>\n"
            "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/>"
            "<qvml:boxInfo id=\"BoxInfo_2\"/></qvml:boxes>\n"
            "<qvml:branches defaultInfoRef=\"BranchInfo_1\">"
            "<qvml:branchInfo id=\"BranchInfo_1\" style=\"tree\"/>"
            "<qvml:branchInfo id=\"BranchInfo_2\" style=\"one_column_assistants\"/>";
        // Positions refers to these three ids only in mixed mode, so both places must test the
        // same flag or boxes would point at undefined branches.
        if (m_mixed) {
            m_out +=
                "<qvml:branchInfo id=\"BranchInfo_3\" style=\"stagger_tree\"/>"
                "<qvml:branchInfo id=\"BranchInfo_4\" style=\"one_column\"/>"
                "<qvml:branchInfo id=\"BranchInfo_5\" style=\"two_columns\"/>";
        }
        m_out +=
            "</qvml:branches>\n"
            "<qvml:spaces defaultInfoRef=\"SpaceInfo_1\"><qvml:spaceInfo id=\"SpaceInfo_1\"/>"
            "</qvml:spaces>\n"
            "<qvml:charts defaultInfoRef=\"ChartInfo_1\"><qvml:chartInfo id=\"ChartInfo_1\"/>"
            "</qvml:charts>\n"
            "</qvml:styles>\n";
    }

    void People(int persons)
    {
        m_out += "<qvml:people>\n";
        for (int i = 1; i <= persons; ++i) {
            const std::string number = std::to_string(i);
            m_out += "<qvml:person id=\"Person_" + number + "\"><qvml:fieldValues>";
            m_out += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">" + PersonName(i) +
                     "</qvml:fieldTextValue>";
            // The doubled backslash puts a backslash and an s into the document, so person 7 has
            // the raw text Title\s7, marked with the tab filter.
            m_out += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_2\" filter=\"tab\">Title\\s" +
                     number + "</qvml:fieldTextValue>";
            // Gives 1000 to 9999, so a phone always has four digits.
            m_out +=
                "<qvml:fieldTextValue fieldDefRef=\"FieldDef_3\" valueInfoRef=\"TextInfo_2\">" +
                std::to_string(1000 + Pick(9000)) + "</qvml:fieldTextValue>";
            m_out += "</qvml:fieldValues></qvml:person>\n";
        }
        m_out += "</qvml:people>\n";
    }

    // Boxes nested in their managers' elements, written with an explicit stack. Now and then a
    // manager's reports go into a department group, or an assistant into an assistants group.
    void Positions(int persons)
    {
        // A box whose element is still open: its index, the reports still to be written inside it,
        // and the text that ends it.
        struct SOpen {
            int box;
            int remaining;
            const char* close;
        };
        std::vector<SOpen> open;
        int written = 0;
        while (written < persons) {
            // Closes boxes that have all their reports, innermost first, until one still waits for
            // more. If the stack runs empty while persons remain, the next box becomes another top
            // box.
            while (!open.empty() && open.back().remaining == 0) {
                m_out += open.back().close;
                open.pop_back();
            }
            const int parent = open.empty() ? -1 : open.back().box;
            // The place is taken before the new box is pushed, because after that back() is the
            // new box and no longer its parent.
            if (!open.empty()) {
                --open.back().remaining;
            }
            const int depth = static_cast<int>(open.size());
            const int box = written++;
            // Top boxes and boxes at the depth limit take 0 without drawing a number. Otherwise 1
            // makes an assistants group, 2 a department group, and the other ten values of twelve
            // a plain box.
            const int roll = parent >= 0 && depth < kMaxDepth ? Pick(12) : 0;
            const int group = roll <= 2 ? roll : 0;
            if (group == 1) {
                m_out += "<qvml:group id=\"Assist_" + std::to_string(box) +
                         "\" type=\"assistants\" branchInfoRef=\"BranchInfo_2\">";
                ++m_expected.assistantsGroups;
            } else if (group == 2) {
                m_out += "<qvml:group id=\"Dept_" + std::to_string(box) + "\" type=\"department\">";
                ++m_expected.departmentGroups;
            }
            m_expected.persons.push_back(box + 1);
            m_expected.parents.push_back(parent);
            // An assistant or a department member has no reports of its own here.
            const int reports = group != 0 || depth >= kMaxDepth ? 0 : Pick(kMaxReports + 1);
            std::string branch = "BranchInfo_1";
            std::string breakAt;
            if (m_mixed) {
                // BranchInfo_2 is left out because it is the style the assistants groups refer to.
                static const char* const kBranches[] = {"BranchInfo_1", "BranchInfo_3",
                                                        "BranchInfo_4", "BranchInfo_5"};
                branch = kBranches[Pick(4)];
                // Only a box with planned reports, one or two levels below a top box, can break.
                // The draw comes last, so boxes failing the earlier tests use up no random number.
                if (reports > 0 && depth >= 1 && depth <= 2 && Pick(kSubChartOneIn) == 0) {
                    breakAt = " breakAt=\"true\"";
                    ++m_expected.subCharts;
                }
            }
            m_out += "<qvml:position id=\"Record_" + std::to_string(box + 1) +
                     "\" personRef=\"Person_" + std::to_string(box + 1) + "\" branchInfoRef=\"" +
                     branch + "\">" + "<qvml:boxView boxInfoRef=\"BoxInfo_" +
                     std::to_string(1 + Pick(2)) + "\" boxLayoutRef=\"LayoutInfo_" +
                     std::to_string(1 + Pick(2)) + "\"" + breakAt + "/>";
            // The closing text is chosen here because the group tag opened before the box must be
            // closed right after it.
            open.push_back({box, reports,
                            group != 0 ? "</qvml:position></qvml:group>\n" : "</qvml:position>\n"});
        }
        // When the persons run out, managers may still have planned reports; those are dropped and
        // the open elements closed from the inside out.
        while (!open.empty()) {
            m_out += open.back().close;
            open.pop_back();
        }
    }

    void FreeObjects(int persons)
    {
        static const char* const kTypes[] = {"rect", "text", "vertLine", "picture"};
        // At least one object is written even for an empty chart: 0 persons give 1, 100 give 3.
        const int count = 1 + persons / 50;
        m_out += "<qvml:freeObjects>\n";
        for (int i = 1; i <= count; ++i) {
            m_out += "<qvml:freeObject id=\"FreeObj_" + std::to_string(i) + "\" type=\"" +
                     kTypes[i % 4] + "\"><qvml:rect left=\"" + std::to_string(i) +
                     "\" top=\"1\" right=\"" + std::to_string(i + 2) + "\" bottom=\"2\"/>";
            // Remainder 1 is the text type in kTypes, so only text objects get a note: numbers 1,
            // 5, 9 and so on.
            if (i % 4 == 1) {
                m_out += "<qvml:freeText>Note " + std::to_string(i) + "</qvml:freeText>";
            }
            // Object 3 is the first with an anchor, and it exists only from 100 persons on, so
            // Pick is not called with zero here.
            if (i % 3 == 0) {
                m_out += "<qvml:anchor positionRef=\"Record_" + std::to_string(1 + Pick(persons)) +
                         "\"/>";
            }
            m_out += "</qvml:freeObject>\n";
        }
        m_out += "</qvml:freeObjects>\n";
        m_expected.freeObjects = count;
    }

    void AuxLines(int persons)
    {
        // Fewer than 40 persons give an empty auxLines element, and no Pick over zero persons.
        const int count = persons / 40;
        m_out += "<qvml:auxLines>\n";
        for (int i = 0; i < count; ++i) {
            // The ends are drawn separately from the written Record numbers, so both may name the
            // same box.
            m_out += "<qvml:auxLine positionOne=\"Record_" + std::to_string(1 + Pick(persons)) +
                     "\" positionTwo=\"Record_" + std::to_string(1 + Pick(persons)) +
                     "\" lineInfoRef=\"LineInfo_2\" edgeOne=\"1\" edgeTwo=\"2\">"
                     "<qvml:auxDisplacement d1=\"0.5\"/></qvml:auxLine>\n";
        }
        m_out += "</qvml:auxLines>\n";
        m_expected.auxLines = count;
    }

    std::mt19937 m_random;
    std::string m_out;
    SExpected m_expected;
    bool m_mixed = false;
};

}  // namespace qvtest
