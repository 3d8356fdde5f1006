/*
 * Builds a whole chart document as one string, section by section. Generate chooses between two
 * writers, and each calls its section methods in the order the sections stand in the document.
 * Those methods append to the shared buffer m_out and draw from the shared engine m_random, so the
 * order of the calls and the number of draws both shape the result. Sections are tied together by
 * numbered ids: one that writes a reference counts on another to write the element with that id.
 * The realistic writer settles who has a photo before any output that needs it, and works out the
 * tree in arrays before nesting its boxes.
 */
#pragma once

// A seeded generator of .qvml chart documents, shared by the benchmarks, the tests and the fuzz
// seeds: every style list with every element and attribute the writer gives its infos, field
// definitions, a hierarchy of positions and one person per position. Same seed, same bytes.
//
// With SetRealistic the documents look like the charts users bring from other tools: ten text
// fields and a photo field a person, about one person in twenty with an embedded photo, one box
// layout of eight and more fields shared by most boxes, assistants, branches in columns under the
// lowest managers, free objects, auxiliary lines between nearby boxes, and texts in Latin with
// accents, Greek, Cyrillic and CJK.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace qvbench {

// Holds the random engine and the output buffer as members, and a call of Generate changes both,
// so one object can serve only one thread at a time.
class CChartXmlGenerator {
public:
    // The engine is seeded here and nowhere else. A second call of Generate goes on from where the
    // first left the sequence and gives a different document. To repeat a document, make a new
    // generator with the same seed and make the same calls in the same order.
    explicit CChartXmlGenerator(uint32_t seed) : m_random(seed) {}

    // Documents like users' charts (see above) in place of the style-list ones. Off by default.
    void SetRealistic(bool on) { m_realistic = on; }

    // A whole document with the given number of persons (and positions).
    std::string Generate(int persons)
    {
        // The two kinds of document share no section code, only the small helpers. The plain
        // writer accepts zero persons and then leaves the company and people elements empty; the
        // realistic one needs at least one, because it writes the root box without a test.
        if (m_realistic) {
            return GenerateRealistic(persons);
        }
        m_out.clear();
        // The reserve is only an estimate to save regrowth while appending. A longer document
        // still comes out whole.
        m_out.reserve(static_cast<size_t>(persons) * kBytesPerPerson + kFixedBytes);
        // The header declares windows-1252, and the plain sections write nothing but ASCII, so the
        // bytes mean the same in that code page and in UTF-8. Text with accents added to these
        // sections would have to be encoded in the declared code page.
        m_out +=
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
            "<qvml:chart xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"urn:yarrowmede:qvml QVML.xsd\" "
            "xmlns:qvml=\"urn:yarrowmede:qvml\">\n";
        Parameters();
        FieldDefs();
        // Hierarchy and People must get the same number: position n refers to Person_n, and People
        // writes exactly the ids from 1 to persons. The styles come last here, so field
        // definitions and positions refer forward to infos written after them.
        Hierarchy(persons);
        People(persons);
        m_out += "<qvml:titles/>\n<qvml:layouts defaultInfoRef=\"LayoutInfo_1\"/>\n";
        Styles();
        m_out += "</qvml:chart>\n";
        // Returns a copy. The member keeps its text and its capacity until the next call clears
        // the text.
        return m_out;
    }

    // Lengths of the style lists in the plain documents. Styles writes ids 1 to n with them, and
    // Ref draws from the same constants, which is what makes a drawn reference hit an info that
    // exists. The realistic documents have fixed lists and ignore these numbers.
    static constexpr int kShadows = 4;
    static constexpr int kFonts = 5;
    static constexpr int kTexts = 8;
    static constexpr int kLines = 4;
    static constexpr int kBoxes = 4;

private:
    static constexpr size_t kBytesPerPerson = 420;
    static constexpr size_t kFixedBytes = 16384;
    // FieldDefs writes this many definitions, but People gives values to the first two only, so
    // the other fields are defined and stay empty.
    static constexpr int kFieldDefs = 4;
    static constexpr int kMaxChildren = 6;

    // Gives 0 to count - 1; count must be above zero. The C++ standard fixes the number sequence
    // of mt19937 but not the results of its distribution classes, so a plain remainder keeps a
    // draw independent of the library. Each call moves the engine on by one step: a draw added,
    // dropped or moved changes everything random after it for the same seed.
    int Pick(int count) { return static_cast<int>(m_random() % static_cast<uint32_t>(count)); }
    std::string Id(const char* prefix, int number)
    {
        return std::string(prefix) + std::to_string(number);
    }
    // Ids start at 1, hence the shift: with a count of 4 the draw 0 to 3 becomes number 1 to 4.
    // The count must not exceed the number of elements written with that prefix.
    std::string Ref(const char* prefix, int count) { return Id(prefix, 1 + Pick(count)); }
    std::string Fraction() { return std::to_string(Pick(1000) / 1000.0).substr(0, 5); }
    // The quotes are part of the result, so callers write colorref= with no quote of their own.
    // Takes six draws, one for each hex digit.
    std::string Color()
    {
        static const char* const kHex = "0123456789ABCDEF";
        std::string text = "\"";
        for (int i = 0; i < 6; ++i) {
            text.push_back(kHex[Pick(16)]);
        }
        return text + "\"";
    }

    void Parameters()
    {
        m_out +=
            "<qvml:parameters>\n"
            "  <qvml:parameter name=\"index\" value=\"1\"/>\n"
            "  <qvml:extcmd name=\"open\" command=\"none\"/>\n"
            "</qvml:parameters>\n";
    }

    void FieldDefs()
    {
        m_out += "<qvml:fieldDefs>\n";
        for (int i = 1; i <= kFieldDefs; ++i) {
            // The text info is drawn from the kTexts entries that Styles writes later in the
            // document, while AmountInfo_1 is one of its fixed entries.
            m_out += "  <qvml:fieldDef id=\"" + Id("FieldDef_", i) + "\" name=\"Field " +
                     std::to_string(i) + "\" type=\"text\" valueInfoRef=\"" +
                     Ref("TextInfo_", kTexts) + "\" amountInfoRef=\"AmountInfo_1\"/>\n";
        }
        m_out += "</qvml:fieldDefs>\n";
    }

    // Positions in breadth-first order, each nested in its manager's element; nesting is kept
    // shallow enough for any reader by giving every manager up to six reports.
    void Hierarchy(int persons)
    {
        // chart_1 is the id of the chart info at the end of Styles; the two literals must stay
        // equal.
        m_out += "<qvml:hierarchy>\n<qvml:company chartInfoRef=\"chart_1\">\n";
        int written = 0;
        PositionTree(persons, written);
        m_out += "</qvml:company>\n<qvml:auxLines/>\n<qvml:freeObjects/>\n</qvml:hierarchy>\n";
    }

