/*
 * Gives one chart's auxiliary line its look, its label and its displacements, and leaves the ends
 * to a CAuxFmt shared with the same line in other charts. GetStyle and SetStyle split a style
 * among these parts: anchor fields go to the format, pen, arrows and shadow to shared records, and
 * the label to a bound drawing. Attach finds the format by the line's own id, so the format must
 * be in the hierarchy before the line. The line holds its format by a counted pointer, while the
 * format lists the line by a plain one, which is why unComplete has to sign off.
 */
#include "model/CAuxLine.h"

#include <algorithm>
#include <cstring>

#include "definitions/XDesignDefaults.h"
#include "entities/CDrawing.h"
#include "entities/XChDrawing.h"
#include "model/CAuxFmt.h"
#include "model/ModelSupport.h"
#include "styles/CLineLabelStyle.h"
#include "styles/EXProperty.h"
#include "styles/PropertyFields.h"
#include "undo/CreateLabel.h"

namespace ywx {

namespace {

// The style kinds of a line, in the order its drawing kind lists them.
constexpr int32_t kAuxLineKinds[] = {kPropAuxLineStyle, kPropLineStyle, kPropLineShadow,
                                     kPropLineLabelStyle};
// The drawing kind whose defaults every auxiliary line takes.
constexpr int32_t kAllDrawingKinds = -1;
// Indexes of the line look in the default line-style item.
constexpr int kDefaultStartArrow = 0;
constexpr int kDefaultEndArrow = 1;
constexpr int kDefaultLine = 2;
constexpr int kDefaultShadow = 0;
// Fields of the line record, and the marks of the styles a line answers.
constexpr uint32_t kLinePenFields = CLineStyle::kMaskStyle | CLineStyle::kMaskDirection |
                                    CLineStyle::kMaskColor | CLineStyle::kMaskWidth;
// The direction is left out, so a style that gives only a direction does not touch the line
// record.
constexpr uint32_t kLineGivenPen =
    CLineStyle::kMaskStyle | CLineStyle::kMaskColor | CLineStyle::kMaskWidth;
constexpr uint32_t kLineMarked = 0x3D;
constexpr uint32_t kLabelMarked = 0x3;

int32_t ReadInt(const void* value)
{
    int32_t out = 0;
    std::memcpy(&out, value, sizeof(out));
    return out;
}

// A missing record is written as kTypeNone, which SetFormatRecord reads as a request for the
// default record.
int32_t IdOf(const XPtr<CDataCached>& record)
{
    return record ? record->GetId() : kTypeNone;
}

}  // namespace

bool CAuxLine::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CAuxLine(owner, id));
    return true;
}

void CAuxLine::GetDisplayName(QString& out)
{
    out = QStringLiteral("--AuxLine--");
}

// The static cast holds because Attach stores the pointer only after a dynamic cast to CAuxFmt has
// succeeded. A line without a format gives null.
CAuxFmt* CAuxLine::Format() const
{
    return static_cast<CAuxFmt*>(m_format.Get());
}

// The kinds pointer is optional: a caller that only wants the count passes null. The array is
// static, so the caller must not free it.
int32_t CAuxLine::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kAuxLineKinds;
    }
    return static_cast<int32_t>(std::size(kAuxLineKinds));
}

// ---- Styles ----

bool CAuxLine::GetAuxLineStyle(CAuxLineStyle& style)
{
    return GetRecordStyle(style, kPropAuxLineStyle, 0);
}

bool CAuxLine::GetLineShadow(CShadowStyle& style)
{
    return GetRecordStyle(style, kPropLineShadow, 0);
}

bool CAuxLine::GetLineStyle(CLineStyle& style)
{
    return GetRecordStyle(style, kPropLineStyle, 0);
}

