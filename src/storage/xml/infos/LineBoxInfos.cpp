/*
 * Holds the records for box frames, lines and line arrows that a chart document refers to by id.
 * Each constructor copies its values out of a style, the comparisons let a list reuse an equal
 * record, and Write puts the record out as one element. Boxes and lines take their shadow,
 * background and arrows as reference strings, so the records referred to need their ids first.
 * Shape, frame and pen codes become words through tables, with a fallback word for a code that has
 * no row.
 */
#include "storage/xml/infos/CXmlWriteContext.h"
#include "storage/xml/infos/ChCqvArrowInfo.h"
#include "storage/xml/infos/ChCqvBoxInfo.h"
#include "storage/xml/infos/ChCqvLineInfo.h"
#include "storage/xml/infos/InfoWords.h"
#include "styles/CBoxStyle.h"
#include "styles/CLineStyle.h"

namespace QV4_WRITE {

namespace {

using ywx::CBoxStyle;

// A plain rectangle has no row here: Write passes "rect" as the fallback, so an unlisted shape
// code also comes out as a rectangle.
constexpr SInfoWord kShapeWords[] = {
    {CBoxStyle::kShapeRoundRect, u"roundrect"},
    {CBoxStyle::kShapeOctagon, u"octagon"},
    {CBoxStyle::kShapeTriangle, u"triangle"},
    {CBoxStyle::kShapeCircle, u"circle"},
    {CBoxStyle::kShapeTriangleInRectangle, u"triangleinrectangle"},
    {CBoxStyle::kShapeCircleInSquare, u"circleinsquare"},
    {CBoxStyle::kShapeCircleInTriangle, u"circleintriangle"},
    {CBoxStyle::kShapeInvTriangleInRectangle, u"invtriangleinrectangle"},
    {CBoxStyle::kShapeRhombus, u"rhombus"},
};

constexpr SInfoWord kFrameWords[] = {
    {CBoxStyle::kFrameHair, u"hair"},
    {CBoxStyle::kFrameSingle, u"single"},
    {CBoxStyle::kFrameDouble, u"double"},
    {CBoxStyle::kFrameTriple, u"triple"},
    {CBoxStyle::kFrameQuad, u"quad"},
    {CBoxStyle::kFrameSingleSingle, u"single-single"},
    {CBoxStyle::kFrameDoubleSingle, u"double-single"},
    {CBoxStyle::kFrameTripleSingle, u"triple-single"},
    {CBoxStyle::kFrameQuadSingle, u"quad-single"},
    {CBoxStyle::kFrameSingleDouble, u"single-double"},
    {CBoxStyle::kFrameSingleTriple, u"single-triple"},
    {CBoxStyle::kFrameSingleQuad, u"single-quad"},
};

// Even direction codes run from left-bottom to right-top.
constexpr int32_t kDirectionEvenCodes[] = {2, 4, 6, 8};

// Codes outside the table, odd ones included, count as running from left-top to right-bottom:
// direction 4 gives "lb2rt" and direction 3 gives "lt2rb".
bool RunsUpward(int32_t direction)
{
    for (const int32_t code : kDirectionEvenCodes) {
        if (code == direction) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The style's fields are copied without a look at its mask, so the caller has to pass a style
// whose fields are filled.
ChCqvBoxInfo::ChCqvBoxInfo(const ywx::CBoxStyle& style, const QString& background,
                           const QString& shadow)
    : shape(style.shape),
      frameKind(style.frameStyle),
      framePen(static_cast<int32_t>(style.lineStyle)),
      frameColour(style.lineColor),
      backgroundRef(background),
      shadowRef(shadow)
{
}

bool ChCqvBoxInfo::SameValues(const ChCqvBoxInfo& other) const
{
    return shape == other.shape && frameKind == other.frameKind && framePen == other.framePen &&
           frameColour == other.frameColour && backgroundRef == other.backgroundRef &&
           shadowRef == other.shadowRef;
}

bool ChCqvBoxInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

// The six fields that SameValues compares are all exact and all hashed. A field added to the hash
// but not to the comparison would put equal records into different chains and so list them twice.
size_t ChCqvBoxInfo::ExactHash() const
{
    size_t seed = 0;
    HashInt(seed, shape);
    HashInt(seed, frameKind);
    HashInt(seed, framePen);
    HashInt(seed, frameColour);
    HashText(seed, backgroundRef);
    HashText(seed, shadowRef);
    return seed;
}

bool ChCqvBoxInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "boxInfo", parent, indent);
    writer.SetAttribute(element, "shape", InfoWord(kShapeWords, shape, u"rect"));
    writer.SetAttribute(element, "style", InfoWord(kFrameWords, frameKind, u"none"));
    writer.SetAttribute(element, "lineStyle", InfoWord(kPenWords, framePen, u"none"));
    // SetColorAttribute is not given the element; what it returns becomes part of the element only
    // through AppendDirect.
    writer.AppendDirect(element, writer.SetColorAttribute("lineColor", frameColour));
    // An empty reference means that the box has none, and the attribute is then left out.
    if (!backgroundRef.isEmpty()) {
        writer.SetAttribute(element, "backgroundInfoRef", backgroundRef);
    }
    if (!shadowRef.isEmpty()) {
        writer.SetAttribute(element, "shadowInfoRef", shadowRef);
    }
    return true;
}

// Three strings follow each other here, shadow first and then the start and end arrows. Swapped
// arguments would still compile and only show as wrong references in the document.
ChCqvLineInfo::ChCqvLineInfo(const ywx::CLineStyle& style, const QString& shadow,
                             const QString& startArrow, const QString& endArrow)
    : direction(style.direction),
      pen(static_cast<int32_t>(style.style)),
      width(style.width),
      colour(style.color),
      startArrowRef(startArrow),
      endArrowRef(endArrow),
      shadowRef(shadow)
{
}

bool ChCqvLineInfo::SameValues(const ChCqvLineInfo& other) const
{
    return direction == other.direction && pen == other.pen && colour == other.colour &&
           NearlyEqual(width, other.width) && startArrowRef == other.startArrowRef &&
           endArrowRef == other.endArrowRef && shadowRef == other.shadowRef;
}

bool ChCqvLineInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

// The width is left out because SameValues compares it with a tolerance. Two widths that differ
// only in the last digits would hash differently, never meet in one chain and end up as two
// records.
size_t ChCqvLineInfo::ExactHash() const
{
    size_t seed = 0;
    HashInt(seed, direction);
    HashInt(seed, pen);
    HashInt(seed, colour);
    HashText(seed, startArrowRef);
    HashText(seed, endArrowRef);
    HashText(seed, shadowRef);
    return seed;
}

bool ChCqvLineInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "lineInfo", parent, indent);
    writer.SetAttribute(element, "direction",
                        RunsUpward(direction) ? QStringView(u"lb2rt") : QStringView(u"lt2rb"));
    writer.SetAttribute(element, "style", InfoWord(kPenWords, pen, u"none"));
    writer.SetRealAttribute(element, "width", width);
    writer.AppendDirect(element, writer.SetColorAttribute("color", colour));
    if (!shadowRef.isEmpty()) {
        writer.SetAttribute(element, "shadowInfoRef", shadowRef);
    }
    if (!startArrowRef.isEmpty()) {
        writer.SetAttribute(element, "startArrowInfoRef", startArrowRef);
    }
    if (!endArrowRef.isEmpty()) {
        writer.SetAttribute(element, "endArrowInfoRef", endArrowRef);
    }
    return true;
}

ChCqvArrowInfo::ChCqvArrowInfo(const ywx::CArrowFormat& arrow)
    : height(arrow.height), length(arrow.length), offset(arrow.offset)
{
}

// Closeness does not carry over: a may be near b and b near c while a is not near c. Which arrows
// share a record can therefore depend on the order in which they are registered.
bool ChCqvArrowInfo::SameValues(const ChCqvArrowInfo& other) const
{
    return NearlyEqual(height, other.height) && NearlyEqual(length, other.length) &&
           NearlyEqual(offset, other.offset);
}

bool ChCqvArrowInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

bool ChCqvArrowInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "arrowInfo", parent, indent);
    writer.SetRealAttribute(element, "height", height);
    writer.SetRealAttribute(element, "length", length);
    writer.SetRealAttribute(element, "offset", offset);
    return true;
}

}  // namespace QV4_WRITE