    // Numbers are given out in the order the elements open, so a position's first report has the
    // next number after it. If position 1 draws two reports and position 2 draws one, then 2 opens
    // inside 1 and 3 inside 2. Once a position's share is used up it closes, and the next number
    // goes to the nearest open ancestor with room.
    void PositionTree(int persons, int& written)
    {
        // An explicit stack of open positions and how many reports each still takes.
        struct SOpen {
            // Reports still to be opened below this position. It is lowered when a report opens,
            // not when it closes.
            int remaining;
        };
        std::vector<SOpen> stack;
        while (written < persons) {
            // Closes every finished position from the inside out. When the whole tree under a root
            // is full the stack runs empty, and the next position becomes another root directly
            // under the company.
            while (!stack.empty() && stack.back().remaining == 0) {
                m_out += "</qvml:position>\n";
                stack.pop_back();
            }
            if (!stack.empty()) {
                --stack.back().remaining;
            }
            ++written;
            m_out += "<qvml:position id=\"Record_" + std::to_string(written) +
                     "\" personRef=\"Person_" + std::to_string(written) + "\" boxInfoRef=\"" +
                     Ref("BoxInfo_", kBoxes) + "\" branchInfoRef=\"BranchInfo_1\">\n";
            // The size is read before the push, so it is the number of ancestors including the
            // direct manager. With fewer than six open positions the new one takes one to six
            // reports; with six it takes none, which limits the nesting to seven levels.
            stack.push_back(SOpen{stack.size() < 6 ? 1 + Pick(kMaxChildren) : 0});
        }
        // The count can be reached with managers still waiting for reports. Each position left on
        // the stack has an open element, so each needs one closing tag.
        for (size_t i = 0; i < stack.size(); ++i) {
            m_out += "</qvml:position>\n";
        }
    }

    void People(int persons)
    {
        m_out += "<qvml:people>\n";
        for (int i = 1; i <= persons; ++i) {
            m_out += "  <qvml:person id=\"Person_" + std::to_string(i) + "\">\n";
            m_out += "    <qvml:value fieldDefRef=\"FieldDef_1\">Person " + std::to_string(i) +
                     "</qvml:value>\n";
            m_out += "    <qvml:value fieldDefRef=\"FieldDef_2\" filter=\"tab\">Title\\s" +
                     std::to_string(Pick(500)) + "</qvml:value>\n";
            m_out += "  </qvml:person>\n";
        }
        m_out += "</qvml:people>\n";
    }

    void Styles()
    {
        // The lists refer to one another by id: backgrounds to files, lines to shadows and arrows,
        // boxes to shadows and backgrounds, texts to fonts and shadows, branches to lines. An
        // entry taken out of one list has to leave the others too.
        m_out += "<qvml:styles>\n";
        m_out +=
            "<qvml:files>\n"
            "  <qvml:fileInfo id=\"Photo_1\" type=\"jpeg\" url=\"pictures/one.jpg\"/>\n"
            "  <qvml:fileInfo id=\"Photo_2\" type=\"bmp\"><![CDATA[+B>H]]></qvml:fileInfo>\n"
            "</qvml:files>\n";
        // The four backgrounds are fixed text, one for each style, and only the colours are drawn.
        // The boxes below draw among them with a literal 4, which has to follow any change in
        // their number.
        m_out +=
            "<qvml:backgrounds defaultInfoRef=\"BackgroundInfo_1\">\n"
            "  <qvml:backgroundInfo id=\"BackgroundInfo_1\" style=\"simple\">"
            "<qvml:simpleColor colorref=" +
            Color() +
            "/></qvml:backgroundInfo>\n"
            "  <qvml:backgroundInfo id=\"BackgroundInfo_2\" style=\"gradient\" "
            "gradStyle=\"vertical\" gradType=\"single\" gradVar=\"16\" boxAligned=\"true\">"
            "<qvml:gradColor1 colorref=" +
            Color() + "/><qvml:gradColor2 colorref=" + Color() +
            "/></qvml:backgroundInfo>\n"
            "  <qvml:backgroundInfo id=\"BackgroundInfo_3\" style=\"texture\" "
            "textureFileInfoRef=\"Photo_2\" retainAspectRatio=\"false\"/>\n"
            "  <qvml:backgroundInfo id=\"BackgroundInfo_4\" style=\"picture\" "
            "pictureFileInfoRef=\"Photo_1\"><qvml:pictureColor red=\"0.5\" green=\"1\" "
            "blue=\"0\"/></qvml:backgroundInfo>\n"
            "</qvml:backgrounds>\n";
        m_out +=
            "<qvml:photos defaultInfoRef=\"PhotoInfo_1\">\n"
            "  <qvml:photoInfo id=\"PhotoInfo_1\" retainAspectRatio=\"true\" align=\"left\">"
            "<qvml:targetSize cx=\"0.5\" cy=\"0.75\"/></qvml:photoInfo>\n"
            "</qvml:photos>\n";
        m_out += "<qvml:shadows defaultInfoRef=\"ShadowInfo_1\">\n";
        static const char* const kShadowStyles[] = {"none", "drop", "cont", "sunken"};
        for (int i = 1; i <= kShadows; ++i) {
            // The draw fills in the digit after the point, so the x offset runs from -0.1 to -0.9.
            m_out += "  <qvml:shadowInfo id=\"" + Id("ShadowInfo_", i) + "\" style=\"" +
                     kShadowStyles[Pick(4)] + "\"><qvml:offset x=\"-0." +
                     std::to_string(1 + Pick(9)) +
                     "\" y=\"0.05\"/><qvml:shadowColor colorref=" + Color() +
                     "/><qvml:hiliteColor colorref=" + Color() + "/></qvml:shadowInfo>\n";
        }
        m_out += "</qvml:shadows>\n";
        m_out +=
            "<qvml:arrows defaultInfoRef=\"ArrowInfo_1\">\n"
            "  <qvml:arrowInfo id=\"ArrowInfo_1\" height=\"0.05\" length=\"0.1\" "
            "offset=\"0\"/>\n"
            "</qvml:arrows>\n";
        m_out += "<qvml:lines defaultInfoRef=\"LineInfo_1\">\n";
        static const char* const kPens[] = {"solid", "dashed", "dotted", "none"};
        for (int i = 1; i <= kLines; ++i) {
            // The width is put together as text: "0.0" and a digit from 1 to 9 give 0.01 to 0.09.
            // A draw of 10 or more would not give a larger width in the same steps, since 10 would
            // read as 0.010.
            m_out += "  <qvml:lineInfo id=\"" + Id("LineInfo_", i) + "\" style=\"" +
                     kPens[Pick(4)] + "\" width=\"0.0" + std::to_string(1 + Pick(9)) +
                     "\" direction=\"lb2rt\" shadowInfoRef=\"" + Ref("ShadowInfo_", kShadows) +
                     "\" startArrowInfoRef=\"ArrowInfo_1\" endArrowInfoRef=\"ArrowInfo_1\">"
                     "<qvml:color colorref=" +
                     Color() + "/></qvml:lineInfo>\n";
        }
        m_out += "</qvml:lines>\n";
        m_out += "<qvml:boxes defaultInfoRef=\"BoxInfo_1\">\n";
        static const char* const kShapes[] = {"roundrect", "octagon", "circle", "rhombus"};
        static const char* const kFrames[] = {"single", "double", "hair", "quad-single"};
        for (int i = 1; i <= kBoxes; ++i) {
            // The line style is drawn from the first three pens only. The fourth is "none", which
            // the connecting lines above may get but a box frame does not.
            m_out += "  <qvml:boxInfo id=\"" + Id("BoxInfo_", i) + "\" shape=\"" +
                     kShapes[Pick(4)] + "\" style=\"" + kFrames[Pick(4)] + "\" lineStyle=\"" +
                     kPens[Pick(3)] + "\" shadowInfoRef=\"" + Ref("ShadowInfo_", kShadows) +
                     "\" backgroundInfoRef=\"" + Ref("BackgroundInfo_", 4) +
                     "\"><qvml:lineColor colorref=" + Color() + "/></qvml:boxInfo>\n";
        }
        m_out += "</qvml:boxes>\n";
        m_out += "<qvml:fonts defaultInfoRef=\"FontInfo_1\">\n";
        static const char* const kFaces[] = {"Arial", "Verdana", "Tahoma", "Times New Roman"};
        static const char* const kCharsets[] = {"ansi", "russian", "easteurope", "greek"};
        for (int i = 1; i <= kFonts; ++i) {
            m_out += "  <qvml:fontInfo id=\"" + Id("FontInfo_", i) + "\" faceName=\"" +
                     kFaces[Pick(4)] + "\"><qvml:winCharset>" + kCharsets[Pick(4)] +
                     "</qvml:winCharset></qvml:fontInfo>\n";
        }
        m_out += "</qvml:fonts>\n";
        m_out += "<qvml:texts defaultInfoRef=\"TextInfo_1\">\n";
        static const char* const kStyles[] = {"bold", "italic", "bold italic", "underline"};
        static const char* const kAligns[] = {"left", "right", "center"};
        for (int i = 1; i <= kTexts; ++i) {
            // Sizes run from 8 to 17. Only the first text info gets the typeFormat attribute, so
            // the documents hold text infos both with and without it.
            m_out += "  <qvml:textInfo id=\"" + Id("TextInfo_", i) + "\" size=\"" +
                     std::to_string(8 + Pick(10)) + "\" style=\"" + kStyles[Pick(4)] +
                     "\" align=\"" + kAligns[Pick(3)] + "\" wordWrap=\"true\" showLabel=\"" +
                     (Pick(2) ? "true" : "false") + "\" fontInfoRef=\"" + Ref("FontInfo_", kFonts) +
                     "\" shadowInfoRef=\"" + Ref("ShadowInfo_", kShadows) + "\"" +
                     (i == 1 ? " typeFormat=\"First Last\"" : "") +
                     "><qvml:color colorref=" + Color() + "/></qvml:textInfo>\n";
        }
        m_out += "</qvml:texts>\n";
        m_out +=
            "<qvml:spaces defaultInfoRef=\"SpacingInfo_1\">\n"
            "  <qvml:spaceInfo id=\"SpacingInfo_1\" topSpacing=\"0.15\" "
            "bottomSpacing=\"0.15\" horizSpacing=\"0.2\" vertSpacing=\"0.1\" "
            "grpDistance=\"0.15\" boxMinWidth=\"0.7\" boxMinHeight=\"0.2\"/>\n"
            "</qvml:spaces>\n";
        m_out +=
            "<qvml:branches defaultInfoRef=\"BranchInfo_1\">\n"
            "  <qvml:branchInfo id=\"BranchInfo_1\" style=\"tree\" align=\"center\" "
            "inConnectorRef=\"LineInfo_1\" outConnectorRef=\"LineInfo_2\" "
            "pipeConnectorRef=\"LineInfo_3\"><qvml:displacement x=\"0\" y=\"0.1\"/>"
            "<qvml:boxDisplacement x=\"0.05\" y=\"0\"/></qvml:branchInfo>\n"
            "  <qvml:branchInfo id=\"BranchInfo_2\" style=\"stagger_tree\" "
            "align=\"left\"/>\n"
            "</qvml:branches>\n";
        m_out +=
            "<qvml:prints defaultInfoRef=\"PrintInfo_1\">\n"
            "  <qvml:printInfo id=\"PrintInfo_1\" centerHorizontally=\"true\" "
            "centerVertically=\"false\" printOverAndDown=\"false\" pageOverlap=\"0.25\" "
            "pageAcross=\"2\" pageDown=\"3\"><qvml:margins top=\"0.5\" left=\"0.5\" "
            "right=\"0.5\" bottom=\"0.5\"/></qvml:printInfo>\n"
            "</qvml:prints>\n";
        m_out +=
            "<qvml:charts defaultInfoRef=\"chart_1\">\n"
            "  <qvml:chartInfo id=\"chart_1\" printInfoRef=\"PrintInfo_1\" "
            "boxInfoRef=\"BoxInfo_1\" spaceInfoRef=\"SpacingInfo_1\">"
            "<qvml:title valueInfoRef=\"TextInfo_2\">Organisation</qvml:title>"
            "</qvml:chartInfo>\n"
            "</qvml:charts>\n";
        m_out +=
            "<qvml:amounts defaultInfoRef=\"AmountInfo_1\">\n"
            "  <qvml:amountInfo id=\"AmountInfo_1\" format=\"1F\" iDigits=\"2\" "
            "sDecimal=\".\" sThousand=\",\" cyBefore=\"true\" sCurrency=\"$\"/>\n"
            "  <qvml:amountInfo id=\"AmountInfo_2\" format=\"16\" iDigits=\"1\" "
            "sDecimal=\",\" sThousand=\" \"/>\n"
            "</qvml:amounts>\n";
        m_out += "</qvml:styles>\n";
    }

