/*
 * Keeps one typed value, the tag of which is also the constant's kind, and turns edits of it into
 * property changes that can be undone. SetName and SetStyle only unpack what they are given and
 * pass it on by property id; SetPropertyById applies such ids through the Set methods, each of
 * which records old and new content before it overwrites the member. Afterwards SetPropertyById
 * compares the value with a copy taken at the start and tells the factory what changed. The
 * built-in date constant takes none of these paths: edits are refused, and its value is renewed
 * when read.
 */
#include "definitions/CConstant.h"

#include "core/CDataFactory.h"
#include "styles/CConstantStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "util/StringTable.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

constexpr int kKeyTypeShift = 32;
constexpr uint64_t kKeyValueMask = 0xFFFFFFFF;
// A writer that names no version writes the current one.
constexpr int32_t kCurrentFormatVersion = 0x000B00F2;

const QString& TodayName()
{
    // Loaded at the first call and kept for the life of the process, which also keeps the returned
    // reference valid.
    static const QString name = LoadResString(kStrTodayConstant);
    return name;
}

XPropT<CConstantStyle>* AsConstantProperty(XProperty& property)
{
    // Both the id and the dynamic type must match. On null, GetStyle turns to the base class,
    // while SetStyle ignores the property.
    if (property.GetPropId() != kPropConstantStyle) {
        return nullptr;
    }
    return dynamic_cast<XPropT<CConstantStyle>*>(&property);
}

}  // namespace

CConstant::CConstant(CDataUnknown* owner, int32_t id)
    : CDataTNamed(owner, id), m_builtIn(id == kConstantIdToday)
{
    // Gives the built-in constant the date kind from the start, so GetKind is right even before
    // the first RefreshToday.
    if (m_builtIn) {
        m_value.SetTypedDouble(Today(), kVarDate);
    }
}

CConstant::~CConstant()
{
    m_value.Clear();
}

bool CConstant::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CConstant(owner, id));
    return true;
}

QString CConstant::NameText() const
{
    return m_builtIn ? TodayName() : Name();
}

double CConstant::Today() const
{
    // Each step of the chain may be missing, and the date is then 0.0. New date constants made by
    // SetKind start from the same value.
    CDataFactory* factory = GetDataFactory();
    XIFHolder* host = factory ? factory->GetHostInterfaceHolder() : nullptr;
    XLocaleInfo* locale = host ? host->GetLocaleInfoIf() : nullptr;
    return locale ? locale->GetNow() : 0.0;
}

void CConstant::RefreshToday()
{
    if (m_builtIn) {
        m_value.SetTypedDouble(Today(), kVarDate);
    }
}

int64_t CConstant::GetStorageKey()
{
    // The type code fills the upper 32 bits and the id the lower 32. The casts through uint32_t
    // stop a negative id from spreading its sign into the type half: id -1 becomes
    // 0x00000000FFFFFFFF before the two are joined.
    return static_cast<int64_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(kTypeConstant)) << kKeyTypeShift) |
        (static_cast<uint64_t>(static_cast<uint32_t>(GetId())) & kKeyValueMask));
}

uint32_t CConstant::GetTypeWord()
{
    // Joins option and kind in one word, which SetStyle takes apart again with ValueKindOf and
    // OptionByteOf. The option goes in as a signed byte, so 200 is passed as -56; the cast to
    // uint8_t in SetStyle makes it 200 again.
    return static_cast<uint32_t>(
        CConstantStyle::PackKind(static_cast<int8_t>(m_option), GetKind()));
}

void CConstant::GetConstantValue(XVariant& out)
{
    // Without this the built-in constant would go on answering the date of its last refresh once
    // the day has changed.
    RefreshToday();
    out = m_value;
}

bool CConstant::GetConstantStyle(CConstantStyle& record)
{
    return GetRecordStyle(record, kPropConstantStyle, 0);
}

bool CConstant::GetName(XVariant& out)
{
    // An empty constant answers false, but the output has by then been overwritten with the empty
    // value.
    RefreshToday();
    out = m_value;
    return m_value.Kind() != kVarEmpty;
}

void CConstant::SetName(const XVariant& value)
{
    // The tags must be equal, so a number is not accepted by a date constant. The kind itself is
    // changed only through kPropIdConstantKind.
    if (m_builtIn || value.Kind() != GetKind()) {
        return;
    }
    if (value.Kind() == kVarText) {
        const QString& text = value.Text();
        SetProperty(kPropIdConstantText, text.utf16(), static_cast<int32_t>(text.size()));
    } else if (value.Kind() == kVarNumber || value.Kind() == kVarDate) {
        const double number = value.GetDouble();
        SetProperty(kPropIdConstantNumber, &number, 0);
    }
}

