/*
 * Implements a chart drawing whose meaning depends on its kind: shape, line, picture, text, date
 * or comment share the same six style slots, one object pointer and a few value fields. Setters go
 * through SetPropertyById, which compares, records the change with the data factory, stores it and
 * notifies. SetKind is the pivot: it gives up the old kind's content and slots, then takes the
 * project's defaults for the new kind. Because slot ids, hosted objects and names are interpreted
 * through m_kind, the kind has to be set before them, and WriteProperties writes it first for that
 * reason. The free functions hold process-wide hooks for hosted-object makers and the rich-text
 * service.
 */
#include "entities/CDrawing.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/CDataCached.h"
#include "core/XChProject.h"
#include "core/XRefMapper.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/CDesignItem.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "definitions/XChDesignList.h"
#include "definitions/XDesignDefaults.h"
#include "entities/XChDrawingLegend.h"
#include "entities/XChDrawingTable.h"
#include "entities/XChSubChart.h"
#include "model/CChart.h"
#include "model/ModelSupport.h"
#include "styles/CBoxStyle.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/StylePropLists.h"
#include "styles/XPropT.h"
#include "text/CRichTextImpl.h"
#include "text/XRichText.h"

namespace ywx {

namespace {

// Flag word bit that, given with a change of the low byte, turns a drawing into a line label.
constexpr uint16_t kFlagMakesLabel = 0x4000;
// Only these bits can be changed through SetFlags; the upper byte of the stored word survives a
// change.
constexpr uint16_t kFlagLowByte = 0x00FF;
// Change flags a drawing reports.
constexpr uint32_t kChangedComment = 0x4000;
constexpr uint32_t kChangedExtraText = 0x8000;
// Versions at which the stored form of drawings changed.
constexpr int32_t kVersionLabelKind = 0x900F2;
// WriteProperties compares this one with a strict greater-than, so a reader of exactly this
// version gets no third text, while the other limits already count as the newer form when equal.
constexpr int32_t kVersionComments = 0x700F1;
constexpr int32_t kVersionRichFields = 0x601F2;
constexpr int32_t kVersionOneFieldCode = 0x600F2;
// Used when the action names no version. It lies above the other limits here, so such output takes
// the newest form throughout.
constexpr int32_t kVersionDefault = 0xB00F2;
// Rich-text field codes that older readers cannot expand themselves.
constexpr int32_t kFieldCodeDate = 15;
constexpr int32_t kFieldCodePage = 16;
// The project's picture that a new picture drawing shows.
constexpr int32_t kDefaultPictureId = 0;
// These three select a record inside one design item; a line, for instance, takes first, second
// and third of its line style item into slots A, B and C.
constexpr int32_t kDefaultsFirst = 0;
constexpr int32_t kDefaultsSecond = 1;
constexpr int32_t kDefaultsThird = 2;
// Field masks of the text records.
[[maybe_unused]] constexpr uint32_t kFontFields = 0x41;
[[maybe_unused]] constexpr uint32_t kTextFormatFields = 0x3BE;
constexpr int kBoundsCount = 4;
constexpr int kPairCount = 2;

// Indexed by slot number, so the order must match the kSlot constants. SetSlot goes the other way
// by arithmetic, which also needs the property ids to be evenly spaced.
constexpr int32_t kSlotProperties[CDrawing::kSlotCount] = {
    kDrawingPropSlotA, kDrawingPropSlotB, kDrawingPropSlotC,
    kDrawingPropSlotD, kDrawingPropSlotE, kDrawingPropSlotF,
};

// A null value reads as zero. The copy goes by the size of T, so the caller must pass a pointer to
// the very width the property uses: the kind is a 16-bit word, for example, while ids are 32-bit.
template <class T>
T Load(const void* value)
{
    T out{};
    if (value) {
        std::memcpy(&out, value, sizeof(out));
    }
    return out;
}

// A positive length takes exactly that many UTF-16 units; zero or less reads up to the terminating
// null. An empty QString therefore arrives with length 0 and still works, because utf16() gives a
// terminated string. Null gives an empty text.
QString TextOf(const void* value, int32_t length)
{
    const auto* text = static_cast<const char16_t*>(value);
    if (!text) {
        return QString();
    }
    return length > 0 ? QString::fromUtf16(text, length) : QString::fromUtf16(text);
}

// A range test, so it relies on the order of the kind values. The groups overlap: a line label is
// in both the box and the text group and so uses the six slots A to F, whereas a line uses A to D
// and a picture only F.
bool InBoxGroup(int32_t kind)
{
    return kind >= kDrawingShape && kind <= kDrawingLineLabel;
}
bool InLineGroup(int32_t kind)
{
    return kind == kDrawingLine;
}
bool InTextGroup(int32_t kind)
{
    return kind == kDrawingTextBox || kind == kDrawingRichTextBox || kind == kDrawingDateBox ||
           kind == kDrawingComment || kind == kDrawingLineLabel;
}
bool InPictureGroup(int32_t kind)
{
    return kind == kDrawingPicture;
}
bool InDateGroup(int32_t kind)
{
    return kind == kDrawingDateBox;
}

// A function-local static starts with null makers and is built on first use, so a maker can be
// installed from another file's static initialisation.
std::array<HostedMaker, 2>& HostedMakers()
{
    static std::array<HostedMaker, 2> makers{};
    return makers;
}

// Returns the pointer by reference so that SetDrawingRichText can replace it. Null means that the
// built-in service answers.
XRichText*& RichTextSlot()
{
    static XRichText* service = nullptr;
    return service;
}

// The design item of a drawing kind for a style kind in the project's drawing defaults.
CDesignItem* DefaultItem(CDataUnknown* object, int32_t drawingKind, int32_t styleKind,
                         XPtr<XObj>& hold)
{
    // Cleared first so that each early return leaves the caller with a null holder as well as a
    // null result.
    hold.ResetObjectPtr();
    CDataFactory* factory = object->GetDataFactory();
    CDataUnknown* project = factory ? factory->GetRootObject() : nullptr;
    XPtr<CDataUnknown> found;
    if (!project || !project->FindObject(kTypeDesignMap, kDrawingDefaultsId, &found)) {
        return nullptr;
    }
    auto* defaults = dynamic_cast<XDrawingDefaults*>(found.Get());
    XPtr<XObj> list;
    XPtr<XChDesignItem> item;
    XPtr<XChDesignList> typed;
    // The order of the chain matters: the list is fetched, then cast into typed, and only then
    // searched. A failure at any step means that there is no default.
    if (!defaults || !defaults->GetDesignList(drawingKind, list) ||
        !(typed = XPtr<XChDesignList>::Cast(list.Get())) ||
        !typed->FindItem(styleKind, item) || !item) {
        return nullptr;
    }
    // The result is a plain pointer kept alive by hold, since the local pointers end with this
    // function. The caller must not use the item after releasing hold.
    hold = XPtr<XObj>(item.Root());
    return dynamic_cast<CDesignItem*>(item.Get());
}

// Null when the project, its drawing defaults or the item is not found; the slot then simply stays
// empty. The record is wrapped in its own pointer while hold still keeps the item alive.
XPtr<CDataUnknown> DefaultRecord(CDataUnknown* object, int32_t drawingKind, int32_t styleKind,
                                 int index)
{
    XPtr<XObj> hold;
    CDesignItem* item = DefaultItem(object, drawingKind, styleKind, hold);
    return item ? XPtr<CDataUnknown>(item->Record(index).Get()) : XPtr<CDataUnknown>();
}

}  // namespace

XPtr<CDataUnknown> DrawingDefaultRecord(CDataUnknown* object, int32_t drawingKind,
                                        int32_t styleKind, int index)
{
    return object ? DefaultRecord(object, drawingKind, styleKind, index) : XPtr<CDataUnknown>();
}

// Hands back the previous maker so that a caller can put it back later. Null uninstalls, after
// which SetHosted does nothing for that kind. The index is the distance from kHostedLegend, so the
// two kinds must have neighbouring values to fit the array of two.
HostedMaker SetHostedMaker(EHostedKind kind, HostedMaker maker)
{
    if (kind != kHostedLegend && kind != kHostedTable) {
        return nullptr;
    }
    HostedMaker& slot = HostedMakers()[static_cast<size_t>(kind - kHostedLegend)];
    const HostedMaker old = slot;
    slot = maker;
    return old;
}

// The service is looked up on each call, so a replacement takes effect at once. It holds one text
// at a time and is shared by the drawings, so load the text anew before reading from it.
XRichText& DrawingRichText()
{
    static CRichTextImpl builtIn;
    XRichText* service = RichTextSlot();
    return service ? *service : builtIn;
}

// The service is kept as a plain pointer and is not owned: it must outlive its installation. Null
// returns to the built-in one, and the result is what was installed before, which may be null.
XRichText* SetDrawingRichText(XRichText* service)
{
    XRichText* old = RichTextSlot();
    RichTextSlot() = service;
    return old;
}

// ---- The answers of objects that are no full drawing ----

namespace {

// A zero mask marks no field as valid; the other fields keep whatever the caller had in them, so
// read the mask or the result before using them.
template <class T>
bool NoStyle(T& style)
{
    style.mask = 0;
    return false;
}

}  // namespace

bool XChDrawing::GetDrawingStyle(CDrawingStyle& style)
{
    return NoStyle(style);
}
bool XChDrawing::GetLineShadowStyle(CShadowStyle& style)
{
    return NoStyle(style);
}
bool XChDrawing::GetLineStyle(CLineStyle& style)
{
    return NoStyle(style);
}
bool XChDrawing::GetBoxShadowStyle(CShadowStyle& style)
{
    return NoStyle(style);
}
bool XChDrawing::GetBoxStyle(CBoxStyle& style)
{
    return NoStyle(style);
}
bool XChDrawing::GetStoredTextStyle(CTextStyle& style)
{
    return NoStyle(style);
}
bool XChDrawing::GetTextShadowStyle(CShadowStyle& style)
{
    return NoStyle(style);
}
bool XChDrawing::GetTextStyle(CTextStyle& style)
{
    return NoStyle(style);
}
bool XChDrawing::GetRichText(XVariant& out, int32_t /*option*/)
{
    out.Clear();
    return false;
}
bool XChDrawing::GetPlainText(XVariant& out, int32_t /*option*/)
{
    out.Clear();
    return false;
}
bool XChDrawing::GetPictureShadowStyle(CShadowStyle& style)
{
    return NoStyle(style);
}
bool XChDrawing::GetImageStyle(CQvImageStyle& style)
{
    return NoStyle(style);
}
bool XChDrawing::GetDateTimeStyle(CDateTimeStyle& style)
{
    return NoStyle(style);
}

// ---- Life ----

bool CDrawing::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CDrawing(owner, id));
    return true;
}

