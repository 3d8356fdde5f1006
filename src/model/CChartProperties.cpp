/*
 * Applies, records and writes the properties of a chart. Changes arrive at SetPropertyById as an
 * id with an untyped value and go to a setter, which compares with the present state, records old
 * and new with the data factory if there is one, stores the result and, where asked, notifies. In
 * the other direction, WriteProperties and WriteReferences hand the members to an action, and the
 * format version decides which ones. Both directions share m_splitValue, whose form follows
 * m_splitKind, so the kind has to be set before the value.
 */
#include <QByteArray>
#include <cstring>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "definitions/CExpressionOnDemand.h"
#include "definitions/XChConstant.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChDrawing.h"
#include "expressions/CExpression.h"
#include "expressions/IFieldDefHolder.h"
#include "model/CChart.h"
#include "model/ChartHelpers.h"
#include "model/ModelSupport.h"
#include "styles/CDrawingStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CSplitStyle.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Version words of the file formats that decide which properties a chart writes.
constexpr int32_t kVersion600 = 0x600F2;
// The words are compared as plain numbers, so a later format needs a larger one. A file at 0x710F2
// passes the tests for 600, 700 and 710 and fails the one for 800.
constexpr int32_t kVersion700 = 0x700F2;
constexpr int32_t kVersion710 = 0x710F2;
constexpr int32_t kVersion800 = 0x800F2;
constexpr int32_t kVersion900 = 0x900F2;

// The integer a split by integer starts with.
constexpr int32_t kDefaultSplitInteger = 2;
// Longest text a split text may take from a value without a length.
constexpr int32_t kMaxSplitTextLength = 1 << 20;
// Largest byte block a chart accepts for an expression or its opaque buffer.
constexpr int32_t kMaxChartBytes = 1 << 26;

// An action that names no version is treated as one that writes the current format.
int32_t VersionOf(XAction& action)
{
    const int32_t* version = action.GetFormatVersion();
    return version ? *version : kCurrentFormatVersion;
}

// An empty reference becomes kTypeNone, so its property can be written all the same.
int32_t IdOrNone(const XPtr<CDataUnknown>& object)
{
    return object ? object->GetId() : kTypeNone;
}

// Finds the field definitions and constants of a stored expression in the chart's project.
class CProjectFieldHolder final : public expression::IFieldDefHolder {
public:
    // The project is borrowed and may be null, in which case both lookups answer with an empty
    // pointer. The holder must not outlive it.
    explicit CProjectFieldHolder(XProject* project) : m_project(project) {}
    void GetFieldDef(int32_t id, XPtr<XChFieldDef>& out) override
    {
        out.ResetObjectPtr();
        if (m_project) {
            m_project->FindFieldDef(id, &out);
        }
    }
    void GetConstant(int32_t id, XPtr<XChConstant>& out) override
    {
        out.ResetObjectPtr();
        if (m_project) {
            m_project->FindConstant(id, &out);
        }
    }

private:
    XProject* m_project;
};

// Turns an expression into its byte form. A null, empty or oversized expression gives an empty
// array, so callers can compare two expressions by their bytes and treat a missing one like an
// empty one.
void ExpressionBytes(const CExpression* expression, QByteArray& out)
{
    out.clear();
    if (!expression || expression->IsEmpty()) {
        return;
    }
    const int32_t size = expression->GetBufferSize();
    if (size <= 0 || size > kMaxChartBytes) {
        return;
    }
    // The array is first sized by GetBufferSize, then cut to where the cursor stands after
    // writing. With 40 bytes announced and 36 written, 36 remain.
    out.resize(size);
    auto* cursor = reinterpret_cast<uint8_t*>(out.data());
    expression->WriteToBuffer(cursor);
    out.resize(static_cast<qsizetype>(cursor - reinterpret_cast<uint8_t*>(out.data())));
}

}  // namespace

void CChart::NotifySelf(uint32_t flags)
{
    NotifyChanged(this, flags);
}

// Reports a new look only in mode 2. In the other modes a changed font or field of the second text
// is stored without a notification.
void CChart::NotifySecondText()
{
    constexpr uint8_t kSecondTextOn = 2;
    if (m_secondTextMode == kSecondTextOn) {
        NotifySelf(kChartChangedLook);
    }
}

// The kind is checked first because m_splitValue also holds an object when the split is by field
// definition. The result is null for other kinds and also while no expression is set, since
// SetSplitKind starts with a null object. The pointer must not be used after m_splitValue is
// replaced.
CExpression* CChart::SplitExpression() const
{
    if (m_splitKind != CSplitStyle::kSplitByExpression) {
        return nullptr;
    }
    return dynamic_cast<CExpression*>(m_splitValue.GetObject());
}