bool CConstant::GetStyle(XProperty& property, uint8_t flag)
{
    XPropT<CConstantStyle>* typed = AsConstantProperty(property);
    if (!typed) {
        return CDataTNamed::GetStyle(property, flag);
    }
    // On entry the mask says which fields are wanted, on return which were filled. A mask without
    // a known bit asks for all of them.
    uint32_t asked = typed->GetMask() & CConstantStyle::kAllFieldsMask;
    if (asked == 0) {
        asked = CConstantStyle::kAllFieldsMask;
    }
    typed->SetMask(0);
    typed->ClearFieldMask(typed->GetMarkedMask());
    CConstantStyle& record = typed->GetRecord();
    if (asked & CConstantStyle::kMaskConstantName) {
        record.constantName.SetString(NameText());
    }
    if (asked & CConstantStyle::kMaskConstantKind) {
        record.constantKind = static_cast<int32_t>(GetTypeWord());
    }
    typed->SetMask(asked);
    // All fields are marked here whatever was asked; only the mask set just above is limited to
    // the request.
    typed->OrFieldMask(CConstantStyle::kAllFieldsMask);
    return true;
}

void CConstant::SetStyle(XProperty& property)
{
    XPropT<CConstantStyle>* typed = AsConstantProperty(property);
    if (!typed || m_builtIn) {
        return;
    }
    const CConstantStyle& record = typed->GetRecord();
    const uint32_t mask = typed->GetMask();
    if (mask & CConstantStyle::kMaskConstantName) {
        QString name;
        record.constantName.GetString(name);
        SetProperty(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
    }
    if (mask & CConstantStyle::kMaskConstantKind) {
        // One packed field carries two properties, so a single mask bit leads to two separate
        // changes.
        const int32_t kind = CConstantStyle::ValueKindOf(record.constantKind);
        const auto option = static_cast<uint8_t>(CConstantStyle::OptionByteOf(record.constantKind));
        SetProperty(kPropIdConstantKind, &kind, 0);
        SetProperty(kPropIdConstantOption, &option, 0);
    }
}

int32_t CConstant::SetKind(int32_t kind)
{
    const int32_t oldKind = GetKind();
    if (kind == oldKind) {
        return 0;
    }
    // Undo walks these records backwards: the kind returns first, and only then do SetText or
    // SetNumber accept the old content, as both refuse a value of another kind.
    CDataFactory* factory = GetDataFactory();
    if (factory) {
        // The old content goes first, so that undoing the kind change finds it again.
        if (oldKind == kVarText) {
            const QString old = m_value.Text();
            const QString none;
            factory->RecordValueChange(this, kPropIdConstantText, old.utf16(), none.utf16(),
                                       static_cast<int32_t>(old.size()), 0);
        } else if (oldKind == kVarNumber || oldKind == kVarDate) {
            const double old = m_value.GetDouble();
            // The old number stands on both sides, so applying the record forwards meets an equal
            // number and SetNumber does nothing.
            factory->RecordValueChange(this, kPropIdConstantNumber, &old, &old, 0, 0);
        }
        factory->RecordValueChange(this, kPropIdConstantKind, &oldKind, &kind, 0, 0);
    }
    // Content is not converted between kinds. A number 3.5 turned into a date becomes today's
    // date, and turned into a text it becomes an empty one.
    switch (kind) {
        case kVarEmpty:
            m_value.Clear();
            break;
        case kVarText:
            m_value.SetString(QString());
            break;
        case kVarNumber:
            m_value.SetTypedDouble(0.0, kVarNumber);
            break;
        case kVarDate:
            m_value.SetTypedDouble(Today(), kVarDate);
            break;
        default:
            // Not a kind a constant holds: the value stays as it is.
            break;
    }
    return kChangedConstantValue;
}

int32_t CConstant::SetText(const char16_t* text, int32_t count)
{
    if (GetKind() != kVarText) {
        return 0;
    }
    QString newText;
    if (text) {
        // A positive count limits the text; with 0 or less it must end in a null character. A null
        // pointer gives the empty text.
        newText = count > 0 ? QString::fromUtf16(text, count) : QString::fromUtf16(text);
    }
    const QString& old = m_value.Text();
    if (newText == old) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kPropIdConstantText, old.utf16(), newText.utf16(),
                                   static_cast<int32_t>(old.size()),
                                   static_cast<int32_t>(newText.size()));
    }
    m_value.SetString(newText);
    return kChangedConstantValue;
}

