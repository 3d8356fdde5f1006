/*
 * Turns the free text boxes, lines and pictures of an older file, and its auxiliary lines, into
 * objects of the chart; both groups are read in pass 1 alone. A drawing record creates an object
 * and makes it current, and the format records after it change that object. Its text and character
 * runs are collected meanwhile and written when the next drawing starts or the group closes.
 * Auxiliary lines are handled alike, but join two positions that must exist already. Stored
 * coordinates are multiplied by the scale in the shared state. FinishOlderRead applies the design
 * and sets the project's format codes.
 */
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XVariant.h"
#include "entities/XChAuxLine.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "model/XChartUpdate.h"
#include "storage/DesignApplier.h"
#include "storage/FileResult.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/OlderCodes.h"
#include "storage/qvx/OlderReaderState.h"
#include "storage/qvx/ReaderRecords.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/ObjectProperty.h"

namespace QVX {

namespace {

using ywx::CPropT;
using ywx::XPropAuto;
using ywx::XPtr;

// Line, second shadow and line ends serve both groups: they format a drawing in ReadFreeObjects
// and an auxiliary line in ReadAuxLineGroup.
enum EFreeRecord : uint16_t {
    kRecordFrame = 0x53,
    kRecordAuxLine = 0x55,
    kRecordLine = 0x56,
    kRecordText = 0x60,
    kRecordStyle = 0x61,
    kRecordPicturePlacement = 0x80,
    kRecordPiece81 = 0x81,
    kRecordPiece82 = 0x82,
    kRecordDrawing = 0x83,
    kRecordFill84 = 0x84,
    kRecordShadow = 0x92,
    kRecordSecondShadow = 0x93,
    kRecordLineEnds = 0x94,
    kRecordAnchor = 0x97,
    kRecordFill = 0xA1,
};

constexpr uint16_t kGroupTextBlock = 0x4010;
constexpr int32_t kFreeObjectMode = 2;

// Drawing types and the stored kinds of lines.
constexpr int32_t kTypeLine = 1;
constexpr int32_t kTypeText = 2;
constexpr int32_t kTypePicture = 6;
// Kinds as the file numbers them, mapped to the types above by DrawingTypeFromFile. 3, 4 and 5 all
// become type 1, and what sets them apart goes into the line's direction and edges.
constexpr uint16_t kKindText = 2;
constexpr uint16_t kKindHorizontal = 3;
constexpr uint16_t kKindVertical = 4;
constexpr uint16_t kKindSlanted = 5;

// Line directions.
constexpr int32_t kDirectionDownRight = 1;
constexpr int32_t kDirectionUpRight = 2;
constexpr int32_t kDirectionRight = 3;
constexpr int32_t kDirectionLeft = 4;
constexpr int32_t kDirectionDown = 5;
constexpr int32_t kDirectionUp = 6;
constexpr int32_t kDirectionUpLeft = 7;
constexpr int32_t kDirectionDownLeft = 8;

constexpr double kTopEdgeExtra = 14.0 / 72.0;
// The limit itself counts as unfilled: 68 still gets its colour, 69 doesn't.
constexpr uint32_t kUnfilledAbove = 69;
// Compared with the result of PatternFromFile, not with the number in the file.
constexpr uint32_t kPatternNone = 5;
constexpr int32_t kTextFrameKind = 4;
constexpr uint32_t kColourBits = 0xFFFFFF;
constexpr uint8_t kAlignOther = 6;
constexpr uint32_t kStoredPreviewForm = 1;
constexpr int32_t kAnchorFlagsLow = 1;
constexpr int32_t kAnchorFlagsHigh = 0x20;
constexpr uint8_t kPictureAlignCenter = 30;

// The auxiliary line: its routing.
constexpr uint8_t kRouted = 1;
constexpr int32_t kRoutingMode = 2;
constexpr int kRouteValues = 3;

// Text properties of a drawing's text.
enum EDrawingTextProperty : uint16_t {
    kTextFontFlags = 1,
    kTextFont = 2,
    kTextColour = 3,
    kTextSize = 9,
    kDateShort = 20,
    kDateLong = 22,
};

// Formats of an automatic date, by the stored index.
constexpr const char* kDateFormats[] = {
    "%m/%d/%y",   "%m/%d/%Y",   "%#m/%#d/%y", "%#m/%#d/%Y", "%b %#d, %y", "%b %#d, %Y",
    "%B %#d, %y", "%B %#d, %Y", "%#d %b, %y", "%#d %b, %Y", "%#d %B, %y", "%#d %B, %Y",
    "%#d-%b-%y",  "%#d-%b-%Y",  "%#d-%B-%y",  "%#d-%B-%Y",  "%#d-%#m-%y", "%#d-%#m-%Y",
    "%d-%m-%y",   "%d-%m-%Y",   "%d.%m.%y",   "%d.%m.%Y",   "%#d.%#m.%y", "%#d.%#m.%Y",
};

using DrawingProp = XPropAuto<CPropT<ywx::CDrawingStyle, ywx::kPropDrawingStyle>>;
using BoxProp = XPropAuto<CPropT<ywx::CBoxStyle, ywx::kPropBoxStyle>>;
using LineProp = XPropAuto<CPropT<ywx::CLineStyle, ywx::kPropLineStyle>>;

[[noreturn]] void Malformed()
{
    throw CReader::CReadError{ywx::kFileBadFraming};
}

// Ends the read unless the record reaches fieldsEnd. With stated set, it also starts with its own
// size, which may not exceed the real length. The anchor, fill and text property records are
// checked without that, as the size word isn't part of their layout.
void Need(size_t length, const uint8_t* data, size_t fieldsEnd, bool stated)
{
    if (length < fieldsEnd || (stated && (length < 2 || ReadU16(data) > length))) {
        Malformed();
    }
}

int16_t I16(const uint8_t* p)
{
    return static_cast<int16_t>(ReadU16(p));
}

int32_t I32(const uint8_t* p)
{
    return static_cast<int32_t>(ReadU32(p));
}

// The drawing type of a stored kind.
int32_t DrawingTypeFromFile(uint16_t kind)
{
    switch (kind) {
        case kKindHorizontal:
        case kKindVertical:
        case kKindSlanted:
            return kTypeLine;
        case 6:
        case 8:
            return kTypePicture;
        default:
            return kTypeText;
    }
}

// The frame thickness of a border kind, in points.
double FrameThickness(int32_t border)
{
    // Expects a border kind already converted by BorderKindFromFile. Kind 1 and unknown kinds give
    // 0, so InsetForFrame takes nothing off for their border.
    switch (border) {
        case 2:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        case 5:
        case 6:
            return 4;
        case 7:
        case 10:
            return 5;
        case 8:
        case 11:
            return 6;
        case 9:
        case 12:
            return 7;
        default:
            return 0;
    }
}

// Removes what a text box's frame and shape add around its text.
void InsetForFrame(ywx::CDrawingStyle& rect, const ywx::CBoxStyle& frame)
{
    // There are 72 points to an inch: border kind 3, two points thick, takes 2 / 72 or about 0.028
    // off each edge. The shorter side below is measured after that.
    const double t = FrameThickness(frame.frameStyle) / 72.0;
    rect.left += t;
    rect.top += t;
    rect.right -= t;
    rect.bottom -= t;
    const double side = std::min(rect.right - rect.left, rect.bottom - rect.top);
    double inset = 0;
    if (frame.shape == ywx::CBoxStyle::kShapeRoundRect) {
        // 0.2929 is 1 - 1/√2, the part of its radius by which the middle of a corner arc lies in
        // from each edge; the radius here is a quarter of the shorter side. A side of 2 gives 2 *
        // 0.2929 / 4, about 0.146, and an octagon of that size 0.25.
        inset = side * 0.29289321881345254 / 4;
    } else if (frame.shape == ywx::CBoxStyle::kShapeOctagon) {
        inset = side * 0.125;
    }
    rect.left += inset;
    rect.top += inset;
    rect.right -= inset;
    rect.bottom -= inset;
}

// Lays the frame record's fields into a box style, as the box frames do.
void FrameFromRecord(BoxProp& box, const uint8_t* data)
{
    box.shape = FrameKindFromFile(ReadU16(data + 4));
    box.frameStyle = BorderKindFromFile(ReadU16(data + 2));
    box.lineStyle = PatternFromFile(ReadU16(data + 8));
    // No pattern means no frame, and the line style is set to solid instead of keeping the none
    // code. OutlineFromRecord differs: there the line just becomes solid.
    if (box.lineStyle == kPatternNone) {
        box.frameStyle = ywx::CBoxStyle::kFrameNone;
        box.lineStyle = ywx::kPenSolid;
    }
    box.lineColor = ColourFromFile(data + 10);
}

void ShadowFromRecord(ywx::CShadowStyle& shadow, const uint8_t* data, double scale)
{
    shadow.style = ShadowTypeFromFile(ReadU16(data + 2));
    // The vertical offset is stored first, at byte 4, and the horizontal one at byte 6. Both are
    // signed. The direction is worked out from them, so that call has to come last.
    shadow.offsetX = I16(data + 6) * scale;
    shadow.offsetY = I16(data + 4) * scale;
    shadow.shadowColor = ColourFromFile(data + 8);
    shadow.hiliteColor = ColourFromFile(data + 12);
    ShadowDirectionFromOffsets(shadow);
}

// The line pattern and width of an outline or line format record.
void OutlineFromRecord(LineProp& line, const uint8_t* data, double scale)
{
    line.mask =
        ywx::CLineStyle::kMaskStyle | ywx::CLineStyle::kMaskColor | ywx::CLineStyle::kMaskWidth;
    line.style = PatternFromFile(ReadU16(data + 2));
    if (line.style == kPatternNone) {
        line.style = ywx::kPenSolid;
    }
    line.color = ColourFromFile(data + 8);
    line.width = ReadU16(data + 4) * scale;
}

// The arrow of a line ends record; no field for another end than the start or the end.
void LineEndsFromRecord(LineProp& line, const uint8_t* data, double scale)
{
    line.mask = 0;
    // One record describes one end, so a line with two arrows needs two records. For a value other
    // than 0 or 1 the mask stays 0, and the caller sends a style with nothing marked.
    const uint16_t end = ReadU16(data + 8);
    if (end != 0 && end != 1) {
        return;
    }
    line.mask = end == 0 ? ywx::CLineStyle::kMaskStartArrow : ywx::CLineStyle::kMaskEndArrow;
    ywx::CArrowFormat& arrow = end == 0 ? line.startArrow : line.endArrow;
    arrow.kind = LineEndFlagFromFile(ReadU16(data + 2));
    arrow.height = ReadU16(data + 4) * scale;
    arrow.length = ReadU16(data + 6) * scale;
    arrow.offset = ReadU16(data + 10) * scale;
}

// Orders drawings by their type: pictures, then text boxes, then lines, then the rest.
class CCompare final : public ywx::CObj, public ywx::XCompare {
public:
    // Pairs of drawing type and rank. Types 4 and 3 share rank 4, so neither goes before the
    // other. A picture (rank 1) compared with a line (rank 3) gives -2.
    CCompare() : m_ranks{{6, 1}, {2, 2}, {1, 3}, {4, 4}, {3, 4}, {5, 5}} {}
    int32_t GetComparedType() override { return ywx::kTypeDrawing; }
    int32_t Compare(ywx::XObj* first, ywx::XObj* second) override
    {
        return RankOf(first) - RankOf(second);
    }

private:
    int32_t RankOf(ywx::XObj* object) const
    {
        auto drawing = XPtr<ywx::XChDrawing>::Cast(object);
        if (!drawing) {
            // Objects that aren't drawings, and types without a pair, get 0, which is lower than
            // the listed ranks.
            return 0;
        }
        for (const auto& [type, rank] : m_ranks) {
            if (type == drawing->GetDrawingType()) {
                return rank;
            }
        }
        return 0;
    }
    std::pair<int32_t, int32_t> m_ranks[6];
};

}  // namespace

// Handles one record or group mark of the free objects. The first switch takes the marks and the
// records that start a drawing or bring its text or picture; the second formats the current
// drawing. If there is no current drawing, the records of the second switch are still checked for
// length, but change nothing.
void CReader::ReadFreeObjects(uint16_t tag, size_t length, const uint8_t* data)
{
    if (m_pass != 1 || !m_project) {
        return;
    }
    COlderState& s = *m_older;
    const double scale = s.scale;
    switch (tag) {
        case kGroupOlderFreeObjects:
            // Holds while the group is open; the closing mark puts m_savedMode back.
            m_project->SetMode(kFreeObjectMode);
            s.drawing = nullptr;
            s.drawingHasText = false;
            return;
        case CloseMarkOf(kGroupOlderFreeObjects): {
            // No further drawing record will finish the last drawing, so its text is written here,
            // before s.drawing is let go.
            FinishDrawingText();
            s.drawing = nullptr;
            m_project->SetMode(m_savedMode);
            if (ywx::XObj* chart = ChartOfSubChart()) {
                XPtr<CCompare> compare(new CCompare);
                m_project->ExecuteCommand(ywx::XCommand::InitKind10Sort(compare.Get(), chart));
            }
            return;
        }
        case kGroupTextBlock:
            // Empties the accumulators, so that formatting from an earlier text doesn't carry
            // over. A dateKind of -1 stands for no date.
            if (s.drawingHasText) {
                s.dateKind = -1;
                s.dateFormat.clear();
                s.shadowAccumulator->mask = 0;
                s.textAccumulator->mask = 0;
            }
            return;
        case CloseMarkOf(kGroupTextBlock):
            if (s.drawingHasText && s.drawing) {
                DrawingProp frame(ywx::CDrawingStyle::kMaskDrawingKind |
                                  ywx::CDrawingStyle::kMaskFlag11);
                frame.drawingKind = kTextFrameKind;
                frame.flag11 = 1;
                // What the block gathered goes to the drawing, each time after the text frame
                // style, and a mask of 0 then marks the accumulator as used up. The text itself
                // follows in FinishDrawingText, which starts from the style the drawing has by
                // then.
                if (s.shadowAccumulator->mask != 0) {
                    ShadowDirectionFromOffsets(*s.shadowAccumulator);
                    SendStyle(&frame, s.drawing.Get());
                    SendStyle(s.shadowAccumulator.Get(), s.drawing.Get());
                    s.shadowAccumulator->mask = 0;
                }
                if (s.textAccumulator->mask != 0) {
                    SendStyle(&frame, s.drawing.Get());
                    SendStyle(s.textAccumulator.Get(), s.drawing.Get());
                    s.textAccumulator->mask = 0;
                }
            }
            return;
        case kRecordDrawing:
            StartDrawing(length, data);
            return;
        case kRecordText:
            if (s.drawingHasText) {
                s.drawingText = ReadNarrowText(data, length);
            }
            return;
        case kRecordStyle:
            if (s.drawingHasText) {
                ReadDrawingTextProperty(length, data);
            }
            return;
        case kRecordPicture:
            // One record can serve twice: as the file's preview, even when no drawing is current,
            // and as the content of the current drawing.
            ReadDrawingPicture(length, data);
            if (s.drawing) {
                SetPictureTarget(s.drawing.Get());
                ReadPictureRecord(tag, length, data);
            }
            return;
        default:
            break;
    }
    ywx::XObj* drawing = s.drawing.Get();
    switch (tag) {
        case kRecordFrame: {
            Need(length, data, 14, true);
            if (!drawing) {
                return;
            }
            BoxProp box(ywx::CBoxStyle::kMaskShape | ywx::CBoxStyle::kMaskFrameStyle |
                        ywx::CBoxStyle::kMaskLineColor | ywx::CBoxStyle::kMaskLineStyle |
                        ywx::CBoxStyle::kMaskPixelFrame);
            FrameFromRecord(box, data);
            SendStyle(&box, drawing);
            // The rectangle of a text drawing is reduced to the space inside its frame. This works
            // on the edges StartDrawing has set, so they are fetched first, and the mask is set
            // again to send just those four.
            auto typed = XPtr<ywx::XChDrawing>::Cast(drawing);
            if (typed && typed->GetDrawingType() == kTypeText) {
                DrawingProp rect(ywx::CDrawingStyle::kMaskTop | ywx::CDrawingStyle::kMaskLeft |
                                 ywx::CDrawingStyle::kMaskRight | ywx::CDrawingStyle::kMaskBottom);
                ywx::GetObjectProperty(drawing, &rect);
                InsetForFrame(rect, box);
                rect.mask = ywx::CDrawingStyle::kMaskTop | ywx::CDrawingStyle::kMaskLeft |
                            ywx::CDrawingStyle::kMaskRight | ywx::CDrawingStyle::kMaskBottom;
                SendStyle(&rect, drawing);
            }
            return;
        }
        case kRecordLine: {
            Need(length, data, 11, true);
            if (drawing) {
                LineProp line(0);
                OutlineFromRecord(line, data, scale);
                SendStyle(&line, drawing);
            }
            return;
        }
        case kRecordFill84: {
            Need(length, data, 10, true);
            if (!drawing) {
                return;
            }
            BoxProp box(ywx::CBoxStyle::kMaskBackground);
            // The pattern number chooses between the stored colour and no background; in the
            // second case the colour isn't read.
            if (ReadU16(data + 8) < kUnfilledAbove) {
                box.background.kind = ywx::CBackgroundValue::kSimpleColor;
                box.background.color = ColourFromFile(data + 4);
            } else {
                box.background.kind = ywx::CBackgroundValue::kNone;
                box.background.color = ywx::kNoColor;
            }
            box.background.flags = 0;
            SendStyle(&box, drawing);
            return;
        }
        case kRecordPicturePlacement: {
            Need(length, data, 2, true);
            if (!drawing) {
                return;
            }
            // A free picture keeps its own size and proportions, centred.
            XPropAuto<CPropT<ywx::CQvImageStyle, ywx::kPropImageStyle>> image(
                ywx::CQvImageStyle::kMaskPlacement | ywx::CQvImageStyle::kMaskImageSwitch1 |
                ywx::CQvImageStyle::kMaskAlign);
            image.scaleX = 0;
            image.scaleY = 0;
            image.imageSwitch1 = 1;
            image.align = kPictureAlignCenter;
            SendStyle(&image, drawing);
            return;
        }
        case kRecordShadow:
        case kRecordSecondShadow: {
            Need(length, data, 15, true);
            if (!drawing) {
                return;
            }
            // Both tags have the same layout but feed different properties, the first the box
            // shadow, the second the line shadow, which auxiliary lines use too.
            if (tag == kRecordShadow) {
                XPropAuto<CPropT<ywx::CShadowStyle, ywx::kPropBoxShadow>> shadow(
                    ywx::CShadowStyle::kAllFieldsMask);
                ShadowFromRecord(shadow, data, scale);
                SendStyle(&shadow, drawing);
            } else {
                XPropAuto<CPropT<ywx::CShadowStyle, ywx::kPropLineShadow>> shadow(
                    ywx::CShadowStyle::kAllFieldsMask);
                ShadowFromRecord(shadow, data, scale);
                SendStyle(&shadow, drawing);
            }
            return;
        }
        case kRecordLineEnds: {
            Need(length, data, 12, true);
            if (drawing) {
                LineProp line(0);
                LineEndsFromRecord(line, data, scale);
                SendStyle(&line, drawing);
            }
            return;
        }
        case kRecordAnchor: {
            Need(length, data, 14, false);
            const uint16_t key = ReadU16(data + 4);
            // Without a position for the key, or with one of the unnumbered or group kind, the
            // drawing stays where StartDrawing put it.
            ywx::XChPosition* position = s.created.empty() ? nullptr : s.created[key].Get();
            const int32_t kind = position ? position->GetKindCode() : 0;
            if (!drawing || !position || kind == ywx::kLinkUnnumbered || kind == ywx::kLinkGroup) {
                return;
            }
            DrawingProp rect(ywx::CDrawingStyle::kMaskTop | ywx::CDrawingStyle::kMaskLeft |
                             ywx::CDrawingStyle::kMaskRight | ywx::CDrawingStyle::kMaskBottom);
            ywx::GetObjectProperty(drawing, &rect);
            const double width = rect.right - rect.left;
            const double height = rect.bottom - rect.top;
            const double x = I32(data + 6) * scale;
            const double y = I32(data + 10) * scale;
            // The stored point becomes the centre and the size is kept: a drawing 2 wide and 1
            // high at (5, 3) spans 4 to 6 across and 2.5 to 3.5 down.
            rect.left = x - width / 2;
            rect.right = rect.left + width;
            rect.top = y - height / 2;
            rect.bottom = rect.top + height;
            rect.mask = ywx::CDrawingStyle::kMaskTop | ywx::CDrawingStyle::kMaskLeft |
                        ywx::CDrawingStyle::kMaskRight | ywx::CDrawingStyle::kMaskBottom |
                        ywx::CDrawingStyle::kMaskFlagsLow | ywx::CDrawingStyle::kMaskFlagsHigh |
                        ywx::CDrawingStyle::kMaskAnchor;
            rect.flagsLow = kAnchorFlagsLow;
            rect.flagsHigh = kAnchorFlagsHigh;
            rect.anchorKind = ywx::CDrawingStyle::kAnchorPosition;
            rect.anchor = XPtr<ywx::XObj>(position->AsDataObject());
            SendStyle(&rect, drawing);
            rect.anchor = nullptr;
            return;
        }
        case kRecordFill: {
            Need(length, data, 4, false);
            // The record holds just a key into s.fills; an unknown key leaves the background as it
            // is.
            const auto found = s.fills.find(ReadU32(data));
            if (!drawing || found == s.fills.end()) {
                return;
            }
            SFillContext context;
            context.project = m_project;
            QString path;
            if (m_project->GetFilePath(path) && !path.isEmpty()) {
                context.folder = QFileInfo(path).absolutePath();
            }
            BoxProp box(ywx::CBoxStyle::kMaskBackground);
            box.background = found->second->Decoded(context);
            SendStyle(&box, drawing);
            return;
        }
        default:
            return;
    }
}

// Creates a drawing and makes it current. The text of the previous one has to be written first,
// since FinishDrawingText works on s.drawing. If creation fails, s.drawing stays null and the
// format records that follow change nothing.
void CReader::StartDrawing(size_t length, const uint8_t* data)
{
    COlderState& s = *m_older;
    const double scale = s.scale;
    FinishDrawingText();
    s.drawing = nullptr;
    Need(length, data, 22, true);
    if (!m_currentSubChart) {
        return;
    }
    const uint16_t kind = ReadU16(data + 2);
    const int32_t type = DrawingTypeFromFile(kind);
    XPtr<ywx::XChart> chart;
    m_currentSubChart->GetChart(&chart);
    ywx::CDataUnknown* chartData = chart ? chart->AsDataObject() : nullptr;
    if (!chartData) {
        return;
    }
    // The new drawing takes the next free id of its kind.
    const int32_t id = m_project->PeekNextId(ywx::kTypeDrawing);
    ywx::SDrawingRequest request;
    request.drawingKind = type;
    // The call's result is used just to detect failure, so the drawing is looked up by the id
    // peeked above. Nothing that makes another drawing may come between the two calls.
    if (m_currentSubChart->CreateDrawing(request) == -1) {
        return;
    }
    XPtr<ywx::CDataUnknown> made;
    if (!chartData->FindObject(ywx::kTypeDrawing, id, &made) || !made) {
        return;
    }
    s.drawing = XPtr<ywx::XObj>(made.Get());
    // Other kinds that DrawingTypeFromFile turns into text drawings, such as 7, collect no text.
    s.drawingHasText = kind == kKindText;
    s.drawingText.clear();
    s.drawingFontRuns.clear();
    s.drawingFormatRuns.clear();

    DrawingProp style(ywx::CDrawingStyle::kMaskDrawingKind);
    style.drawingKind = type;
    LineProp line(0);
    BoxProp box(0);
    if (type == kTypePicture) {
        box.mask = ywx::CBoxStyle::kMaskBackground;
        box.background.kind = ywx::CBackgroundValue::kNone;
        box.background.color = ywx::kNoColor;
    }
    double top = I32(data + 4) * scale;
    double left = I32(data + 8) * scale;
    double right = I32(data + 12) * scale;
    double bottom = I32(data + 16) * scale;
    // A nonzero word turns a line round: a horizontal one exchanges left and right, the other two
    // kinds top and bottom. Texts and pictures ignore it.
    const bool swap = ReadU16(data + 20) != 0;
    double x1 = std::min(left, right);
    double x2 = std::max(left, right);
    double y1 = std::min(top, bottom);
    double y2 = std::max(top, bottom);
    switch (kind) {
        case kKindHorizontal:
            if (swap) {
                std::swap(left, right);
            }
            // Left 1 and right 4 with the swap become 4 and 1: direction left, spanning 1 to 4.
            // Equal ends count as right. The line lies at the middle height, so top 2 and bottom 3
            // give 2.5.
            line.direction = left > right ? kDirectionLeft : kDirectionRight;
            x1 = std::min(left, right);
            x2 = std::max(left, right);
            y1 = y2 = (top + bottom) / 2;
            break;
        case kKindVertical:
            if (swap) {
                std::swap(top, bottom);
            }
            // y grows downward, so a bottom smaller than the top means up.
            line.direction = bottom < top ? kDirectionUp : kDirectionDown;
            x1 = x2 = (left + right) / 2;
            y1 = std::min(top, bottom);
            y2 = std::max(top, bottom);
            break;
        case kKindSlanted:
            if (swap) {
                std::swap(top, bottom);
            }
            // Left and right aren't exchanged here, so x1 and x2 stand as sorted above. Left 1,
            // right 3, top 4, bottom 2 gives up right, and with the swap down right.
            if (left > right) {
                line.direction = top > bottom ? kDirectionUpLeft : kDirectionDownLeft;
            } else {
                line.direction = top > bottom ? kDirectionUpRight : kDirectionDownRight;
            }
            y1 = std::min(top, bottom);
            y2 = std::max(top, bottom);
            break;
        default:
            break;
    }
    if (type == kTypeLine) {
        line.mask |= ywx::CLineStyle::kMaskDirection;
    }
    // Drawings above or left of the chart's edge come to it; those below its top keep their
    // distance below the title band.
    const double dx = -std::min(s.originLeft, x1);
    const double dy = -std::min(s.originTop, y1);
    x1 += dx;
    x2 += dx;
    y1 += dy;
    y2 += dy;
    // kTopEdgeExtra is about 0.194, so a top at 0.5 goes to about 0.694 while one at 0.1 stays.
    if (y1 >= kTopEdgeExtra) {
        y1 += kTopEdgeExtra;
        y2 += kTopEdgeExtra;
    }
    style.mask |= ywx::CDrawingStyle::kMaskTop | ywx::CDrawingStyle::kMaskLeft |
                  ywx::CDrawingStyle::kMaskRight | ywx::CDrawingStyle::kMaskBottom |
                  ywx::CDrawingStyle::kMaskFlagsLow | ywx::CDrawingStyle::kMaskFlagsHigh;
    style.left = x1;
    style.top = y1;
    style.right = x2;
    style.bottom = y2;
    // Cleared for a drawing that stands free; an anchor record sets both flags.
    style.flagsLow = 0;
    style.flagsHigh = 0;
    SendStyle(&style, s.drawing.Get());
    if (line.mask != 0) {
        SendStyle(&line, s.drawing.Get());
    }
    if (box.mask != 0) {
        SendStyle(&box, s.drawing.Get());
    }
}

// Reads one text property: number, 32-bit value and position. A position other than 0 makes a run
// that FinishDrawingText works in later; at 0 the property is kept as a date or goes to
// ReadPositionTextProperty.
void CReader::ReadDrawingTextProperty(size_t length, const uint8_t* data)
{
    COlderState& s = *m_older;
    Need(length, data, 8, false);
    const uint16_t property = ReadU16(data);
    const uint32_t value = ReadU32(data + 2);
    const int position = ReadU16(data + 6);
    if (position != 0) {
        if (property == kTextFontFlags || property == kTextColour || property == kTextSize) {
            s.drawingFormatRuns.push_back({property, value, position});
        } else if (property == kTextFont && s.fonts.count(ReadU16(data + 2)) != 0) {
            // A font number is just the first two bytes of the value, and one that s.fonts doesn't
            // hold makes no run.
            s.drawingFontRuns.push_back({property, ReadU16(data + 2), position});
        }
        return;
    }
    // Properties 20 to 22 become date kinds 3 to 5: 21 gives 3 + (21 - 20) = 4.
    if (property >= kDateShort && property <= kDateLong) {
        // Kept for the text; nothing applies an automatic date to a free text yet.
        s.dateKind = 3 + (property - kDateShort);
        const int32_t index = I32(data + 2);
        // Index 3 gives %#m/%#d/%Y. The table has 24 entries, so a negative index or one from 24
        // up falls back to %x, the locale's own date form.
        s.dateFormat = index >= 0 && index < static_cast<int32_t>(std::size(kDateFormats))
                           ? QString::fromLatin1(kDateFormats[index])
                           : QStringLiteral("%x");
        return;
    }
    ReadPositionTextProperty(data);
}

// Writes the collected text to the current drawing, for StartDrawing and for the group's closing
// mark. The flag is lowered on the way, so a second call does nothing until another text drawing
// starts.
void CReader::FinishDrawingText()
{
    COlderState& s = *m_older;
    if (!s.drawingHasText || !s.drawing) {
        s.drawingHasText = false;
        return;
    }
    s.drawingHasText = false;
    ywx::XObj* drawing = s.drawing.Get();
    DrawingProp frame(ywx::CDrawingStyle::kMaskDrawingKind | ywx::CDrawingStyle::kMaskFlag11);
    frame.drawingKind = kTextFrameKind;
    frame.flag11 = 1;
    SendStyle(&frame, drawing);
    ywx::CDataUnknown* data = drawing->AsDataObject();
    if (!data) {
        return;
    }
    TextStyleProp base;
    // Asks for the whole style, because the runs are combined with what the drawing has now,
    // including what its text block sent.
    base.mask = ywx::CTextStyle::kAllFieldsMask;
    data->GetStyle(base, 0);
    const QString formatted =
        AssembleFormattedText(s.drawingText, s.drawingFontRuns, s.drawingFormatRuns, s.fonts, base);
    s.drawingText.clear();
    s.drawingFontRuns.clear();
    s.drawingFormatRuns.clear();
    m_project->ExecuteCommand(ywx::XCommand::InitKind5WithText(formatted, drawing));
}

// Takes the file's preview from a picture record. It acts while the file info says a preview is
// still to come, and on form 1 alone. The length is tested first because the other fields lie in
// the header, and so that the subtraction below can't wrap.
void CReader::ReadDrawingPicture(size_t length, const uint8_t* data)
{
    if (length < kPictureHeaderSize ||
        (m_info.flags & ywx::CChartFileInfo::kFlagPreviewFollows) == 0 ||
        ReadU16(data + 4) != kStoredPreviewForm) {
        return;
    }
    const size_t count = ReadU16(data + 2);
    const uint8_t* bytes = data + kPictureHeaderSize;
    // A preview whose bytes or colour table pass its record is dropped.
    if (count > length - kPictureHeaderSize) {
        return;
    }
    const uint16_t subForm = ReadU16(data + 6);
    // A bitmap with an info header needs room for the header and the colour table: with the usual
    // 40 bytes and 256 entries of 4 bytes, a count under 1064 is dropped.
    if (subForm == kStoredKindBitmap && count >= kBitmapInfoHeaderSize &&
        ReadU32(bytes) == kBitmapInfoHeaderSize &&
        kBitmapInfoHeaderSize + kColourEntrySize * ColourTableEntries(bytes) > count) {
        return;
    }
    BuildThumbnail(subForm, I16(data + 12), I16(data + 14), bytes, count, m_info.thumbnail);
    // Cleared only when there is a thumbnail, so a later picture gets its chance if this one
    // failed, and none replaces it afterwards.
    if (m_info.thumbnail.HasMemory()) {
        m_info.flags &= ~ywx::CChartFileInfo::kFlagPreviewFollows;
    }
}

// Reads auxiliary lines in pass 1. One record creates a line, the records after it format that
// line, and the closing mark lets it go.
void CReader::ReadAuxLineGroup(uint16_t tag, size_t length, const uint8_t* data)
{
    if (m_pass != 1 || !m_project) {
        return;
    }
    COlderState& s = *m_older;
    const double scale = s.scale;
    switch (tag) {
        case kRecordAuxLine: {
            // Cleared first, so that if this line can't be made, its format records don't land on
            // the one before.
            s.auxLine = nullptr;
            if (!m_currentSubChart) {
                return;
            }
            XPtr<ywx::XChart> chart;
            m_currentSubChart->GetChart(&chart);
            Need(length, data, 26, true);
            if (!chart || s.created.empty()) {
                return;
            }
            // The two ends have the same layout six bytes apart: position keys at 2 and 8, edges
            // at 6 and 12.
            ywx::XChPosition* first = s.created[ReadU16(data + 2)].Get();
            ywx::XChPosition* second = s.created[ReadU16(data + 8)].Get();
            XPtr<ywx::XChAuxLine> line;
            if (!first || !second || !chart->CreateHierarchyAuxLine(line) || !line) {
                return;
            }
            s.auxLine = XPtr<ywx::XObj>(line->AsDataObject());
            XPropAuto<CPropT<ywx::CAuxLineStyle, ywx::kPropAuxLineStyle>> style(
                ywx::CAuxLineStyle::kAllFieldsMask);
            // Fetched with all members marked, then narrowed to the seven that are set here.
            ywx::GetObjectProperty(s.auxLine.Get(), &style);
            style.mask = ywx::CAuxLineStyle::kMaskAuxSwitch |
                         ywx::CAuxLineStyle::kMaskDisplacement | ywx::CAuxLineStyle::kMaskEdgeOne |
                         ywx::CAuxLineStyle::kMaskPositionOne | ywx::CAuxLineStyle::kMaskEdgeTwo |
                         ywx::CAuxLineStyle::kMaskPositionTwo | ywx::CAuxLineStyle::kMaskAuxMode;
            style.positionOne = XPtr<ywx::XObj>(first->AsDataObject());
            style.edgeOne = static_cast<uint8_t>(AuxEndFromFile(ReadU16(data + 6)));
            style.positionTwo = XPtr<ywx::XObj>(second->AsDataObject());
            style.edgeTwo = static_cast<uint8_t>(AuxEndFromFile(ReadU16(data + 12)));
            double route[kRouteValues];
            for (int i = 0; i < kRouteValues; ++i) {
                // Three signed values at bytes 14, 18 and 22, which is why the record must reach
                // byte 26.
                route[i] = I32(data + 14 + 4 * i) * scale;
            }
            style.auxDisplacement.SetDoubleArray(kRouteValues, route);
            style.auxSwitch = kRouted;
            style.auxMode = kRoutingMode;
            SendStyle(&style, s.auxLine.Get());
            return;
        }
        case kRecordLine: {
            Need(length, data, 11, true);
            if (s.auxLine) {
                LineProp line(0);
                OutlineFromRecord(line, data, scale);
                SendStyle(&line, s.auxLine.Get());
            }
            return;
        }
        case kRecordSecondShadow: {
            Need(length, data, 15, true);
            if (s.auxLine) {
                XPropAuto<CPropT<ywx::CShadowStyle, ywx::kPropLineShadow>> shadow(
                    ywx::CShadowStyle::kAllFieldsMask);
                ShadowFromRecord(shadow, data, scale);
                SendStyle(&shadow, s.auxLine.Get());
            }
            return;
        }
        case kRecordLineEnds: {
            Need(length, data, 12, true);
            if (s.auxLine) {
                LineProp line(0);
                LineEndsFromRecord(line, data, scale);
                SendStyle(&line, s.auxLine.Get());
            }
            return;
        }
        case CloseMarkOf(kGroupOlderAuxLines):
            s.auxLine = nullptr;
            return;
        default:
            return;
    }
}

// Applies the design to the current sub-chart, then sets the project's format codes. If applying
// returns false, the throw ends the read as stopped and the codes aren't set.
void CReader::FinishOlderRead()
{
    constexpr int32_t kStoppable = 1;
    constexpr int32_t kOldestFormat = 1;
    if (m_currentSubChart &&
        !ywx::ApplyDesignToSelection(m_currentSubChart.Get(), nullptr, nullptr, kStoppable)) {
        throw CReadError{ywx::kFileStopped};
    }
    if (m_project) {
        m_project->SetCodePair(kOldestFormat, 0);
    }
}

}  // namespace QVX
