#pragma once

#include <QString>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/xml/CXmlReadContext.h"

namespace ywx {
class XChFieldDef;
class XObj;
}  // namespace ywx

namespace QV4 {
class CSub;
class CTxt;
}  // namespace QV4

namespace QVML {

// The readers of a chart's content sections. Each reads its whole section through the read
// context, after the style lists, and answers a file result code: a success (0 to 9) lets the
// read go on, anything else ends it with that result.
int32_t ReadFieldDefs(CXmlReadContext& context);
int32_t ReadLayouts(CXmlReadContext& context);
// Page titles, headers and footers.
int32_t ReadTitles(CXmlReadContext& context);
int32_t ReadPeople(CXmlReadContext& context);
// The hierarchy in two passes: the parse pass collects the positions, the build pass makes them.
int32_t ReadHierarchyParse(CXmlReadContext& context);
int32_t ReadHierarchyBuild(CXmlReadContext& context);
int32_t ReadFreeObjects(CXmlReadContext& context);
int32_t ReadAuxLines(CXmlReadContext& context);
// Index and profile parameters, the remaining parameters and the external commands.
int32_t ReadParameters(CXmlReadContext& context);

// Reads every content section in the chart's order; the first failing section ends the read.
int32_t ReadChartContent(CXmlReadContext& context);
// Makes ReadChartContent the content reader of chart reads; the XML module's start-up calls it.
void InstallChartContentReader();

// The field definition that a document field id ("@fieldDefRef") names, as the field
// definitions section made it; null when the id names none or its definition was not read.
ywx::XChFieldDef* FieldDefOf(const CXmlReadContext& context, const QString& id);
// The same for an id given as the document's UTF-8 bytes.
ywx::XChFieldDef* FieldDefOfUtf8(const CXmlReadContext& context, std::string_view id);

// A title's text without its field codes, and the codes with the positions they stand at.
struct STitleText {
    QString text;
    std::vector<std::pair<int, int32_t>> fields;
};
// Line ends become line feeds, and the field codes ("&[PageNumber]" and the like) come out.
STitleText SplitTitleFieldCodes(const QString& text);
// Fills a title object (type -40): its width, the look of the text info, and the text as rich
// text with its field codes.
void SetTitle(CXmlReadContext& context, ywx::XObj* title, QV4::CTxt* text, const QString& value,
              double width);
// Reads a chart info's title, its text and its look, into a sub-chart's title object.
void ReadChartTitle(CXmlReadContext& context, QV4::CSub& chart, ywx::XObj* title);

}  // namespace QVML
