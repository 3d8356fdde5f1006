#pragma once

// Small .qvml charts, one per branch arrangement a chart file can name, each with the shapes
// that test an arrangement hardest: the top box and two of its reports arranged by it, a box
// beside them that holds a co-manager group (with shared reports under its co-box) and a
// department group among an ordinary report, a box with two label cells in one row and a
// photo, a box on a picture background, a title, a header and a footer with a field code, a
// free text and a free picture. The tests lay them out and draw them; scripts/pictures writes
// them as pictures for a person to look at.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace qvtest {

struct SArrangement {
    const char* style;  // the branch style word of the file
    const char* align;  // "center", "left" or "right"; only trees and staggered trees use it
    int code;           // the arrangement code the word and alignment give
    bool assistants;    // an assistant arrangement: it goes on the root's assistants group
};

// How test output names an arrangement.
inline void PrintTo(const SArrangement& arrangement, std::ostream* out)
{
    *out << arrangement.style << " (" << arrangement.code << ")";
}

// Every arrangement a branch info of a chart file can name.
inline const std::vector<SArrangement>& FileArrangements()
{
    static const std::vector<SArrangement> list = {
        {"tree", "center", 0, false},
        {"tree", "right", 1, false},
        {"tree", "left", 2, false},
        {"stagger_tree", "center", 3, false},
        {"stagger_tree", "right", 4, false},
        {"stagger_tree", "left", 5, false},
        {"two_columns", "center", 6, false},
        {"two_columns_tree", "center", 7, false},
        {"four_columns", "center", 8, false},
        {"four_columns_tree", "center", 9, false},
        {"one_column", "center", 10, false},
        {"one_column_left", "center", 11, false},
        {"one_column_center", "center", 12, false},
        {"one_column_center_left", "center", 13, false},
        {"list", "center", 14, false},
        {"list_left", "center", 15, false},
        {"box_center", "center", 16, false},
        {"box_right", "center", 17, false},
        {"box_left", "center", 18, false},
        {"superior_box", "center", 19, false},
        {"comanagers", "center", 20, false},
        {"one_column_assistants", "center", 21, true},
        {"one_column_left_assistants", "center", 53, true},
        {"two_column_assistants", "center", 85, true},
        {"superior_box_assistants", "center", 117, true},
        {"horiz_right_assistants", "center", 149, true},
        {"horiz_left_assistants", "center", 181, true},
        {"horiz_center_assistants", "center", 213, true},
        {"box_assistants", "center", 245, true},
    };
    return list;
}

// A chart of one arrangement and what drawing it must show.
struct SArrangementChart {
    std::string xml;
    QStringList names;  // every person with a box on the chart
    QStringList texts;  // the page texts and free text, field codes expanded for page 1
};

// Bytes in the Ascii85 form chart files keep pictures in: full groups of four bytes, then one
// digit more than the bytes that remain.
inline std::string ChartFileAscii85(const QByteArray& bytes)
{
    std::string out;
    const int size = static_cast<int>(bytes.size());
    for (int i = 0; i < size; i += 4) {
        const int n = std::min(4, size - i);
        uint32_t value = 0;
        for (int k = 0; k < n; ++k) {
            value = (value << 8) | static_cast<uint8_t>(bytes[i + k]);
        }
        char digits[5];
        for (int d = n; d >= 0; --d) {
            digits[d] = static_cast<char>('!' + value % 85);
            value /= 85;
        }
        out.append(digits, static_cast<size_t>(n + 1));
    }
    return out;
}