void CChart::SplitExpressionBytes(QByteArray& out) const
{
    ExpressionBytes(SplitExpression(), out);
}

// Shared setter for members of plain data. The value must point to sizeof(T) bytes but needs no
// alignment, as it is copied with memcpy, and T must be a type that may be copied that way. Null
// or a byte-identical value records and notifies nothing. The result is 0 in every case, so a
// caller that must know of a change compares the member itself.
template <class T>
int32_t CChart::SetValue(int32_t propertyId, T& member, const void* value, uint32_t notify)
{
    if (!value) {
        return 0;
    }
    T next;
    std::memcpy(&next, value, sizeof(T));
    if (std::memcmp(&next, &member, sizeof(T)) == 0) {
        return 0;
    }
    // The record comes before the assignment because it reads the old value straight from the
    // member.
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, propertyId, &member, &next, 0, 0);
    }
    member = next;
    if (notify != 0) {
        NotifySelf(notify);
    }
    return 0;
}

// Resolves an id to an object and puts it in the given member. With recordAsReplay the change is
// filed under kChartPropReferenceReplay, which leads back through ReplayReference with an object
// instead of an id. SetPropertyById asks for this with exactly the five members that
// ReplayReference can handle.
int32_t CChart::SetReference(int32_t propertyId, int32_t id, int32_t typeCode, bool recordAsReplay,
                             XPtr<CDataUnknown>& member, uint32_t notify)
{
    XPtr<CDataUnknown> next;
    // For the reference group an id of 0 or less means none: the lookup is skipped, next stays
    // empty and the member is cleared. The other properties look up whatever id they get.
    const bool lookUp = propertyId == kChartPropRefGroup ? id > 0 : true;
    if (lookUp) {
        FindObjectTyped(typeCode, id, next);
    }
    if (next == member) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this,
                                       recordAsReplay ? kChartPropReferenceReplay : propertyId,
                                       member.Get(), next.Get());
    }
    // This applies only while recording is suspended. A profile set at other times is stored
    // without touching the other profiles.
    if (propertyId == kChartPropProfile && next && IsRecordingSuspended(this) &&
        IsExcludedFromCharts(next.Get())) {
        OnExcludedProfileRead();
    }
    member = next;
    if (notify != 0) {
        NotifySelf(notify);
    }
    return 0;
}

// Acts on the project's list of profiles, not just on the one that was read, by applying one style
// with the hidden bit cleared in a single command. Without a project or a style property nothing
// happens, and the caller still stores the profile.
void CChart::OnExcludedProfileRead()
{
    // A file gave the chart a profile that may not serve charts: the profiles are let serve
    // charts again.
    CProject* project = GetOwningProject(this);
    if (!project) {
        return;
    }
    XPtr<XProperty> style;
    auto* typed = CreateProperty(&style, kPropProfileStyle)
                      ? dynamic_cast<XPropT<CProfileStyle>*>(style.Get())
                      : nullptr;
    if (!typed) {
        return;
    }
    typed->SetMask(CProfileStyle::kMaskOption2);
    typed->profileOptions &= ~CProfileStyle::kOptionHidden;
    XPtr<XIterator> profiles;
    project->GetProfiles(&profiles);
    project->ExecuteCommand(XCommand::InitKind6WithObject(style.Root(), profiles.Root()));
}

// Changes the kind and resets m_splitValue to the starting form of the new one: 2 for an integer,
// a null object for a field definition or an expression, an empty string for text. A value set
// before the kind would be lost here. Passing the present kind keeps the value but still notifies.
int32_t CChart::SetSplitKind(int32_t kind)
{
    if (kind < CSplitStyle::kSplitNone || kind > CSplitStyle::kSplitByExpression) {
        // A kind that no file writes would leave the value without a form.
        kind = CSplitStyle::kSplitNone;
    }
    if (kind != m_splitKind) {
        CDataFactory* factory = GetDataFactory();
        if (factory) {
            // The old value is recorded now because the reset below destroys it. Going from the
            // integer 5 to text, the factory first gets 5 as the earlier value of
            // kChartPropSplitInt and then the change of kind. The new starting value is not
            // recorded, as it follows from the kind.
            switch (m_splitKind) {
                case CSplitStyle::kSplitByInteger: {
                    const int32_t old = m_splitValue.GetInt();
                    factory->RecordValueBefore(this, kChartPropSplitInt, &old, 0);
                    break;
                }
                case CSplitStyle::kSplitByFieldDef: {
                    XObj* old = m_splitValue.GetObject();
                    factory->RecordReferenceBefore(this, kChartPropSplitFieldDef,
                                                   old ? old->AsDataObject() : nullptr);
                    break;
                }
                case CSplitStyle::kSplitByText: {
                    const QString old =
                        m_splitValue.Kind() == kVarText ? m_splitValue.Text() : QString();
                    factory->RecordValueBefore(this, kChartPropSplitText, old.utf16(),
                                               static_cast<int32_t>(old.size()));
                    break;
                }
                case CSplitStyle::kSplitByExpression: {
                    QByteArray old;
                    SplitExpressionBytes(old);
                    factory->RecordValueBefore(this, kChartPropSplitExpression, old.constData(),
                                               static_cast<int32_t>(old.size()));
                    break;
                }
                default:
                    break;
            }
            factory->RecordValueChange(this, kChartPropSplitKind, &m_splitKind, &kind, 0, 0);
        }
        m_splitKind = kind;
        switch (kind) {
            case CSplitStyle::kSplitByInteger:
                m_splitValue = XVariant::InitInt(kDefaultSplitInteger);
                break;
            case CSplitStyle::kSplitByFieldDef:
            case CSplitStyle::kSplitByExpression:
                m_splitValue = XVariant::InitObject(nullptr);
                break;
            case CSplitStyle::kSplitByText:
                m_splitValue = XVariant::InitString(QString());
                break;
            default:
                m_splitValue.Clear();
                break;
        }
    }
    NotifySelf(kChartChangedSplit);
    return 0;
}