CDrawing::CDrawing(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

CDrawing::~CDrawing()
{
    // An anchor keeps plain pointers to its drawings; none may point here once it is gone.
    if (m_anchorList) {
        m_anchorList->RemoveDrawing(this);
    }
}

// A replayed attach skips the defaults and keeps the fields as they are. Otherwise the fields are
// assigned directly instead of through SetPropertyById, so filling in the defaults makes no change
// records or notifications of its own.
bool CDrawing::Attach()
{
    if (!IsReplayingAny(this)) {
        // A new drawing is a shape in the project's default place and look.
        XPropAuto<CPropT<CDrawingStyle, kPropDrawingStyle>> style(0);
        CDataFactory* factory = GetDataFactory();
        ApplyStyleDefaults(
            &style,
            factory ? dynamic_cast<XStyleDefaultsSource*>(factory->GetOwnerInterface()) : nullptr);
        m_kind = kDrawingShape;
        m_flags = 0;
        m_bounds = CDRect(style.left, style.top, style.right, style.bottom);
        // Slots A to C are those of the box group, which a shape belongs to. They match what
        // TakeDefaults picks for that group, so a change here belongs there too.
        m_slots[kSlotA] = DefaultRecord(this, kDrawingShape, kPropBoxShadow, kDefaultsFirst);
        m_slots[kSlotB] = DefaultRecord(this, kDrawingShape, kPropBoxStyle, kDefaultsFirst);
        m_slots[kSlotC] = DefaultRecord(this, kDrawingShape, kPropBoxStyle, kDefaultsSecond);
    }
    CStructureRecordOnExit record(this);
    if (IsRecordingSuspended(this)) {
        // A drawing read from a file starts free until the file's anchor arrives.
        const int32_t free = kTypeNone;
        SetPropertyById(kDrawingPropPosition, &free, 0);
    }
    if (!CDataHolded::Attach()) {
        return false;
    }
    // Reported only after the base class has accepted the drawing, so a failed attach announces no
    // comment.
    if (m_kind == kDrawingComment) {
        ywx::NotifyChanged(this, kChangedComment);
    }
    return true;
}

// During a replay the anchor, hosted object and labels are left alone and only the comment notice
// and the base call run. Otherwise the dependants are undone first, while the drawing is still
// attached and its factory can record the steps.
void CDrawing::unComplete()
{
    CDataFactory* factory = GetDataFactory();
    if (factory && !IsReplayingAny(this)) {
        // Moved last and unbound first, so that undo puts the drawing back where it stood.
        if (m_anchor) {
            if (CDataUnknown* chart = GetOwner()) {
                SChartDrawingMove move{this, nullptr};
                chart->SetPropertyById(kStructureBefore, &move, kTypeDrawing);
            }
            SetPropertyById(kDrawingPropUnbind, nullptr, 0);
        }
        // A legend or table belongs to this drawing and is removed with it. A picture sits in the
        // same pointer but is only referred to, so the type test keeps it in the project.
        if (m_object && (m_object->GetTypeCode() == kTypeDrawingLegend ||
                         m_object->GetTypeCode() == kTypeDrawingTable)) {
            factory->RemoveObject(m_object.Get());
        }
        // The labels of a line go with it. A label that will not go is let go of, so that the
        // loop ends.
        while (DrawingCount() != 0) {
            // Each round must shrink the count. If removing the label through the factory did not
            // take it off this line, the comparison below catches that and RemoveDrawing does it
            // directly.
            const size_t before = DrawingCount();
            XChDrawing* label = FirstDrawing();
            XPtr<CDataUnknown> hold(label->AsDataObject());
            if (hold) {
                factory->RemoveObject(hold.Get());
            }
            if (DrawingCount() == before) {
                RemoveDrawing(label);
            }
        }
    }
    if (m_kind == kDrawingComment) {
        ywx::NotifyChanged(this, kChangedComment);
    }
    // Holds a reference until the method returns, so that the base class may drop other references
    // without the object being destroyed under its own running code.
    XPtr<CDataUnknown> pin(this);
    CDataHolded::unComplete();
}

// The first child takes the single object pointer. While it is occupied, by a picture too, a
// further child is answered with true but not stored.
bool CDrawing::AttachChild(CDataUnknown* child)
{
    if (child && !m_object) {
        m_object = XPtr<CDataUnknown>(child);
    }
    return true;
}

void CDrawing::DetachChild(CDataUnknown* child)
{
    if (m_object && m_object.Get() == child) {
        // The pointer is moved to a local and the member emptied before Detach runs, so the child
        // stays alive through the call and this drawing no longer refers to it meanwhile.
        XPtr<CDataUnknown> hold = m_object;
        m_object.ResetObjectPtr();
        hold->Detach();
    }
}

// ---- Properties ----

int32_t CDrawing::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    CDataFactory* factory = GetDataFactory();
    // Most cases compare first and return without a record when nothing changes, so setting the
    // same value again adds no undo step. The value's layout depends on the id, and extra is used
    // only as the length of texts. Unknown ids are ignored.
    switch (propertyId) {
        case kDrawingPropKind:
            return SetKind(Load<int16_t>(value));
        case kDrawingPropFlags:
            return SetFlags(Load<uint16_t>(value));
        case kDrawingPropBounds:
            return value ? SetBoundsProperty(static_cast<const double*>(value)) : 0;
        case kDrawingPropText:
            return SetTextProperty(TextOf(value, extra));
        case kDrawingPropNumber: {
            const int32_t number = Load<int32_t>(value);
            if (number != m_number) {
                if (factory) {
                    factory->RecordValueChange(this, propertyId, &m_number, &number, 0, 0);
                }
                m_number = number;
                NotifyDrawingChanged();
            }
            return 0;
        }
        case kDrawingPropPicture: {
            XPtr<CDataUnknown> picture;
            FindObjectTyped(kTypePictureUrl, Load<int32_t>(value), picture);
            // Compared by identity, not by id, so two ids leading to the same object count as no
            // change.
            if (picture.Get() != m_object.Get()) {
                if (factory) {
                    factory->RecordReferenceChange(this, propertyId, m_object.Get(), picture.Get());
                }
                m_object = picture;
                NotifyDrawingChanged();
            }
            return 0;
        }
        case kDrawingPropSubChart:
        case kDrawingPropPosition:
        case kDrawingPropAuxLine:
        case kDrawingPropLine:
            return Rebind(propertyId, Load<int32_t>(value));
        case kDrawingPropUnbind:
            // Unbinding is a rebind to no target, so both directions share the one path in Rebind.
            return Rebind(propertyId, kTypeNone);
        case kDrawingPropSlotA:
        case kDrawingPropSlotB:
        case kDrawingPropSlotC:
        case kDrawingPropSlotD:
        case kDrawingPropSlotE:
        case kDrawingPropSlotF:
            return SetSlot(propertyId, Load<int32_t>(value));
        case kDrawingPropDateFormat: {
            const QString text = TextOf(value, extra);
            if (text != m_dateFormat) {
                if (factory) {
                    factory->RecordValueChange(this, propertyId, m_dateFormat.utf16(), text.utf16(),
                                               static_cast<int32_t>(m_dateFormat.size()),
                                               static_cast<int32_t>(text.size()));
                }
                m_dateFormat = text;
                NotifyDrawingChanged();
            }
            return 0;
        }
        case kDrawingPropSize: {
            if (!value) {
                return 0;
            }
            // Size and origin make no record here: SetSize and SetBounds record under these ids
            // themselves and write m_bounds directly. The top left corner stays: left 10 with a
            // new width of 50 gives right 60.
            const auto* size = static_cast<const double*>(value);
            if (!IsNearlyEqual(size[0], m_bounds.right - m_bounds.left) ||
                !IsNearlyEqual(size[1], m_bounds.bottom - m_bounds.top)) {
                m_bounds.right = m_bounds.left + size[0];
                m_bounds.bottom = m_bounds.top + size[1];
                NotifyDrawingChanged();
            }
            return 0;
        }
        case kDrawingPropOrigin: {
            if (!value) {
                return 0;
            }
            // The shift is measured from the old left and top, so the far edges must move first.
            // With left 10, right 30 and a new left of 25, right grows by 15 to 45 and then left
            // becomes 25, keeping the width of 20.
            const auto* origin = static_cast<const double*>(value);
            if (!IsNearlyEqual(origin[0], m_bounds.left) ||
                !IsNearlyEqual(origin[1], m_bounds.top)) {
                // The rectangle moves whole: a place recorded without a size (a move at the
                // same size) must give the old rectangle back on its own.
                m_bounds.right += origin[0] - m_bounds.left;
                m_bounds.bottom += origin[1] - m_bounds.top;
                m_bounds.left = origin[0];
                m_bounds.top = origin[1];
                NotifyDrawingChanged();
            }
            return 0;
        }
        case kDrawingPropHosted:
            SetHosted(Load<int16_t>(value));
            return 0;
        case kDrawingPropText1:
        case kDrawingPropText2:
        case kDrawingPropText3:
            return SetExtraTextProperty(propertyId, TextOf(value, extra));
        default:
            return 0;
    }
}