// A small bitmap picture: a coloured square with a darker frame.
inline QByteArray SmallBitmap(const QColor& colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    {
        QPainter painter(&image);
        painter.setPen(colour.darker(200));
        painter.drawRect(0, 0, 15, 15);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The top box and two of its reports take the arrangement; with `reports` given, those two
// reports take that one instead (the arrangement of a branch inside another).
inline SArrangementChart ArrangementChart(const SArrangement& arrangement,
                                          const SArrangement* reports = nullptr)
{
    SArrangementChart chart;
    std::string& x = chart.xml;
    const std::string code = std::to_string(arrangement.code);
    const std::string branchOfRoot = arrangement.assistants ? "Branch_Tree" : "Branch_Arranged";
    const SArrangement& inner = reports != nullptr ? *reports : arrangement;
    const std::string branchOfReports = inner.assistants ? "Branch_Tree" : "Branch_Reports";
    x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\">\n<qvml:styles>\n"
        "<qvml:shadows defaultInfoRef=\"Shadow_None\"><qvml:shadowInfo id=\"Shadow_None\" "
        "style=\"none\"/><qvml:shadowInfo id=\"Shadow_Drop\" style=\"drop\"><qvml:offset "
        "x=\"0.04\" y=\"0.04\"/><qvml:shadowColor colorref=\"999999\"/></qvml:shadowInfo>"
        "</qvml:shadows>\n"
        "<qvml:fonts defaultInfoRef=\"Font_1\"><qvml:fontInfo id=\"Font_1\" "
        "faceName=\"DejaVu Sans\"/></qvml:fonts>\n"
        "<qvml:texts defaultInfoRef=\"Text_Name\">"
        "<qvml:textInfo id=\"Text_Name\" size=\"9\" style=\"bold\" align=\"center\" "
        "wordWrap=\"true\" fontInfoRef=\"Font_1\"/>"
        "<qvml:textInfo id=\"Text_Title\" size=\"8\" align=\"center\" wordWrap=\"true\" "
        "fontInfoRef=\"Font_1\"/>"
        "<qvml:textInfo id=\"Text_Big\" size=\"14\" style=\"bold\" align=\"center\" "
        "fontInfoRef=\"Font_1\"/></qvml:texts>\n"
        "<qvml:files><qvml:fileInfo id=\"File_Photo\" type=\"bmp\"><![CDATA[" +
        ChartFileAscii85(SmallBitmap(QColor(70, 120, 200))) +
        "]]></qvml:fileInfo><qvml:fileInfo id=\"File_Logo\" type=\"bmp\"><![CDATA[" +
        ChartFileAscii85(SmallBitmap(QColor(220, 140, 40))) +
        "]]></qvml:fileInfo></qvml:files>\n"
        "<qvml:photos defaultInfoRef=\"Photo_1\"><qvml:photoInfo id=\"Photo_1\" "
        "retainAspectRatio=\"true\" align=\"center\"><qvml:targetSize cx=\"0.3\" cy=\"0.3\"/>"
        "</qvml:photoInfo></qvml:photos>\n"
        "<qvml:backgrounds defaultInfoRef=\"Back_1\"><qvml:backgroundInfo id=\"Back_1\" "
        "style=\"simple\"><qvml:simpleColor colorref=\"F4F0E8\"/></qvml:backgroundInfo>"
        "<qvml:backgroundInfo id=\"Back_Picture\" style=\"picture\" boxAligned=\"true\" "
        "pictureFileInfoRef=\"File_Logo\"><qvml:pictureColor colorref=\"FFFFFF\"/>"
        "</qvml:backgroundInfo></qvml:backgrounds>\n"
        "<qvml:lines defaultInfoRef=\"Line_1\"><qvml:lineInfo id=\"Line_1\" style=\"solid\" "
        "width=\"0.014\"><qvml:color colorref=\"404040\"/></qvml:lineInfo></qvml:lines>\n"
        "<qvml:boxes defaultInfoRef=\"Box_1\"><qvml:boxInfo id=\"Box_1\" shape=\"rect\" "
        "style=\"single\" lineStyle=\"solid\" shadowInfoRef=\"Shadow_Drop\" "
        "backgroundInfoRef=\"Back_1\"><qvml:lineColor colorref=\"303030\"/></qvml:boxInfo>"
        "<qvml:boxInfo id=\"Box_Picture\" shape=\"rect\" style=\"single\" lineStyle=\"solid\" "
        "backgroundInfoRef=\"Back_Picture\"><qvml:lineColor colorref=\"303030\"/></qvml:boxInfo>"
        "</qvml:boxes>\n"
        "<qvml:branches defaultInfoRef=\"Branch_Tree\">"
        "<qvml:branchInfo id=\"Branch_Tree\" style=\"tree\"/>"
        "<qvml:branchInfo id=\"Branch_Arranged\" style=\"" +
        std::string(arrangement.style) + "\" align=\"" + arrangement.align +
        "\"/><qvml:branchInfo id=\"Branch_Reports\" style=\"" + std::string(inner.style) +
        "\" align=\"" + inner.align +
        "\"/></qvml:branches>\n"
        "<qvml:spaces defaultInfoRef=\"Space_1\"><qvml:spaceInfo id=\"Space_1\" "
        "topSpacing=\"0.15\" bottomSpacing=\"0.15\" horizSpacing=\"0.15\" vertSpacing=\"0.1\" "
        "grpDistance=\"0.15\" boxMinWidth=\"1.1\" boxMinHeight=\"0.3\"/></qvml:spaces>\n"
        "<qvml:charts defaultInfoRef=\"Chart_1\"><qvml:chartInfo id=\"Chart_1\" "
        "boxInfoRef=\"Box_1\" spaceInfoRef=\"Space_1\"><qvml:title valueInfoRef=\"Text_Big\">"
        "Arrangement " +
        code +
        "</qvml:title></qvml:chartInfo></qvml:charts>\n</qvml:styles>\n"
        "<qvml:fieldDefs>"
        "<qvml:fieldDef id=\"Field_Name\" uid=\"1\" type=\"name\" valueInfoRef=\"Text_Name\">"
        "Name</qvml:fieldDef>"
        "<qvml:fieldDef id=\"Field_Title\" uid=\"2\" type=\"title\" valueInfoRef=\"Text_Title\">"
        "Title</qvml:fieldDef>"
        "<qvml:fieldDef id=\"Field_Photo\" uid=\"3\" type=\"photo\" valueInfoRef=\"Photo_1\">"
        "Photo</qvml:fieldDef></qvml:fieldDefs>\n"
        "<qvml:layouts defaultInfoRef=\"Layout_Rows\">"
        "<qvml:boxLayout id=\"Layout_Rows\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"Field_Name\"/></qvml:labelRow>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"Field_Title\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout>"
        // Three cells in one row with no line between them, as other tools write a box: the
        // lines of one column.
        "<qvml:boxLayout id=\"Layout_OneRow\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"Field_Photo\"/>"
        "<qvml:labelCell fieldDefRef=\"Field_Name\"/>"
        "<qvml:labelCell fieldDefRef=\"Field_Title\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts>\n"
        "<qvml:titles><qvml:centerFooter valueInfoRef=\"Text_Title\">Page &amp;[PageNumber]"
        "</qvml:centerFooter><qvml:leftHeader valueInfoRef=\"Text_Title\">Code " +
        code + "</qvml:leftHeader></qvml:titles>\n<qvml:people>\n";
    chart.texts = {QStringLiteral("Arrangement %1").arg(arrangement.code), QStringLiteral("Page 1"),
                   QStringLiteral("Code %1").arg(arrangement.code),
                   QStringLiteral("Drawn as its file says")};

    // Persons in document order of their boxes.
    QStringList people = {QStringLiteral("Root Manager")};
    if (arrangement.assistants) {
        people << QStringLiteral("Assistant One") << QStringLiteral("Assistant Two");
    }
    people << QStringLiteral("Alpha Lead") << QStringLiteral("Alpha One")
           << QStringLiteral("Alpha Two") << QStringLiteral("Delta Lead")
           << QStringLiteral("Co One") << QStringLiteral("Co Two") << QStringLiteral("Shared One")
           << QStringLiteral("Shared Two") << QStringLiteral("Dept One")
           << QStringLiteral("Dept Two") << QStringLiteral("Delta One")
           << QStringLiteral("Beta Lead") << QStringLiteral("Gamma Lead")
           << QStringLiteral("Gamma One");
    chart.names = people;
    for (int i = 0; i < people.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        x += "<qvml:person id=\"P" + n +
             "\"><qvml:fieldValues>"
             "<qvml:fieldTextValue fieldDefRef=\"Field_Name\">" +
             people[i].toStdString() +
             "</qvml:fieldTextValue><qvml:fieldTextValue fieldDefRef=\"Field_Title\">Role " + n +
             "</qvml:fieldTextValue>";
        if (i == 0) {
            x += "<qvml:fieldPhotoValue fieldDefRef=\"Field_Photo\" fileInfoRef=\"File_Photo\"/>";
        }
        x += "</qvml:fieldValues></qvml:person>\n";
    }
    x += "</qvml:people>\n<qvml:hierarchy><qvml:company>\n";

    // Boxes are numbered in the order they are written: one statement per box.
    int person = 0;
    const auto open = [&](const std::string& branch = "Branch_Tree",
                          const std::string& layout = "Layout_Rows",
                          const std::string& box = "Box_1") {
        ++person;
        const std::string n = std::to_string(person);
        x += "<qvml:position id=\"R" + n + "\" personRef=\"P" + n + "\" branchInfoRef=\"" + branch +
             "\"><qvml:boxView boxInfoRef=\"" + box + "\" boxLayoutRef=\"" + layout + "\"/>";
    };
    const auto close = [&x]() { x += "</qvml:position>\n"; };
    const auto leaf = [&]() {
        open();
        close();
    };
    // A box that holds groups is laid out as a tree whatever its branch says: the groups hang
    // from a manager of their own, beside an ordinary report.
    open(branchOfRoot, "Layout_OneRow");
    if (arrangement.assistants) {
        x += "<qvml:group id=\"G_Assist\" type=\"assistants\" branchInfoRef=\"Branch_Arranged\">";
        leaf();
        leaf();
        x += "</qvml:group>\n";
    }
    open(branchOfReports);  // Alpha Lead and her two reports
    leaf();
    leaf();
    close();
    // Delta Lead: co-managers with shared reports, a department and a report. The co-box that
    // carries the shared reports goes to the first child of its parent, the co-managers.
    open();
    x += "<qvml:group id=\"G_Co\" type=\"comanagers\">";
    leaf();
    leaf();
    x += "</qvml:group>\n<qvml:position id=\"G_CoBox\" type=\"cobox\">";
    leaf();
    leaf();
    x += "</qvml:position>\n<qvml:group id=\"G_Dept\" type=\"department\">";
    leaf();
    leaf();
    x += "</qvml:group>\n";
    leaf();
    close();
    open("Branch_Tree", "Layout_Rows", "Box_Picture");  // Beta Lead, on a picture
    close();
    open(branchOfReports);  // Gamma Lead and her report
    leaf();
    close();
    close();
    x += "</qvml:company>\n";

    // The free objects stand above the top box, clear of every arrangement's boxes.
    x += "<qvml:freeObjects><qvml:freeObject id=\"Free_Text\" type=\"text\"><qvml:rect "
         "left=\"0.3\" top=\"0.3\" right=\"2.3\" bottom=\"0.7\"/><qvml:freeText "
         "valueInfoRef=\"Text_Title\">Drawn as its file says</qvml:freeText></qvml:freeObject>"
         "<qvml:freeObject id=\"Free_Picture\" type=\"picture\"><qvml:rect left=\"2.5\" "
         "top=\"0.3\" right=\"2.9\" bottom=\"0.7\"/><qvml:freePhoto valueInfoRef=\"Photo_1\" "
         "fileInfoRef=\"File_Logo\"/></qvml:freeObject></qvml:freeObjects>\n"
         "</qvml:hierarchy>\n</qvml:chart>\n";
    return chart;
}

}  // namespace qvtest
