/*
 * Holds the value of one field for a person, office or box: text, number, date, amount or picture
 * in one variant, plus an optional link text kept in a side table. Edits enter as variants through
 * SetName, which parses them for the field's base type and passes raw bytes to SetPropertyById;
 * that step compares, records undo, stores the value and tells the owner and its boxes. Reads
 * through GetName prefer a value worked out from the field's rules over the held one. Thread-local
 * slots carry the type word, the offered text and the new-value scope down the call chain, so
 * their scopes must end in the reverse order of their start. Type changes and link changes come in
 * Begin and End pairs, called before and after the definition changes.
 */
#include "entities/CFieldVal.h"

#include <QChar>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "core/ExactCast.h"
#include "definitions/CDrawingDefaults.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XDesignDefaults.h"
#include "entities/ValueMapping.h"
#include "entities/XChOffice.h"
#include "model/ModelSupport.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "styles/CFieldValStyle.h"
#include "styles/CPictureUrl.h"
#include "styles/IPUPicture.h"
#include "styles/XPropT.h"
#include "undo/CUndoActionScope.h"
#include "undo/DependentItems.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// Each tab becomes this many spaces, whatever its column: "a", tab, "b" is stored as ten
// characters.
constexpr int kTabWidth = 8;
// The largest magnitude a currency count of 1/10000 can hold.
constexpr double kCurrencyLimit = 922337203685477.625;
// An amount is a whole count of 1/10000, so 12.5 is held as 125000.
constexpr double kCurrencyScale = 10000.0;
// With a low word of zero this is the smallest signed 64-bit count. It stands for a number that no
// amount can hold.
constexpr uint32_t kCurrencyOverflowHigh = 0x80000000;

// A positive length takes exactly that many UTF-16 units. Zero or less reads up to the terminating
// zero, so a caller that passes the size of an empty string must pass a terminated one. A null
// pointer gives a null string.
QString TextOf(const char16_t* text, int32_t length)
{
    if (!text) {
        return QString();
    }
    return length > 0 ? QString::fromUtf16(text, length) : QString::fromUtf16(text);
}

// The text a value is being given from a variant, while it goes through the property setter as
// characters: the setter takes the string itself instead of a copy of its characters.
thread_local const QString* t_offeredText = nullptr;

// Only the address of the text is kept, so the string must outlive the scope. The former offer is
// put back at the end, which lets a set run inside another set.
class COfferedText {
public:
    explicit COfferedText(const QString& text) : m_saved(t_offeredText) { t_offeredText = &text; }
    ~COfferedText() { t_offeredText = m_saved; }
    COfferedText(const COfferedText&) = delete;
    COfferedText& operator=(const COfferedText&) = delete;

private:
    const QString* m_saved;
};

// The field type word of the value being set while its set runs: each step of the set asks
// for it, and the definition stays as it is meanwhile, so it is looked up once.
struct SSettingType {
    // Null matches no value, so outside a set GetFieldType goes to the definition.
    const CFieldVal* value = nullptr;
    int32_t typeWord = 0;
};
thread_local SSettingType t_settingType;

// Keeps a copy of the slot's former content, so a set of one value that starts a set of another
// finds its own type word again afterwards. The word is not refreshed while the scope lives, so
// the field definition must not change type inside it.
class CSettingType {
public:
    CSettingType(const CFieldVal* value, int32_t typeWord) : m_saved(t_settingType)
    {
        t_settingType = {value, typeWord};
    }
    ~CSettingType() { t_settingType = m_saved; }
    CSettingType(const CSettingType&) = delete;
    CSettingType& operator=(const CSettingType&) = delete;

private:
    SSettingType m_saved;
};

// Gives the offered string back only when the characters are the very ones of the offer, by
// address and length. A setter call made with other text during the same set therefore still gets
// its own text. Returning the QString shares its data instead of copying the characters.
QString OfferedTextOr(const char16_t* text, int32_t length)
{
    const QString* offered = t_offeredText;
    if (offered && text && length > 0 &&
        reinterpret_cast<const char16_t*>(offered->utf16()) == text && offered->size() == length) {
        return *offered;
    }
    return TextOf(text, length);
}

// Null when the object has no project, the project has no application services or those have no
// locale service; callers need a path for that.
XLocaleInfo* LocaleOf(CDataUnknown* object)
{
    XProject* project = ProjectOf(object);
    XIFHolder* host = project ? project->GetApplicationServices() : nullptr;
    return host ? host->GetLocaleInfoIf() : nullptr;
}

// The style kind of a field value's shown value.
constexpr int32_t kFieldValStyleKind = 14;
// Has static storage because GetPropIds hands out its address.
constexpr int32_t kFieldValStyleKinds[] = {kFieldValStyleKind};

// How a value rule gives the shown value: a text to read, another field, or the value as is.
enum ERuleSource : int32_t {
    // The source value is text, parsed for the base type of the field that has the rule.
    kRuleSourceText = 0,
    // The source value is an integer, the id of the field to read.
    kRuleSourceField = 1,
    // The source value is taken over without parsing or conversion.
    kRuleSourceAsIs = 2,
};
// Which link of a position the value follows: whichever it has.
constexpr int32_t kLinkedPositionAny = 0;
// Rules are read from every design list of their designs.
constexpr int32_t kAllDesignLists = -1;
// The version below which a rule-derived value is written as shown.
constexpr int32_t kVersionRuleValuesStored = 0x900F2;
// Assumed when an action names no format version. It lies above kVersionRuleValuesStored, so such
// an action gets the held value and not the shown one.
constexpr int32_t kVersionCurrent = 0xB00F2;

// Answers of the locale's picture-text classification that name a picture.
bool IsPictureText(int32_t classification)
{
    return classification == ywxpu::IPUPicture::kKindPath ||
           classification == ywxpu::IPUPicture::kKindUrl;
}

XPtr<XChTracking> TrackingOf(CDataUnknown* object)
{
    XPtr<XChTracking> tracking;
    if (XProject* project = ProjectOf(object)) {
        project->GetTracking(&tracking);
    }
    return tracking;
}

// The result is a bare pointer that holds no count, so the variant has to keep the object while it
// is used. Null for a variant of another kind or one with a null object.
CDataUnknown* PictureOf(const XVariant& value)
{
    return value.Kind() == kVarObject && value.GetObject() ? value.GetObject()->AsDataObject()
                                                           : nullptr;
}

// The byte layout in which an amount travels through the untyped property pointer, low word first.
// SetPropertyById copies these eight bytes and WriteValue and the undo records pass them on, so
// neither order nor size may change. The amount 12.5, a count of 125000, is low 0x1E848 and high
// 0.
struct SMoneyWords {
    uint32_t low;
    uint32_t high;
};

}  // namespace

// Fills the same slot as CSettingType, for callers outside this unit that already know the type
// word. Until the scope ends GetFieldType answers this word for the given value, without a look at
// the definition.
CFieldVal::CKnownTypeScope::CKnownTypeScope(const CFieldVal* value, uint32_t typeWord)
    : m_savedValue(t_settingType.value), m_savedTypeWord(t_settingType.typeWord)
{
    t_settingType = {value, static_cast<int32_t>(typeWord)};
}

CFieldVal::CKnownTypeScope::~CKnownTypeScope()
{
    t_settingType = {m_savedValue, m_savedTypeWord};
}

bool CFieldVal::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CFieldVal(owner, id));
    return true;
}