// Content goes first, then the slots of the groups being left, then the kind itself, and the
// defaults come last. Slots shared by both kinds stay: turning a shape into a line label keeps A
// to C and adds D to F. The content is different: text is emptied even between two text kinds.
int32_t CDrawing::SetKind(int32_t kind)
{
    if (kind == m_kind) {
        return 0;
    }
    const int32_t old = m_kind;
    // Must run while m_kind still names the old kind, because removing a hosted object or
    // recording old content makes sense only under that kind.
    GiveUpContent(old);
    CDataFactory* factory = GetDataFactory();
    // Records the old reference before emptying the slot; afterwards the pointer would be lost to
    // undo. SetSlot chooses the record type from m_kind, so a slot's id means something only under
    // the kind it was recorded for.
    const auto drop = [&](std::initializer_list<int> emptied) {
        for (int slot : emptied) {
            XPtr<CDataUnknown>& held = m_slots[static_cast<size_t>(slot)];
            if (factory) {
                factory->RecordReferenceBefore(this, kSlotProperties[slot], held.Get());
            }
            held.ResetObjectPtr();
        }
    };
    if (InBoxGroup(old) && !InBoxGroup(kind)) {
        drop({kSlotA, kSlotB, kSlotC});
    }
    // Slot D is left by lines and entered by text kinds, and both use it for a shadow. From line
    // to text box it is emptied here and filled again by TakeDefaults with the text shadow.
    if (InLineGroup(old) && !InLineGroup(kind)) {
        drop({kSlotA, kSlotB, kSlotC, kSlotD});
    }
    if (InTextGroup(old) && !InTextGroup(kind)) {
        drop({kSlotD, kSlotE, kSlotF});
    }
    if (InPictureGroup(old) && !InPictureGroup(kind)) {
        drop({kSlotF});
    }
    if (InDateGroup(old) && !InDateGroup(kind)) {
        if (factory) {
            factory->RecordValueBefore(this, kDrawingPropDateFormat, m_dateFormat.utf16(),
                                       static_cast<int32_t>(m_dateFormat.size()));
        }
        m_dateFormat.clear();
    }
    // The property travels as a 16-bit word, which is what SetPropertyById loads, so the record
    // must point to variables of that width and not to the 32-bit locals.
    const int16_t oldWord = static_cast<int16_t>(old);
    const int16_t newWord = static_cast<int16_t>(kind);
    if (factory) {
        factory->RecordValueChange(this, kDrawingPropKind, &oldWord, &newWord, 0, 0);
    }
    // From here on the drawing counts as the new kind. The default picture and default slots below
    // are assigned without records of their own, so setting the kind again derives them again from
    // the project.
    m_kind = newWord;
    if (kind == kDrawingPicture) {
        FindObjectTyped(kTypePictureUrl, kDefaultPictureId, m_object);
    }
    TakeDefaults(kind, old);
    NotifyDrawingChanged();
    if (old == kDrawingComment || kind == kDrawingComment) {
        ywx::NotifyChanged(this, kChangedComment);
    }
    return 0;
}

