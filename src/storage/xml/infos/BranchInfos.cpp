/*
 * Gathers how a chart position lays out its branch and draws its connectors, and writes this as a
 * branchInfo element. The constructor copies all it needs from the position, so comparing and
 * writing work on the record alone. SameValues and ExactHash let equal records be recognised, and
 * Write registers the two connector lines with the writer and refers to them by id.
 */
#include "entities/XChConnector.h"
#include "model/ExternActions.h"
#include "model/XChPosition.h"
#include "storage/xml/infos/CXmlWriteContext.h"
#include "storage/xml/infos/ChCqvBranchInfo.h"
#include "storage/xml/infos/InfoWords.h"
#include "styles/CBranchLayout.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/ObjectProperty.h"
#include "styles/XPropT.h"

namespace QV4_WRITE {

namespace {

using ywx::CBranchLayout;
using ywx::CLineStyle;

// Connectors by side: the one that leaves a box downwards and the one that enters it.
constexpr int32_t kOutgoingSide = 0;
constexpr int32_t kIncomingSide = 1;

// The mask serves both ways: it asks for all fields before the call and tells afterwards which
// ones hold values. Without a connector on that side, line and shadow are left as the caller
// passed them.
void ReadConnector(ywx::XChPosition* position, int32_t side, CLineStyle& line,
                   ywx::CShadowStyle& shadow, bool& found)
{
    ywx::XPtr<ywx::XChConnector> connector;
    found = position->FindConnector(side, &connector) && connector;
    if (!found) {
        return;
    }
    line.mask = CLineStyle::kAllFieldsMask;
    if (!connector->GetLineStyle(line, 0)) {
        // A failed call must not leave the full request standing, or the fields would pass for
        // values that were read.
        line.mask = 0;
    }
    shadow.mask = ywx::CShadowStyle::kAllFieldsMask;
    if (!connector->GetLineShadowStyle(shadow, 0)) {
        shadow.mask = 0;
    }
}

}  // namespace

ChCqvBranchInfo::ChCqvBranchInfo(ywx::XChPosition* position)
{
    // Without a position the record keeps its initial values.
    if (position == nullptr) {
        return;
    }
    ywx::CPosLayout layout(ywx::CPosLayout::kAllFieldsMask);
    // The box displacement is also left at its initial value when state bit 20 of the position is
    // set.
    if (position->GetPositionLayout(layout, true) && !ywx::IsStateBit20Set(position)) {
        boxDisplacementX = layout.offset.first;
        boxDisplacementY = layout.offset.second;
    }
    CBranchLayout branch(CBranchLayout::kAllFieldsMask);
    if (position->GetBranchStyle(branch, true)) {
        displacementX = branch.displacement.first;
        displacementY = branch.displacement.second;
        style = branch.style;
        // Only the tree styles to the right or left decide an alignment; for the other styles it
        // keeps its initial value.
        if (style == CBranchLayout::kBranchTreeRight ||
            style == CBranchLayout::kBranchStaggerTreeRight) {
            alignment = kAlignRight;
        } else if (style == CBranchLayout::kBranchTreeLeft ||
                   style == CBranchLayout::kBranchStaggerTreeLeft) {
            alignment = kAlignLeft;
        }
    }
    // The position's own connector style, laid over what the connectors give.
    CLineStyle own(CLineStyle::kAllFieldsMask);
    const bool hasOwn = position->GetClampedLineStyle(own) && own.mask != 0;

    bool found = false;
    CLineStyle incoming(0);
    ReadConnector(position, kIncomingSide, incoming, inShadow, found);
    if (found) {
        if (hasOwn) {
            // Starting from the position's own style gives its fields precedence; the connector
            // supplies the rest.
            inLine = own;
            inLine.FillFrom(incoming);
        } else {
            inLine = incoming;
        }
    }
    ReadConnector(position, kOutgoingSide, outLine, outShadow, found);

    ywx::XPropAuto<ywx::CPropT<CLineStyle, ywx::kPropLineStyle>> line(CLineStyle::kAllFieldsMask);
    ywx::GetObjectProperty(position, &line);
    // The arrows cross over: the position's end arrow starts the outgoing line, and its start
    // arrow ends the incoming one. This must come after both connectors are read, since reading
    // them fills the whole line and would overwrite the arrows.
    outLine.startArrow =
        hasOwn && (own.mask & CLineStyle::kMaskEndArrow) != 0 ? own.endArrow : line.endArrow;
    inLine.endArrow = line.startArrow;
}

// Displacements are compared with a tolerance, the remaining values through exact or IsEqual
// comparison.
bool ChCqvBranchInfo::SameValues(const ChCqvBranchInfo& other) const
{
    return style == other.style && alignment == other.alignment &&
           NearlyEqual(displacementX, other.displacementX) &&
           NearlyEqual(displacementY, other.displacementY) &&
           NearlyEqual(boxDisplacementX, other.boxDisplacementX) &&
           NearlyEqual(boxDisplacementY, other.boxDisplacementY) && inLine.IsEqual(other.inLine) &&
           inShadow.IsEqual(other.inShadow) && outLine.IsEqual(other.outLine) &&
           outShadow.IsEqual(other.outShadow);
}

bool ChCqvBranchInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

// Equal records must hash alike, so the displacements stay out: two that count as nearly equal may
// still differ in their bits. Lines and shadows are left out too, so records that differ only
// there share a hash and are told apart by SameValues.
size_t ChCqvBranchInfo::ExactHash() const
{
    size_t seed = 0;
    HashInt(seed, style);
    HashInt(seed, alignment);
    return seed;
}

bool ChCqvBranchInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "branchInfo", parent, indent);
    writer.SetAttribute(element, "style", QString(ywx::BranchStyleXmlName(style)));
    writer.SetAttribute(element, "align", AlignWord(alignment));
    // Both displacement elements are written even when their values are zero.
    const Element displacement = writer.CreateElement("displacement");
    writer.SetRealAttribute(displacement, "x", displacementX);
    writer.SetRealAttribute(displacement, "y", displacementY);
    writer.AppendDirect(element, displacement);
    const Element boxDisplacement = writer.CreateElement("boxDisplacement");
    writer.SetRealAttribute(boxDisplacement, "x", boxDisplacementX);
    writer.SetRealAttribute(boxDisplacement, "y", boxDisplacementY);
    writer.AppendDirect(element, boxDisplacement);
    // The ids are copied before the next registration adds to the line list.
    const QString inRef = writer.AddLineInfo(inLine, inShadow).Id();
    writer.SetAttribute(element, "inConnectorRef", inRef);
    const QString outRef = writer.AddLineInfo(outLine, outShadow).Id();
    writer.SetAttribute(element, "outConnectorRef", outRef);
    // The record holds no separate pipe line, so the pipe connector refers to the outgoing one.
    writer.SetAttribute(element, "pipeConnectorRef", outRef);
    return true;
}

}  // namespace QV4_WRITE