// The value's own id is the id of its field definition. Null when the value is in no project or
// the project has no such definition.
XPtr<XChFieldDef> CFieldVal::FieldDef()
{
    XPtr<XChFieldDef> fieldDef;
    if (XProject* project = ProjectOf(this)) {
        project->FindFieldDef(GetId(), &fieldDef);
    }
    return fieldDef;
}

// The quick way to the definition. The result is either lent by the project without a count or
// kept alive by the holder, so the caller must keep the holder as long as it uses the pointer.
XChFieldDef* CFieldVal::LentFieldDef(XPtr<XChFieldDef>& holder)
{
    XProject* project = ProjectOf(this);
    if (!project) {
        return nullptr;
    }
    XChFieldDef* peeked = nullptr;
    // A true answer is final even when the peeked pointer is null; only a false one leads to the
    // counted search.
    if (project->PeekFieldDef(GetId(), peeked)) {
        return peeked;
    }
    holder = FieldDef();
    return holder.Get();
}

bool CFieldVal::GetFieldDef(XPtr<XChFieldDef>& out)
{
    out = FieldDef();
    return !out.IsNull();
}

// The full type word, base type and flag bits together. The slot is asked first, so during a set
// the answer is the word read at its start. Without a definition the answer is 0.
int32_t CFieldVal::GetFieldType()
{
    if (t_settingType.value == this) {
        return t_settingType.typeWord;
    }
    // Asked several times for each value set: the word is read at once, uncounted where the
    // project can answer so.
    XPtr<XChFieldDef> holder;
    XChFieldDef* fieldDef = LentFieldDef(holder);
    return fieldDef ? static_cast<int32_t>(fieldDef->GetTypeWord()) : 0;
}

int32_t CFieldVal::GetBaseType()
{
    return static_cast<int32_t>(static_cast<uint32_t>(GetFieldType()) & kTypeWordBaseMask);
}

int32_t CFieldVal::GetValueKind()
{
    return GetFieldValueKind(static_cast<uint32_t>(GetFieldType()));
}

// The owner's id if the owner is a person, otherwise -1 with a null out. Callers compare with -1
// before they use the pointer.
int32_t CFieldVal::GetPersonId(XPtr<XChPerson>& out)
{
    out = XPtr<XChPerson>::Cast(static_cast<XObj*>(GetOwner()));
    return out ? out->GetId() : -1;
}

int32_t CFieldVal::GetOfficeId(XPtr<XChOffice>& out)
{
    out = XPtr<XChOffice>::Cast(static_cast<XObj*>(GetOwner()));
    return out ? out->GetId() : -1;
}

// Returns false only when the owner is not a position. A true result does not mean that the value
// changed: SetName may ignore it, for instance on a rule-derived field.
bool CFieldVal::SetValueAtPosition(const XVariant& value, bool resetLayout)
{
    auto* position = dynamic_cast<XChPosition*>(GetOwner());
    if (!position) {
        return false;
    }
    // The choice covers this box alone; the layout of a linked box is reset below in either case.
    if (resetLayout) {
        position->ResetCachedLayout();
    }
    SetName(value);
    // The linked box shows the same value.
    XPtr<XObj> linked;
    XPtr<XObj> twin;
    // A position may name itself as its link, and setting the value a second time would then be
    // wasted.
    if (position->GetLinkedPosition(kLinkedPositionAny, linked) && linked &&
        linked.Get() != static_cast<XObj*>(position)) {
        auto* other = dynamic_cast<XChPosition*>(linked.Get());
        if (other && other->FindValue(GetId(), twin) && twin) {
            // Both positions may also lead to the same value object, which has been set already.
            if (auto* linkedValue = dynamic_cast<CFieldVal*>(twin.Get());
                linkedValue && linkedValue != this) {
                other->ResetCachedLayout();
                linkedValue->SetName(value);
            }
        }
    }
    return true;
}

bool CFieldVal::IsLinkFieldValue()
{
    XPtr<XChFieldDef> fieldDef = FieldDef();
    return fieldDef && fieldDef->IsLinkField();
}

bool CFieldVal::HasName()
{
    XPtr<XChFieldDef> fieldDef = FieldDef();
    return fieldDef && fieldDef->HasName();
}

namespace {
// Made before any code runs (a null text needs no constructor at run time): asking for it
// costs no guard.
const QString kNoLinkText;
}  // namespace

const QString& CFieldVal::NoLinkText()
{
    return kNoLinkText;
}

namespace {

// The link texts of the values that have one, by value.
std::unordered_map<const CFieldVal*, QString>& LinkTexts()
{
    // Never destroyed: a value may go after static destruction has begun.
    static auto* texts = new std::unordered_map<const CFieldVal*, QString>;
    return *texts;
}

}  // namespace

// The side table is keyed by address. An entry left behind would be found by a later value made at
// the same address.
CFieldVal::~CFieldVal()
{
    KeepLinkText(QString());
}

// The reference points into the table, or to the shared empty text. It holds until this value's
// link text is replaced or removed; entries of other values coming and going do not move it.
const QString& CFieldVal::KeptLinkText() const
{
    const auto found = LinkTexts().find(this);
    return found == LinkTexts().end() ? NoLinkText() : found->second;
}

// Stores the text without undo record or notice; SetLinkText adds both. Empty texts are not
// stored, and m_hasLinkText is true exactly while the table has an entry, so a value without link
// text costs no search here.
void CFieldVal::KeepLinkText(const QString& text)
{
    if (text.isEmpty()) {
        if (m_hasLinkText) {
            m_hasLinkText = false;
            LinkTexts().erase(this);
        }
        return;
    }
    LinkTexts()[this] = text;
    m_hasLinkText = true;
}

void CFieldVal::GetDisplayName(QString& out)
{
    out.clear();
    if (XPtr<XChFieldDef> fieldDef = FieldDef()) {
        fieldDef->GetDisplayName(out);
    }
}

// Records, stores and reports by itself, then returns 0, which is also what SetPropertyById hands
// on. Equal text leaves no undo record and sends no notice.
int32_t CFieldVal::SetLinkText(const char16_t* text, int32_t length)
{
    const QString newText = TextOf(text, length);
    if (newText == LinkText()) {
        return 0;
    }
    // The record has to come before KeepLinkText: the old characters are read from the table
    // entry, which that call replaces.
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kFieldValLinkText, LinkText().utf16(), newText.utf16(),
                                   static_cast<int32_t>(LinkText().size()),
                                   static_cast<int32_t>(newText.size()));
    }
    KeepLinkText(newText);
    CDataUnknown* owner = GetOwner();
    // A value owned by a position sends no link text notice.
    if (owner && owner->GetTypeCode() != kTypePosition) {
        NotifyChanged(owner, kChangedLinkText);
    }
    return 0;
}

// Returns the change flags for SetPropertyById to propagate, or 0 when nothing changed. It handles
// a missing picture in two ways, depending on whether recording is suspended.
int32_t CFieldVal::SetPicture(int32_t pictureId)
{
    XPtr<CDataUnknown> picture;
    FindObjectTyped(kTypePictureUrl, pictureId, picture);
    CDataFactory* factory = GetDataFactory();
    // With recording suspended, an id of 0 or one that cannot be found means that there is no
    // picture, so the value is emptied.
    if (IsRecordingSuspended(this) && (!picture || pictureId == 0)) {
        return Clear();
    }
    if (!picture) {
        // An edit that names no picture leaves the value as it is.
        return 0;
    }
    if (m_value.Kind() == kVarObject) {
        // The held object is compared by identity, so setting the same picture again makes no undo
        // record.
        auto* old = m_value.GetObject() ? m_value.GetObject()->AsDataObject() : nullptr;
        if (old == picture.Get()) {
            return 0;
        }
        if (factory) {
            factory->RecordReferenceChange(this, kFieldValPicture, old, picture.Get());
        }
    } else if (factory) {
        // An empty value has no old picture to pair with the new one, so its before side is
        // written as the clear property.
        factory->RecordValueBefore(this, kFieldValClear, nullptr, 0);
        factory->RecordReferenceAfter(this, kFieldValPicture, picture.Get());
    }
    m_value.SetObject(picture.Root());
    return kChangedValue;
}