// Saves the one content field the old kind used, then empties text, number and object regardless
// of kind, so that the new kind starts without leftovers.
void CDrawing::GiveUpContent(int32_t oldKind)
{
    CDataFactory* factory = GetDataFactory();
    if (oldKind == kDrawingShape && m_object && factory) {
        // The local pointer keeps the legend or table alive during removal, in the course of which
        // DetachChild may empty m_object.
        XPtr<CDataUnknown> hosted = m_object;
        factory->RemoveObject(hosted.Get());
    } else if (oldKind == kDrawingDateBox && factory) {
        // A date box is also in the text group, so it must be tested before that group; otherwise
        // its unused text would be recorded and the number lost.
        factory->RecordValueBefore(this, kDrawingPropNumber, &m_number, 0);
    } else if (oldKind == kDrawingPicture && factory) {
        factory->RecordReferenceBefore(this, kDrawingPropPicture, m_object.Get());
    } else if (InTextGroup(oldKind) && factory) {
        factory->RecordValueBefore(this, kDrawingPropText, m_text.utf16(),
                                   static_cast<int32_t>(m_text.size()));
    }
    m_text.clear();
    m_number = 0;
    m_object.ResetObjectPtr();
}

// Fills only the groups that the new kind enters and the old one was not in, so styles set by the
// user survive a change within a group. Defaults are looked up under the new kind; a missing one
// leaves the slot null.
void CDrawing::TakeDefaults(int32_t kind, int32_t oldKind)
{
    const auto take = [&](int slot, int32_t styleKind, int index) {
        m_slots[static_cast<size_t>(slot)] = DefaultRecord(this, kind, styleKind, index);
    };
    if (InBoxGroup(kind) && !InBoxGroup(oldKind)) {
        take(kSlotA, kPropBoxShadow, kDefaultsFirst);
        take(kSlotB, kPropBoxStyle, kDefaultsFirst);
        take(kSlotC, kPropBoxStyle, kDefaultsSecond);
    }
    if (InLineGroup(kind) && !InLineGroup(oldKind)) {
        take(kSlotA, kPropLineStyle, kDefaultsFirst);
        take(kSlotB, kPropLineStyle, kDefaultsSecond);
        take(kSlotC, kPropLineStyle, kDefaultsThird);
        take(kSlotD, kPropLineShadow, kDefaultsFirst);
    }
    if (InTextGroup(kind) && !InTextGroup(oldKind)) {
        take(kSlotD, kPropTextShadow, kDefaultsFirst);
        take(kSlotE, kPropTextStyle, kDefaultsFirst);
        take(kSlotF, kPropTextStyle, kDefaultsSecond);
    }
    if (InPictureGroup(kind) && !InPictureGroup(oldKind)) {
        take(kSlotF, kPropImageStyle, kDefaultsFirst);
    }
    if (InDateGroup(kind) && !InDateGroup(oldKind)) {
        m_dateFormat.clear();
    }
}

