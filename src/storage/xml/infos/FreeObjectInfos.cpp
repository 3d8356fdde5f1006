/*
 * Writes the free drawings of a chart and the auxiliary lines between its boxes. For a drawing,
 * the shared Write stores the rectangle, lets WriteKind add what is special to a line, box, text
 * or picture, and then adds the anchor; the box-like kinds go through one more step, WriteBoxKind.
 * While being written, drawings register their line, box, text, photo and file records with the
 * writer and store the ids they get back. Anchors and auxiliary lines name positions by record
 * number, so those positions must have been given their numbers first.
 */
#include <algorithm>

#include "core/CDataUnknown.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "storage/xml/infos/CXmlWriteContext.h"
#include "storage/xml/infos/ChCqvAuxLineInfo.h"
#include "storage/xml/infos/ChCqvFreeObjBoxInfo.h"
#include "storage/xml/infos/ChCqvFreeObjLineInfo.h"
#include "storage/xml/infos/ChCqvFreeObjPictureInfo.h"
#include "storage/xml/infos/ChCqvFreeObjTextInfo.h"
#include "storage/xml/infos/InfoWords.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CPictureStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/IPUPicture.h"
#include "util/TextCodePage.h"

namespace QV4_WRITE {

namespace {

using ywx::CDrawingStyle;

// Line directions that run across and down.
constexpr int32_t kHorizontalCodes[] = {3, 4};
constexpr int32_t kVerticalCodes[] = {5, 6};
// The edge code that never reaches a file, and the one written in its place.
constexpr int8_t kEdgeNeverWritten = 5;
constexpr int8_t kEdgeWrittenInstead = 4;
constexpr int32_t kEdgeCodeBits = 0x0F;
constexpr int kDisplacementCount = 3;

bool Contains(const int32_t (&codes)[2], int32_t code)
{
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Number 7 gives "Record_7"; anchors and auxiliary lines both name positions this way.
QString RecordRef(int32_t number)
{
    return QStringLiteral("Record_") + QString::number(number);
}

}  // namespace

ChCqvFreeObjInfo::ChCqvFreeObjInfo(ywx::XChDrawing* object) : drawing(object) {}

bool ChCqvFreeObjInfo::IsSameAs(const ChCqv& other) const
{
    const auto* typed = dynamic_cast<const ChCqvFreeObjInfo*>(&other);
    // Two infos are the same only if they hold the same drawing object; drawings that merely look
    // alike stay separate.
    return typed != nullptr && typed->drawing.Get() == drawing.Get();
}

bool ChCqvFreeObjInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "freeObject", parent, indent);
    CDrawingStyle style(CDrawingStyle::kMaskAnchor | CDrawingStyle::kMaskLeft |
                        CDrawingStyle::kMaskTop | CDrawingStyle::kMaskRight |
                        CDrawingStyle::kMaskBottom);
    if (!drawing || !drawing->GetDrawingStyle(style)) {
        // With the mask cleared, the anchor check further down fails, so no anchor is taken from a
        // style that was not read. The rectangle is still written, from the values the style
        // object holds.
        style.mask = 0;
    }
    const Element rect = writer.CreateElement("rect");
    writer.SetDoubleAttribute(rect, "left", style.left);
    writer.SetDoubleAttribute(rect, "top", style.top);
    writer.SetDoubleAttribute(rect, "right", style.right);
    writer.SetDoubleAttribute(rect, "bottom", style.bottom);
    writer.AppendDirect(element, rect);
    // The kind is written between the rectangle and the anchor, which fixes the order of the child
    // elements. If it fails, the whole write reports failure and no anchor is added.
    if (!WriteKind(writer, element)) {
        return false;
    }
    // Only an anchor to a position is stored. A drawing without one is still complete, hence the
    // true result.
    if ((style.mask & CDrawingStyle::kMaskAnchor) == 0 ||
        style.anchorKind != CDrawingStyle::kAnchorPosition || !style.anchor) {
        return true;
    }
    auto* position = dynamic_cast<ywx::XChPosition*>(style.anchor.Get());
    int32_t number = 0;
    // A position the hierarchy section did not write has no number to be named by.
    if (position == nullptr || !writer.FindPositionRecordNumber(position->GetId(), number)) {
        return true;
    }
    const Element anchor = writer.CreateElement("anchor");
    writer.SetAttribute(anchor, "positionRef", RecordRef(number));
    const Element displacement = writer.CreateElement("displacement");
    writer.SetRealAttribute(displacement, "x", 0);
    writer.SetRealAttribute(displacement, "y", 0);
    writer.AppendDirect(anchor, displacement);
    const Element dimensions = writer.CreateElement("positionDim");
    writer.SetRealAttribute(dimensions, "cx", 0);
    writer.SetRealAttribute(dimensions, "cy", 0);
    writer.AppendDirect(anchor, dimensions);
    writer.AppendDirect(element, anchor);
    return true;
}