// Replaces the expression with one parsed from its byte form. Null, a length outside 0 to
// 67108864, a failed parse and an empty result all end as no expression, so unreadable bytes
// remove the present expression instead of keeping it. The kind is left as it is.
int32_t CChart::SetSplitExpression(const void* value, int32_t length)
{
    if (!value || length < 0 || length > kMaxChartBytes) {
        length = 0;
    }
    XPtr<CExpression> parsed;
    if (length > 0) {
        // Parsing needs the holder to turn ids of fields and constants into objects of this
        // chart's project.
        CProjectFieldHolder holder(ProjectOf(this));
        const auto* cursor = static_cast<const uint8_t*>(value);
        uint8_t ok = 1;
        CExpression::ReadFromBuffer(parsed, cursor, cursor + length, &holder, &ok);
        if (!ok || (parsed && parsed->IsEmpty())) {
            parsed.ResetObjectPtr();
        }
    }
    // The two sides are compared as bytes because parsing makes a new object, so comparing
    // pointers would report a change even for an equal expression. The same arrays then serve as
    // old and new state in the record.
    QByteArray newBytes;
    ExpressionBytes(parsed.Get(), newBytes);
    QByteArray oldBytes;
    SplitExpressionBytes(oldBytes);
    if (newBytes == oldBytes) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kChartPropSplitExpression, oldBytes.constData(),
                                   newBytes.constData(), static_cast<int32_t>(oldBytes.size()),
                                   static_cast<int32_t>(newBytes.size()));
    }
    m_splitValue = XVariant::InitObject(parsed.Get());
    NotifySelf(kChartChangedSplit);
    return 0;
}

// Stores a block of bytes without reading anything into it. Null or a length out of range counts
// as empty, and empty is kept as a cleared value, so there is one form for having no bytes. A
// change is recorded, but nobody is notified.
int32_t CChart::SetBuffer577(const void* value, int32_t length)
{
    if (!value || length < 0 || length > kMaxChartBytes) {
        length = 0;
    }
    const QByteArray old = m_buffer577.Kind() == kVarBytes ? m_buffer577.Bytes() : QByteArray();
    const QByteArray next =
        length > 0 ? QByteArray(static_cast<const char*>(value), length) : QByteArray();
    if (old == next) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kChartPropBuffer577, old.constData(), next.constData(),
                                   static_cast<int32_t>(old.size()),
                                   static_cast<int32_t>(next.size()));
    }
    if (next.isEmpty()) {
        m_buffer577.Clear();
    } else {
        m_buffer577 = XVariant::InitBytes(static_cast<int32_t>(next.size()), next.constData());
    }
    return 0;
}

// Takes an object where the other properties take an id, and goes back through SetPropertyById
// with the object's id, so the change is compared, recorded and notified like a direct one. The
// member is chosen by the type code because a null object could not tell which one to clear. Other
// type codes are ignored.
int32_t CChart::ReplayReference(const void* value, int32_t typeCode)
{
    CDataUnknown* object = static_cast<CDataUnknown*>(const_cast<void*>(value));
    int32_t id = object ? object->GetId() : kTypeNone;
    switch (typeCode) {
        case kTypeRefGroup:
            // A missing group has to be passed as 0, which SetReference takes as none.
            id = object ? object->GetId() : 0;
            return SetPropertyById(kChartPropRefGroup, &id, 0);
        case kTypeProfile:
            return SetPropertyById(kChartPropProfile, &id, 0);
        case kTypeReport:
            return SetPropertyById(kChartPropReport, &id, 0);
        case kTypeIndex:
            return SetPropertyById(kChartPropIndex, &id, 0);
        case kTypeSummary:
            return SetPropertyById(kChartPropSummary, &id, 0);
        default:
            return 0;
    }
}

