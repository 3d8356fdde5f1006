/*
 * Builds a small chart document from a field list and a table of values, so that find tests can
 * load exactly the boxes they need. Ids are list positions plus one, and the parts refer to one
 * another by them: a field's definition, label row and values share a FieldDef id, and a person
 * and their box share a number. Names, types and values are copied in as given, so they must
 * already be valid XML text.
 */
#pragma once

#include <string>
#include <vector>

namespace qvtest {

// One field of a generated find chart: its name and its chart-file type word.
struct SFindDocField {
    const char* name;
    const char* type;
};

// A chart whose boxes show every field; the first person heads all the others. A value of an
// "amount" field is a number; null leaves the field without a value.
inline std::string FindChartDocumentOf(const std::vector<SFindDocField>& fields,
                                       const std::vector<std::vector<const char*>>& people)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:amounts><qvml:amountInfo id=\"AmountInfo_1\" format=\"1F\" iDigits=\"2\" "
        "sDecimal=\".\" sThousand=\",\"/></qvml:amounts>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>";
    // The types are plain char pointers; without the std::string the comparison would be between
    // addresses.
    auto isAmount = [&fields](size_t i) { return std::string(fields[i].type) == "amount"; };
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        text += "<qvml:fieldDef id=\"FieldDef_" + id + "\" uid=\"" + id + "\" type=\"" +
                fields[i].type + "\"" +
                (isAmount(i) ? std::string(" valueInfoRef=\"AmountInfo_1\"") : std::string()) +
                ">" + fields[i].name + "</qvml:fieldDef>";
    }
    text +=
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>";
    for (size_t i = 0; i < fields.size(); ++i) {
        text += "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_" + std::to_string(i + 1) +
                "\"/></qvml:labelRow>";
    }
    text += "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    for (size_t p = 0; p < people.size(); ++p) {
        text += "<qvml:person id=\"Person_" + std::to_string(p + 1) + "\"><qvml:fieldValues>";
        // A person may have fewer values than there are fields, and values beyond the last field
        // are ignored.
        for (size_t i = 0; i < fields.size() && i < people[p].size(); ++i) {
            const char* value = people[p][i];
            // The whole element is left out, whereas an empty string still writes an element.
            if (value == nullptr) {
                continue;
            }
            const std::string ref = "FieldDef_" + std::to_string(i + 1);
            if (isAmount(i)) {
                text +=
                    "<qvml:fieldTextValue fieldDefRef=\"" + ref + "\" amount=\"" + value + "\"/>";
            } else {
                text += "<qvml:fieldTextValue fieldDefRef=\"" + ref + "\">" + value +
                        "</qvml:fieldTextValue>";
            }
        }
        text += "</qvml:fieldValues></qvml:person>";
    }
    // Leaves the position element open, so the caller decides what goes inside and must close it.
    auto box = [](size_t person) {
        const std::string n = std::to_string(person + 1);
        return "<qvml:position id=\"Record_" + n + "\" personRef=\"Person_" + n +
               "\"><qvml:boxView boxLayoutRef=\"LayoutInfo_1\"/>";
    };
    text += "</qvml:people><qvml:hierarchy><qvml:company>";
    if (!people.empty()) {
        // The first box is closed after the loop, which puts the others inside it. With three
        // people, boxes 2 and 3 are children of box 1; with none, the company stays empty.
        text += box(0);
        for (size_t p = 1; p < people.size(); ++p) {
            text += box(p) + "</qvml:position>";
        }
        text += "</qvml:position>";
    }
    text += "</qvml:company></qvml:hierarchy></qvml:chart>\n";
    return text;
}

}  // namespace qvtest