// Normalises the text for text and person name fields, then compares, records and stores it. The
// comparison comes after the normalising, so text that differs from the held one only by a tab
// against its eight spaces counts as unchanged.
int32_t CFieldVal::SetText(const char16_t* text, int32_t length)
{
    QString newText = OfferedTextOr(text, length);
    // Other base types take the characters as they come, blank or with tabs.
    const int32_t baseType = GetBaseType();
    if (baseType == kBaseTypeText || baseType == kBaseTypePersonName) {
        if (newText.isEmpty()) {
            // The nested call does its own recording and reporting and returns 0, so the outer
            // SetPropertyById does not propagate a second time.
            return SetPropertyById(kFieldValClear, nullptr, 0);
        }
        // A text of only white space (tabs among it) is blank: the look stops at the first
        // other character, which is nearly always the first. Most texts hold no tab and stay
        // as read.
        const bool allWhite = std::all_of(newText.cbegin(), newText.cend(),
                                          [](const QChar c) { return c.isSpace(); });
        if (allWhite) {
            return SetPropertyById(kFieldValClear, nullptr, 0);
        }
        if (newText.contains(QChar(u'\t'))) {
            newText.replace(QChar(u'\t'), QString(kTabWidth, QChar(u' ')));
        }
    }
    CDataFactory* factory = GetDataFactory();
    if (m_value.Kind() == kVarText) {
        if (m_value.Text() == newText) {
            return 0;
        }
        if (factory) {
            // The record call gets pointers into this string, so the copy has to live until the
            // call is done.
            const QString old = m_value.Text();
            factory->RecordValueChange(this, kFieldValText, old.utf16(), newText.utf16(),
                                       static_cast<int32_t>(old.size()),
                                       static_cast<int32_t>(newText.size()));
        }
    } else if (factory) {
        factory->RecordValueBefore(this, kFieldValClear, nullptr, 0);
        factory->RecordValueAfter(this, kFieldValText, newText.utf16(),
                                  static_cast<int32_t>(newText.size()));
    }
    m_value.SetString(newText);
    return kChangedValue;
}

// Writes the old value to the undo record under the property of its kind, then the clear as the
// after side, and only then empties the variant. Returns 0 for a value that is already empty.
int32_t CFieldVal::Clear()
{
    CDataFactory* factory = GetDataFactory();
    switch (m_value.Kind()) {
        case kVarEmpty:
            return 0;
        case kVarObject:
            if (factory) {
                factory->RecordReferenceBefore(
                    this, kFieldValPicture,
                    m_value.GetObject() ? m_value.GetObject()->AsDataObject() : nullptr);
            }
            break;
        case kVarText:
            if (factory) {
                factory->RecordValueBefore(this, kFieldValText, m_value.Text().utf16(),
                                           static_cast<int32_t>(m_value.Text().size()));
            }
            break;
        case kVarAmount: {
            const SMoneyWords words{m_value.Low(), m_value.High()};
            if (factory) {
                factory->RecordValueBefore(this, kFieldValMoney, &words, 0);
            }
            break;
        }
        // Numbers and dates share one property, and the kind is not part of the record.
        // SetPropertyById works it out again when such a number is set.
        case kVarNumber:
        case kVarDate: {
            const double number = m_value.GetDouble();
            if (factory) {
                factory->RecordValueBefore(this, kFieldValNumber, &number, 0);
            }
            break;
        }
        // Kinds without a property of their own have nothing to put in a record and are just
        // emptied.
        default:
            m_value.Clear();
            return kChangedValue;
    }
    if (factory) {
        factory->RecordValueAfter(this, kFieldValClear, nullptr, 0);
    }
    m_value.Clear();
    return kChangedValue;
}

// The meaning of value depends on the id: UTF-16 characters with extra as their length for the
// texts, an int32 id for a picture, eight bytes for an amount, a double for a number or date, and
// nothing for the clear. The result is 0 in each case; changes are reported by notices, not by the
// return value.
int32_t CFieldVal::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    CDataFactory* factory = GetDataFactory();
    uint32_t change = 0;
    switch (propertyId) {
        case kFieldValLinkText:
            return SetLinkText(static_cast<const char16_t*>(value), extra);
        case kFieldValPicture:
            if (!value) {
                return 0;
            }
            // With recording suspended the id may name no picture of this project. That case goes
            // to the clear property, so the value does not keep a former picture.
            if (IsRecordingSuspended(this)) {
                XPtr<CDataUnknown> picture;
                const int32_t id = *static_cast<const int32_t*>(value);
                if (id == 0 || !FindObjectTyped(kTypePictureUrl, id, picture)) {
                    return SetPropertyById(kFieldValClear, nullptr, 0);
                }
            }
            change = static_cast<uint32_t>(SetPicture(*static_cast<const int32_t*>(value)));
            break;
        case kFieldValText:
            change = static_cast<uint32_t>(SetText(static_cast<const char16_t*>(value), extra));
            break;
        case kFieldValMoney: {
            if (!value) {
                return 0;
            }
            SMoneyWords words{};
            // Copied bytewise, so the pointer needs no particular type or alignment.
            std::memcpy(&words, value, sizeof words);
            if (m_value.Kind() == kVarAmount) {
                const SMoneyWords old{m_value.Low(), m_value.High()};
                if (std::memcmp(&old, &words, sizeof words) == 0) {
                    // Leaves change at 0: no record, and the owner is not told.
                    break;
                }
                if (factory) {
                    factory->RecordValueChange(this, kFieldValMoney, &old, &words, 0, 0);
                }
            } else if (factory) {
                factory->RecordValueBefore(this, kFieldValClear, nullptr, 0);
                factory->RecordValueAfter(this, kFieldValMoney, &words, 0);
            }
            m_value.AssignAmount(words.low, words.high);
            change = kChangedValue;
            break;
        }
        case kFieldValNumber: {
            if (!value) {
                return 0;
            }
            double number = 0;
            std::memcpy(&number, value, sizeof number);
            if (m_value.Kind() == kVarNumber || m_value.Kind() == kVarDate) {
                const double old = m_value.GetDouble();
                // An unordered comparison (a NaN) counts as a change.
                if (old == number) {
                    break;
                }
                if (factory) {
                    factory->RecordValueChange(this, kFieldValNumber, &old, &number, 0, 0);
                }
                // The held kind stays, so a date that gets a new number remains a date.
                m_value.SetTypedDouble(number, static_cast<EVariantKind>(m_value.Kind()));
            } else {
                if (factory) {
                    factory->RecordValueBefore(this, kFieldValClear, nullptr, 0);
                    factory->RecordValueAfter(this, kFieldValNumber, &number, 0);
                }
                // There is no number to take the kind from, so the field definition decides
                // between date and plain number.
                const int32_t kind = GetValueKind() == kVarDate ? kVarDate : kVarNumber;
                m_value.SetTypedDouble(number, static_cast<EVariantKind>(kind));
            }
            change = kChangedValue;
            break;
        }
        case kFieldValClear:
            change = static_cast<uint32_t>(Clear());
            break;
        default:
            break;
    }
    // Reached without a change, for an unknown id, or with recording suspended. In the last case
    // the value may well be stored, but boxes and owner are not told; only what the base class
    // answers is reported, on this object.
    if (change == 0 || IsRecordingSuspended(this)) {
        const int32_t base = CDataHolded::SetPropertyById(propertyId, value, extra);
        if (base != 0) {
            NotifyChanged(this, static_cast<uint32_t>(base));
        }
        return 0;
    }
    PropagateChange(change);
    return 0;
}

