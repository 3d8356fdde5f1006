#pragma once

// A seeded generator of .qvml chart documents, shared by the benchmarks, the tests and the fuzz
// seeds: every style list with every element and attribute the writer gives its infos, field
// definitions, a hierarchy of positions and one person per position. Same seed, same bytes.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qvbench {

class CChartXmlGenerator {
public:
    explicit CChartXmlGenerator(uint32_t seed) : m_random(seed) {}

    // A whole document with the given number of persons (and positions).
    std::string Generate(int persons)
    {
        m_out.clear();
        m_out.reserve(static_cast<size_t>(persons) * kBytesPerPerson + kFixedBytes);
        m_out +=
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
            "<qvml:chart xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"urn:yarrowmede:qvml QVML.xsd\" "
            "xmlns:qvml=\"urn:yarrowmede:qvml\">\n";
        Parameters();
        FieldDefs();
        Hierarchy(persons);
        People(persons);
        m_out += "<qvml:titles/>\n<qvml:layouts defaultInfoRef=\"LayoutInfo_1\"/>\n";
        Styles();
        m_out += "</qvml:chart>\n";
        return m_out;
    }

    static constexpr int kShadows = 4;
    static constexpr int kFonts = 5;
    static constexpr int kTexts = 8;
    static constexpr int kLines = 4;
    static constexpr int kBoxes = 4;

private:
    static constexpr size_t kBytesPerPerson = 420;
    static constexpr size_t kFixedBytes = 16384;
    static constexpr int kFieldDefs = 4;
    static constexpr int kMaxChildren = 6;

    int Pick(int count) { return static_cast<int>(m_random() % static_cast<uint32_t>(count)); }
    std::string Id(const char* prefix, int number)
    {
        return std::string(prefix) + std::to_string(number);
    }
    std::string Ref(const char* prefix, int count) { return Id(prefix, 1 + Pick(count)); }
    std::string Fraction() { return std::to_string(Pick(1000) / 1000.0).substr(0, 5); }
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
        m_out += "<qvml:hierarchy>\n<qvml:company chartInfoRef=\"chart_1\">\n";
        int written = 0;
        PositionTree(persons, written);
        m_out += "</qvml:company>\n<qvml:auxLines/>\n<qvml:freeObjects/>\n</qvml:hierarchy>\n";
    }

    void PositionTree(int persons, int& written)
    {
        // An explicit stack of open positions and how many reports each still takes.
        struct SOpen {
            int remaining;
        };
        std::vector<SOpen> stack;
        while (written < persons) {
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
            stack.push_back(SOpen{stack.size() < 6 ? 1 + Pick(kMaxChildren) : 0});
        }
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
        m_out += "<qvml:styles>\n";
        m_out +=
            "<qvml:files>\n"
            "  <qvml:fileInfo id=\"Photo_1\" type=\"jpeg\" url=\"pictures/one.jpg\"/>\n"
            "  <qvml:fileInfo id=\"Photo_2\" type=\"bmp\"><![CDATA[+B>H]]></qvml:fileInfo>\n"
            "</qvml:files>\n";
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

    std::mt19937 m_random;
    std::string m_out;
};

}  // namespace qvbench