bool CAuxLine::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    // An empty mask asks for every field. The wish is saved first, because the property's mask is
    // reused below to tell what was filled.
    uint32_t wanted = property.GetMask();
    if (wanted == 0) {
        wanted = ~0U;
    }
    property.SetMask(0);
    switch (property.GetPropId()) {
        case kPropLineStyle:
            return GetLineStyleOf(property, wanted);
        case kPropLineShadow:
            if (!RecordOf<CShadowStyle>(property)) {
                return false;
            }
            ExportRecordFields(m_shadow.Get(), property, wanted & CShadowStyle::kAllFieldsMask);
            return true;
        case kPropAuxLineStyle: {
            auto* style = RecordOf<CAuxLineStyle>(property);
            if (!style) {
                return false;
            }
            uint32_t filled = 0;
            // The test for anchor fields is needed as well as the narrowing: an empty mask handed
            // to the format would ask it for everything.
            if ((wanted & CAuxLineStyle::kAnchorFieldsMask) && m_format) {
                property.SetMask(wanted & CAuxLineStyle::kAnchorFieldsMask);
                if (m_format->GetStyle(property, 0)) {
                    // The format has replaced the mask with the fields it filled. They are
                    // collected here and written back together with the line's own. Asked for the
                    // start edge and the switch, the format answers the edge, and the switch is
                    // added below.
                    filled |= property.GetMask() & CAuxLineStyle::kAnchorFieldsMask;
                }
            }
            if (wanted & CAuxLineStyle::kMaskAuxSwitch) {
                style->auxSwitch = m_flag;
                filled |= CAuxLineStyle::kMaskAuxSwitch;
            }
            if (wanted & CAuxLineStyle::kMaskDisplacement) {
                // An empty list still counts as filled, so that the caller can tell no
                // displacements from an unanswered field.
                style->auxDisplacement.SetDoubleArray(static_cast<int32_t>(m_displacements.size()),
                                                      m_displacements.data());
                filled |= CAuxLineStyle::kMaskDisplacement;
            }
            property.SetMask(filled);
            SetDefinedFields(property, CAuxLineStyle::kAllFieldsMask);
            return true;
        }
        case kPropLineLabelStyle:
            return GetLabelOf(property, wanted);
        default:
            return false;
    }
}

// Gathers one style from three records: each part exports only the fields that were asked for and
// that belong to it.
bool CAuxLine::GetLineStyleOf(XProperty& property, uint32_t wanted)
{
    auto* style = RecordOf<CLineStyle>(property);
    if (!style) {
        return false;
    }
    // A record the line lacks (a file named none) leaves its fields out.
    uint32_t missing = 0;
    const struct {
        CDataCached* record;
        uint32_t fields;
    } parts[] = {{m_startArrow.Get(), CLineStyle::kMaskStartArrow},
                 {m_endArrow.Get(), CLineStyle::kMaskEndArrow},
                 {m_line.Get(), kLinePenFields}};
    for (const auto& part : parts) {
        const uint32_t fields = wanted & part.fields;
        if (!fields) {
            continue;
        }
        if (part.record) {
            ExportRecordFields(part.record, property, fields);
        } else {
            missing |= fields;
        }
    }
    // A line has no line mode of its own, so the field is answered with 0.
    if (wanted & CLineStyle::kMaskLineMode) {
        style->lineMode = 0;
    }
    // The mask is set afresh from the wish instead of being gathered from the exports. If all
    // fields are asked for and only the end arrow record is absent, everything but the end arrow
    // fields is marked as filled.
    style->mask = wanted & CLineStyle::kAllFieldsMask & ~missing;
    SetDefinedFields(property, kLineMarked);
    return true;
}

// The first bound drawing serves as the label. Without one, the text is answered as empty and
// still marked as filled, so no earlier text stays in the caller's record.
bool CAuxLine::GetLabelOf(XProperty& property, uint32_t wanted)
{
    auto* style = RecordOf<CLineLabelStyle>(property);
    if (!style) {
        return false;
    }
    XChDrawing* label = FirstDrawing();
    uint32_t filled = 0;
    if (wanted & CLineLabelStyle::kMaskHasLabel) {
        style->hasLabel = label != nullptr;
        filled |= CLineLabelStyle::kMaskHasLabel;
    }
    if (wanted & CLineLabelStyle::kMaskLabelText) {
        style->labelText.clear();
        if (label) {
            XVariant text;
            label->GetPlainText(text, 0);
            text.GetString(style->labelText);
        }
        filled |= CLineLabelStyle::kMaskLabelText;
    }
    property.SetMask(filled);
    SetDefinedFields(property, kLabelMarked);
    return true;
}