// Takes only the low byte, and a word with an equal low byte is ignored whole, label bit included.
// With m_flags 0x0803, the value 0x4005 stores 0x0805 and then turns the drawing into a line
// label; 0x4003 does nothing. The label bit itself is not stored.
int32_t CDrawing::SetFlags(uint16_t value)
{
    if ((value & kFlagLowByte) == (m_flags & kFlagLowByte)) {
        return 0;
    }
    const uint16_t next = static_cast<uint16_t>((m_flags & ~kFlagLowByte) | (value & kFlagLowByte));
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kDrawingPropFlags, &m_flags, &next, 0, 0);
    }
    m_flags = next;
    NotifyDrawingChanged();
    if (value & kFlagMakesLabel) {
        const int16_t label = kDrawingLineLabel;
        SetPropertyById(kDrawingPropKind, &label, 0);
    }
    return 0;
}

// Needs four doubles in the order left, top, right, bottom. The comparison has a tolerance, so a
// rounding difference makes neither a record nor a notification.
int32_t CDrawing::SetBoundsProperty(const double* value)
{
    const CDRect next(value[0], value[1], value[2], value[3]);
    if (IsNearlyEqual(next.left, m_bounds.left) && IsNearlyEqual(next.top, m_bounds.top) &&
        IsNearlyEqual(next.right, m_bounds.right) && IsNearlyEqual(next.bottom, m_bounds.bottom)) {
        return 0;
    }
    const double old[kBoundsCount] = {m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom};
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kDrawingPropBounds, old, value, kBoundsCount,
                                   kBoundsCount);
    }
    m_bounds = next;
    NotifyDrawingChanged();
    return 0;
}

int32_t CDrawing::SetTextProperty(const QString& text)
{
    if (text != m_text) {
        if (CDataFactory* factory = GetDataFactory()) {
            factory->RecordValueChange(this, kDrawingPropText, m_text.utf16(), text.utf16(),
                                       static_cast<int32_t>(m_text.size()),
                                       static_cast<int32_t>(text.size()));
        }
        m_text = text;
        NotifyDrawingChanged();
        if (m_kind == kDrawingComment) {
            ywx::NotifyChanged(this, kChangedComment);
        }
    }
    // The font and text format follow the text even when it is set again unchanged.
    if (!text.isEmpty() && InTextGroup(m_kind)) {
        DeriveTextFormats();
    }
    return 0;
}

// Takes the font and format from the text itself: the text is loaded with the stored style, the
// format of its first character is read back, and what was read replaces the stored fields before
// InternText receives the merged style.
void CDrawing::DeriveTextFormats()
{
    XRichText& service = DrawingRichText();
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(CTextStyle::kAllFieldsMask);
    GetStoredTextStyle(style);
    service.SetFormattedText(style, m_text, nullptr);
    CTextStyle read(0);
    QString character;
    if (!service.GetCharAt(0, read, character)) {
        // With no first character to read, the text is loaded again and the format common to the
        // whole text is asked for instead. The mask is reset so that nothing from the failed read
        // counts.
        service.SetFormattedText(style, m_text, nullptr);
        read.mask = 0;
        service.GetCommonFormat(read);
    } else {
        // Alignment and word wrap are struck from the character's answer, so the stored values of
        // these two stay in force in the merge below.
        read.mask &= ~static_cast<uint32_t>(CTextStyle::kMaskAlign | CTextStyle::kMaskWordWrap);
        // Leaves the edit empty for the next user.
        CTextStyle rest(0);
        service.GetCharAt(static_cast<int>(m_text.size()) + 1, rest, character);
    }
    // Clearing the fields that were read makes room for them: the fresh values win, and fields the
    // text said nothing about keep their stored values.
    style.mask &= ~read.mask;
    style.FillFrom(read);
    InternText(style);
}

