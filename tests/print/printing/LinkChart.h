/*
 * Builds the XML text of a small chart for tests as one string, put together in the order the
 * elements nest: styles, field definitions, one layout, people, then the hierarchy. Ids tie the
 * parts together: a person's values point at FieldDef_1 or FieldDef_2, and a position points at
 * its Person_ number. Texts go in unescaped, so callers must pass values that are valid inside
 * XML.
 */
#pragma once

#include <string>
#include <vector>

namespace qvprinttest {

// Five people; 1 heads the others. Their "Doc" link field holds the given texts ("shown: link").
inline std::string LinkChartDocument(const std::vector<std::string>& docs,
                                     bool withLinkField = true)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>"
        "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"name\">Name</qvml:fieldDef>";
    if (withLinkField) {
        text += "<qvml:fieldDef id=\"FieldDef_2\" uid=\"2\" type=\"link\">Doc</qvml:fieldDef>";
    }
    text +=
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    for (size_t i = 0; i < 5; ++i) {
        const std::string number = std::to_string(i + 1);
        text += "<qvml:person id=\"Person_" + number + "\"><qvml:fieldValues>";
        text +=
            "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">P" + number + "</qvml:fieldTextValue>";
        // Person i takes docs[i]. A missing or empty text gives no value element at all, and texts
        // after the fifth are ignored.
        if (withLinkField && i < docs.size() && !docs[i].empty()) {
            text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">" + docs[i] +
                    "</qvml:fieldTextValue>";
        }
        text += "</qvml:fieldValues></qvml:person>";
    }
    // Leaves its qvml:position open so that others can nest in it: 2 to 5 are closed at once, 1
    // only after the loop.
    auto box = [](int person) {
        return "<qvml:position id=\"Record_" + std::to_string(person) + "\" personRef=\"Person_" +
               std::to_string(person) + "\"><qvml:boxView boxLayoutRef=\"LayoutInfo_1\"/>";
    };
    text += "</qvml:people><qvml:hierarchy><qvml:company>" + box(1);
    for (int person = 2; person <= 5; ++person) {
        text += box(person) + "</qvml:position>";
    }
    text += "</qvml:position></qvml:company></qvml:hierarchy></qvml:chart>\n";
    return text;
}

}  // namespace qvprinttest