// Tells the charts of the boxes that show the given records and drops the boxes' cached layouts,
// since a changed text can change a box's size. The iterator is used up by the call. A null one
// does nothing.
void CFieldVal::ReportRecordPositions(XIterator* records, bool marked, bool refresh)
{
    if (!records) {
        return;
    }
    uint32_t chartFlags = kChangedChartContent;
    if (marked) {
        chartFlags |= kChangedChartDesignated;
    }
    if (refresh) {
        chartFlags |= kChangedChartRefresh;
    }
    XPtr<XObj> next;
    while (records->Next(next)) {
        XPtr<XChRecord> record = XPtr<XChRecord>::Cast(next.Get());
        // The cast pointer holds the record now, and the out pointer is emptied before it is
        // passed to Next again.
        next.ResetObjectPtr();
        XPtr<XIterator> positions;
        if (!record || !record->GetPositions(positions) || !positions) {
            // A record without positions is skipped, and the walk goes on with the next one.
            continue;
        }
        XPtr<XObj> item;
        while (positions->Next(item)) {
            if (auto* position = dynamic_cast<XChPosition*>(item.Get())) {
                NotifyChanged(position->GetChartObject(), chartFlags);
                NotifyChanged(item->AsDataObject(), kChangedPosition);
                NotifyChanged(position->GetSubChartObject(), kChangedSubChart);
                position->ResetCachedLayout();
            }
            item.ResetObjectPtr();
        }
    }
}

// Carries a change to where the value is shown. For a person or office it goes through the records
// to their positions and then to the owner with the given flags. Any other owner is treated as a
// box and gets the position flag instead of the flags passed in.
void CFieldVal::PropagateChange(uint32_t flags)
{
    CDataUnknown* owner = GetOwner();
    if (!owner) {
        return;
    }
    XProject* project = ProjectOf(this);
    // True when this value's field is the one the project names as its linked field; the charts
    // then get an extra flag.
    const bool marked = project && project->GetLinkedFieldDef(nullptr, nullptr) == GetId();
    XPtr<XChFieldDef> fieldDef = FieldDef();
    const bool refresh = fieldDef && fieldDef->IsChartRefreshField();
    if (owner->GetTypeCode() == kTypePerson) {
        XPtr<XChPerson> person = XPtr<XChPerson>::Cast(static_cast<XObj*>(owner));
        XPtr<XIterator> records;
        if (person && person->GetRecords(records)) {
            ReportRecordPositions(records.Get(), marked, refresh);
        }
        NotifyChanged(owner, flags);
        return;
    }
    XPtr<XChOffice> office;
    // An owner with the office type code that does not cast to an office falls through to the
    // plain notice at the end.
    if (owner->GetTypeCode() == kTypeOffice && GetOfficeId(office) != -1) {
        XPtr<XIterator> records;
        if (office->GetRecords(records)) {
            ReportRecordPositions(records.Get(), marked, refresh);
        }
        NotifyChanged(owner, flags);
        return;
    }
    NotifyChanged(owner, kChangedPosition);
}

// Turns text into a variant of the kind that the base type stores. Text that cannot be read, or a
// variant that is not text, empties the result for the known base types; an unknown base type
// leaves it untouched. Nothing is stored in the value itself, so callers can use it for rules as
// well as for edits.
void CFieldVal::ParseValueText(int32_t baseType, uint32_t typeWord, const XVariant& text,
                               XVariant& out)
{
    XLocaleInfo* locale = LocaleOf(this);
    // Read before out is written. A variant of another kind counts as an empty string.
    const QString value = text.Kind() == kVarText ? text.Text() : QString();
    switch (baseType) {
        case kBaseTypeText:
        case kBaseTypePersonName:
            if (text.Kind() == kVarText && !value.isEmpty()) {
                out = text;
            } else {
                out.Clear();
            }
            return;
        case kBaseTypeMoney: {
            int64_t amount = 0;
            const bool parsed =
                locale && (typeWord == kTypeWordPercentage
                               ? locale->ParseMoney(value, amount)
                               : locale->ParseMoneyWithStyle(value, amount, nullptr));
            if (parsed) {
                out = XVariant::InitAmount(amount);
            } else {
                out.Clear();
            }
            return;
        }
        case kBaseTypeNumber: {
            double number = 0;
            bool parsed = false;
            if (locale) {
                parsed = locale->ParseAmount(value, number, nullptr);
            } else {
                // Without a locale service numbers read as the expression language writes them.
                number = QLocale::c().toDouble(value.trimmed(), &parsed);
            }
            if (parsed) {
                out.SetTypedDouble(number, kVarNumber);
            } else {
                out.Clear();
            }
            return;
        }
        case kBaseTypeDate: {
            double date = 0;
            if (locale && locale->ParseDate(value, date)) {
                out.SetTypedDouble(date, kVarDate);
            } else {
                out.Clear();
            }
            return;
        }
        // The result is the normalised path or address as text, not a picture object; making the
        // object is up to PictureOfText.
        case kBaseTypePicture: {
            QString normalised;
            if (locale && text.Kind() == kVarText &&
                IsPictureText(locale->ResolveLinkTarget(value, normalised))) {
                out.SetString(normalised);
            } else {
                out.Clear();
            }
            return;
        }
        default:
            return;
    }
}

// The entry for edits. It reads the type word once and holds it for the steps below, ignores edits
// of fields whose values come from rules, and opens the tracked action where one is wanted.
void CFieldVal::SetName(const XVariant& value)
{
    const auto typeWord = static_cast<uint32_t>(GetFieldType());
    // Must come before the first nested set, as SetNameInAction, SetText and SetPropertyById ask
    // for the type again.
    const CSettingType setting(this, static_cast<int32_t>(typeWord));
    if (typeWord & kTypeWordRuleDerived) {
        return;
    }
    // Picture edits are not listed by Track Changes.
    if ((typeWord & kTypeWordBaseMask) == kBaseTypePicture) {
        SetNameInAction(value);
        return;
    }
    // Stays open until SetNameInAction has returned, so the property sets made there fall within
    // the action. Without a project the tracking pointer is null.
    CUndoActionScope action(TrackingOf(this).Get(), kFieldValEditAction);
    SetNameInAction(value);
}

// Finds or makes the picture for a path or address. The project's picture with id 0 serves as the
// way into the picture store, which then makes the one asked for. Null when the text names no
// picture or the project has no such entry.
XPtr<CPictureUrl> CFieldVal::PictureOfText(const QString& text)
{
    XLocaleInfo* locale = LocaleOf(this);
    QString normalised;
    const int32_t classification = locale ? locale->ResolveLinkTarget(text, normalised) : 0;
    XPtr<CDataUnknown> base;
    XPtr<CPictureUrl> picture;
    if (IsPictureText(classification) && FindObjectTyped(kTypePictureUrl, 0, base)) {
        if (auto* store = dynamic_cast<ywxpu::IPUPicture*>(base.Get())) {
            store->CreateFromPath(&picture, normalised, classification);
        }
    }
    return picture;
}