    // ---- Charts like users' charts ----

    static constexpr size_t kRealisticBytesPerPerson = 1600;
    // One person in this many has a photo.
    static constexpr int kPhotoOneIn = 20;
    // Keep the width a multiple of four. BMP rows are padded to a multiple of four bytes, and
    // PhotoBytes adds no padding: 48 pixels of three bytes make 144, which already fits.
    static constexpr int kPhotoWidth = 48;
    static constexpr int kPhotoHeight = 60;
    // Aux lines and free objects: one per this many persons.
    static constexpr int kAuxLineEvery = 100;
    static constexpr int kFreeObjectEvery = 500;
    // How far apart (in breadth-first numbers) the two ends of an auxiliary line lie.
    static constexpr int kAuxLineReach = 200;
    // The fields: values of kTextFields text fields, the salary and the photo.
    enum : int {
        // The numbers are the field definition ids: kFieldSalary is 11 and stands for FieldDef_11.
        // They must follow the order of the table in RealisticFieldDefs, which numbers its rows by
        // position.
        kFieldName = 1,
        kFieldTitle,
        kFieldDepartment,
        kFieldLocation,
        kFieldPhone,
        kFieldMail,
        kFieldNumber,
        kFieldStart,
        kFieldCostCentre,
        kFieldManagerNote,
        kFieldSalary,
        kFieldPhoto,
    };