// The id alone does not name a record; the type comes from the slot and the current kind. The same
// id in slot A means an arrow format on a line but a shadow elsewhere, so the kind must be right
// before this runs.
int32_t CDrawing::SetSlot(int32_t propertyId, int32_t id)
{
    // Turns the property id back into a slot number: slot C lies two steps after slot A, so the
    // division gives 2. Callers pass only the six slot ids; nothing here checks the range.
    const int slot = (propertyId - kDrawingPropSlotA) / (kDrawingPropSlotB - kDrawingPropSlotA);
    int32_t typeCode = kTypeNone;
    const bool line = InLineGroup(m_kind);
    switch (slot) {
        case kSlotA:
            typeCode = line ? kTypeArrowFmt : kTypeShadow;
            break;
        case kSlotB:
            typeCode = line ? kTypeArrowFmt : kTypeBckFmt;
            break;
        case kSlotC:
            typeCode = line ? kTypeLineFmt : kTypeBoxFmt;
            break;
        case kSlotD:
            typeCode = kTypeShadow;
            break;
        case kSlotE:
            // Only text kinds use slot E. For the others no lookup is made, record stays null and
            // the slot ends up empty.
            typeCode = InTextGroup(m_kind) ? kTypeLogFont : kTypeNone;
            break;
        default:
            typeCode = InTextGroup(m_kind) ? kTypeTextFmt : kTypePictureFmt;
            break;
    }
    XPtr<CDataUnknown> record;
    if (typeCode != kTypeNone) {
        FindObjectTyped(typeCode, id, record);
    }
    XPtr<CDataUnknown>& held = m_slots[static_cast<size_t>(slot)];
    if (record.Get() == held.Get()) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, propertyId, held.Get(), record.Get());
    }
    held = record;
    NotifyDrawingChanged();
    return 0;
}

// Ids other than the first two select the third text. That one is reported as a comment change,
// the others as extra text, and none of them raises the general drawing notification.
int32_t CDrawing::SetExtraTextProperty(int32_t propertyId, const QString& text)
{
    QString& held = propertyId == kDrawingPropText1   ? m_text1
                    : propertyId == kDrawingPropText2 ? m_text2
                                                      : m_text3;
    if (text == held) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, propertyId, held.utf16(), text.utf16(),
                                   static_cast<int32_t>(held.size()),
                                   static_cast<int32_t>(text.size()));
    }
    held = text;
    ywx::NotifyChanged(this, propertyId == kDrawingPropText3 ? kChangedComment : kChangedExtraText);
    return 0;
}

// Works only on a shape and for the two known kinds. A missing maker or factory, or a maker that
// produces nothing, leaves the drawing unchanged and unannounced.
void CDrawing::SetHosted(int16_t kind)
{
    if (m_kind != kDrawingShape || (kind != kHostedLegend && kind != kHostedTable)) {
        return;
    }
    // Until the legend and the table install their makers a shape hosts nothing.
    const HostedMaker maker = HostedMakers()[static_cast<size_t>(kind - kHostedLegend)];
    CDataFactory* factory = GetDataFactory();
    XPtr<CDataUnknown> made;
    if (!maker || !factory || !maker(this, made) || !made) {
        return;
    }
    // m_object is not set here. The maker was given this drawing as owner, and AttachChild is the
    // place where a child is stored.
    factory->AddObject(made.Get());
    NotifyDrawingChanged();
}

// Indexes other than 1 and 2 give the third text. The reference points into the drawing and
// follows later changes.
const QString& CDrawing::ExtraText(int index) const
{
    return index == 1 ? m_text1 : (index == 2 ? m_text2 : m_text3);
}

// ---- The drawing interface ----

int32_t CDrawing::HasFlag11()
{
    constexpr int kFlag11Shift = 11;
    // Gives 0 or 1 from the upper byte, which SetFlags leaves alone: 0x0805 gives 1, 0x0005 gives
    // 0.
    return (m_flags >> kFlag11Shift) & 1;
}

// Unlike the size property, this records the change itself and sends no notification, so a caller
// that needs a redraw must see to it.
void CDrawing::SetSize(const CDPoint& size)
{
    const double old[kPairCount] = {m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top};
    if (IsNearlyEqual(old[0], size.x) && IsNearlyEqual(old[1], size.y)) {
        return;
    }
    const double next[kPairCount] = {size.x, size.y};
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kDrawingPropSize, old, next, kPairCount, kPairCount);
    }
    m_bounds.right = m_bounds.left + size.x;
    m_bounds.bottom = m_bounds.top + size.y;
}

// Makes up to two records, size and origin, each only when it really differs, so a plain move
// records just the origin. They can be taken back in either order. From 10..30 to 15..45,
// restoring width 20 gives 15..35 and then left 10 gives 10..30; origin first gives 10..40 and
// then 10..30.
void CDrawing::SetBounds(const CDRect& bounds)
{
    CDataFactory* factory = GetDataFactory();
    const double oldSize[kPairCount] = {m_bounds.right - m_bounds.left,
                                        m_bounds.bottom - m_bounds.top};
    const double newSize[kPairCount] = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    if (factory &&
        (!IsNearlyEqual(oldSize[0], newSize[0]) || !IsNearlyEqual(oldSize[1], newSize[1]))) {
        factory->RecordValueChange(this, kDrawingPropSize, oldSize, newSize, kPairCount,
                                   kPairCount);
    }
    const double oldOrigin[kPairCount] = {m_bounds.left, m_bounds.top};
    const double newOrigin[kPairCount] = {bounds.left, bounds.top};
    if (factory && (!IsNearlyEqual(oldOrigin[0], newOrigin[0]) ||
                    !IsNearlyEqual(oldOrigin[1], newOrigin[1]))) {
        factory->RecordValueChange(this, kDrawingPropOrigin, oldOrigin, newOrigin, kPairCount,
                                   kPairCount);
    }
    // Assigned even when neither part was recorded, so differences within the tolerance are still
    // taken over exactly.
    m_bounds = bounds;
}