// Writes the variant directly, without undo record or notice. EndFieldTypeChange uses it, empties
// the value first and records the result afterwards. When no picture is found the value stays as
// the caller left it.
void CFieldVal::TakePictureOfText(const QString& text)
{
    XPtr<CPictureUrl> picture = PictureOfText(text);
    if (picture && picture->GetId() != 0) {
        m_value.SetObject(picture.Root());
    }
}

// The edit counterpart of TakePictureOfText: it goes through the property setter, so the change is
// recorded and propagated. Text that gives no picture clears the value.
void CFieldVal::SetPictureFromText(const QString& text)
{
    XPtr<CPictureUrl> picture = PictureOfText(text);
    const int32_t id = picture ? picture->GetId() : 0;
    if (id != 0) {
        SetPropertyById(kFieldValPicture, &id, 0);
    } else {
        SetPropertyById(kFieldValClear, nullptr, 0);
    }
}

// Picks the property for the field's base type, converting the variant first. For most mismatches,
// such as a picture field given a number, the value ends up cleared; an unknown base type changes
// nothing.
void CFieldVal::SetNameInAction(const XVariant& value)
{
    const auto typeWord = static_cast<uint32_t>(GetFieldType());
    const auto baseType = static_cast<int32_t>(typeWord & kTypeWordBaseMask);
    switch (baseType) {
        case kBaseTypeText:
        case kBaseTypePersonName:
            if (value.Kind() == kVarText && !value.Text().isEmpty()) {
                // The setter below gets this string's own characters, so SetText recognises them
                // and shares the string. The offer must stay alive across that call.
                const COfferedText offered(value.Text());
                SetPropertyById(kFieldValText, value.Text().utf16(),
                                static_cast<int32_t>(value.Text().size()));
            } else {
                SetPropertyById(kFieldValClear, nullptr, 0);
            }
            return;
        case kBaseTypeMoney:
        case kBaseTypeNumber:
        case kBaseTypeDate: {
            // Starts empty, and a kind that no branch accepts leaves it so: a plain number given
            // to a money field ends in the clear below.
            XVariant parsed;
            if (value.Kind() == kVarText) {
                ParseValueText(baseType, typeWord, value, parsed);
            } else if (baseType == kBaseTypeMoney && value.Kind() == kVarAmount) {
                parsed = value;
            } else if (baseType == kBaseTypeNumber &&
                       (value.Kind() == kVarNumber || value.Kind() == kVarInt)) {
                // An integer 7 is stored as 7.0, since number fields hold doubles.
                parsed.SetTypedDouble(value.Kind() == kVarInt ? value.GetInt() : value.GetDouble(),
                                      kVarNumber);
            } else if (baseType == kBaseTypeDate && value.Kind() == kVarDate) {
                parsed = value;
            } else if (baseType == kBaseTypeDate && value.Kind() != kVarEmpty) {
                // A date field keeps its value against a variant of another kind.
                return;
            }
            // The parsed kind, not the field's base type, selects the property, so a failed parse
            // arrives at the clear branch.
            if (parsed.Kind() == kVarAmount) {
                const SMoneyWords words{parsed.Low(), parsed.High()};
                SetPropertyById(kFieldValMoney, &words, 0);
            } else if (parsed.Kind() == kVarNumber || parsed.Kind() == kVarDate) {
                const double number = parsed.GetDouble();
                SetPropertyById(kFieldValNumber, &number, 0);
            } else {
                SetPropertyById(kFieldValClear, nullptr, 0);
            }
            return;
        }
        case kBaseTypePicture: {
            if (value.Kind() == kVarText) {
                SetPictureFromText(value.Text());
                return;
            }
            CDataUnknown* picture = PictureOf(value);
            // Ids count only within one project. A picture with another data factory cannot be set
            // by its own id.
            if (picture && picture->GetTypeCode() == kTypePictureUrl &&
                picture->GetDataFactory() != GetDataFactory()) {
                // A picture of another project is taken into this project's store first.
                XPtr<CDataCached> record = XPtr<CDataCached>::Cast(static_cast<XObj*>(picture));
                const int32_t id = record ? IdInFactory(record, this) : 0;
                if (id > 0) {
                    SetPropertyById(kFieldValPicture, &id, 0);
                } else {
                    SetPropertyById(kFieldValClear, nullptr, 0);
                }
                return;
            }
            // Id 0 is the empty picture that GetEmptyDisplayValue gives out. Setting it back
            // clears the value instead of storing a reference.
            if (picture && picture->GetTypeCode() == kTypePictureUrl && picture->GetId() != 0) {
                const int32_t id = picture->GetId();
                SetPropertyById(kFieldValPicture, &id, 0);
            } else {
                SetPropertyById(kFieldValClear, nullptr, 0);
            }
            return;
        }
        default:
            return;
    }
}

int32_t CFieldVal::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kFieldValStyleKinds;
    }
    return static_cast<int32_t>(std::size(kFieldValStyleKinds));
}

// Answers the shown value of a link field. A mask of 0 asks for all fields. On return the mask
// names what was filled in, and the record's flag is 1 only when a link text or a rule supplied
// the value. False means that the property is of another type and was not touched.
bool CFieldVal::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    auto* typed = dynamic_cast<XPropT<CFieldValStyle>*>(&property);
    if (!typed) {
        return false;
    }
    uint32_t asked = typed->GetMask();
    if (asked == 0) {
        asked = CFieldValStyle::kAllFieldsMask;
    }
    CFieldValStyle& record = typed->GetRecord();
    record.flag = 0;
    typed->SetMask(0);
    if (!(asked & CFieldValStyle::kMaskValue)) {
        return true;
    }
    record.value.Clear();
    // The shown value of a link field is its link text, a value of its own; for a field whose
    // values come from rules the rules give it.
    if (IsLinkFieldValue()) {
        const auto typeWord = static_cast<uint32_t>(GetFieldType());
        if (typeWord & kTypeWordRuleDerived) {
            // What the caller sees when no rule applies: an empty text with the flag still 0.
            record.value.SetString(QString());
            CFieldValStyle rule(0);
            XPtr<XObj> position;
            if (EvaluateValueRules(rule, position)) {
                if (rule.sourceMode == kRuleSourceText) {
                    ParseValueText(static_cast<int32_t>(typeWord & kTypeWordBaseMask), typeWord,
                                   rule.sourceValue, record.value);
                    record.flag = 1;
                } else if (rule.sourceMode == kRuleSourceField &&
                           rule.sourceValue.Kind() == kVarInt) {
                    // The link text the person keeps for the named field.
                    XPtr<XChPerson> person;
                    XPtr<XChFieldVal> other;
                    if (GetPersonId(person) != -1) {
                        person->FindFieldValue(rule.sourceValue.GetInt(), other);
                    }
                    auto* otherValue = dynamic_cast<CFieldVal*>(other.Get());
                    record.value.SetString(otherValue ? otherValue->LinkText() : QString());
                    record.flag = 1;
                }
            }
        } else {
            record.value.SetString(LinkText());
            record.flag = 1;
        }
    }
    // Set for fields that are no link fields too; they answer an empty value with flag 0.
    typed->SetMask(CFieldValStyle::kMaskValue | CFieldValStyle::kMaskFlag);
    return true;
}