    // The order differs from the plain documents: styles, field definitions and layouts come
    // first, then people, then the positions that refer to them. Free objects and auxiliary lines
    // refer to position ids and follow the positions.
    std::string GenerateRealistic(int persons)
    {
        m_out.clear();
        // One embedded photo takes about 11,000 characters; at one person in twenty that is about
        // 550 characters a person, which has to fit in this estimate along with the field values.
        m_out.reserve(static_cast<size_t>(persons) * kRealisticBytesPerPerson + kFixedBytes);
        // The header declares UTF-8, and the names, words and the chart title go out as the bytes
        // of their string literals. The compiler therefore has to read this source as UTF-8 and
        // keep narrow literals in UTF-8.
        m_out +=
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\">\n";
        // Who has a photo is chosen first: the photos are files of the style section.
        std::vector<int> photoOf(static_cast<size_t>(persons) + 1, 0);
        int photos = 0;
        for (int i = 1; i <= persons; ++i) {
            // Photo numbers run without gaps. If persons 3 and 7 are chosen, photoOf[3] is 1,
            // photoOf[7] is 2, and the styles write Photo_1 and Photo_2. Zero means no photo, and
            // entry 0 is unused because persons count from 1.
            if (Pick(kPhotoOneIn) == 0) {
                photoOf[static_cast<size_t>(i)] = ++photos;
            }
        }
        RealisticStyles(photos);
        RealisticFieldDefs();
        RealisticLayouts();
        m_out +=
            "<qvml:titles>\n"
            "  <qvml:centerFooter valueInfoRef=\"TextInfo_3\">Page &amp;[PageNumber]"
            "</qvml:centerFooter>\n"
            "</qvml:titles>\n";
        RealisticPeople(persons, photoOf);
        m_out += "<qvml:hierarchy>\n<qvml:company>\n";
        RealisticPositions(persons);
        m_out += "</qvml:company>\n";
        RealisticFreeObjects(persons);
        RealisticAuxLines(persons);
        m_out +=
            "</qvml:hierarchy>\n"
            "<qvml:parameters>\n  <qvml:parameter paramID=\"1055\">1</qvml:parameter>\n"
            "</qvml:parameters>\n"
            "</qvml:chart>\n";
        return m_out;
    }

    void RealisticStyles(int photos)
    {
        // The ids in this block are fixed, and the later sections use them as literals: field
        // definitions name text, amount and photo infos, positions name box and branch infos, and
        // the auxiliary lines name LineInfo_2.
        m_out +=
            "<qvml:styles>\n"
            "<qvml:shadows defaultInfoRef=\"ShadowInfo_1\">\n"
            "  <qvml:shadowInfo id=\"ShadowInfo_1\" style=\"none\"/>\n"
            "  <qvml:shadowInfo id=\"ShadowInfo_2\" style=\"drop\"><qvml:offset x=\"0.04\" "
            "y=\"0.04\"/><qvml:shadowColor colorref=\"999999\"/></qvml:shadowInfo>\n"
            "</qvml:shadows>\n"
            "<qvml:fonts defaultInfoRef=\"FontInfo_1\">\n"
            "  <qvml:fontInfo id=\"FontInfo_1\" faceName=\"Arial\"><qvml:winCharset>ansi"
            "</qvml:winCharset></qvml:fontInfo>\n"
            "  <qvml:fontInfo id=\"FontInfo_2\" faceName=\"Tahoma\"><qvml:winCharset>ansi"
            "</qvml:winCharset></qvml:fontInfo>\n"
            "</qvml:fonts>\n"
            "<qvml:texts defaultInfoRef=\"TextInfo_1\">\n"
            "  <qvml:textInfo id=\"TextInfo_1\" size=\"9\" style=\"bold\" align=\"center\" "
            "wordWrap=\"true\" typeFormat=\"First Last\" fontInfoRef=\"FontInfo_1\">"
            "<qvml:color colorref=\"202020\"/></qvml:textInfo>\n"
            "  <qvml:textInfo id=\"TextInfo_2\" size=\"8\" style=\"italic\" align=\"center\" "
            "wordWrap=\"true\" fontInfoRef=\"FontInfo_1\"><qvml:color colorref=\"404040\"/>"
            "</qvml:textInfo>\n"
            "  <qvml:textInfo id=\"TextInfo_3\" size=\"7\" style=\"\" align=\"left\" "
            "fontInfoRef=\"FontInfo_2\"><qvml:color colorref=\"303030\"/></qvml:textInfo>\n"
            "  <qvml:textInfo id=\"TextInfo_4\" size=\"7\" style=\"\" align=\"left\" "
            "showLabel=\"true\" fontInfoRef=\"FontInfo_2\"><qvml:color colorref=\"303030\"/>"
            "</qvml:textInfo>\n"
            "  <qvml:textInfo id=\"TextInfo_5\" size=\"16\" style=\"bold\" align=\"center\" "
            "fontInfoRef=\"FontInfo_1\"><qvml:color colorref=\"6E3A1F\"/></qvml:textInfo>\n"
            "</qvml:texts>\n"
            "<qvml:files>\n";
        for (int i = 1; i <= photos; ++i) {
            m_out +=
                "  <qvml:fileInfo id=\"Photo_" + std::to_string(i) + "\" type=\"bmp\"><![CDATA[";
            PhotoBytes();
            m_out += "]]></qvml:fileInfo>\n";
        }
        // The logo is written even when no person has a photo, because the second free object
        // always refers to Logo_1.
        m_out += "  <qvml:fileInfo id=\"Logo_1\" type=\"bmp\"><![CDATA[";
        PhotoBytes();
        m_out +=
            "]]></qvml:fileInfo>\n"
            "</qvml:files>\n"
            "<qvml:photos defaultInfoRef=\"PhotoInfo_1\">\n"
            "  <qvml:photoInfo id=\"PhotoInfo_1\" retainAspectRatio=\"true\" align=\"center\">"
            "<qvml:targetSize cx=\"0.5\" cy=\"0.6\"/></qvml:photoInfo>\n"
            "</qvml:photos>\n"
            "<qvml:backgrounds defaultInfoRef=\"BackgroundInfo_1\">\n"
            "  <qvml:backgroundInfo id=\"BackgroundInfo_1\" style=\"simple\">"
            "<qvml:simpleColor colorref=\"F7EEDC\"/></qvml:backgroundInfo>\n"
            "  <qvml:backgroundInfo id=\"BackgroundInfo_2\" style=\"gradient\" "
            "gradStyle=\"vertical\" gradType=\"single\" gradVar=\"16\"><qvml:gradColor1 "
            "colorref=\"E8C9A0\"/><qvml:gradColor2 colorref=\"FFF8EE\"/></qvml:backgroundInfo>\n"
            "  <qvml:backgroundInfo id=\"BackgroundInfo_3\" style=\"simple\">"
            "<qvml:simpleColor colorref=\"DCEBF7\"/></qvml:backgroundInfo>\n"
            "</qvml:backgrounds>\n"
            "<qvml:arrows defaultInfoRef=\"ArrowInfo_1\">\n"
            "  <qvml:arrowInfo id=\"ArrowInfo_1\" height=\"0.05\" length=\"0.1\" offset=\"0\"/>\n"
            "</qvml:arrows>\n"
            "<qvml:lines defaultInfoRef=\"LineInfo_1\">\n"
            "  <qvml:lineInfo id=\"LineInfo_1\" style=\"solid\" width=\"0.014\">"
            "<qvml:color colorref=\"505050\"/></qvml:lineInfo>\n"
            "  <qvml:lineInfo id=\"LineInfo_2\" style=\"dashed\" width=\"0.014\" "
            "endArrowInfoRef=\"ArrowInfo_1\"><qvml:color colorref=\"1F3AB4\"/></qvml:lineInfo>\n"
            "</qvml:lines>\n"
            "<qvml:boxes defaultInfoRef=\"BoxInfo_1\">\n"
            "  <qvml:boxInfo id=\"BoxInfo_1\" shape=\"rect\" style=\"single\" lineStyle=\"solid\" "
            "shadowInfoRef=\"ShadowInfo_2\" backgroundInfoRef=\"BackgroundInfo_1\">"
            "<qvml:lineColor colorref=\"6E3A1F\"/></qvml:boxInfo>\n"
            "  <qvml:boxInfo id=\"BoxInfo_2\" shape=\"roundrect\" style=\"double\" "
            "lineStyle=\"solid\" shadowInfoRef=\"ShadowInfo_2\" "
            "backgroundInfoRef=\"BackgroundInfo_2\"><qvml:lineColor colorref=\"6E3A1F\"/>"
            "</qvml:boxInfo>\n"
            "  <qvml:boxInfo id=\"BoxInfo_3\" shape=\"rect\" style=\"single\" lineStyle=\"solid\" "
            "backgroundInfoRef=\"BackgroundInfo_3\"><qvml:lineColor colorref=\"1F3AB4\"/>"
            "</qvml:boxInfo>\n"
            "</qvml:boxes>\n"
            "<qvml:amounts defaultInfoRef=\"AmountInfo_1\">\n"
            "  <qvml:amountInfo id=\"AmountInfo_1\" format=\"10\" iDigits=\"0\"/>\n"
            "  <qvml:amountInfo id=\"AmountInfo_2\" format=\"13\" iDigits=\"0\" sDecimal=\".\" "
            "sThousand=\",\" cyBefore=\"true\" sCurrency=\"$\"/>\n"
            "</qvml:amounts>\n"
            "<qvml:branches defaultInfoRef=\"BranchInfo_1\">\n";
        // The place in this table plus one is the branch id. RealisticPositions chooses the ids 1
        // to 4 by number and gives number 5 to assistant groups, so the order here decides how
        // those branches are drawn.
        static const char* const kStyles[] = {"tree", "stagger_tree", "one_column", "two_columns",
                                              "one_column_assistants"};
        for (int i = 0; i < 5; ++i) {
            m_out += "  <qvml:branchInfo id=\"" + Id("BranchInfo_", i + 1) + "\" style=\"" +
                     kStyles[i] +
                     "\" inConnectorRef=\"LineInfo_1\" outConnectorRef=\"LineInfo_1\" "
                     "pipeConnectorRef=\"LineInfo_1\"/>\n";
        }
        m_out +=
            "</qvml:branches>\n"
            "<qvml:spaces defaultInfoRef=\"SpaceInfo_1\">\n"
            "  <qvml:spaceInfo id=\"SpaceInfo_1\" topSpacing=\"0.15\" bottomSpacing=\"0.15\" "
            "horizSpacing=\"0.15\" vertSpacing=\"0.1\" grpDistance=\"0.15\" boxMinWidth=\"1.3\" "
            "boxMinHeight=\"0.3\"/>\n"
            "</qvml:spaces>\n"
            "<qvml:prints defaultInfoRef=\"PrintInfo_1\">\n"
            "  <qvml:printInfo id=\"PrintInfo_1\" centerHorizontally=\"true\" "
            "centerVertically=\"false\" pageOverlap=\"0.25\" pageAcross=\"1\" pageDown=\"1\">"
            "<qvml:margins top=\"0.5\" left=\"0.5\" right=\"0.5\" bottom=\"0.5\"/>"
            "</qvml:printInfo>\n"
            "</qvml:prints>\n"
            "<qvml:charts defaultInfoRef=\"ChartInfo_1\">\n"
            "  <qvml:chartInfo id=\"ChartInfo_1\" printInfoRef=\"PrintInfo_1\" "
            "boxInfoRef=\"BoxInfo_1\" spaceInfoRef=\"SpaceInfo_1\"><qvml:title "
            "valueInfoRef=\"TextInfo_5\">Société Générale d’Équipement — Ομάδα · Группа · 集团"
            "</qvml:title></qvml:chartInfo>\n"
            "</qvml:charts>\n"
            "</qvml:styles>\n";
    }