bool ChCqvFreeObjLineInfo::WriteKind(QV4::CXmlWriteContext& writer, Element freeObject)
{
    ywx::CLineStyle line(ywx::CLineStyle::kAllFieldsMask);
    const bool hasLine = drawing && drawing->GetLineStyle(line);
    // Without a readable direction the line counts as diagonal.
    const int32_t direction = hasLine ? line.direction : 0;
    // Codes 3 and 4 give horizLine, 5 and 6 give vertLine, and any other code, 0 included, gives
    // diagLine.
    writer.SetAttribute(freeObject, "type",
                        Contains(kHorizontalCodes, direction) ? QStringView(u"horizLine")
                        : Contains(kVerticalCodes, direction) ? QStringView(u"vertLine")
                                                              : QStringView(u"diagLine"));
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    // AddLineInfo needs both the line and its shadow. If either cannot be read, the drawing keeps
    // its type but gets no freeLine element, and that still counts as success.
    if (!hasLine || !drawing->GetLineShadowStyle(shadow)) {
        return true;
    }
    const Element freeLine = writer.CreateElement("freeLine");
    writer.AppendDirect(freeObject, freeLine);
    writer.SetAttribute(freeLine, "valueInfoRef", writer.AddLineInfo(line, shadow).Id());
    return true;
}

bool ChCqvFreeObjBoxStyleInfo::WriteKind(QV4::CXmlWriteContext& writer, Element freeObject)
{
    ywx::CBoxStyle box(ywx::CBoxStyle::kAllFieldsMask);
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    // The reference is written only when both the box and its shadow could be read; the kind below
    // is written in either case.
    if (drawing && drawing->GetBoxStyle(box) && drawing->GetBoxShadowStyle(shadow)) {
        writer.SetAttribute(freeObject, "boxInfoRef", writer.AddBoxInfo(box, shadow).Id());
    }
    return WriteBoxKind(writer, freeObject);
}

bool ChCqvFreeObjBoxInfo::WriteBoxKind(QV4::CXmlWriteContext& writer, Element freeObject)
{
    writer.SetAttribute(freeObject, "type", u"rect");
    return true;
}

bool ChCqvFreeObjTextInfo::WriteBoxKind(QV4::CXmlWriteContext& writer, Element freeObject)
{
    writer.SetAttribute(freeObject, "type", u"text");
    ywx::CTextStyle text(ywx::CTextStyle::kAllFieldsMask);
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    // Without a readable text style or shadow only the type remains, and the freeText element is
    // not created.
    if (!drawing || !drawing->GetTextStyle(text) || !drawing->GetTextShadowStyle(shadow)) {
        return true;
    }
    const Element freeText = writer.CreateElement("freeText");
    writer.AppendDirect(freeObject, freeText);
    ywx::XVariant value;
    QString plain;
    // True means that the text could be read, but it may still be empty; that is why emptiness is
    // checked again before the text is written.
    const bool hasText = drawing->GetPlainText(value, 0) && value.ToCString(plain);
    if (hasText) {
        // The text's own characters choose the charset it is kept in.
        text.logFont.lfCharSet = ywx::DetectTextCharset(plain);
    }
    // The charset must be settled before this call, since the info is built from the style. The
    // text is then encoded with the code page of that same info, so the bytes and the info they
    // refer to agree.
    const ChCqvTextInfo& info = writer.AddTextInfo(text, shadow, false);
    writer.SetAttribute(freeText, "valueInfoRef", info.Id());
    if (hasText && !plain.isEmpty()) {
        writer.SetA85Text(freeText, plain, info.GetCodePage());
    }
    return true;
}

bool ChCqvFreeObjPictureInfo::WriteBoxKind(QV4::CXmlWriteContext& writer, Element freeObject)
{
    writer.SetAttribute(freeObject, "type", u"picture");
    // Appended before anything is read, so a drawing without a usable picture still has an empty
    // freePhoto element, unlike a text drawing, which gets no freeText.
    const Element freePhoto = writer.CreateElement("freePhoto");
    writer.AppendDirect(freeObject, freePhoto);
    ywx::CQvImageStyle image(ywx::CQvImageStyle::kAllFieldsMask);
    ywx::XPtr<ywx::XObj> picture;
    if (!drawing || !drawing->GetImageStyle(image) || !drawing->GetPicture(picture) || !picture) {
        return true;
    }
    // A picture of another type gives null from the cast and is treated below like a missing
    // image.
    auto* shared = dynamic_cast<ywxpu::IPUPicture*>(picture.Get());
    IQvImage* record = shared != nullptr ? shared->GetImage() : nullptr;
    if (record == nullptr) {
        return true;
    }
    // Placement and image data go into two records, so the same image can be referred to under
    // different placements.
    const ywx::CPictureStyle placement = PlacementFromImageStyle(image);
    const QString photoRef = writer.Photos().FindOrAdd(ChCqvPhotoInfo(placement, record)).Id();
    writer.SetAttribute(freePhoto, "valueInfoRef", photoRef);
    const QString fileRef =
        writer.Files().FindOrAdd(ChCqvFileInfo(record, ChCqvFileInfo::kPhoto)).Id();
    writer.SetAttribute(freePhoto, "fileInfoRef", fileRef);
    return true;
}