void CAuxLine::SetStyle(XProperty& property)
{
    switch (property.GetPropId()) {
        case kPropLineStyle:
            SetLineStyleOf(property);
            return;
        case kPropLineShadow:
            SetInternedProperty(&property, m_shadow.Get(), kAuxLinePropShadow, kTypeShadow,
                                property.GetMask() & CShadowStyle::kAllFieldsMask);
            return;
        case kPropAuxLineStyle: {
            const auto* style = RecordOf<CAuxLineStyle>(property);
            if (!style) {
                return;
            }
            const uint32_t mask = property.GetMask();
            if ((mask & CAuxLineStyle::kAnchorFieldsMask) && m_format) {
                // The format gets only its own fields, and the caller's mask is put back
                // afterwards. As the format is shared, moving an end here moves it for the line of
                // this id in every chart.
                property.SetMask(mask & CAuxLineStyle::kAnchorFieldsMask);
                m_format->SetStyle(property);
                property.SetMask(mask);
            }
            if (mask & CAuxLineStyle::kMaskAuxSwitch) {
                // Any switch value other than 0 is stored as 1. The property setter itself keeps
                // whatever byte it is given.
                const uint8_t flag = style->auxSwitch != 0 ? 1 : 0;
                SetPropertyById(kAuxLinePropFlag, &flag, 0);
            }
            if (mask & CAuxLineStyle::kMaskDisplacement) {
                const QList<double>& values = style->auxDisplacement.Doubles();
                SetPropertyById(kAuxLinePropDisplacements, values.constData(),
                                static_cast<int32_t>(values.size()));
            }
            return;
        }
        case kPropLineLabelStyle:
            SetLabelOf(property);
            return;
        default:
            return;
    }
}

void CAuxLine::SetLineStyleOf(XProperty& property)
{
    if (!RecordOf<CLineStyle>(property)) {
        return;
    }
    // The direction and the line mode belong to no record of a line.
    const uint32_t mask = property.GetMask();
    SetInternedProperty(&property, m_startArrow.Get(), kAuxLinePropStartArrow, kTypeArrowFmt,
                        mask & CLineStyle::kMaskStartArrow);
    SetInternedProperty(&property, m_endArrow.Get(), kAuxLinePropEndArrow, kTypeArrowFmt,
                        mask & CLineStyle::kMaskEndArrow);
    // If only the colour is given, the property's mask is narrowed to the colour, while the record
    // is still asked for style, direction, colour and width.
    if (const uint32_t pen = mask & kLineGivenPen) {
        // The record needs all its fields: those not given come from the current one.
        property.SetMask(pen);
        SetInternedProperty(&property, m_line.Get(), kAuxLinePropLine, kTypeLineFmt,
                            kLinePenFields);
    }
    // The mask was narrowed for the pen, so the caller's own is restored.
    property.SetMask(mask);
}

void CAuxLine::SetLabelOf(XProperty& property)
{
    // A property that carries no label record counts as a wish for a label; one is made if needed,
    // but no text is set.
    auto* style = RecordOf<CLineLabelStyle>(property);
    // The mask is not consulted: a record without a wish for a label asks for none.
    const bool wanted = !style || style->hasLabel != 0;
    auto* label = dynamic_cast<CDrawing*>(FirstDrawing());
    if (wanted) {
        CDataUnknown* chart = GetOwner();
        // A label is made only if no drawing is bound yet and the owner is a chart. Otherwise the
        // existing one is kept and just gets the new text.
        if (!FirstDrawing() && chart && chart->GetTypeCode() == kTypeChart) {
            label = dynamic_cast<CDrawing*>(ywxutils::CreateLabel(
                static_cast<XChAuxLine*>(this), ywxutils::kBindingAuxLine, chart));
        }
        if (style && label) {
            label->SetLabelText(style->labelText);
        }
        return;
    }
    if (FirstDrawing()) {
        // A drawing that is not a CDrawing has no delete command here and is removed through the
        // factory instead.
        if (label) {
            label->DeleteByCommand();
        } else if (CDataFactory* factory = GetDataFactory()) {
            factory->RemoveObject(FirstDrawing()->AsDataObject());
        }
    }
}

// ---- Properties ----

void CAuxLine::ReportChanged()
{
    CDataUnknown* chart = GetOwner();
    NotifyChanged(chart ? chart->GetOwner() : nullptr, kChangedHierarchyAuxLines);
}

// Finds the record by id and falls back on the default for this property. Records are compared by
// pointer, so an unknown id whose default is already in use changes nothing and leaves no undo
// record. The old record is recorded before the field is overwritten.
int32_t CAuxLine::SetFormatRecord(int32_t propertyId, XPtr<CDataCached>& field, int32_t typeCode,
                                  const void* value)
{
    const int32_t recordId = ReadInt(value);
    XPtr<CDataCached> found;
    if (recordId != kTypeNone) {
        FindObjectTyped(typeCode, recordId, found);
    }
    // The writer and the styles need a record: one the project lacks comes from the drawing
    // defaults, and stays out only when they have none either.
    if (!found) {
        found = DefaultRecord(propertyId);
    }
    if (found.Get() == field.Get()) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, propertyId, field.Get(), found.Get());
    }
    field = found;
    ReportChanged();
    return 0;
}