    void RealisticFieldDefs()
    {
        struct SDef {
            const char* type;
            const char* style;
            const char* name;
        };
        // The row order gives the ids, so a new field goes into the same place here and in the
        // enum. The style column names an info of the list that fits the type: a text info for
        // most rows, an amount info for the salary, a photo info for the photo.
        static const SDef kDefs[] = {
            {"name", "TextInfo_1", "Name"},         {"title", "TextInfo_2", "Title"},
            {"text", "TextInfo_3", "Department"},   {"text", "TextInfo_3", "Location"},
            {"phone", "TextInfo_4", "Phone"},       {"mail", "TextInfo_3", "E-mail"},
            {"text", "TextInfo_4", "Employee no."}, {"text", "TextInfo_4", "Start date"},
            {"text", "TextInfo_4", "Cost centre"},  {"text", "TextInfo_3", "Note"},
            {"amount", "AmountInfo_2", "Salary"},   {"photo", "PhotoInfo_1", "Photo"},
        };
        m_out += "<qvml:fieldDefs>\n";
        int uid = 0;
        for (const SDef& def : kDefs) {
            ++uid;
            m_out += "  <qvml:fieldDef id=\"" + Id("FieldDef_", uid) + "\" uid=\"" +
                     std::to_string(uid) + "\" type=\"" + def.type + "\" valueInfoRef=\"" +
                     def.style + "\">" + def.name + "</qvml:fieldDef>\n";
        }
        m_out += "</qvml:fieldDefs>\n";
    }

    // The first layout, photo and eight fields, is the one most boxes share; managers near the top
    // show two fields more, assistants three.
    void RealisticLayouts()
    {
        // Writes one box layout with each field in a label row of its own, in the order of the
        // list.
        auto layout = [this](int number, std::initializer_list<int> fields) {
            m_out += "  <qvml:boxLayout id=\"" + Id("LayoutInfo_", number) + "\"><qvml:boxLabels>";
            for (const int field : fields) {
                m_out += "<qvml:labelRow><qvml:labelCell fieldDefRef=\"" + Id("FieldDef_", field) +
                         "\"/></qvml:labelRow>";
            }
            m_out += "</qvml:boxLabels></qvml:boxLayout>\n";
        };
        m_out += "<qvml:layouts defaultInfoRef=\"LayoutInfo_1\">\n";
        // The numbers 1, 2 and 3 are chosen by hand in RealisticPositions. The note field is in
        // none of the three layouts, so some persons carry a value that these layouts do not list.
        layout(1, {kFieldPhoto, kFieldName, kFieldTitle, kFieldDepartment, kFieldLocation,
                   kFieldPhone, kFieldMail, kFieldNumber, kFieldStart});
        layout(2,
               {kFieldPhoto, kFieldName, kFieldTitle, kFieldDepartment, kFieldLocation, kFieldPhone,
                kFieldMail, kFieldNumber, kFieldStart, kFieldCostCentre, kFieldSalary});
        layout(3, {kFieldName, kFieldTitle, kFieldPhone});
        m_out += "</qvml:layouts>\n";
    }

    // Names and words in the scripts the people of an international company write them in.
    enum EScript : int { kLatin, kGreek, kCyrillic, kCjk, kScripts };

    EScript PickScript()
    {
        // Out of twenty draws, 0 to 10 give Latin, 11 to 13 Greek, 14 to 16 Cyrillic and 17 to 19
        // CJK: 55 percent and three times 15 percent.
        const int roll = Pick(20);
        return roll < 11 ? kLatin : roll < 14 ? kGreek : roll < 17 ? kCyrillic : kCjk;
    }