bool CDrawing::SetExtraText3(const QString& text)
{
    CDoingScope doing(GetDataFactory());
    SetPropertyById(kDrawingPropText3, text.utf16(), static_cast<int32_t>(text.size()));
    return true;
}

bool CDrawing::GetPicture(XPtr<XObj>& out)
{
    out.ResetObjectPtr();
    if (m_kind != kDrawingPicture || !m_object) {
        return false;
    }
    out = XPtr<XObj>(m_object.Root());
    return true;
}

XChart* CDrawing::GetChart()
{
    // Climbs through the owners to the nearest chart, since the drawing need not be its direct
    // child. Null when no chart is above it; the result is not owned.
    for (CDataUnknown* p = GetOwner(); p; p = p->GetOwner()) {
        if (p->GetTypeCode() == kTypeChart) {
            return dynamic_cast<XChart*>(p);
        }
    }
    return nullptr;
}

XChDrawingTable* CDrawing::GetTable()
{
    // The hosted table answers through its own interface.
    return HasSpecialContentB() ? dynamic_cast<XChDrawingTable*>(m_object.Get()) : nullptr;
}

XChDrawingLegend* CDrawing::GetLegend()
{
    return HasSpecialContentA() ? dynamic_cast<XChDrawingLegend*>(m_object.Get()) : nullptr;
}

bool CDrawing::GetBoundDrawings(XPtr<XIterator>& out)
{
    GetDrawings(out);
    return true;
}

// Kinds outside the range from line to line label are ignored and the drawing keeps its kind; the
// id is returned either way.
int32_t CDrawing::SetUpForKind(int32_t drawingKind)
{
    if (drawingKind >= kDrawingLine && drawingKind <= kDrawingLineLabel) {
        const int16_t kind = static_cast<int16_t>(drawingKind);
        SetPropertyById(kDrawingPropKind, &kind, 0);
    }
    return GetId();
}

void CDrawing::RebindToBox()
{
    Unbind();
    Bind();
}

bool CDrawing::HasSpecialContentA()
{
    // The kind and type tests are needed because the same pointer also holds the picture of a
    // picture drawing.
    return m_kind == kDrawingShape && m_object && m_object->GetTypeCode() == kTypeDrawingLegend;
}

bool CDrawing::HasSpecialContentB()
{
    return m_kind == kDrawingShape && m_object && m_object->GetTypeCode() == kTypeDrawingTable;
}

// ---- Data object ----

bool CDrawing::GetName(XVariant& out)
{
    // The name is the drawing's main content, so its variant type follows the kind: a number, a
    // picture object or a text. Shapes and lines answer with an empty value and still return true.
    // The date box is tested before the text group that contains it.
    out.Clear();
    if (m_kind == kDrawingDateBox) {
        out.AssignInt(m_number);
    } else if (m_kind == kDrawingPicture) {
        if (m_object) {
            out.SetObject(m_object.Root());
        }
    } else if (InTextGroup(m_kind)) {
        out.SetString(m_text);
    }
    return true;
}

// The counterpart of GetName, passing through SetPropertyById so that the change is recorded. A
// value of the wrong type sets the error and stores the empty content, an empty text or 0. An
// empty value is accepted without error for texts and pictures, but not for a date box.
void CDrawing::SetName(const XVariant& value)
{
    constexpr int32_t kWrongValue = -2;
    switch (m_kind) {
        case kDrawingTextBox:
        case kDrawingRichTextBox:
        case kDrawingComment:
        case kDrawingLineLabel: {
            QString text;
            if (value.Kind() != kVarEmpty && !value.GetString(text)) {
                SetLastError(kWrongValue);
            }
            SetPropertyById(kDrawingPropText, text.utf16(), static_cast<int32_t>(text.size()));
            return;
        }
        case kDrawingDateBox: {
            int32_t number = 0;
            if (value.Kind() == kVarInt) {
                number = value.GetInt();
            } else {
                SetLastError(kWrongValue);
            }
            SetPropertyById(kDrawingPropNumber, &number, 0);
            return;
        }
        case kDrawingPicture: {
            int32_t id = 0;
            if (value.Kind() == kVarObject) {
                XPtr<CDataCached> picture =
                    XPtr<CDataCached>::Cast(value.GetObject() ? value.GetObject() : nullptr);
                // The id is resolved for this drawing's own factory. No picture becomes 0, the id
                // a new picture drawing starts with.
                id = picture ? IdInFactory(picture, this) : 0;
            } else if (value.Kind() != kVarEmpty) {
                SetLastError(kWrongValue);
            }
            SetPropertyById(kDrawingPropPicture, &id, 0);
            return;
        }
        default:
            return;
    }
}

// The id is not looked at, since a shape hosts at most one object and its type is enough to
// identify it. A picture is not found this way.
bool CDrawing::FindObject(int32_t typeCode, int32_t /*id*/, XPtr<CDataUnknown>& out)
{
    out.ResetObjectPtr();
    if (m_kind == kDrawingShape && m_object && m_object->GetTypeCode() == typeCode) {
        out = m_object;
    }
    return !out.IsNull();
}

void CDrawing::RemapReferences(XRefMapper& mapper)
{
    if (m_kind == kDrawingPicture && m_object) {
        m_object = mapper.MapObject(m_object.Get());
    }
    if (InTextGroup(m_kind)) {
        for (int slot : {kSlotE, kSlotF}) {
            XPtr<CDataUnknown>& held = m_slots[static_cast<size_t>(slot)];
            if (held) {
                held = mapper.MapObject(held.Get());
            }
        }
    }
}

void CDrawing::OnObjectDeleted(CDataUnknown* object)
{
    // Only a hosted legend is told about a deleted criterion; a table, or another type of deleted
    // object, needs no forwarding here.
    if (object && object->GetTypeCode() == kTypeCriteria && HasSpecialContentA()) {
        m_object->OnObjectDeleted(object);
    }
}