// Sets the link text and does nothing for fields that are not link fields. A value that is not
// text counts as empty and so removes the link text.
void CFieldVal::SetStyle(XProperty& property)
{
    auto* typed = dynamic_cast<XPropT<CFieldValStyle>*>(&property);
    if (!typed || !(typed->GetMask() & CFieldValStyle::kMaskValue) || !IsLinkFieldValue()) {
        return;
    }
    const XVariant& value = typed->GetRecord().value;
    const QString text = value.Kind() == kVarText ? value.Text() : QString();
    // Picture fields get a null tracking, the same exception that SetName makes.
    const bool tracked = GetBaseType() != kBaseTypePicture;
    CUndoActionScope action(tracked ? TrackingOf(this).Get() : nullptr, kFieldValEditAction);
    SetPropertyById(kFieldValLinkText, text.utf16(), static_cast<int32_t>(text.size()));
}

// The returned pointer is kept alive only by hold, so the caller must keep hold while using it.
// Only the first position of the person's first record is looked at; if that record has none, the
// answer is null even when a later record has one. On failure hold is left empty.
XChPosition* CFieldVal::GetFirstPositionOfPerson(XPtr<XObj>& hold)
{
    hold.ResetObjectPtr();
    XPtr<XChPerson> person;
    XPtr<XIterator> records;
    if (GetPersonId(person) == -1 || !person->GetRecords(records) || !records) {
        return nullptr;
    }
    XPtr<XObj> next;
    if (!records->Next(next)) {
        return nullptr;
    }
    XPtr<XChRecord> record = XPtr<XChRecord>::Cast(next.Get());
    XPtr<XIterator> positions;
    if (!record || !record->GetPositions(positions) || !positions || !positions->Next(hold)) {
        hold.ResetObjectPtr();
        return nullptr;
    }
    auto* position = dynamic_cast<XChPosition*>(hold.Get());
    if (!position) {
        hold.ResetObjectPtr();
    }
    return position;
}

// Runs the field's rules against the person's first box and gives the source they choose. False
// when the field has no rules, the owner is not a person, the person has no box there, or no
// complete source was chosen. The position is returned too, because a formula field named as
// source is looked up on it.
bool CFieldVal::EvaluateValueRules(CFieldValStyle& result, XPtr<XObj>& position)
{
    XPtr<XChFieldDef> holder;
    XChFieldDef* fieldDef = LentFieldDef(holder);
    XPtr<XObj> rules;
    if (!fieldDef || !fieldDef->GetRestriction(rules) || !rules || !rules->AsDataObject()) {
        return false;
    }
    XChPosition* target = GetFirstPositionOfPerson(position);
    XPtr<XProperty> property;
    if (!target || !CreateProperty(&property, kFieldValStyleKind) || !property) {
        return false;
    }
    // With an empty mask, the bits found afterwards are those that the rules have set.
    property->SetMask(0);
    Utils::UpdateDependentItems(*property, target, rules->AsDataObject(), kAllDesignLists);
    auto* typed = dynamic_cast<XPropT<CFieldValStyle>*>(property.Get());
    constexpr uint32_t kSourceMask =
        CFieldValStyle::kMaskSourceMode | CFieldValStyle::kMaskSourceValue;
    // Mode and value only make sense together, so a rule that gives just one of them counts as no
    // rule.
    if (!typed || (typed->GetMask() & kSourceMask) != kSourceMask) {
        return false;
    }
    result = typed->GetRecord();
    return true;
}

// Looks for the value on the box if the field is a formula field and on the owning person
// otherwise. Null when the field is unknown, takes its own values from rules, or has no value
// there.
XPtr<CFieldVal> CFieldVal::FindReferencedValue(int32_t fieldId, XChPosition* position)
{
    XProject* project = ProjectOf(this);
    XPtr<XChFieldDef> other;
    if (project) {
        project->FindFieldDef(fieldId, &other);
    }
    // A field whose values come from rules is never a source: rules cannot chain.
    if (!other || (other->GetTypeWord() & kTypeWordRuleDerived)) {
        return {};
    }
    if (other->GetKind() == kFieldDefKindFormula) {
        XPtr<XObj> value;
        if (position && position->FindValue(fieldId, value) && value) {
            return XPtr<CFieldVal>::Cast(value.Get());
        }
        return {};
    }
    XPtr<XChPerson> person;
    XPtr<XChFieldVal> value;
    if (GetPersonId(person) != -1 && person->FindFieldValue(fieldId, value) && value) {
        return XPtr<CFieldVal>::Cast(value.Get());
    }
    return {};
}

// Applies the chosen rule source and converts it to this field's type. When it returns false, out
// is as it was, and GetName then shows the held value.
bool CFieldVal::GetRuleDerivedValue(XVariant& out)
{
    CFieldValStyle rule(0);
    XPtr<XObj> position;
    if (!EvaluateValueRules(rule, position)) {
        return false;
    }
    const auto typeWord = static_cast<uint32_t>(GetFieldType());
    const auto baseType = static_cast<int32_t>(typeWord & kTypeWordBaseMask);
    switch (rule.sourceMode) {
        case kRuleSourceText:
            ParseValueText(baseType, typeWord, rule.sourceValue, out);
            return true;
        case kRuleSourceField: {
            if (rule.sourceValue.Kind() != kVarInt) {
                return false;
            }
            XPtr<CFieldVal> other = FindReferencedValue(rule.sourceValue.GetInt(),
                                                        dynamic_cast<XChPosition*>(position.Get()));
            if (!other) {
                return false;
            }
            // Equal base types need no conversion, and the other value is taken as it is shown.
            if (other->GetBaseType() == baseType) {
                other->GetName(out);
                return true;
            }
            // Between different base types the value goes through text: the other field's
            // definition formats it and this field's type parses it. If it cannot be formatted, an
            // empty variant is parsed, which empties the result.
            XVariant text = other->Value();
            XPtr<XChFieldDef> otherDef;
            if (text.Kind() != kVarText &&
                !(other->GetFieldDef(otherDef) && otherDef->FormatValueAsText(text))) {
                text.Clear();
            }
            ParseValueText(baseType, typeWord, text, out);
            return true;
        }
        case kRuleSourceAsIs:
            out = rule.sourceValue;
            return true;
        default:
            return false;
    }
}

// Gives an empty value the kind that readers of the field expect: an empty string for the text
// types, the picture with id 0 for pictures. Numbers, amounts and dates stay an empty variant.
void CFieldVal::GetEmptyDisplayValue(XVariant& out)
{
    out.Clear();
    const int32_t baseType = GetBaseType();
    if (baseType == kBaseTypeText || baseType == kBaseTypePersonName) {
        out.SetString(QString());
    } else if (baseType == kBaseTypePicture) {
        XPtr<CDataUnknown> empty;
        if (FindObjectTyped(kTypePictureUrl, 0, empty)) {
            out.SetObject(empty.Root());
        }
    }
}

// The shown value; the held one is not changed. A rule that applies wins even when its result is
// empty, as with a text that does not parse: the reader then gets the empty display value and not
// the held one.
bool CFieldVal::GetName(XVariant& out)
{
    XVariant shown = m_value;
    XVariant derived;
    if (GetRuleDerivedValue(derived)) {
        shown = derived;
    }
    out = shown;
    if (out.Kind() == kVarEmpty) {
        GetEmptyDisplayValue(out);
    }
    return true;
}