// Passes a structure link on to the level designs, the sub charts and the spares. The targets are
// gathered in a list of their own first, so the calls do not run inside a loop over m_levelDesigns
// or m_subChartsById, which a target might change.
void CChart::ForwardMembership(const void* value, int32_t extra)
{
    std::vector<XPtr<CDataUnknown>> targets;
    for (const auto& [level, design] : m_levelDesigns) {
        targets.emplace_back(design);
    }
    for (const auto& [id, subChart] : m_subChartsById) {
        targets.emplace_back(subChart);
    }
    // A damaged file may leave either spare missing; only those present are told.
    for (const XPtr<CDataUnknown>& spare : {m_spareSubChart1, m_spareSubChart2}) {
        if (spare) {
            targets.push_back(spare);
        }
    }
    for (const XPtr<CDataUnknown>& target : targets) {
        target->SetProperty(kStructureLink, value, extra);
    }
}

// Reorders a drawing within its own list: the anchored one if it is bound to a box, otherwise the
// free one. Moving between the lists is left to SwitchDrawingList. A null move, a null drawing or
// a move the list turns down is neither recorded nor notified.
int32_t CChart::MoveDrawing(int32_t code, const void* value)
{
    const auto* move = static_cast<const SChartDrawingMove*>(value);
    if (!move || !move->drawing) {
        return 0;
    }
    XPtr<CDataUnknown> drawing(move->drawing);
    XPtr<XChDrawing> typed = XPtr<XChDrawing>::Cast(static_cast<XObj*>(drawing.Get()));
    const bool anchored = typed && typed->IsBoundToBox();
    CIdIndexedList& list = anchored ? m_anchoredDrawings : m_freeDrawings;
    // The recorded neighbour is the former successor of a move before, the former predecessor
    // of a move after.
    XPtr<CDataUnknown> neighbour;
    const bool moved = code == kStructureBefore
                           ? list.MoveBefore(drawing.Get(), move->place, &neighbour)
                           : list.MoveAfter(drawing.Get(), move->place, &neighbour);
    if (!moved) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // The record is filed on the drawing, not on the chart, and takes the new place ahead of
        // the former neighbour.
        factory->RecordReferenceChangeNewFirst(drawing.Get(), code, move->place, neighbour.Get());
    }
    // An anchored drawing is renewed through its binding to the box, so the chart sends its own
    // notification only for free drawings.
    if (anchored) {
        typed->RebindToBox();
    } else {
        NotifySelf(kChartChangedFreeDrawings);
    }
    return 0;
}

// The flag names the state the drawing is going to: true takes it from the free list to the
// anchored one, false the other way. Nothing is recorded or notified here.
bool CChart::SwitchDrawingList(CDataUnknown* drawing, bool bound)
{
    CIdIndexedList& from = bound ? m_freeDrawings : m_anchoredDrawings;
    CIdIndexedList& to = bound ? m_anchoredDrawings : m_freeDrawings;
    return from.TransferTo(to, drawing);
}

