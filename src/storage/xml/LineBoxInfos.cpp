/*
 * Fills arrow, line and box infos from their chart XML elements, turning words into style
 * constants through small tables. An info without an element gets fixed defaults plus the default
 * shadow, arrow or background it refers to; one with an element marks what it read in its mask and
 * merges its table's default info last. Lines copy the values of arrow infos and boxes merge
 * background infos, so those have to be read before the lines and boxes that use them. Shadows are
 * held by reference instead.
 */
#include <QString>

#include "storage/xml/CArw.h"
#include "storage/xml/CBck.h"
#include "storage/xml/CBox.h"
#include "storage/xml/CLin.h"
#include "storage/xml/CShd.h"
#include "storage/xml/CXmlReadContext.h"
#include "storage/xml/InfoAccess.h"
#include "styles/Win32Values.h"

namespace QV4 {

namespace {

using ywx::CBackgroundValue;
using ywx::CBoxStyle;

constexpr double kDefaultLineWidth = 1.0 / 144;
// Put in a color variable before reading; if it is still there afterwards, no color was given. It
// is separate from kNoColor, which a box background accepts as an explicit wish for no fill.
constexpr uint32_t kColorUnset = 0x80000000u;
// The fields a box without an element sets itself. The background is left out, because it comes
// from the default background info merged afterwards.
constexpr uint32_t kBoxDefaultFields = CBoxStyle::kMaskShape | CBoxStyle::kMaskFrameStyle |
                                       CBoxStyle::kMaskLineColor | CBoxStyle::kMaskLineStyle |
                                       CBoxStyle::kMaskPixelFrame;

struct SWordValue {
    const char16_t* word;
    int32_t value;
};

constexpr SWordValue kPenWords[] = {{u"none", ywx::kPenNone},
                                    {u"solid", ywx::kPenSolid},
                                    {u"dotted", ywx::kPenDotted},
                                    {u"dashed", ywx::kPenDashed}};
constexpr SWordValue kShapes[] = {
    {u"roundrect", CBoxStyle::kShapeRoundRect},
    {u"octagon", CBoxStyle::kShapeOctagon},
    {u"triangle", CBoxStyle::kShapeTriangle},
    {u"circle", CBoxStyle::kShapeCircle},
    {u"triangleinrectangle", CBoxStyle::kShapeTriangleInRectangle},
    {u"circleinsquare", CBoxStyle::kShapeCircleInSquare},
    {u"circleintriangle", CBoxStyle::kShapeCircleInTriangle},
    {u"invtriangleinrectangle", CBoxStyle::kShapeInvTriangleInRectangle},
    {u"rhombus", CBoxStyle::kShapeRhombus},
};
constexpr SWordValue kFrames[] = {
    {u"none", CBoxStyle::kFrameNone},
    {u"hair", CBoxStyle::kFrameHair},
    {u"single", CBoxStyle::kFrameSingle},
    {u"double", CBoxStyle::kFrameDouble},
    {u"triple", CBoxStyle::kFrameTriple},
    {u"quad", CBoxStyle::kFrameQuad},
    {u"single-single", CBoxStyle::kFrameSingleSingle},
    {u"double-single", CBoxStyle::kFrameDoubleSingle},
    {u"triple-single", CBoxStyle::kFrameTripleSingle},
    {u"quad-single", CBoxStyle::kFrameQuadSingle},
    {u"single-double", CBoxStyle::kFrameSingleDouble},
    {u"single-triple", CBoxStyle::kFrameSingleTriple},
    {u"single-quad", CBoxStyle::kFrameSingleQuad},
};

// The comparison is exact, including case. On a miss the value is not touched, so a caller may
// preset a fallback and ignore the result, as the shape does, or test the result and skip the
// field, as pens and frames do.
template <size_t N>
bool FindWord(const SWordValue (&table)[N], const QString& word, int32_t& value)
{
    for (const SWordValue& row : table) {
        if (word == QStringView(row.word)) {
            value = row.value;
            return true;
        }
    }
    return false;
}

// Without a node or without the attribute the id stays empty, which selects the default shadow.
// The result is null when the table has none, and the info then holds no shadow.
CShd* ShadowOf(QVML::CXmlReadContext& context, CXml::Node node)
{
    QString id;
    if (node != QVML::CXmlTree::kNoNode) {
        context.ReadAttr(node, "@shadowInfoRef", id);
    }
    return QVML::LookupInfo<CShd>(context.Table(QVML::kTableShadows), id, true);
}

// Takes the four values rather than a reference, so a later change to the arrow info does not
// reach the line. A null source clears the target, which removes an arrow set earlier.
void CopyArrow(ywx::CArrowFormat& to, const CArw* from)
{
    if (!from) {
        ywx::ClearArrowFormat(to);
        return;
    }
    to.kind = from->kind;
    to.height = from->height;
    to.length = from->length;
    to.offset = from->offset;
}

}  // namespace

void CArw::ReadInfo(QVML::CXmlReadContext& context)
{
    // Clearing comes first so that an info without an element ends as no arrow, and no value of an
    // earlier read survives. Only an element turns the kind into an arrow head.
    ywx::ClearArrowFormat(*this);
    if (!HasElement()) {
        return;
    }
    const Node node = GetNode();
    kind = kArrowHead;
    context.ReadNumber(node, "@height", height);
    context.ReadNumber(node, "@length", length);
    context.ReadNumber(node, "@offset", offset);
}

void CLin::ReadInfo(QVML::CXmlReadContext& context)
{
    const QVML::CInfoHolder& arrows = context.Table(QVML::kTableArrows);
    if (!HasElement()) {
        shadow = ywx::XPtr<CShd>(ShadowOf(context, GetNode()));
        mask = kAllFieldsMask;
        style = ywx::kPenSolid;
        direction = 0;
        color = 0;
        width = kDefaultLineWidth;
        const CArw* arrow = QVML::LookupInfo<CArw>(arrows, QString(), true);
        CopyArrow(startArrow, arrow);
        CopyArrow(endArrow, arrow);
        lineMode = kReadLineMode;
        return;
    }
    const Node node = GetNode();
    mask = 0;
    shadow = ywx::XPtr<CShd>(ShadowOf(context, node));
    QString text;
    if (context.ReadAttr(node, "@direction", text)) {
        // Only "lb2rt" selects the rising diagonal; any other word means the falling one, and the
        // field is marked as set either way.
        direction =
            text == u"lb2rt" ? kDirectionBottomLeftToTopRight : kDirectionTopLeftToBottomRight;
        mask |= kMaskDirection;
    }
    int32_t pen = 0;
    // An unknown word gives no pattern rather than an undefined one.
    if (context.ReadAttr(node, "@style", text) && FindWord(kPenWords, text, pen)) {
        style = static_cast<uint32_t>(pen);
        mask |= kMaskStyle;
    }
    // Starts negative so that a missing width cannot pass for a real one. A width of 0 is valid
    // and gets marked.
    double lineWidth = -1;
    if (context.ReadNumber(node, "@width", lineWidth) && lineWidth >= 0) {
        width = lineWidth;
        mask |= kMaskWidth;
    }
    uint32_t lineColor = kColorUnset;
    if (context.ReadColor(node, "qvml:color", lineColor) && lineColor != kColorUnset) {
        color = lineColor;
        mask |= kMaskColor;
    }
    // An id that is not found takes the default arrow, and with no default the arrow is cleared.
    // The field is marked in each case, so a reference always counts as a choice.
    if (context.ReadAttr(node, "@startArrowInfoRef", text)) {
        CopyArrow(startArrow, QVML::LookupInfo<CArw>(arrows, text, true));
        mask |= kMaskStartArrow;
    }
    if (context.ReadAttr(node, "@endArrowInfoRef", text)) {
        CopyArrow(endArrow, QVML::LookupInfo<CArw>(arrows, text, true));
        mask |= kMaskEndArrow;
    }
    lineMode = kReadLineMode;
    // An empty id selects the default line. The merge stands last, once the mask tells which
    // fields this line has of its own, and is skipped when this line is itself the default.
    if (CLin* fallback = QVML::LookupInfo<CLin>(context.Table(QVML::kTableLines), {}, true);
        fallback && fallback != this) {
        Merge(fallback, 0);
    }
}

void CBox::ReadInfo(QVML::CXmlReadContext& context)
{
    const QVML::CInfoHolder& backgrounds = context.Table(QVML::kTableBackgrounds);
    if (!HasElement()) {
        shadow = ywx::XPtr<CShd>(ShadowOf(context, GetNode()));
        mask = kBoxDefaultFields;
        shape = kShapeRect;
        frameStyle = kFrameSingle;
        lineColor = 0;
        lineStyle = ywx::kPenSolid;
        pixelFrame = 0;
        if (CBck* fill = QVML::LookupInfo<CBck>(backgrounds, QString(), true)) {
            Merge(fill, 0);
        }
        return;
    }
    const Node node = GetNode();
    mask = 0;
    shadow = ywx::XPtr<CShd>(ShadowOf(context, node));
    QString text;
    if (context.ReadAttr(node, "@shape", text)) {
        // The table has no word for a plain rectangle, so every unlisted word ends as kShapeRect
        // and is still marked as set. The frame and line styles below differ: an unknown word
        // there leaves field and mask bit alone.
        int32_t value = kShapeRect;
        FindWord(kShapes, text, value);
        shape = value;
        mask |= kMaskShape;
    }
    int32_t value = 0;
    if (context.ReadAttr(node, "@style", text) && FindWord(kFrames, text, value)) {
        frameStyle = value;
        mask |= kMaskFrameStyle;
    }
    // Here kNoColor serves as the start value, so a line color read as kNoColor is treated like a
    // missing one.
    uint32_t color = ywx::kNoColor;
    if (context.ReadColor(node, "qvml:lineColor", color) && color != ywx::kNoColor) {
        lineColor = color;
        mask |= kMaskLineColor;
    }
    if (context.ReadAttr(node, "@lineStyle", text) && FindWord(kPenWords, text, value)) {
        lineStyle = static_cast<uint32_t>(value);
        mask |= kMaskLineStyle;
    }
    // A background reference takes precedence: when the attribute is present, "qvml:color" is not
    // looked at, even if the reference leads to no info. Without it the box's own color is tried,
    // then the default background.
    if (context.ReadAttr(node, "@backgroundInfoRef", text)) {
        if (CBck* fill = QVML::LookupInfo<CBck>(backgrounds, text, true)) {
            Merge(fill, 0);
        }
    } else {
        color = kColorUnset;
        if (context.ReadColor(node, "qvml:color", color) && color != kColorUnset) {
            // A color read as kNoColor still counts as given: the background becomes kNone and is
            // marked, and the default background is not merged.
            background.kind =
                color != ywx::kNoColor ? CBackgroundValue::kSimpleColor : CBackgroundValue::kNone;
            background.flags = 0;
            background.color = color;
            mask |= kMaskBackground;
        } else if (CBck* fill = QVML::LookupInfo<CBck>(backgrounds, QString(), true)) {
            Merge(fill, 0);
        }
    }
    // The default box comes after the background, so a fill from the box's own reference or color
    // is already in place when the two are merged.
    if (CBox* fallback = QVML::LookupInfo<CBox>(context.Table(QVML::kTableBoxes), {}, true);
        fallback && fallback != this) {
        Merge(fallback, 0);
    }
}

}  // namespace QV4