    static const char* FirstName(EScript script, int pick)
    {
        // The rows follow the order of EScript, whose last entry, kScripts, is the number of
        // scripts and not a script itself. It must not be passed in as an index.
        static const char* const kFirst[kScripts][8] = {
            {"José", "Zoë", "François", "Ångström", "Müller", "Łucja", "Søren", "Inês"},
            {"Γιώργος", "Ελένη", "Δημήτρης", "Μαρία", "Νίκος", "Σοφία", "Άννα", "Κώστας"},
            {"Алексей", "Наталья", "Дмитрий", "Ольга", "Сергей", "Ирина", "Юрий", "Татьяна"},
            {"太郎", "花子", "伟", "芳", "健一", "美咲", "磊", "静"},
        };
        return kFirst[script][pick % 8];
    }

    static const char* LastName(EScript script, int pick)
    {
        static const char* const kLast[kScripts][8] = {
            {"García", "Dvořák", "Nuñez", "Öztürk", "Lefèvre", "Kowalczyk", "Brønsted",
             "Fernández"},
            {"Παπαδόπουλος", "Οικονόμου", "Γεωργίου", "Νικολάου", "Βασιλείου", "Ιωάννου",
             "Αντωνίου", "Κωνσταντίνου"},
            {"Иванов", "Смирнова", "Кузнецов", "Попова", "Соколов", "Лебедева", "Новиков",
             "Морозова"},
            {"佐藤", "鈴木", "王", "李", "高橋", "田中", "张", "刘"},
        };
        return kLast[script][pick % 8];
    }

    // The table argument is 0 for titles, 1 for departments and 2 for locations. The texts go into
    // the document unescaped, so an ampersand has to stand here as an entity, as in the first
    // Latin department.
    static const char* Word(EScript script, int table, int pick)
    {
        // Titles, departments and locations.
        static const char* const kWords[3][kScripts][6] = {
            {{"Chef de projet", "Ingeniera de sistemas", "Geschäftsführer", "Analyste financière",
              "Técnico de mantenção", "Head of Sales"},
             {"Διευθυντής", "Μηχανικός", "Λογιστής", "Υπεύθυνη πωλήσεων", "Αναλυτής", "Σύμβουλος"},
             {"Директор", "Инженер", "Бухгалтер", "Менеджер по продажам", "Аналитик",
              "Консультант"},
             {"部長", "課長", "工程师", "会计", "営業担当", "经理"}},
            {{"Recherche &amp; Développement", "Comptabilité", "Logística", "Qualität",
              "Ventes Europe", "Ressources humaines"},
             {"Πωλήσεις", "Οικονομικά", "Έρευνα", "Παραγωγή", "Ποιότητα", "Προμήθειες"},
             {"Продажи", "Финансы", "Исследования", "Производство", "Качество", "Снабжение"},
             {"営業部", "経理部", "研究开发", "生产部", "品質管理", "采购部"}},
            {{"São Paulo", "Zürich", "Kraków", "Reykjavík", "Montréal", "Málaga"},
             {"Αθήνα", "Θεσσαλονίκη", "Πάτρα", "Ηράκλειο", "Λάρισα", "Βόλος"},
             {"Москва", "Санкт-Петербург", "Новосибирск", "Казань", "Самара", "Пермь"},
             {"東京", "大阪", "北京", "上海", "名古屋", "深圳"}},
        };
        return kWords[table][script][pick % 6];
    }

    // The text is appended as it is, so callers must pass text that is ready for XML. A style
    // given here goes out as a valueInfoRef on this one value; without it the attribute is left
    // out.
    void TextValue(int field, const std::string& text, const char* style = nullptr)
    {
        m_out += "    <qvml:fieldTextValue fieldDefRef=\"" + Id("FieldDef_", field) + "\"";
        if (style != nullptr) {
            m_out += std::string(" valueInfoRef=\"") + style + "\"";
        }
        m_out += ">" + text + "</qvml:fieldTextValue>\n";
    }