// Single entry for changes by property id. What value points to depends on the id, and so does
// extra: it is a length for text, expressions and the buffer, and a type code for replayed
// references and moves. The plain value and reference cases do not look at it.
int32_t CChart::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Null reads as 0, which for the reference group means none. Copying the bytes spares the
    // caller from having to align the value.
    const auto intValue = [value]() {
        int32_t v = 0;
        if (value) {
            std::memcpy(&v, value, sizeof(v));
        }
        return v;
    };
    switch (propertyId) {
        case kChartPropRefGroup:
            return SetReference(propertyId, intValue(), kTypeRefGroup, true, m_refGroup,
                                kChartChangedRefGroup);
        case kChartPropProfile:
            return SetReference(propertyId, intValue(), kTypeProfile, true, m_profile,
                                kChartChangedSplit);
        case kChartPropReport:
            return SetReference(propertyId, intValue(), kTypeReport, true, m_report,
                                kChartChangedSplit);
        case kChartPropIndex:
            return SetReference(propertyId, intValue(), kTypeIndex, true, m_index,
                                kChartChangedSplit);
        case kChartPropSummary:
            return SetReference(propertyId, intValue(), kTypeSummary, true, m_summary,
                                kChartChangedSplit);
        // No notification is sent here. The caller gets kChartChangedFlags as the result instead,
        // and only after a real change, which is found by comparing with the old flags because
        // SetValue returns 0 either way.
        case kChartPropFlags: {
            const int32_t old = m_flags;
            SetValue(propertyId, m_flags, value, 0);
            return old != m_flags ? static_cast<int32_t>(kChartChangedFlags) : 0;
        }
        case kChartPropValue116:
            return SetValue(propertyId, m_value116, value, kChartChangedLook);
        case kChartPropValue132:
            return SetValue(propertyId, m_value132, value, kChartChangedLook);
        case kChartPropValue212:
            return SetValue(propertyId, m_value212, value, kChartChangedLook);
        case kChartPropBackground:
            return SetValue(propertyId, m_background, value, kChartChangedLook);
        case kChartPropRingHead:
        case kChartPropRingLink:
        case kChartPropRingStart:
        case kChartPropRingMember:
        case kChartPropRingEnd:
            return SetRingProperty(propertyId, value);
        case kChartPropSplitKind:
            return SetSplitKind(intValue());
        case kChartPropSplitExpression:
            return SetSplitExpression(value, extra);
        case kChartPropSplitText: {
            const auto* text = static_cast<const char16_t*>(value);
            int32_t length = extra;
            // A length of 0 or less means that the text runs to its terminator, so "abc" with 0
            // gives 3. The search stops after 1048576 characters. An empty text is recorded with
            // length 0 and comes out of this search as empty again.
            if (text && length <= 0) {
                length = 0;
                while (length < kMaxSplitTextLength && text[length] != 0) {
                    ++length;
                }
            }
            const QString next = text ? QString::fromUtf16(text, length) : QString();
            if (m_splitValue.Kind() == kVarText && m_splitValue.Text() == next) {
                return 0;
            }
            const QString old = m_splitValue.Kind() == kVarText ? m_splitValue.Text() : QString();
            if (CDataFactory* factory = GetDataFactory()) {
                factory->RecordValueChange(this, propertyId, old.utf16(), next.utf16(),
                                           static_cast<int32_t>(old.size()),
                                           static_cast<int32_t>(next.size()));
            }
            m_splitValue = XVariant::InitString(next);
            NotifySelf(kChartChangedSplit);
            return 0;
        }
        case kChartPropSplitInt: {
            const int32_t next = intValue();
            // The form is tested as well as the number, because a value that holds no integer yet
            // must become one even if GetInt happens to give the same number.
            if (m_splitValue.Kind() == kVarInt && m_splitValue.GetInt() == next) {
                return 0;
            }
            const int32_t old = m_splitValue.GetInt();
            if (CDataFactory* factory = GetDataFactory()) {
                factory->RecordValueChange(this, propertyId, &old, &next, 0, 0);
            }
            m_splitValue = XVariant::InitInt(next);
            NotifySelf(kChartChangedSplit);
            return 0;
        }
        case kChartPropSplitFieldDef: {
            XPtr<CDataUnknown> next;
            FindObjectTyped(kTypeFieldDef, intValue(), next);
            XObj* held = m_splitValue.GetObject();
            CDataUnknown* old = held ? held->AsDataObject() : nullptr;
            // Without the test of the form, a missing field definition would equal a missing old
            // one, and a value of another form would stay in place.
            if (m_splitValue.Kind() == kVarObject && old == next.Get()) {
                return 0;
            }
            if (CDataFactory* factory = GetDataFactory()) {
                factory->RecordReferenceChange(this, propertyId, old, next.Get());
            }
            m_splitValue = XVariant::InitObject(next.Root());
            NotifySelf(kChartChangedSplit);
            return 0;
        }
        case kChartPropSplitField:
            return SetReference(propertyId, intValue(), kTypeFieldDef, false, m_splitField,
                                kChartChangedSplit);
        case kChartPropSplitOption:
            return SetValue(propertyId, m_splitInt, value, kChartChangedSplit);
        case kChartPropValue288:
            return SetValue(propertyId, m_value288, value, kChartChangedLook);
        case kChartPropFlags304:
            return SetValue(propertyId, m_flags304, value, kChartChangedLook);
        case kChartPropTextFont:
            return SetReference(propertyId, intValue(), kTypeLogFont, false, m_textFont,
                                kChartChangedLook);
        case kChartPropTextFormat:
            return SetReference(propertyId, intValue(), kTypeTextFmt, false, m_textFormat,
                                kChartChangedLook);
        case kChartPropSecondTextMode: {
            constexpr uint8_t kSecondTextOn = 2;
            if (!value) {
                return 0;
            }
            const uint8_t next = *static_cast<const uint8_t*>(value);
            if (next == m_secondTextMode) {
                return 0;
            }
            if (CDataFactory* factory = GetDataFactory()) {
                factory->RecordValueChange(this, propertyId, &m_secondTextMode, &next, 0, 0);
            }
            // Equal modes were ruled out above, so at most one of the two notifications goes out.
            // From 2 to 0 it is sent while the old mode still stands, from 0 to 2 after the new
            // one is stored, and from 0 to 1 there is none.
            if (m_secondTextMode == kSecondTextOn) {
                NotifySelf(kChartChangedLook);
            }
            m_secondTextMode = next;
            if (m_secondTextMode == kSecondTextOn) {
                NotifySelf(kChartChangedLook);
            }
            return 0;
        }
        case kChartPropSecondTextFont:
        case kChartPropSecondTextFormat:
        case kChartPropSecondTextField1:
        case kChartPropSecondTextField2:
        case kChartPropSecondTextShadow: {
            struct SEntry {
                int32_t typeCode;
                XPtr<CDataUnknown>* member;
            };
            // The five properties differ only in type code and member, so they are paired here and
            // share the code below. The last branch stands for the shadow, the one label left
            // over; a further label would need a branch of its own.
            const SEntry entry = propertyId == kChartPropSecondTextFont
                                     ? SEntry{kTypeLogFont, &m_secondTextFont}
                                 : propertyId == kChartPropSecondTextFormat
                                     ? SEntry{kTypeTextFmt, &m_secondTextFormat}
                                 : propertyId == kChartPropSecondTextField1
                                     ? SEntry{kTypeFieldDef, &m_secondTextField1}
                                 : propertyId == kChartPropSecondTextField2
                                     ? SEntry{kTypeFieldDef, &m_secondTextField2}
                                     : SEntry{kTypeShadow, &m_secondTextShadow};
            // The old reference is held for comparison because SetReference does not tell whether
            // it changed anything. It gets no notify flags, so that NotifySecondText can decide by
            // the mode.
            const XPtr<CDataUnknown> before = *entry.member;
            SetReference(propertyId, intValue(), entry.typeCode, false, *entry.member, 0);
            if (before != *entry.member) {
                NotifySecondText();
            }
            return 0;
        }
        case kChartPropValue450:
            return SetValue(propertyId, m_value450, value, kChartChangedLook);
        case kChartPropValue466:
            return SetValue(propertyId, m_value466, value, kChartChangedLook);
        case kChartPropFlags480:
            return SetValue(propertyId, m_flags480, value, kChartChangedEmptyBoxes);
        case kChartPropFlags496:
            return SetValue(propertyId, m_flags496, value, kChartChangedLook);
        case kChartPropValue520:
            return SetValue(propertyId, m_value520, value, kChartChangedLook);
        // A change is recorded, but with no notify flags nobody is told.
        case kChartPropValue530:
            return SetValue(propertyId, m_value530, value, 0);
        case kChartPropFlag560:
            return SetValue(propertyId, m_flag560, value, kChartChangedLook);
        case kChartPropBuffer577:
            return SetBuffer577(value, extra);
        case kChartPropReferenceReplay:
            return ReplayReference(value, extra);
        case kStructureLink:
            ForwardMembership(value, extra);
            return 0;
        // Here extra is the type code of the thing moved, and types other than drawings are
        // ignored.
        case kStructureBefore:
        case kStructureAfter:
            return extra == kTypeDrawing ? MoveDrawing(propertyId, value) : 0;
        // The base class answers with change flags instead of notifying for the chart, so they are
        // sent from here and the caller gets 0.
        default: {
            const int32_t flags = CDataTNamed::SetPropertyById(propertyId, value, extra);
            if (flags != 0) {
                NotifySelf(static_cast<uint32_t>(flags));
            }
            return 0;
        }
    }
}