int32_t CConstant::SetNumber(const double* number)
{
    const int32_t kind = GetKind();
    if (!number || (kind != kVarNumber && kind != kVarDate)) {
        return 0;
    }
    const double old = m_value.GetDouble();
    if (*number == old) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kPropIdConstantNumber, &old, number, 0, 0);
    }
    // Numbers and dates share this setter, so the present kind is passed along; a date would
    // otherwise lose its tag.
    m_value.SetTypedDouble(*number, static_cast<EVariantKind>(kind));
    return kChangedConstantValue;
}

int32_t CConstant::SetOption(const uint8_t* option)
{
    if (!option || *option == m_option) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kPropIdConstantOption, &m_option, option, 0, 0);
    }
    m_option = *option;
    // Answers 0 even after a change: the option is recorded for undo, but SetPropertyById sends no
    // notification for it.
    return 0;
}

int32_t CConstant::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Stands before the switch, so the properties of the base class, the name among them, are
    // refused for the built-in constant too.
    if (m_builtIn) {
        return 0;
    }
    // Must be copied before any setter runs, since the comparison below is the only way to learn
    // whether the value really changed.
    const XVariant before = m_value;
    int32_t flags = 0;
    switch (propertyId) {
        case kPropIdConstantKind:
            if (!value) {
                return 0;
            }
            flags = SetKind(*static_cast<const int32_t*>(value));
            break;
        case kPropIdConstantText:
            flags = SetText(static_cast<const char16_t*>(value), extra);
            break;
        case kPropIdConstantNumber:
            flags = SetNumber(static_cast<const double*>(value));
            break;
        case kPropIdConstantOption:
            flags = SetOption(static_cast<const uint8_t*>(value));
            break;
        default:
            return CDataTNamed::SetPropertyById(propertyId, value, extra);
    }
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return 0;
    }
    // The kind is tested as well, so a number 0.0 that becomes a date 0.0 counts as a change
    // however IsEqual treats the tags.
    if (!m_value.IsEqual(before) || m_value.Kind() != before.Kind()) {
        XVariant old = before;
        factory->Finalize(this, old, 0);
    }
    if (flags != 0) {
        factory->NotifyChanged(this, static_cast<uint32_t>(flags));
    }
    return 0;
}

bool CConstant::Attach()
{
    if (!CDataTNamed::Attach()) {
        return false;
    }
    if (!m_builtIn) {
        if (CDataFactory* factory = GetDataFactory()) {
            // A constant that has just arrived has no earlier value, so an empty one is given as
            // the old value.
            XVariant none;
            factory->Finalize(this, none, 0);
        }
    }
    return true;
}

void CConstant::unComplete()
{
    if (!m_builtIn) {
        if (CDataFactory* factory = GetDataFactory()) {
            // Mirrors Attach in reverse order: the value is reported with 1 as last argument
            // first, and the base class detaches afterwards.
            XVariant current = m_value;
            factory->Finalize(this, current, 1);
        }
    }
    CDataTNamed::unComplete();
}

void CConstant::WriteProperties(XAction& action)
{
    if (m_builtIn) {
        return;
    }
    const int32_t kind = GetKind();
    // The kind has to precede the content. A reader applying the properties in order would
    // otherwise have the content refused, or cleared by the later kind change.
    action.OnProperty(kPropIdConstantKind, &kind, 0);
    if (kind == kVarText) {
        const QString& text = m_value.Text();
        action.OnProperty(kPropIdConstantText, text.utf16(), static_cast<int32_t>(text.size()));
    } else if (kind == kVarNumber || kind == kVarDate) {
        const double number = m_value.GetDouble();
        action.OnProperty(kPropIdConstantNumber, &number, 0);
    }
    const int32_t* version = action.GetFormatVersion();
    // Version 0x000800F2 is below 0x000900F2, so the option is left out for it; with no version
    // given, 0x000B00F2 applies and the option is written.
    if ((version ? *version : kCurrentFormatVersion) >= kVersionConstantOption) {
        action.OnProperty(kPropIdConstantOption, &m_option, 0);
    }
    CDataTNamed::WriteProperties(action);
}

}  // namespace ywx