// Reports the picture and the filled slots, which live elsewhere in the project. A hosted legend
// or table is not a reference but a child, and WriteChildren passes it on.
void CDrawing::WriteReferences(XAction& action)
{
    if (m_kind == kDrawingPicture && m_object) {
        action.OnReference(m_object.Get());
    }
    for (const XPtr<CDataUnknown>& slot : m_slots) {
        if (slot) {
            action.OnReference(slot.Get());
        }
    }
    CDataHolded::WriteReferences(action);
}

int32_t CDrawing::TargetVersion(XAction& action) const
{
    const int32_t* version = action.GetFormatVersion();
    return version ? *version : kVersionDefault;
}

// The order serves reading through SetPropertyById: the kind comes first because SetHosted,
// SetSlot and SetTextProperty consult it, and the text follows the slots because setting it
// derives formats from the stored style.
void CDrawing::WriteProperties(XAction& action)
{
    const int32_t version = TargetVersion(action);
    // Readers before line labels see a rich-text box that the flag turns back into a label.
    const bool labelAsRichText = m_kind == kDrawingLineLabel && version < kVersionLabelKind;
    // For version 0x800F2 a label is written as a rich-text box and flags 0x0001 become 0x4001;
    // from 0x900F2 on, both go out unchanged. The object itself is not altered.
    const int16_t kind = labelAsRichText ? static_cast<int16_t>(kDrawingRichTextBox) : m_kind;
    action.OnProperty(kDrawingPropKind, &kind, 0);
    if (HasSpecialContentA() || HasSpecialContentB()) {
        const int16_t hosted = HasSpecialContentA() ? kHostedLegend : kHostedTable;
        action.OnProperty(kDrawingPropHosted, &hosted, 0);
    }
    const uint16_t flags =
        labelAsRichText ? static_cast<uint16_t>(m_flags | kFlagMakesLabel) : m_flags;
    action.OnProperty(kDrawingPropFlags, &flags, 0);
    const double bounds[kBoundsCount] = {m_bounds.left, m_bounds.top, m_bounds.right,
                                         m_bounds.bottom};
    action.OnProperty(kDrawingPropBounds, bounds, kBoundsCount);
    WriteAnchor(action, version);
    for (int slot = kSlotA; slot < kSlotCount; ++slot) {
        // Empty slots are left out altogether, so a missing property means that there is no
        // record.
        if (const XPtr<CDataUnknown>& held = m_slots[static_cast<size_t>(slot)]) {
            const int32_t id = held->GetId();
            action.OnProperty(kSlotProperties[slot], &id, 0);
        }
    }
    if (!m_dateFormat.isEmpty()) {
        action.OnProperty(kDrawingPropDateFormat, m_dateFormat.utf16(),
                          static_cast<int32_t>(m_dateFormat.size()));
    }
    if (m_kind == kDrawingDateBox) {
        action.OnProperty(kDrawingPropNumber, &m_number, 0);
    } else if (m_kind == kDrawingPicture) {
        // An absent picture is written as 0 instead of being left out, unlike an empty slot.
        const int32_t id = m_object ? m_object->GetId() : 0;
        action.OnProperty(kDrawingPropPicture, &id, 0);
    } else if (InTextGroup(m_kind)) {
        const QString text = TextForVersion(version);
        action.OnProperty(kDrawingPropText, text.utf16(), static_cast<int32_t>(text.size()));
    }
    for (const auto& [id, text] :
         {std::pair<int32_t, const QString*>{kDrawingPropText1, &m_text1},
          std::pair<int32_t, const QString*>{kDrawingPropText2, &m_text2}}) {
        if (!text->isEmpty()) {
            action.OnProperty(id, text->utf16(), static_cast<int32_t>(text->size()));
        }
    }
    // Written for comments even when empty, unlike the first two texts, but only above the limit:
    // version 0x700F1 itself does not get it.
    if (m_kind == kDrawingComment && version > kVersionComments) {
        action.OnProperty(kDrawingPropText3, m_text3.utf16(), static_cast<int32_t>(m_text3.size()));
    }
    CDataHolded::WriteProperties(action);
}

// Three cases for a rich-text box: below 0x600F2 both date and page codes are expanded, from there
// up to but not including 0x601F2 only the page code, and from 0x601F2 on the text goes out as
// stored. Other kinds and empty texts are never converted, and m_text stays untouched.
QString CDrawing::TextForVersion(int32_t version)
{
    if (m_kind != kDrawingRichTextBox || m_text.isEmpty() || version >= kVersionRichFields) {
        return m_text;
    }
    // Older readers cannot expand the date and page codes: they get the values of today.
    XRichText& service = DrawingRichText();
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(CTextStyle::kAllFieldsMask);
    GetStoredTextStyle(style);
    service.SetFormattedText(style, m_text, nullptr);
    auto* context = dynamic_cast<XChSubChart*>(FieldCodeSource());
    bool replaced = false;
    if (version < kVersionOneFieldCode) {
        replaced = service.ExpandFieldCode(kFieldCodeDate, context);
    }
    // The call stands left of the or on purpose: with replaced in front, a successful date
    // expansion would short-circuit it and leave the page codes unexpanded.
    replaced = service.ExpandFieldCode(kFieldCodePage, context) || replaced;
    CTextStyle read(0);
    QString rtf;
    service.GetRtf(read, rtf);
    // Without a replacement the stored text is returned, so a text with no field codes is not
    // rewritten merely by passing through the service.
    return replaced ? rtf : m_text;
}

void CDrawing::WriteChildren(XAction& action)
{
    if (HasSpecialContentA() || HasSpecialContentB()) {
        action.OnChild(m_object.Get());
    }
    CDataHolded::WriteChildren(action);
}

int32_t CDrawing::GetPropIds(const int32_t** kinds)
{
    // The list depends on the current kind, so it must be fetched again after SetKind.
    return GetDrawingPropIds(kinds, m_kind);
}

}  // namespace ywx