// Gives the profile id that suits the format. For a file at 0x600F2 a profile of kind 3 gives way
// to the first one in the project that is attached, of another kind and not excluded from charts.
// If there is none, or no project, the result is kTypeNone. The chart's own m_profile stays as it
// is.
int32_t CChart::ProfileIdForWrite(int32_t version)
{
    if (!m_profile) {
        return kTypeNone;
    }
    if (version >= kVersion700 || !IsProfileKind3(m_profile.Get())) {
        return m_profile->GetId();
    }
    // Older versions know no profile of kind 3: the first profile they can show stands in.
    auto* project = ProjectOf(this);
    if (!project) {
        return kTypeNone;
    }
    XPtr<XIterator> profiles;
    project->GetProfiles(&profiles);
    XPtr<XObj> next;
    while (profiles && profiles->Next(next)) {
        CDataUnknown* profile = next ? next->AsDataObject() : nullptr;
        next.ResetObjectPtr();
        if (profile && !profile->IsNotAttached() && !IsProfileKind3(profile) &&
            !IsExcludedFromCharts(profile)) {
            return profile->GetId();
        }
    }
    return kTypeNone;
}

// Below version 700 the project decides whether the group fits the old format. Both write methods
// ask here, so the id and the reference go out under the same condition. True also guarantees that
// m_refGroup is set, and WriteProperties relies on this when it reads the id.
bool CChart::RefGroupWritable(int32_t version)
{
    if (!m_refGroup) {
        return false;
    }
    if (version >= kVersion700) {
        return true;
    }
    CProject* project = GetOwningProject(this);
    return project && project->IsRefGroupOldFormat(m_refGroup.Get());
}