// The count is in doubles, not bytes. A count below 0 or above kMaxAuxLineDisplacements keeps the
// old list and sets the last error; the return value is 0 in that case too, so it does not tell
// the caller.
int32_t CAuxLine::SetDisplacements(const void* value, int32_t count)
{
    if (count < 0 || count > kMaxAuxLineDisplacements) {
        SetLastError(kErrValueRejected);
        return 0;
    }
    std::vector<double> values(static_cast<size_t>(count));
    if (count > 0) {
        // Skipped for an empty list, whose value pointer may be null.
        std::memcpy(values.data(), value, values.size() * sizeof(double));
    }
    // The sizes are compared first because std::equal reads as many old values as there are new
    // ones. Differences within the tolerance of IsNearlyEqual count as no change, and the old
    // values stay.
    const bool same = values.size() == m_displacements.size() &&
                      std::equal(values.begin(), values.end(), m_displacements.begin(),
                                 [](double a, double b) { return IsNearlyEqual(a, b); });
    if (same) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Both arrays are passed with their own lengths, as the list may grow or shrink. This has
        // to come before the move, which replaces the old values.
        factory->RecordValueChange(this, kAuxLinePropDisplacements, m_displacements.data(),
                                   values.data(), static_cast<int32_t>(m_displacements.size()),
                                   count);
    }
    m_displacements = std::move(values);
    ReportChanged();
    return 0;
}

int32_t CAuxLine::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kAuxLinePropStartArrow:
            return value ? SetFormatRecord(propertyId, m_startArrow, kTypeArrowFmt, value) : 0;
        case kAuxLinePropEndArrow:
            return value ? SetFormatRecord(propertyId, m_endArrow, kTypeArrowFmt, value) : 0;
        case kAuxLinePropLine:
            return value ? SetFormatRecord(propertyId, m_line, kTypeLineFmt, value) : 0;
        case kAuxLinePropShadow:
            return value ? SetFormatRecord(propertyId, m_shadow, kTypeShadow, value) : 0;
        case kAuxLinePropFlag: {
            if (!value) {
                return 0;
            }
            const uint8_t flag = *static_cast<const uint8_t*>(value);
            if (flag != m_flag) {
                if (CDataFactory* factory = GetDataFactory()) {
                    factory->RecordValueChange(this, propertyId, &m_flag, &flag, 1, 1);
                }
                m_flag = flag;
                ReportChanged();
            }
            return 0;
        }
        case kAuxLinePropDisplacements:
            // Null with a count of 0 is a valid way to clear the list. Null with a positive count
            // is ignored, as there is nothing to read.
            if (!value && extra > 0) {
                return 0;
            }
            return SetDisplacements(value, extra);
        default: {
            const int32_t flags = CDataHolded::SetPropertyById(propertyId, value, extra);
            if (flags != 0) {
                NotifyChanged(this, static_cast<uint32_t>(flags));
            }
            return 0;
        }
    }
}

// ---- Life ----

XDrawingDefaults* CAuxLine::DrawingDefaults(XPtr<CDataUnknown>& hold)
{
    CDataFactory* factory = GetDataFactory();
    CDataUnknown* project = factory ? factory->GetRootObject() : nullptr;
    if (!project || !project->FindObject(kTypeDesignMap, kDrawingDefaultsId, &hold)) {
        return nullptr;
    }
    return dynamic_cast<XDrawingDefaults*>(hold.Get());
}

// Both arrows and the pen come from one line-style item, at indexes 0, 1 and 2; the shadow has an
// item of its own. Another property id, or a project without defaults, gives an empty pointer.
XPtr<CDataCached> CAuxLine::DefaultRecord(int32_t propertyId)
{
    XPtr<CDataCached> record;
    XPtr<CDataUnknown> hold;
    XDrawingDefaults* defaults = DrawingDefaults(hold);
    if (!defaults) {
        return record;
    }
    switch (propertyId) {
        case kAuxLinePropStartArrow:
            defaults->GetDefaultRecord(kAllDrawingKinds, kPropLineStyle, kDefaultStartArrow,
                                       record);
            break;
        case kAuxLinePropEndArrow:
            defaults->GetDefaultRecord(kAllDrawingKinds, kPropLineStyle, kDefaultEndArrow, record);
            break;
        case kAuxLinePropLine:
            defaults->GetDefaultRecord(kAllDrawingKinds, kPropLineStyle, kDefaultLine, record);
            break;
        case kAuxLinePropShadow:
            defaults->GetDefaultRecord(kAllDrawingKinds, kPropLineShadow, kDefaultShadow, record);
            break;
        default:
            break;
    }
    return record;
}