    std::string Digits(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text.push_back(static_cast<char>('0' + Pick(10)));
        }
        return text;
    }

    void RealisticPeople(int persons, const std::vector<int>& photoOf)
    {
        m_out += "<qvml:people>\n";
        for (int i = 1; i <= persons; ++i) {
            const std::string number = std::to_string(i);
            const EScript script = PickScript();
            // One person in four has the script for department and location drawn afresh, so a
            // document also holds persons who mix scripts. The new draw may give the same script
            // again.
            const EScript placeScript = Pick(4) == 0 ? PickScript() : script;
            m_out += "  <qvml:person id=\"Person_" + number + "\"><qvml:fieldValues>\n";
            const std::string first = FirstName(script, Pick(8));
            const std::string last = LastName(script, Pick(8));
            // CJK names are written family name first and with no space between the parts; the
            // other scripts put the first name first.
            TextValue(kFieldName, script == kCjk ? last + first : first + " " + last);
            TextValue(kFieldTitle, Word(script, 0, Pick(6)));
            TextValue(kFieldDepartment, Word(placeScript, 1, Pick(6)));
            TextValue(kFieldLocation, Word(placeScript, 2, Pick(6)));
            TextValue(kFieldPhone,
                      "+" + Digits(2) + " " + Digits(3) + " " + Digits(3) + " " + Digits(4));
            TextValue(kFieldMail, "p" + number + "@example.com");
            TextValue(kFieldNumber, "E" + Digits(6));
            // The ranges keep each part at two digits without padding and each date real: years
            // 1995 to 2024, months 10 to 12, days 10 to 28.
            TextValue(kFieldStart, std::to_string(1995 + Pick(30)) + "-" +
                                       std::to_string(10 + Pick(3)) + "-" +
                                       std::to_string(10 + Pick(19)));
            TextValue(kFieldCostCentre, "CC-" + Digits(4));
            // About one person in four has a note. It asks for TextInfo_4 where the field's own
            // definition names TextInfo_3, so the documents hold values that override their
            // field's style.
            if (Pick(4) == 0) {
                TextValue(kFieldManagerNote, std::string("Also ") + Word(placeScript, 1, Pick(6)),
                          "TextInfo_4");
            }
            // The salary stands in an amount attribute and not in the element's text, so it does
            // not go through TextValue. It runs from 30000 to 179500 in steps of 500.
            m_out += "    <qvml:fieldTextValue fieldDefRef=\"" + Id("FieldDef_", kFieldSalary) +
                     "\" amount=\"" + std::to_string(30000 + 500 * Pick(300)) + "\"/>\n";
            const int photo = photoOf[static_cast<size_t>(i)];
            // A person without a photo gets no photo element at all, rather than an empty
            // reference.
            if (photo != 0) {
                m_out += "    <qvml:fieldPhotoValue fieldDefRef=\"" + Id("FieldDef_", kFieldPhoto) +
                         "\" fileInfoRef=\"" + Id("Photo_", photo) + "\"/>\n";
            }
            m_out += "  </qvml:fieldValues></qvml:person>\n";
        }
        m_out += "</qvml:people>\n";
    }

    // One root; managers are given their reports breadth first, so the numbers of one manager's
    // reports follow each other and a person's number tells its level. Then the boxes are written
    // nested in their managers' elements with an explicit stack.
    void RealisticPositions(int persons)
    {
        // All three are indexed by person number, with entry 0 unused: first is the number of the
        // first report, count the number of reports, depth the level below the root. A manager's
        // reports are then first to first + count - 1, with no lists to keep.
        std::vector<int> first(static_cast<size_t>(persons) + 1, 0);
        std::vector<int> count(static_cast<size_t>(persons) + 1, 0);
        std::vector<int> depth(static_cast<size_t>(persons) + 1, 0);
        // The lowest number that has no manager yet. Person 1 is the root, so reports start at 2.
        // In the loop, manager stays below next, so a person's depth is set before that person is
        // given reports.
        int next = 2;
        for (int manager = 1; manager <= persons && next <= persons; ++manager) {
            // Some people manage no one, but never the last who could.
            const bool lastHope = manager + 1 >= next;
            // The last person already placed may not be skipped, or nobody would be left to manage
            // the rest. With next at 6, persons 2 to 4 may pass with three chances in ten, but if
            // 5 is reached with next still at 6 it must take reports.
            if (!lastHope && Pick(10) < 3) {
                continue;
            }
            // Two to ten reports, cut to the number of persons left. With 12 persons and next at
            // 11 a draw of seven becomes two, for persons 11 and 12, and the loop ends.
            const int reports = std::min(2 + Pick(9), persons - next + 1);
            first[static_cast<size_t>(manager)] = next;
            count[static_cast<size_t>(manager)] = reports;
            for (int r = 0; r < reports; ++r) {
                depth[static_cast<size_t>(next + r)] = depth[static_cast<size_t>(manager)] + 1;
            }
            next += reports;
        }
        // A position whose element is open: its number and how many of its reports have been
        // started so far.
        struct SOpen {
            int box;
            int done;
        };
        std::vector<SOpen> open;
        // Opens the element of one box and puts it on the stack; the loop below closes it. An
        // assistant's position is wrapped in a group element of its own, so its closing needs two
        // tags.
        auto write = [&](int box, bool assistant) {
            const size_t at = static_cast<size_t>(box);
            // True only for a manager whose reports all manage no one. A box without reports
            // starts at false, so it keeps the tree branch and takes no draw.
            bool leaves = count[at] > 0;
            for (int r = 0; r < count[at] && leaves; ++r) {
                leaves = count[static_cast<size_t>(first[at] + r)] == 0;
            }
            // Managers of leaves mostly stack them in columns, as large charts are drawn.
            int branch = 1;
            if (leaves) {
                const int roll = Pick(10);
                // Of ten draws, five give one column, two give two columns, one gives the
                // staggered tree and two the plain tree.
                branch = roll < 5 ? 3 : roll < 7 ? 4 : roll < 8 ? 2 : 1;
            }
            // The assistant test comes first, so an assistant right under the root gets the short
            // layout and not the long one for the top two levels. The root has a box style of its
            // own and is never an assistant.
            const int layout = assistant ? 3 : depth[at] <= 1 ? 2 : 1;
            const int boxStyle = depth[at] == 0 ? 2 : assistant ? 3 : 1;
            if (assistant) {
                m_out += "<qvml:group id=\"Assistants_" + std::to_string(box) +
                         "\" type=\"assistants\" branchInfoRef=\"BranchInfo_5\">";
            }
            m_out += "<qvml:position id=\"Record_" + std::to_string(box) +
                     "\" personRef=\"Person_" + std::to_string(box) + "\" branchInfoRef=\"" +
                     Id("BranchInfo_", branch) + "\"><qvml:boxView boxInfoRef=\"" +
                     Id("BoxInfo_", boxStyle) + "\" boxLayoutRef=\"" + Id("LayoutInfo_", layout) +
                     "\"/>\n";
            open.push_back({box, 0});
        };
        // Kept for each box, because the choice is made when the box opens and needed again when
        // it closes, after other boxes may have been written.
        std::vector<bool> isAssistant(static_cast<size_t>(persons) + 1, false);
        write(1, false);
        while (!open.empty()) {
            // This reference dies when write pushes onto the same vector. Everything taken from
            // top, the raised counter included, must therefore be used before write is called.
            SOpen& top = open.back();
            const size_t at = static_cast<size_t>(top.box);
            if (top.done == count[at]) {
                m_out += isAssistant[at] ? "</qvml:position></qvml:group>\n" : "</qvml:position>\n";
                open.pop_back();
                continue;
            }
            // The counter goes up while the child is chosen, so a value of 1 in the test below
            // means this is the first report. With first at 6 and done at 0 the child is 6, and
            // the next round takes 7.
            const int child = first[at] + top.done++;
            const size_t childAt = static_cast<size_t>(child);
            // The first report of an upper manager is now and then an assistant.
            const bool assistant = top.done == 1 && depth[at] <= 3 && count[childAt] == 0 &&
                                   count[at] > 2 && Pick(4) == 0;
            // An assistant has no reports, and the manager has at least three, so two or more
            // ordinary reports remain beside the group. The draw comes last in the condition and
            // is taken only when the rest holds.
            isAssistant[childAt] = assistant;
            write(child, assistant);
        }
    }

    void RealisticFreeObjects(int persons)
    {
        // The first two objects are fixed, and the loop adds one for each full 500 persons: 499
        // persons give two objects, 1000 give four.
        const int count = 2 + persons / kFreeObjectEvery;
        m_out +=
            "<qvml:freeObjects>\n"
            "  <qvml:freeObject id=\"FreeObj_1\" type=\"text\" boxInfoRef=\"BoxInfo_3\">"
            "<qvml:rect left=\"0.3\" top=\"0.3\" right=\"3.3\" bottom=\"0.8\"/>"
            "<qvml:freeText valueInfoRef=\"TextInfo_3\">Organisation — état au 1er mars 2026"
            "</qvml:freeText></qvml:freeObject>\n"
            "  <qvml:freeObject id=\"FreeObj_2\" type=\"picture\" boxInfoRef=\"BoxInfo_1\">"
            "<qvml:rect left=\"0.3\" top=\"0.9\" right=\"0.8\" bottom=\"1.4\"/>"
            "<qvml:freePhoto valueInfoRef=\"PhotoInfo_1\" fileInfoRef=\"Logo_1\"/>"
            "</qvml:freeObject>\n";
        // Indexed by the object number modulo 4: objects 3 and 4 are texts, 5 a rectangle, 6 a
        // horizontal line, 7 and 8 texts again. A type starting with "t" is taken as text below,
        // so a new type with that letter would get a text element too.
        static const char* const kTypes[] = {"text", "rect", "horizLine", "text"};
        for (int i = 3; i <= count; ++i) {
            const char* type = kTypes[i % 4];
            // Quarter steps from 0.5 to 100.25.
            const double left = 0.5 + Pick(400) / 4.0;
            m_out += "  <qvml:freeObject id=\"" + Id("FreeObj_", i) + "\" type=\"" + type +
                     "\" boxInfoRef=\"BoxInfo_3\"><qvml:rect left=\"" + std::to_string(left) +
                     "\" top=\"1\" right=\"" + std::to_string(left + 1.5) + "\" bottom=\"1.4\"/>";
            if (type[0] == 't') {
                m_out += std::string("<qvml:freeText valueInfoRef=\"TextInfo_3\">") +
                         Word(PickScript(), 1, Pick(6)) + " — " + Digits(2) + "</qvml:freeText>";
            }
            // Even numbers get an anchor to a random position. With the type table above,
            // rectangles always have odd numbers and so stay free of anchors.
            if (i % 2 == 0) {
                m_out += "<qvml:anchor positionRef=\"Record_" + std::to_string(1 + Pick(persons)) +
                         "\"/>";
            }
            m_out += "</qvml:freeObject>\n";
        }
        m_out += "</qvml:freeObjects>\n";
    }

    // Dotted lines of a second reporting, between boxes near each other.
    void RealisticAuxLines(int persons)
    {
        // An upper limit rather than the exact number, since pairs that meet on the same box are
        // dropped. Below 100 persons the list is empty.
        const int count = persons / kAuxLineEvery;
        m_out += "<qvml:auxLines>\n";
        for (int i = 0; i < count; ++i) {
            const int one = 1 + Pick(persons);
            const int two =
                std::clamp(one + Pick(2 * kAuxLineReach + 1) - kAuxLineReach, 1, persons);
            // Both ends can be equal because the offset is zero or because clamping moved the
            // second end onto the first. The offset runs from -200 to 200: box 50 with -200 would
            // be -150 and becomes 1. A line from a box to itself is left out, though its two draws
            // are spent.
            if (two == one) {
                continue;
            }
            m_out += "  <qvml:auxLine positionOne=\"Record_" + std::to_string(one) +
                     "\" positionTwo=\"Record_" + std::to_string(two) +
                     "\" lineInfoRef=\"LineInfo_2\" edgeOne=\"" + std::to_string(1 + Pick(2)) +
                     "\" edgeTwo=\"" + std::to_string(1 + Pick(2)) + "\"/>\n";
        }
        m_out += "</qvml:auxLines>\n";
    }

    // A portrait as a 24-bit bottom-up BMP (a face of its own colours on a background), in the
    // documents' Ascii85 form, broken into lines as writers do.
    void PhotoBytes()
    {
        // A row is 48 times 3 = 144 bytes, 60 rows make 8640, and with the 54 bytes of the two BMP
        // headers the file has 8694. The vector starts as zeros, so header fields not set below,
        // such as the compression, stay zero.
        constexpr int kRow = kPhotoWidth * 3;
        constexpr int kPixels = kRow * kPhotoHeight;
        constexpr int kHeader = 54;
        std::vector<uint8_t> bytes(static_cast<size_t>(kHeader + kPixels), 0);
        // BMP numbers are stored low byte first whatever the machine's own order: 8694, hex 21F6,
        // is written as F6 21 00 00.
        auto put32 = [&bytes](size_t at, uint32_t value) {
            for (int i = 0; i < 4; ++i) {
                bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
            }
        };
        bytes[0] = 'B';
        bytes[1] = 'M';
        // The BMP header in order: file size, start of the pixels, size of the info header, width,
        // height, one plane, 24 bits a pixel and the size of the pixel data. A positive height
        // means that the rows are stored from the bottom up.
        put32(2, static_cast<uint32_t>(bytes.size()));
        put32(10, kHeader);
        put32(14, 40);
        put32(18, kPhotoWidth);
        put32(22, kPhotoHeight);
        bytes[26] = 1;
        bytes[28] = 24;
        put32(34, kPixels);
        // BMP stores a pixel as blue, green, red, so the fixed last number of both colours is the
        // red part.
        const std::array<uint8_t, 3> back{static_cast<uint8_t>(Pick(256)),
                                          static_cast<uint8_t>(Pick(256)), 200};
        const std::array<uint8_t, 3> face{static_cast<uint8_t>(150 + Pick(80)),
                                          static_cast<uint8_t>(170 + Pick(60)), 230};
        for (int y = 0; y < kPhotoHeight; ++y) {
            for (int x = 0; x < kPhotoWidth; ++x) {
                const int dx = x - kPhotoWidth / 2;
                const int dy = y - kPhotoHeight / 2;
                // An ellipse around the centre: on the middle row it reaches 21 pixels to each
                // side (21 * 21 * 5 = 2205, below 2304), on the middle column 27 up and down
                // (2187). The half sizes are 24 and 30, so background remains all round.
                const bool inFace = dx * dx * 5 + dy * dy * 3 < kPhotoWidth * kPhotoWidth;
                const auto& colour = inFace ? face : back;
                const size_t at = static_cast<size_t>(kHeader + y * kRow + x * 3);
                for (size_t c = 0; c < 3; ++c) {
                    // A little noise, as a camera gives.
                    bytes[at + c] = static_cast<uint8_t>(colour[c] ^ Pick(8));
                }
            }
        }
        Ascii85(bytes);
    }

    // Groups of four bytes as five digits, four zero bytes as "z", the last one to three bytes as
    // their own number in one digit more; a line break every 80 characters, and "]]" split so
    // that the text never closes its CDATA section.
    void Ascii85(const std::vector<uint8_t>& bytes)
    {
        constexpr int kLine = 80;
        int column = 0;
        char last = 0;
        // The space and the line break are not counted in the column, so a line holds 80
        // characters of code and may be longer by its spaces. Three brackets in a row come out as
        // "] ] ]". After a line break last is cleared, as the break already keeps two brackets
        // apart.
        auto putChar = [&](char c) {
            if (c == ']' && last == ']') {
                m_out.push_back(' ');
            }
            m_out.push_back(c);
            last = c;
            if (++column == kLine) {
                m_out.push_back('\n');
                column = 0;
                last = 0;
            }
        };
        // Writes the value in base 85, highest digit first, by filling the array from its end. The
        // digits run from "!" to "u", so "z" is free as the sign for four zero bytes. count must
        // not exceed 5, the size of the array.
        auto digits = [&](uint32_t value, int count) {
            char text[5];
            for (int i = count - 1; i >= 0; --i) {
                text[i] = static_cast<char>('!' + value % 85);
                value /= 85;
            }
            for (int i = 0; i < count; ++i) {
                putChar(text[i]);
            }
        };
        size_t at = 0;
        for (; at + 4 <= bytes.size(); at += 4) {
            // The first byte is the highest. Each is widened before the shift, as a byte promoted
            // to int could overflow when shifted by 24. Five digits are enough for the result,
            // since 85 to the fifth power is above 2 to the 32nd.
            const uint32_t value = static_cast<uint32_t>(bytes[at]) << 24 |
                                   static_cast<uint32_t>(bytes[at + 1]) << 16 |
                                   static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
            if (value == 0) {
                putChar('z');
            } else {
                digits(value, 5);
            }
        }
        // The photos have 8694 bytes, so two are left over after 2173 full groups. A length
        // divisible by four, zero included, writes nothing here.
        const size_t rest = bytes.size() - at;
        if (rest > 0) {
            uint32_t value = 0;
            for (size_t i = 0; i < rest; ++i) {
                value = value << 8 | bytes[at + i];
            }
            // One digit more than bytes is enough: two bytes stay below 65536, and three digits
            // reach 614124. The bytes 0 and 1 give the value 1 and the digits 0, 0, 1. Common
            // Ascii85 fills the group with zero bytes first and would give other digits, so a
            // decoder has to know this form.
            digits(value, static_cast<int>(rest) + 1);
        }
    }

    std::mt19937 m_random;
    // Every section appends here, and both writers clear it first. Keeping it as a member lets a
    // later call reuse the memory of the earlier one.
    std::string m_out;
    bool m_realistic = false;
};

}  // namespace qvbench