// Hands the properties to the action in blocks, each behind the lowest version that receives it,
// while the first block and the rings go to every version. A property added here needs the right
// version test and a case in SetPropertyById that takes the same type of value.
void CChart::WriteProperties(XAction& action)
{
    const int32_t version = VersionOf(action);
    const int32_t index = IdOrNone(m_index);
    const int32_t report = IdOrNone(m_report);
    action.OnProperty(kChartPropIndex, &index, 1);
    action.OnProperty(kChartPropReport, &report, 1);
    const int32_t profile = ProfileIdForWrite(version);
    action.OnProperty(kChartPropProfile, &profile, 1);
    const int32_t group = RefGroupWritable(version) ? m_refGroup->GetId() : kTypeNone;
    action.OnProperty(kChartPropRefGroup, &group, 1);
    action.OnProperty(kChartPropFlags, &m_flags, 1);
    action.OnProperty(kChartPropValue116, &m_value116, 1);
    action.OnProperty(kChartPropValue132, &m_value132, 1);

    if (version >= kVersion600) {
        action.OnProperty(kChartPropValue212, &m_value212, 1);
        action.OnProperty(kChartPropBackground, &m_background, 1);
        // The kind goes out ahead of the value because SetSplitKind resets the value, so applying
        // them in the other order would lose it. After it comes only the value property that
        // matches the kind, or none if there is no split.
        action.OnProperty(kChartPropSplitKind, &m_splitKind, 1);
        switch (m_splitKind) {
            case CSplitStyle::kSplitByInteger: {
                const int32_t integer = m_splitValue.GetInt();
                action.OnProperty(kChartPropSplitInt, &integer, 1);
                break;
            }
            case CSplitStyle::kSplitByFieldDef: {
                XObj* held = m_splitValue.GetObject();
                CDataUnknown* field = held ? held->AsDataObject() : nullptr;
                const int32_t id = field ? field->GetId() : kTypeNone;
                action.OnProperty(kChartPropSplitFieldDef, &id, 1);
                break;
            }
            case CSplitStyle::kSplitByText: {
                const QString text =
                    m_splitValue.Kind() == kVarText ? m_splitValue.Text() : QString();
                action.OnProperty(kChartPropSplitText, text.utf16(),
                                  static_cast<int32_t>(text.size()));
                break;
            }
            case CSplitStyle::kSplitByExpression: {
                CExpression* split = SplitExpression();
                // A null and an empty expression are both passed on as an empty pointer, and the
                // property is announced in either case.
                CExpressionOnDemand onDemand(
                    split && !split->IsEmpty() ? XPtr<CExpression>(split) : XPtr<CExpression>(),
                    kChartPropSplitExpression);
                action.OnPropertyOnDemand(onDemand);
                break;
            }
            default:
                break;
        }
        const int32_t splitField = IdOrNone(m_splitField);
        action.OnProperty(kChartPropSplitField, &splitField, 1);
        action.OnProperty(kChartPropSplitOption, &m_splitInt, 1);
    }

    // Each ring once: its head, every further member in ring order, then the end mark.
    std::unordered_set<XChPosition*> written;
    // The set of written positions is what keeps a ring from being written again for each of its
    // further members.
    for (XChPosition* member : m_rings.Members()) {
        if (written.count(member) != 0) {
            continue;
        }
        XChPosition* head = nullptr;
        XChPosition* p = member;
        // Goes round the ring from this member until it meets the head, and gives up at a missing
        // successor or back at the start.
        do {
            if ((PositionState(p) & kPosStateRingHead) != 0) {
                head = p;
                break;
            }
            p = m_rings.Next(p);
        } while (p && p != member);
        // A ring without a marked head starts at the member met first. For A, B, C in ring order
        // with B as head, the output is start B, member C, member A, end.
        head = head ? head : member;
        const int32_t headId = PositionId(head);
        action.OnProperty(kChartPropRingStart, &headId, 1);
        written.insert(head);
        // The walk also stops at a position written before, so none goes out twice, even if the
        // links do not lead back to the head.
        for (XChPosition* p = m_rings.Next(head); p && p != head && written.count(p) == 0;
             p = m_rings.Next(p)) {
            const int32_t id = PositionId(p);
            action.OnProperty(kChartPropRingMember, &id, 1);
            written.insert(p);
        }
        action.OnProperty(kChartPropRingEnd, nullptr, 0);
    }

    if (version >= kVersion700) {
        action.OnProperty(kChartPropValue288, &m_value288, 1);
        action.OnProperty(kChartPropFlags304, &m_flags304, 1);
        const int32_t font = IdOrNone(m_textFont);
        const int32_t format = IdOrNone(m_textFormat);
        action.OnProperty(kChartPropTextFont, &font, 1);
        action.OnProperty(kChartPropTextFormat, &format, 1);
        action.OnProperty(kChartPropSecondTextMode, &m_secondTextMode, 1);
        const int32_t secondFont = IdOrNone(m_secondTextFont);
        const int32_t secondFormat = IdOrNone(m_secondTextFormat);
        const int32_t shadow = IdOrNone(m_secondTextShadow);
        const int32_t field1 = IdOrNone(m_secondTextField1);
        const int32_t field2 = IdOrNone(m_secondTextField2);
        action.OnProperty(kChartPropSecondTextFont, &secondFont, 1);
        action.OnProperty(kChartPropSecondTextFormat, &secondFormat, 1);
        action.OnProperty(kChartPropSecondTextShadow, &shadow, 1);
        action.OnProperty(kChartPropSecondTextField1, &field1, 1);
        action.OnProperty(kChartPropSecondTextField2, &field2, 1);
    }
    if (version >= kVersion710) {
        action.OnProperty(kChartPropValue450, &m_value450, 1);
        action.OnProperty(kChartPropValue466, &m_value466, 1);
        action.OnProperty(kChartPropFlags480, &m_flags480, 1);
        action.OnProperty(kChartPropFlags496, &m_flags496, 1);
        action.OnProperty(kChartPropValue520, &m_value520, 1);
    }
    if (version >= kVersion800) {
        action.OnProperty(kChartPropValue530, &m_value530, 1);
        const int32_t summary = IdOrNone(m_summary);
        action.OnProperty(kChartPropSummary, &summary, 1);
        action.OnProperty(kChartPropFlag560, &m_flag560, 1);
    }
    // An empty buffer reads back as a cleared one, so it is not written.
    if (version >= kVersion900 && m_buffer577.Kind() == kVarBytes &&
        !m_buffer577.Bytes().isEmpty()) {
        const QByteArray& bytes = m_buffer577.Bytes();
        action.OnProperty(kChartPropBuffer577, bytes.constData(),
                          static_cast<int32_t>(bytes.size()));
    }
    CDataTNamed::WriteProperties(action);
}