namespace {
// The innermost scope of this thread; null while none is open.
thread_local CFieldVal::CNewValuesScope* t_newValues = nullptr;
}  // namespace

// While the scope lives, values that attach share the finding that the defaults give no link text,
// and only the first has to look it up. The project's field defaults must not change in that time.
CFieldVal::CNewValuesScope::CNewValuesScope() : m_outer(t_newValues)
{
    t_newValues = this;
}

CFieldVal::CNewValuesScope::~CNewValuesScope()
{
    t_newValues = m_outer;
}

bool CFieldVal::Attach()
{
    // Declared first, so its destructor runs last, once the value is set up and the base class has
    // attached.
    CStructureRecordOnExit record(this);
    CNewValuesScope* newValues = t_newValues;
    // During a replay neither branch runs, so the value and link text already there are not reset.
    if (!IsReplayingAny(this) && newValues && newValues->m_noLinkText && LinkText().isEmpty()) {
        // The defaults give no link text and the value has none: nothing to set.
        m_value.Clear();
    } else if (!IsReplayingAny(this)) {
        m_value.Clear();
        // A new value starts with the link text that the defaults of all fields give.
        // The project's field defaults are nearly always its own map class: one class
        // comparison in place of a cross cast for every new value.
        CDataFactory* factory = GetDataFactory();
        CDataUnknown* project = factory ? factory->GetRootObject() : nullptr;
        XPtr<CDataUnknown> found;
        XFieldCtgDefaults* defaults = nullptr;
        if (project && project->FindObject(kTypeDesignMap, kFieldCtgDefaultsId, &found) && found) {
            defaults = CastVia<CFieldCtgDefaults, XFieldCtgDefaults>(found.Get());
        }
        XVariant text;
        const bool given = defaults &&
                           defaults->GetDefaultFieldValue(XFieldCtgDefaults::kAllFieldsKey, text) &&
                           text.Kind() == kVarText;
        // Missing defaults count as giving no link text as well, so they too are looked for only
        // once in a scope.
        if (newValues && !(given && !text.Text().isEmpty())) {
            newValues->m_noLinkText = true;
        }
        // An empty default on a value without link text changes nothing: the common case of a
        // person's new values is spared the call.
        if (given && !(text.Text().isEmpty() && LinkText().isEmpty())) {
            SetPropertyById(kFieldValLinkText, text.Text().utf16(),
                            static_cast<int32_t>(text.Text().size()));
        }
    }
    return CDataHolded::Attach();
}

void CFieldVal::unComplete()
{
    // Constructed before the base class call, while the value is still in place.
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

void CFieldVal::WriteReferences(XAction& action)
{
    if (m_value.Kind() == kVarObject && m_value.GetObject()) {
        action.OnReference(m_value.GetObject()->AsDataObject());
    }
    CDataHolded::WriteReferences(action);
}

void CFieldVal::WriteProperties(XAction& action)
{
    const int32_t* versionWord = action.GetFormatVersion();
    const int32_t version = versionWord ? *versionWord : kVersionCurrent;
    uint32_t targetWord = 0;
    // A project whose field of this id has another base type cannot take the value.
    const bool sameType = !action.GetTargetFieldType(GetId(), targetWord) ||
                          static_cast<int32_t>(targetWord & kTypeWordBaseMask) == GetBaseType();
    // Stays empty on a type mismatch, and WriteValue writes nothing for an empty variant. The link
    // text further down is written all the same.
    XVariant value;
    if (sameType) {
        value = m_value;
        // A reader of version 0x800F2 gets the result of the rules, one of 0xB00F2 the held value.
        if ((static_cast<uint32_t>(GetFieldType()) & kTypeWordRuleDerived) &&
            version < kVersionRuleValuesStored) {
            // Older readers know no rules: they get the value as shown.
            GetName(value);
            // GetName gives the picture with id 0 for an empty field. It is taken out again so
            // that no picture is written.
            if (GetBaseType() == kBaseTypePicture && PictureOf(value) &&
                PictureOf(value)->GetId() == 0) {
                value.Clear();
            }
        }
    }
    WriteValue(action, value);
    if (!LinkText().isEmpty() && IsLinkFieldValue()) {
        action.OnProperty(kFieldValLinkText, LinkText().utf16(),
                          static_cast<int32_t>(LinkText().size()));
    }
    CDataHolded::WriteProperties(action);
}

// Writes the variant in the byte layouts that SetPropertyById reads, so the two have to change
// together. The value is a parameter because WriteProperties may pass the shown value in place of
// the held one.
void CFieldVal::WriteValue(XAction& action, const XVariant& value)
{
    switch (value.Kind()) {
        case kVarObject:
            if (CDataUnknown* picture = PictureOf(value)) {
                const int32_t id = picture->GetId();
                action.OnProperty(kFieldValPicture, &id, 0);
            }
            break;
        case kVarText:
            action.OnProperty(kFieldValText, value.Text().utf16(),
                              static_cast<int32_t>(value.Text().size()));
            break;
        case kVarAmount: {
            const SMoneyWords words{value.Low(), value.High()};
            action.OnProperty(kFieldValMoney, &words, 0);
            break;
        }
        case kVarNumber:
        case kVarDate: {
            const double number = value.GetDouble();
            action.OnProperty(kFieldValNumber, &number, 0);
            break;
        }
        default:
            break;
    }
}

// Writes only the before side of a type change, the held value first and then a clear, and leaves
// the value itself alone. RecordValueAdded writes the matching after side in mirrored order. An
// empty value gets the clear alone.
void CFieldVal::RecordValueRemoved()
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    switch (m_value.Kind()) {
        case kVarObject:
            factory->RecordReferenceBefore(
                this, kFieldValPicture,
                m_value.GetObject() ? m_value.GetObject()->AsDataObject() : nullptr);
            break;
        case kVarText:
            factory->RecordValueBefore(this, kFieldValText, m_value.Text().utf16(),
                                       static_cast<int32_t>(m_value.Text().size()));
            break;
        case kVarAmount: {
            const SMoneyWords words{m_value.Low(), m_value.High()};
            factory->RecordValueBefore(this, kFieldValMoney, &words, 0);
            break;
        }
        case kVarNumber:
        case kVarDate: {
            const double number = m_value.GetDouble();
            factory->RecordValueBefore(this, kFieldValNumber, &number, 0);
            break;
        }
        default:
            break;
    }
    factory->RecordValueBefore(this, kFieldValClear, nullptr, 0);
}

// Called when the value has its final form for the new type, since it records what the variant
// holds at that moment.
void CFieldVal::RecordValueAdded()
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    factory->RecordValueAfter(this, kFieldValClear, nullptr, 0);
    switch (m_value.Kind()) {
        case kVarObject:
            factory->RecordReferenceAfter(
                this, kFieldValPicture,
                m_value.GetObject() ? m_value.GetObject()->AsDataObject() : nullptr);
            break;
        case kVarText:
            factory->RecordValueAfter(this, kFieldValText, m_value.Text().utf16(),
                                      static_cast<int32_t>(m_value.Text().size()));
            break;
        case kVarAmount: {
            const SMoneyWords words{m_value.Low(), m_value.High()};
            factory->RecordValueAfter(this, kFieldValMoney, &words, 0);
            break;
        }
        case kVarNumber:
        case kVarDate: {
            const double number = m_value.GetDouble();
            factory->RecordValueAfter(this, kFieldValNumber, &number, 0);
            break;
        }
        default:
            break;
    }
}

