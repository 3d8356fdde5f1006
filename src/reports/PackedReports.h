#pragma once

#include <QByteArray>
#include <cstdint>

#include "reports/PackCursor.h"

namespace expression {
class IFieldMap;
}

namespace ywx {

class CFieldOrder;
class CProject;
class CReportNames;
class CReportWrap;
class CTextStyle;
class XBacking;
class XLocaleInfo;

// The packed report list: a compact, little-endian byte form of all report definitions of a
// project that chart files carry.
constexpr uint32_t kPackedReportsMagic = 0xFD0100FD;
// A packed report's first int32: the tag of its version, 0 to 6.
constexpr uint32_t kPackedReportTagBase = 0xFE0100FE;
constexpr uint32_t kPackedReportTagStep = 0x100;
constexpr int32_t kPackedReportVersionLast = 6;
// A packed text style: the flag byte, a single-byte font description, the text colour and the
// background colour.
constexpr int32_t kPackedTextStyleBytes = 69;

// Reads a packed report list and adds each readable report to the project as a new report. A
// report whose bytes are damaged is passed over; a list whose frame is damaged ends where the
// damage starts, the reports read before it kept. Any other failure ends the reading, its text
// shown through the backing (which may be null). False when the bytes are no packed list.
bool UnpackReports(CProject& project, const QByteArray& packed, XLocaleInfo* locale,
                   XBacking* backing);

// Packs every report of the project that can be written, in the project's order, with the
// field ids the map gives. A report that cannot be written (a criteria form the list cannot
// hold, say) is left out.
QByteArray PackReports(CProject& project, expression::IFieldMap& fieldMap, XLocaleInfo* locale);

// One packed report of exactly the reader's bytes, applied to the project; nothing when it does
// not read whole. A report without a name of its own takes the first free "Report%d".
void UnpackReport(CProject& project, CPackReader& reader, XLocaleInfo* locale,
                  const CFieldOrder& order, CReportNames& names);
// The bytes PackReport writes for the copy, trimming it to what the map knows and rewriting its
// criteria into a packable form; 0 when it cannot be written.
int32_t MeasureReport(CReportWrap& wrap, expression::IFieldMap& fieldMap, XLocaleInfo* locale);
void PackReport(CPackWriter& writer, CReportWrap& wrap, expression::IFieldMap& fieldMap,
                XLocaleInfo* locale);

void PackTextStyle(CPackWriter& writer, const CTextStyle& style);
// A flag byte other than 0 leaves the style as it was.
void UnpackTextStyle(CPackReader& reader, CTextStyle& style);
// The default font of packed reports: Arial of the size, bold when asked, black.
void DefaultReportFont(CTextStyle& style, int32_t size, bool bold);

}  // namespace ywx