// Reports objects the chart refers to, under version tests like those in WriteProperties. Empty
// references are skipped here, whereas their ids are still written there as kTypeNone.
void CChart::WriteReferences(XAction& action)
{
    const int32_t version = VersionOf(action);
    for (CDataUnknown* object : {m_index.Get(), m_report.Get()}) {
        if (object) {
            action.OnReference(object);
        }
    }
    // A profile of kind 3 is not reported below version 700, where ProfileIdForWrite does not
    // write its id either.
    if (m_profile && (version >= kVersion700 || !IsProfileKind3(m_profile.Get()))) {
        action.OnReference(m_profile.Get());
    }
    if (RefGroupWritable(version)) {
        action.OnReference(m_refGroup.Get());
    }
    if (version >= kVersion600) {
        if (m_splitField) {
            action.OnReference(m_splitField.Get());
        }
        // This reports a field definition held as the split value. What an expression refers to is
        // gathered separately below.
        XObj* held = m_splitValue.GetObject();
        if (CDataUnknown* object = held ? held->AsDataObject() : nullptr) {
            action.OnReference(object);
        }
        if (CExpression* expression = SplitExpression()) {
            // Runs the same loop twice, first over the constants of the expression and then over
            // its fields.
            for (bool constants : {true, false}) {
                XPtr<XIterator> list;
                if (constants) {
                    expression->GetReferencedConstants(list);
                } else {
                    expression->GetReferencedFields(list);
                }
                XPtr<XObj> next;
                while (list && list->Next(next)) {
                    if (CDataUnknown* object = next ? next->AsDataObject() : nullptr) {
                        action.OnReference(object);
                    }
                    next.ResetObjectPtr();
                }
            }
        }
    }
    if (version >= kVersion700) {
        for (CDataUnknown* object : {m_textFont.Get(), m_textFormat.Get(), m_secondTextFont.Get(),
                                     m_secondTextFormat.Get(), m_secondTextField1.Get(),
                                     m_secondTextField2.Get(), m_secondTextShadow.Get()}) {
            if (object) {
                action.OnReference(object);
            }
        }
    }
    CDataTNamed::WriteReferences(action);
}

}  // namespace ywx