// Assigns the fields directly, so nothing is recorded or reported, unlike in SetFormatRecord. A
// default that is not found leaves its field empty, which the style getters and the writers allow
// for.
void CAuxLine::TakeDrawingDefaults()
{
    m_startArrow = DefaultRecord(kAuxLinePropStartArrow);
    m_endArrow = DefaultRecord(kAuxLinePropEndArrow);
    m_line = DefaultRecord(kAuxLinePropLine);
    m_shadow = DefaultRecord(kAuxLinePropShadow);
}

bool CAuxLine::Attach()
{
    // Declared first and so released last: the line stays alive until the structure record below
    // has finished.
    XPtr<CDataUnknown> pin(this);
    // An undo finds the records, displacements and flag still in the object, because unComplete
    // does not clear them.
    if (!IsReplayingUndo(this)) {
        TakeDrawingDefaults();
        m_displacements.clear();
        m_flag = 0;
    }
    CDataUnknown* chart = GetOwner();
    CDataUnknown* hierarchy = chart ? chart->GetOwner() : nullptr;
    XPtr<CDataUnknown> format;
    // Looked up during a replay too, since unComplete dropped the pointer. Without a format the
    // line still attaches, but its anchor fields are neither answered nor set.
    if (hierarchy) {
        hierarchy->FindObject(kTypeAuxFmt, GetId(), &format);
    }
    m_format.ResetObjectPtr();
    if (auto* typed = dynamic_cast<CAuxFmt*>(format.Get())) {
        m_format = format;
        typed->AddLine(this);
    }
    CStructureRecordOnExit record(this);
    return CDataHolded::Attach();
}

void CAuxLine::unComplete()
{
    if (!IsReplayingAny(this)) {
        // The label goes with its line.
        if (CDataFactory* factory = GetDataFactory()) {
            // Counted pointers are gathered before the first removal, so that the removals cannot
            // disturb the loop or free a drawing still to come. One that an earlier removal has
            // already detached is skipped.
            std::vector<XPtr<CDataUnknown>> drawings;
            for (XChDrawing* drawing : BoundDrawings()) {
                drawings.emplace_back(drawing->AsDataObject());
            }
            for (const XPtr<CDataUnknown>& drawing : drawings) {
                if (drawing && !drawing->IsDetached()) {
                    factory->RemoveObject(drawing.Get());
                }
            }
        }
    }
    // Runs during replays as well, because the format's plain pointer must not outlive the line's
    // stay. This is also what shortens the format's list while the format removes its lines.
    if (CAuxFmt* format = Format()) {
        format->RemoveLine(this);
    }
    m_format.ResetObjectPtr();
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

void CAuxLine::WriteReferences(XAction& action)
{
    // The casts give the list a single element type. Empty fields are skipped, so each object
    // reported is a real one.
    for (CDataUnknown* object :
         {m_format.Get(), static_cast<CDataUnknown*>(m_startArrow.Get()),
          static_cast<CDataUnknown*>(m_endArrow.Get()), static_cast<CDataUnknown*>(m_line.Get()),
          static_cast<CDataUnknown*>(m_shadow.Get())}) {
        if (object) {
            action.OnReference(object);
        }
    }
    CDataHolded::WriteReferences(action);
}

void CAuxLine::WriteProperties(XAction& action)
{
    // The format is not among the properties, as Attach finds it again by the line's id. The ids
    // sit in an array because OnProperty takes the address of each value.
    const int32_t ids[] = {IdOf(m_startArrow), IdOf(m_endArrow), IdOf(m_line), IdOf(m_shadow)};
    action.OnProperty(kAuxLinePropStartArrow, &ids[0], 0);
    action.OnProperty(kAuxLinePropEndArrow, &ids[1], 0);
    action.OnProperty(kAuxLinePropLine, &ids[2], 0);
    action.OnProperty(kAuxLinePropShadow, &ids[3], 0);
    action.OnProperty(kAuxLinePropFlag, &m_flag, 0);
    // The count travels as the extra argument, in the form SetPropertyById expects, and an empty
    // list is written with count 0.
    action.OnProperty(kAuxLinePropDisplacements, m_displacements.data(),
                      static_cast<int32_t>(m_displacements.size()));
    CDataHolded::WriteProperties(action);
}

}  // namespace ywx