// Has to run while the definition still has its old type: the old base type and the old text
// format are read from it. It records the old value and converts it to an intermediate form,
// directly in the variant; EndFieldTypeChange finishes the conversion and records the result.
void CFieldVal::BeginFieldTypeChange(XChFieldDef* fieldDef, uint32_t newTypeWord)
{
    if (!fieldDef) {
        return;
    }
    const auto oldBase = static_cast<int32_t>(fieldDef->GetTypeWord() & kTypeWordBaseMask);
    const auto newBase = static_cast<int32_t>(newTypeWord & kTypeWordBaseMask);
    // Only the base type counts; a change in other bits of the word leaves the value as it is.
    if (oldBase == newBase) {
        return;
    }
    RecordValueRemoved();
    // Comes after the recording, so an empty value still gets its before side.
    if (m_value.Kind() == kVarEmpty) {
        return;
    }
    // Converted directly, without a detour through formatted text: 12.5 becomes the count 125000,
    // and the opposite branch turns 125000 back into 12.5.
    if (m_value.Kind() == kVarNumber && newBase == kBaseTypeMoney) {
        const double number = m_value.GetDouble();
        // Written as a negated comparison so that a NaN, for which the comparison is false, also
        // takes the overflow branch.
        if (!(std::fabs(number) <= kCurrencyLimit)) {
            m_value.AssignAmount(0, kCurrencyOverflowHigh);
        } else {
            m_value =
                XVariant::InitAmount(static_cast<int64_t>(std::llround(number * kCurrencyScale)));
        }
    } else if (m_value.Kind() == kVarAmount && newBase == kBaseTypeNumber) {
        m_value.SetTypedDouble(static_cast<double>(m_value.GetAmount()) / kCurrencyScale,
                               kVarNumber);
    } else if (m_value.Kind() == kVarObject) {
        QString path;
        if (CDataUnknown* picture =
                m_value.GetObject() ? m_value.GetObject()->AsDataObject() : nullptr) {
            picture->GetDisplayName(path);
        }
        m_value.SetString(path);
    } else {
        XVariant formatted = m_value;
        // The old definition formats the value here because its format is gone once the type has
        // changed. If that fails, an empty text is left and the value comes out empty.
        const bool formattedAsText =
            fieldDef->FormatValueAsText(formatted) && formatted.Kind() == kVarText;
        m_value.SetString(formattedAsText ? formatted.Text() : QString());
    }
}

// Runs after the definition has its new type. It parses the text left by BeginFieldTypeChange for
// that type, then records the after side. The project's current definition is preferred to the one
// passed in.
void CFieldVal::EndFieldTypeChange(XChFieldDef* fieldDef, uint32_t oldTypeWord)
{
    XPtr<XChFieldDef> current = FieldDef();
    XChFieldDef* definition = current ? current.Get() : fieldDef;
    if (!definition) {
        return;
    }
    const uint32_t typeWord = definition->GetTypeWord();
    const auto newBase = static_cast<int32_t>(typeWord & kTypeWordBaseMask);
    if (static_cast<int32_t>(oldTypeWord & kTypeWordBaseMask) == newBase) {
        return;
    }
    if (m_value.Kind() != kVarEmpty) {
        // BeginFieldTypeChange has already converted between amount and number; parsing would read
        // such a value as empty text and lose it.
        if (newBase == kBaseTypeMoney && m_value.Kind() == kVarAmount) {
        } else if (newBase == kBaseTypeNumber && m_value.Kind() == kVarNumber) {
        } else if (newBase == kBaseTypePicture) {
            // Saved before the clear, which drops the text. If no picture can be made of it, the
            // value stays empty.
            const QString former = m_value.Kind() == kVarText ? m_value.Text() : QString();
            m_value.Clear();
            TakePictureOfText(former);
        } else {
            // The copy keeps source and target apart, as the parser writes into m_value.
            const XVariant text = m_value;
            ParseValueText(newBase, typeWord, text, m_value);
        }
    }
    // Also done for an empty value, so that the before side recorded at the start has its
    // counterpart.
    RecordValueAdded();
}

// Acts when the field is a link field now and is about to change. It records the link text as the
// before side and moves it into the value where the value is empty, so the text stays visible
// after the field stops being a link.
void CFieldVal::BeginLinkChange(XChFieldDef* /*fieldDef*/)
{
    if (!IsLinkFieldValue()) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueBefore(this, kFieldValLinkText, LinkText().utf16(),
                                   static_cast<int32_t>(LinkText().size()));
    }
    const int32_t baseType = GetBaseType();
    if (baseType == kBaseTypeText && (m_value.Kind() != kVarText || m_value.Text().isEmpty()) &&
        !LinkText().isEmpty()) {
        SetPropertyById(kFieldValText, LinkText().utf16(), static_cast<int32_t>(LinkText().size()));
    } else if (baseType == kBaseTypePicture) {
        auto* picture = dynamic_cast<ywxpu::IPUPicture*>(PictureOf(m_value));
        // Only a field without a picture takes the link text. SetName then makes a picture of it
        // if it reads as a path or address.
        if (!picture || picture->GetKind() == ywxpu::IPUPicture::kKindNone) {
            SetName(XVariant::InitString(LinkText()));
        }
    }
}

// Acts on the state after the change. A field that is no longer a link drops its link text; one
// that is a link now takes its link text from the value's text or the picture's name.
void CFieldVal::EndLinkChange(XChFieldDef* /*fieldDef*/)
{
    if (!IsLinkFieldValue()) {
        // Dropped without SetLinkText because BeginLinkChange has recorded the before side
        // already; only the after side is missing here.
        KeepLinkText(QString());
        if (CDataFactory* factory = GetDataFactory()) {
            factory->RecordValueAfter(this, kFieldValLinkText, nullptr, 0);
        }
        return;
    }
    if (GetBaseType() == kBaseTypeText && m_value.Kind() == kVarText && !m_value.Text().isEmpty()) {
        // Copied out first, so the characters passed to the setter belong to a string that stays
        // alive through the call.
        const QString text = m_value.Text();
        SetPropertyById(kFieldValLinkText, text.utf16(), static_cast<int32_t>(text.size()));
    } else if (GetBaseType() == kBaseTypePicture) {
        QString text;
        if (CDataUnknown* picture = PictureOf(m_value)) {
            picture->GetDisplayName(text);
        }
        // A picture without a name leaves the present link text alone.
        if (!text.isEmpty()) {
            SetPropertyById(kFieldValLinkText, text.utf16(), static_cast<int32_t>(text.size()));
        }
    }
}

// Replaces the held value by the mapping's new one, through SetName and so with the usual undo and
// notices. It compares the held value and not the one a rule may show. A definition of another
// field is ignored.
void CFieldVal::ReplaceValues(XChFieldDef* fieldDef, const nsField::Score& mapping)
{
    if (!fieldDef || fieldDef->GetId() != GetId()) {
        return;
    }
    for (const nsField::ScoreItemPtr& item : mapping.Items()) {
        XVariant oldValue;
        if (item->GetOldValue(oldValue) && oldValue.IsEqual(m_value)) {
            SetName(item->NewValue());
            // Stops at the first match, so replacements do not chain: with A to B and B to C in
            // the mapping, A becomes B.
            return;
        }
    }
}

}  // namespace ywx
