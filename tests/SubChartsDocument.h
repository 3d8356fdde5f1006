/*
 * Builds the XML text of a chart in one string, from a fixed head with styles, fields and layouts,
 * through the people, to the tree of positions. The parts are linked by id alone: a position names
 * its person and its box view names a layout, so the numbers in the tree must match the order of
 * the people and the ids in the head. Nothing is kept that a call could change, so repeated calls
 * give equal text.
 */
#pragma once

// A small chart document with nested sub-charts, as the reader opens it from a file.

#include <string>

namespace qvtest {

// Eight people: 1 heads 2 and 3; 3 heads 4 and 5 and starts sub-chart "Sales"; 5 heads 6 and
// starts the nested sub-chart "East"; 1 also heads 7, which starts the sub-chart "Support" and
// heads 8. Boxes of 3 and 5 show Name and Title, the others Name and Photo.
inline std::string SubChartsDocument()
{
    struct SPerson {
        const char* name;
        const char* title;
    };
    // The order matters: the first entry becomes Person_1, and the tree below refers to people by
    // that number. The texts go into the XML unescaped, so a name or title must not hold & or <.
    static const SPerson kPeople[] = {
        {"Ann Chief", "Chief"},  {"Bob Aide", "Aide"},     {"Cy Sales", "Sales Lead"},
        {"Di East", "Rep"},      {"Ed Lead", "East Lead"}, {"Flo Rep", "Rep"},
        {"Gus Help", "Support"}, {"Hal Desk", "Desk"},
    };
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>"
        "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"name\">Name</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_2\" uid=\"2\" type=\"title\">Title</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_3\" uid=\"3\" type=\"text\">Phone</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_4\" uid=\"4\" type=\"photo\">Photo</qvml:fieldDef>"
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_4\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout>"
        "<qvml:boxLayout id=\"LayoutInfo_2\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_2\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    int number = 0;
    for (const SPerson& person : kPeople) {
        text += "<qvml:person id=\"Person_" + std::to_string(++number) + "\"><qvml:fieldValues>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">" + std::string(person.name) +
                "</qvml:fieldTextValue>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">" + std::string(person.title) +
                "</qvml:fieldTextValue>";
        // The number was already raised for this person, so the phones run from 101 for Person_1
        // to 108 for Person_8.
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_3\">" + std::to_string(100 + number) +
                "</qvml:fieldTextValue>";
        text += "</qvml:fieldValues></qvml:person>";
    }
    // Leaves the position element open so that the boxes below it can follow; each call needs one
    // end after its last subordinate.
    auto box = [](int person, bool breakAt, int layout) {
        return "<qvml:position id=\"Record_" + std::to_string(person) + "\" personRef=\"Person_" +
               std::to_string(person) + "\"><qvml:boxView boxLayoutRef=\"LayoutInfo_" +
               std::to_string(layout) + "\"" + (breakAt ? " breakAt=\"true\"" : "") + "/>";
    };
    const std::string end = "</qvml:position>";
    // The three ends after box 6 close 6, 5 and 3, so that box 7 lands under box 1 again.
    text += "</qvml:people><qvml:hierarchy><qvml:company>" + box(1, false, 1) + box(2, false, 1) +
            end + box(3, true, 2) + box(4, false, 1) + end + box(5, true, 2) + box(6, false, 1) +
            end + end + end + box(7, true, 1) + box(8, false, 1) + end + end + end +
            "</qvml:company></qvml:hierarchy></qvml:chart>\n";
    return text;
}

}  // namespace qvtest