ChCqvAuxLineInfo::ChCqvAuxLineInfo(const ywx::CAuxLineStyle& style, const QString& line)
    : edgeOne(static_cast<int8_t>(style.edgeOne)),
      boxOne(BoxKey(style.positionOne.Get())),
      edgeTwo(static_cast<int8_t>(style.edgeTwo)),
      boxTwo(BoxKey(style.positionTwo.Get())),
      lineRef(line)
{
    // Replaced at construction rather than in Write, so that comparison and hash see the written
    // code too: lines with edge codes 5 and 4 and otherwise equal values are one record.
    if (edgeOne == kEdgeNeverWritten) {
        edgeOne = kEdgeWrittenInstead;
    }
    if (edgeTwo == kEdgeNeverWritten) {
        edgeTwo = kEdgeWrittenInstead;
    }
    const QList<double>& values = style.auxDisplacement.Doubles();
    double* targets[kDisplacementCount] = {&d1, &d2, &d3};
    // Values are taken in order, three at most. With only two given, the third target keeps its
    // default; a fourth is ignored.
    for (qsizetype i = 0; i < std::min<qsizetype>(values.size(), kDisplacementCount); ++i) {
        *targets[i] = values[i];
    }
}

int32_t ChCqvAuxLineInfo::BoxKey(ywx::XObj* end)
{
    ywx::CDataUnknown* data = end != nullptr ? end->AsDataObject() : nullptr;
    // -1 stands for an end that is missing or is not a data object.
    return data != nullptr ? data->GetId() : -1;
}

bool ChCqvAuxLineInfo::SameValues(const ChCqvAuxLineInfo& other) const
{
    return edgeOne == other.edgeOne && boxOne == other.boxOne && edgeTwo == other.edgeTwo &&
           boxTwo == other.boxTwo && NearlyEqual(d1, other.d1) && NearlyEqual(d2, other.d2) &&
           NearlyEqual(d3, other.d3) && lineRef == other.lineRef;
}

bool ChCqvAuxLineInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

size_t ChCqvAuxLineInfo::ExactHash() const
{
    // The three displacements are left out, because SameValues compares them with a tolerance.
    size_t seed = 0;
    HashInt(seed, edgeOne);
    HashInt(seed, boxOne);
    HashInt(seed, edgeTwo);
    HashInt(seed, boxTwo);
    HashText(seed, lineRef);
    return seed;
}

// Makes the same check as Write without creating anything, so a caller can find out beforehand
// whether the line can be written. The number itself is not used.
bool ChCqvAuxLineInfo::EndsWritten(const QV4::CXmlWriteContext& writer) const
{
    int32_t number = 0;
    return writer.FindPositionRecordNumber(boxOne, number) &&
           writer.FindPositionRecordNumber(boxTwo, number);
}

bool ChCqvAuxLineInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    int32_t one = 0;
    int32_t two = 0;
    // Both ends are looked up before the element is begun, so a line with an end that has no
    // record number returns false without creating anything.
    if (!writer.FindPositionRecordNumber(boxOne, one) ||
        !writer.FindPositionRecordNumber(boxTwo, two)) {
        return false;
    }
    const Element element = BeginElement(writer, "auxLine", parent, indent);
    // The codes are held as signed 8-bit values and only the low four bits are written: 4 stays 4,
    // while -1 becomes 15.
    writer.SetIntAttribute(element, "edgeOne", edgeOne & kEdgeCodeBits);
    writer.SetIntAttribute(element, "edgeTwo", edgeTwo & kEdgeCodeBits);
    writer.SetAttribute(element, "positionOne", RecordRef(one));
    writer.SetAttribute(element, "positionTwo", RecordRef(two));
    const Element displacement = writer.CreateElement("auxDisplacement");
    writer.SetRealAttribute(displacement, "d1", d1);
    writer.SetRealAttribute(displacement, "d2", d2);
    writer.SetRealAttribute(displacement, "d3", d3);
    writer.AppendDirect(element, displacement);
    if (!lineRef.isEmpty()) {
        writer.SetAttribute(element, "lineInfoRef", lineRef);
    }
    return true;
}

}  // namespace QV4_WRITE
