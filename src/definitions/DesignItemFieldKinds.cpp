// Design-item kinds that carry their style fields directly as numbered properties, and the
// kinds whose two backgrounds are kept as shared background records.

#include <QByteArray>
#include <QString>
#include <vector>

#include "core/CDataFactory.h"
#include "core/XProject.h"
#include "definitions/CDesignItem.h"
#include "definitions/DesignItemKinds.h"
#include "reports/XChProfile.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CGroupLayout.h"
#include "styles/CIndexItemStyle.h"
#include "styles/CIndexStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CNameStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/CReportStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/CSummaryItemStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// Builds a string from a raw property value. A positive extra is the exact length in UTF-16 units,
// so embedded zeros survive; with extra 0 or less the text must end in a zero unit, because the
// length is found by scanning. A null value gives a null QString, which StoreText later turns into
// a cleared field.
QString CountedText(const void* value, int32_t extra)
{
    if (!value) {
        return QString();
    }
    const auto* text = static_cast<const char16_t*>(value);
    return extra > 0 ? QString::fromUtf16(text, extra) : QString::fromUtf16(text);
}

// A variant of any kind other than text reads as a null QString, so callers need not tell an unset
// field from one holding something else.
QString TextOf(const XVariant& value)
{
    return value.Kind() == kVarText ? value.Text() : QString();
}

// Null and empty differ here: a null string clears the variant, while an empty but non-null one is
// stored as text of length 0.
void StoreText(XVariant& field, const QString& text)
{
    if (text.isNull()) {
        field.Clear();
    } else {
        field.SetString(text);
    }
}

// The size is passed in UTF-16 units. For a null QString, utf16() still points at a terminated
// empty string, so the action receives length 0 rather than a null pointer.
void WriteText(XAction& action, int32_t id, const QString& text)
{
    action.OnProperty(id, text.utf16(), static_cast<int32_t>(text.size()));
}

// Has to run while both strings are alive and before the field is overwritten, because the factory
// is handed bare pointers and lengths. Without a factory nothing is recorded, but the caller still
// makes the change.
void RecordText(CDesignItem& item, int32_t id, const QString& before, const QString& after)
{
    if (CDataFactory* factory = item.GetDataFactory()) {
        factory->RecordValueChange(&item, id, before.utf16(), after.utf16(),
                                   static_cast<int32_t>(before.size()),
                                   static_cast<int32_t>(after.size()));
    }
}

// Stores a number and reports the change: 0 when the value is already there, kItemChanged
// otherwise. T fixes the width of the recorded data, so it has to match the width in which the
// property itself travels. Doubles are compared exactly, with no tolerance.
template <class T>
int32_t StoreValue(CDesignItem& item, int32_t id, T& field, T value)
{
    if (field == value) {
        return 0;
    }
    // The old value is recorded through the address of the field itself, so this must come before
    // the assignment; afterwards both pointers would show the new value.
    if (CDataFactory* factory = item.GetDataFactory()) {
        factory->RecordValueChange(&item, id, &field, &value, 0, 0);
    }
    field = value;
    return kItemChanged;
}

// ---- Fields by the common rule ----

// How a field's value travels in a property.
enum class EEncoding { kInt, kBool, kByte, kByteBool, kDouble, kText };

// One plain field: its property id, mask bit and encoding, and where it lives in the record.
struct SPlainField {
    // A row applies only to items of this kind. Ids are matched together with the kind, and the
    // bit is tested against the mask of a style of that kind.
    int32_t kind;
    int32_t id;
    uint32_t bit;
    EEncoding encoding;
    // A row fills in only the accessors its encoding needs and leaves the others null. kInt, kBool
    // and kByte read an int32 field, kByteBool a byte field, and kDouble and kText their own.
    // kBool may also sit on a byte field, so the functions below check byteField first for it.
    int32_t* (*intField)(XProperty*);
    double* (*doubleField)(XProperty*);
    uint8_t* (*byteField)(XProperty*);
    QString (*getText)(XProperty*);
    void (*setText)(XProperty*, const QString&);
};

// Returns a pointer into the live record, so the same accessor serves for reading a style and for
// writing the held one. The member is a template argument, which lets each table row use a plain
// function pointer. The result is null when the property has no record of type R.
template <class R, int32_t R::*M>
int32_t* IntOf(XProperty* property)
{
    R* record = RecordOf<R>(property);
    return record ? &(record->*M) : nullptr;
}

template <class R, double R::*M>
double* DoubleOf(XProperty* property)
{
    R* record = RecordOf<R>(property);
    return record ? &(record->*M) : nullptr;
}

template <class R, uint8_t R::*M>
uint8_t* ByteOf(XProperty* property)
{
    R* record = RecordOf<R>(property);
    return record ? &(record->*M) : nullptr;
}

// A missing record and a format that is not text both come back as a null string.
QString DateFormatText(XProperty* property)
{
    CDateTimeStyle* record = RecordOf<CDateTimeStyle>(property);
    return record ? TextOf(record->format) : QString();
}

void SetDateFormatText(XProperty* property, const QString& text)
{
    if (CDateTimeStyle* record = RecordOf<CDateTimeStyle>(property)) {
        StoreText(record->format, text);
    }
}

QString LabelText(XProperty* property)
{
    CLineLabelStyle* record = RecordOf<CLineLabelStyle>(property);
    return record ? record->labelText : QString();
}

// The label is kept as a plain QString rather than a variant, so there is no cleared state as with
// the date format; a null text is simply assigned.
void SetLabelText(XProperty* property, const QString& text)
{
    if (CLineLabelStyle* record = RecordOf<CLineLabelStyle>(property)) {
        record->labelText = text;
    }
}

constexpr int32_t kIdLabelText = 771;

// ApplyPlain, WritePlain and SetPlain all work from this table, so a new plain field needs just
// one row here, provided its kind is registered with these handlers. The encoding must agree with
// the accessor given: a kInt row without an intField, for example, would call a null function
// pointer.
const SPlainField kPlainFields[] = {
    {kPropSubTitleStyle, 312, CSubTitleStyle::kMaskTitleValue, EEncoding::kDouble, nullptr,
     &DoubleOf<CSubTitleStyle, &CSubTitleStyle::titleValue>, nullptr, nullptr, nullptr},
    {kPropDateTimeFormat, 195, CDateTimeStyle::kMaskFormat, EEncoding::kText, nullptr, nullptr,
     nullptr, &DateFormatText, &SetDateFormatText},
    {kPropNameFormat, 180, CNameStyle::kMaskNameFormat, EEncoding::kInt,
     &IntOf<CNameStyle, &CNameStyle::nameFormat>, nullptr, nullptr, nullptr, nullptr},
    {kPropBranchStyle, 228, CBranchLayout::kMaskAssistantStyle, EEncoding::kInt,
     &IntOf<CBranchLayout, &CBranchLayout::assistantStyle>, nullptr, nullptr, nullptr, nullptr},
    {kPropBranchStyle, 244, CBranchLayout::kMaskStyle, EEncoding::kInt,
     &IntOf<CBranchLayout, &CBranchLayout::style>, nullptr, nullptr, nullptr, nullptr},
    {kPropGroupLayout, 420, CGroupLayout::kMaskGroupValue, EEncoding::kInt,
     &IntOf<CGroupLayout, &CGroupLayout::groupValue>, nullptr, nullptr, nullptr, nullptr},
    {kPropGroupLayout, 436, CGroupLayout::kMaskArrangement, EEncoding::kInt,
     &IntOf<CGroupLayout, &CGroupLayout::arrangement>, nullptr, nullptr, nullptr, nullptr},
    {kPropGroupLayout, 452, CGroupLayout::kMaskGroupSpacing, EEncoding::kInt,
     &IntOf<CGroupLayout, &CGroupLayout::groupSpacing>, nullptr, nullptr, nullptr, nullptr},
    {kPropAuxLineStyle, 736, CAuxLineStyle::kMaskAuxMode, EEncoding::kByte,
     &IntOf<CAuxLineStyle, &CAuxLineStyle::auxMode>, nullptr, nullptr, nullptr, nullptr},
    {kPropLineLabelStyle, 756, CLineLabelStyle::kMaskHasLabel, EEncoding::kBool,
     &IntOf<CLineLabelStyle, &CLineLabelStyle::hasLabel>, nullptr, nullptr, nullptr, nullptr},
    {kPropLineLabelStyle, kIdLabelText, CLineLabelStyle::kMaskLabelText, EEncoding::kText, nullptr,
     nullptr, nullptr, &LabelText, &SetLabelText},
    {kPropSummaryItemStyle, 708, CSummaryItemStyle::kMaskItemFlag, EEncoding::kBool, nullptr,
     nullptr, &ByteOf<CSummaryItemStyle, &CSummaryItemStyle::itemFlag>, nullptr, nullptr},
    {kPropProfileItemStyle, 532, CProfileItemStyle::kMaskItemSwitch, EEncoding::kBool, nullptr,
     nullptr, &ByteOf<CProfileItemStyle, &CProfileItemStyle::itemSwitch>, nullptr, nullptr},
    {kPropProfileItemStyle, 548, CProfileItemStyle::kMaskItemValue, EEncoding::kInt,
     &IntOf<CProfileItemStyle, &CProfileItemStyle::itemValue>, nullptr, nullptr, nullptr, nullptr},
    {kPropProfileItemStyle, 640, CProfileItemStyle::kMaskItemFlag, EEncoding::kByteBool, nullptr,
     nullptr, &ByteOf<CProfileItemStyle, &CProfileItemStyle::itemFlag>, nullptr, nullptr},
};

// The auxiliary line's mode knows the values 0 to 3; 2 does not come in from a style.
constexpr int32_t kAuxModeFromStyleOnly = 2;
// Limits what WritePlain puts out to the low two bits: modes 0 to 3 pass unchanged, while a stored
// 5 (binary 101) would be written as 1.
constexpr uint8_t kAuxModeBits = 0x3;

// Copies the fields set in the style's mask onto the item. Each one goes through SetProperty
// rather than straight into the held record, so comparing and recording stay in one place. Fields
// whose bit is clear keep the item's present value.
void ApplyPlain(CDesignItem& item, XProperty& style)
{
    const int32_t kind = item.Kind();
    for (const SPlainField& field : kPlainFields) {
        if (field.kind != kind || (style.GetMask() & field.bit) == 0) {
            continue;
        }
        switch (field.encoding) {
            case EEncoding::kInt:
            case EEncoding::kBool: {
                if (field.byteField) {
                    // A byte field is widened to an int32 first, because SetPlain reads an int32
                    // for every kBool property; passing the address of the byte would make it read
                    // past the field.
                    const int32_t value = *field.byteField(&style) != 0 ? 1 : 0;
                    item.SetProperty(field.id, &value, 0);
                    break;
                }
                // An int32 field is passed as it is stored. For a kBool row SetPlain folds it
                // afterwards, so a 5 in the style ends up as 1.
                const int32_t* value = field.intField(&style);
                if (value) {
                    item.SetProperty(field.id, value, 0);
                }
                break;
            }
            case EEncoding::kByte: {
                const int32_t* value = field.intField(&style);
                if (value) {
                    // The field is an int32 but the property is a single byte, so it is narrowed
                    // into a local before its address is passed. Modes 0, 1 and 3 go through
                    // unchanged, and 2 turns into 0.
                    auto byte = static_cast<uint8_t>(*value == kAuxModeFromStyleOnly ? 0 : *value);
                    item.SetProperty(field.id, &byte, 0);
                }
                break;
            }
            case EEncoding::kByteBool: {
                const uint8_t value = *field.byteField(&style) != 0 ? 1 : 0;
                item.SetProperty(field.id, &value, 0);
                break;
            }
            case EEncoding::kDouble:
                if (const double* value = field.doubleField(&style)) {
                    item.SetProperty(field.id, value, 0);
                }
                break;
            case EEncoding::kText: {
                // The string is held in a local so that the pointer from utf16() stays valid
                // during the call. A null string is sent as a null pointer, which clears the date
                // format but leaves a label as it was.
                const QString text = field.getText(&style);
                item.SetProperty(field.id, text.isNull() ? nullptr : text.utf16(),
                                 static_cast<int32_t>(text.size()));
                break;
            }
        }
    }
}

// Writes the held fields whose mask bits are set, in table order; a field with a clear bit is left
// out of the output altogether. Values go out in the widths SetPlain expects when they are read
// back.
void WritePlain(CDesignItem& item, XAction& action)
{
    const int32_t kind = item.Kind();
    XProperty* held = item.Held();
    if (!held) {
        return;
    }
    for (const SPlainField& field : kPlainFields) {
        if (field.kind != kind || (held->GetMask() & field.bit) == 0) {
            continue;
        }
        switch (field.encoding) {
            case EEncoding::kInt:
            case EEncoding::kBool: {
                // Both storage forms end in an int32, so a kBool property looks the same to the
                // action whether its field is a byte or an int32.
                int32_t value = field.byteField ? *field.byteField(held) : *field.intField(held);
                if (field.encoding == EEncoding::kBool) {
                    value = value != 0 ? 1 : 0;
                }
                action.OnProperty(field.id, &value, 0);
                break;
            }
            case EEncoding::kByte: {
                // Unlike ApplyPlain, this keeps mode 2: a mode already held by the item is written
                // as it is, cut to its two bits.
                const auto byte = static_cast<uint8_t>(*field.intField(held) & kAuxModeBits);
                action.OnProperty(field.id, &byte, 0);
                break;
            }
            case EEncoding::kByteBool: {
                const uint8_t value = *field.byteField(held) != 0 ? 1 : 0;
                action.OnProperty(field.id, &value, 0);
                break;
            }
            case EEncoding::kDouble:
                action.OnProperty(field.id, field.doubleField(held), 0);
                break;
            case EEncoding::kText:
                WriteText(action, field.id, field.getText(held));
                break;
        }
    }
}

// Changes one field of the held record and answers kItemChanged, or 0 if nothing changed. The
// answer is also 0 for an id the kind does not have, for a missing held style, and for a null
// value of a numeric field. Recording always comes before storing.
int32_t SetPlain(CDesignItem& item, int32_t id, const void* value, int32_t extra)
{
    const int32_t kind = item.Kind();
    XProperty* held = item.Held();
    for (const SPlainField& field : kPlainFields) {
        if (field.kind != kind || field.id != id || !held) {
            continue;
        }
        switch (field.encoding) {
            case EEncoding::kInt:
            case EEncoding::kBool: {
                if (!value) {
                    return 0;
                }
                // Folding to 0 or 1 before the comparison keeps a boolean sent as 5 from counting
                // as a change when 1 is already stored.
                int32_t given = *static_cast<const int32_t*>(value);
                if (field.encoding == EEncoding::kBool) {
                    given = given != 0 ? 1 : 0;
                }
                if (field.byteField) {
                    // The value arrives as an int32 but is stored and recorded as one byte,
                    // because StoreValue takes its width from the field.
                    return StoreValue(item, id, *field.byteField(held),
                                      static_cast<uint8_t>(given));
                }
                return StoreValue(item, id, *field.intField(held), given);
            }
            case EEncoding::kByte: {
                if (!value) {
                    return 0;
                }
                int32_t* stored = field.intField(held);
                // Only one byte may be read here: this property travels as a byte although the
                // field behind it is an int32.
                const int32_t given = *static_cast<const uint8_t*>(value);
                if (*stored == given) {
                    return 0;
                }
                // StoreValue is not used for this encoding, since it would record the addresses of
                // int32 values. The two byte copies keep the recorded data in the same width as
                // the property.
                const auto before = static_cast<uint8_t>(*stored);
                const auto after = static_cast<uint8_t>(given);
                if (CDataFactory* factory = item.GetDataFactory()) {
                    factory->RecordValueChange(&item, id, &before, &after, 0, 0);
                }
                *stored = given;
                return kItemChanged;
            }
            case EEncoding::kByteBool: {
                if (!value) {
                    return 0;
                }
                const uint8_t given = *static_cast<const uint8_t*>(value) != 0 ? 1 : 0;
                return StoreValue(item, id, *field.byteField(held), given);
            }
            case EEncoding::kDouble:
                if (!value) {
                    return 0;
                }
                return StoreValue(item, id, *field.doubleField(held),
                                  *static_cast<const double*>(value));
            case EEncoding::kText: {
                // QString treats null and empty as equal, so replacing an empty text with a null
                // one counts as no change in the comparison below.
                const QString before = field.getText(held);
                const QString after = CountedText(value, extra);
                if (id == kIdLabelText) {
                    // The label is one character: only a different first character counts.
                    const QChar first = after.isEmpty() ? QChar() : after.at(0);
                    // A null value leaves the label untouched, whereas for the date format it
                    // clears the field. An empty text takes part in the comparison as the null
                    // character.
                    if (!value || !IsNotSingleChar(before, first)) {
                        return 0;
                    }
                } else if (before == after) {
                    return 0;
                }
                RecordText(item, id, before, after);
                field.setText(held, after);
                return kItemChanged;
            }
        }
    }
    return 0;
}

// ---- Two backgrounds ----

// Interns a background as a shared background record.
XPtr<CDataCached> InternBackground(CDesignItem& item, const CBackgroundValue& background)
{
    // A temporary box style carries the value, since the interning takes a whole property. Only
    // the background is filled in and only its mask bit is set, so that bit tells which field of
    // the box counts. The result stays null if the property cannot be created or has no box
    // record.
    XPtr<XProperty> box;
    XPtr<CDataCached> record;
    if (!CreateProperty(&box, kPropBoxStyle)) {
        return record;
    }
    if (CBoxStyle* style = RecordOf<CBoxStyle>(box.Get())) {
        style->background = background;
        box->SetMask(CBoxStyle::kMaskBackground);
        item.InternValue(box.Get(), kTypeBckFmt, &record);
    }
    return record;
}

// Prepares a kind whose backgrounds live in shared records: First goes to record 0 and Second to
// record 1. The order of the template arguments therefore decides which background each record
// holds. If the held style has no record of type R, the records and the mask stay untouched.
template <class R, CBackgroundValue R::*First, CBackgroundValue R::*Second>
void PrepareTwoBackgrounds(CDesignItem& item, int32_t kind)
{
    // Must come first, because the backgrounds interned below are read from the held style.
    EnsureHeldStyle(item, kind);
    R* record = RecordOf<R>(item.Held());
    if (!record) {
        return;
    }
    item.Record(0) = InternBackground(item, record->*First);
    item.Record(1) = InternBackground(item, record->*Second);
    // Clears every mask bit once the backgrounds are interned. WritePlain goes by this mask, so a
    // freshly prepared item writes no plain field until bits are set again.
    item.Held()->ClearFieldMask(~0U);
}

// With fields false only the prepare step is set and the other handlers keep the defaults of the
// struct. Pass true only for a kind that has rows in kPlainFields; for others the plain handlers
// would find nothing to do.
void RegisterTwoBackgrounds(int32_t kind, void (*prepare)(CDesignItem&, int32_t), bool fields)
{
    DesignItemKindHandlers handlers;
    handlers.PrepareKind = prepare;
    if (fields) {
        handlers.ApplyStyle = &ApplyPlain;
        handlers.WriteKindProperties = &WritePlain;
        handlers.SetKindProperty = &SetPlain;
    }
    SetDesignItemKindHandlers(kind, handlers);
}

// ---- Project style ----

constexpr int32_t kIdProjectWord = 516;
// The id of the flags word in formats before kVersionNewWord. It is accepted on reading as well,
// where SetProjectWord limits it to the bits such files know.
constexpr int32_t kIdProjectWordOld = 164;
constexpr int32_t kIdProjectValue = 500;
constexpr int32_t kIdProjectBlock = 785;
constexpr int32_t kIdHiddenReports = 867;
// Bits an older file's flags word knows.
constexpr uint32_t kOldWordBits = 0xF07F;
// The booleans older files do not know.
constexpr uint32_t kNewerBooleans = 0xF0000;
// This bit of the word stands for a number rather than a boolean: it is set when value8000 is
// exactly 1. The number itself travels separately under kIdProjectValue.
constexpr uint32_t kValueBit = CProjectStyle::kMaskValue8000;
constexpr int32_t kVersionNewWord = 0x700F2;
constexpr int32_t kVersionHiddenReports = 0x900F2;
// Used when an action names no format version, so such output takes the newest form.
constexpr int32_t kCurrentVersion = 0xB00F2;

// The project's notices of changed display settings.
enum EProjectNotice : uint32_t {
    kNoticeHiddenFields = 0x10000,
    kNoticeHiddenBoxes = 0x20000,
    kNoticeDisplay = 0x40000,
    kNoticeLinkedField = 0x200000,
    kNoticeSetting10000 = 0x800,
    kNoticeBlock = 4,
    kNoticeHiddenReports = 0x8000,
};

struct SBoolField {
    uint32_t bit;
    uint8_t CProjectStyle::*member;
};

// The mask bit of each boolean is also its bit in the flags word, so one constant serves for
// selecting, packing and unpacking.
constexpr SBoolField kProjectBooleans[] = {
    {CProjectStyle::kMaskShowSymbols, &CProjectStyle::showSymbols},
    {CProjectStyle::kMaskSetting02, &CProjectStyle::setting02},
    {CProjectStyle::kMaskShowHiddenBoxes, &CProjectStyle::showHiddenBoxes},
    {CProjectStyle::kMaskShowHiddenLines, &CProjectStyle::showHiddenLines},
    {CProjectStyle::kMaskSetting10, &CProjectStyle::setting10},
    {CProjectStyle::kMaskShowHiddenFields, &CProjectStyle::showHiddenFields},
    {CProjectStyle::kMaskSetting40, &CProjectStyle::setting40},
    {CProjectStyle::kMaskSetting1000, &CProjectStyle::setting1000},
    {CProjectStyle::kMaskSetting2000, &CProjectStyle::setting2000},
    {CProjectStyle::kMaskLinkedFieldDef, &CProjectStyle::linkedFieldDef},
    {CProjectStyle::kMaskSetting10000, &CProjectStyle::setting10000},
    {CProjectStyle::kMaskSetting20000, &CProjectStyle::setting20000},
    {CProjectStyle::kMaskShowComments, &CProjectStyle::showComments},
    {CProjectStyle::kMaskSetting80000, &CProjectStyle::setting80000},
};

struct STextField {
    int32_t id;
    uint32_t bit;
    XVariant CProjectStyle::*member;
};

constexpr STextField kProjectTexts[] = {
    {339, CProjectStyle::kMaskText100, &CProjectStyle::text100},
    {355, CProjectStyle::kMaskText200, &CProjectStyle::text200},
    {371, CProjectStyle::kMaskText400, &CProjectStyle::text400},
    {387, CProjectStyle::kMaskText800, &CProjectStyle::text800},
    {403, CProjectStyle::kMaskText80, &CProjectStyle::text80},
};

// Packs the booleans into one flags word. With a second style given, each bit is chosen on its
// own: from style where fromMask has the bit, from other where it does not. If fromMask holds only
// kMaskShowSymbols, that flag comes from style and all the rest from other. Without other,
// everything comes from style.
uint32_t ProjectWord(const CProjectStyle& style, uint32_t fromMask = ~0U,
                     const CProjectStyle* other = nullptr)
{
    uint32_t word = 0;
    for (const SBoolField& field : kProjectBooleans) {
        const CProjectStyle& source = (fromMask & field.bit) || !other ? style : *other;
        if (source.*field.member) {
            word |= field.bit;
        }
    }
    const CProjectStyle& source = (fromMask & kValueBit) || !other ? style : *other;
    // Only the value 1 sets the bit; 0, -1 and larger numbers all leave it clear.
    if (source.value8000 == 1) {
        word |= kValueBit;
    }
    return word;
}

int32_t TargetVersion(XAction& action)
{
    const int32_t* version = action.GetFormatVersion();
    return version ? *version : kCurrentVersion;
}

// Applies a project style through SetProperty. The word and the value are sent whatever the mask
// holds, while texts, block and hidden reports go only if their bit is set.
void ApplyProject(CDesignItem& item, XProperty& style)
{
    CProjectStyle* given = RecordOf<CProjectStyle>(&style);
    CProjectStyle* held = RecordOf<CProjectStyle>(item.Held());
    if (!given || !held) {
        return;
    }
    const uint32_t mask = style.GetMask();
    // The word is set as a whole, so flags the style does not give are filled in from the held
    // style. Sending them as 0 would switch those settings off.
    const auto word = static_cast<int32_t>(ProjectWord(*given, mask, held));
    item.SetProperty(kIdProjectWord, &word, 0);
    // The value follows the word on purpose. Setting the word reduces value8000 to 1 or -1, so a
    // given value of 3 sent first could be overwritten; sent last, it stays.
    const int32_t value = (mask & kValueBit) ? given->value8000 : held->value8000;
    item.SetProperty(kIdProjectValue, &value, 0);
    for (const STextField& field : kProjectTexts) {
        if (mask & field.bit) {
            const XVariant& text = given->*field.member;
            // Anything that is not text is sent as a null pointer with length 0, which clears the
            // field on the receiving side.
            const bool isText = text.Kind() == kVarText;
            item.SetProperty(field.id, isText ? text.Text().utf16() : nullptr,
                             isText ? static_cast<int32_t>(text.Text().size()) : 0);
        }
    }
    if (mask & CProjectStyle::kMaskText100000) {
        const XVariant& block = given->text100000;
        // The block is raw bytes, so its length counts bytes, not UTF-16 units as for the texts.
        const bool isBlock = block.Kind() == kVarBytes;
        item.SetProperty(kIdProjectBlock, isBlock ? block.Bytes().constData() : nullptr,
                         isBlock ? static_cast<int32_t>(block.Bytes().size()) : 0);
    }
    if (mask & CProjectStyle::kMaskHiddenReports) {
        const XVariant& text = given->hiddenReports;
        const bool isText = text.Kind() == kVarText;
        item.SetProperty(kIdHiddenReports, isText ? text.Text().utf16() : nullptr,
                         isText ? static_cast<int32_t>(text.Text().size()) : 0);
    }
}

// Writes the whole project style without looking at the mask. The target version decides which
// form of the flags word is written and whether the hidden reports appear at all.
void WriteProject(CDesignItem& item, XAction& action)
{
    CProjectStyle* held = RecordOf<CProjectStyle>(item.Held());
    if (!held) {
        return;
    }
    const int32_t version = TargetVersion(action);
    const uint32_t word = ProjectWord(*held);
    if (version < kVersionNewWord) {
        // Bits outside the old word are dropped, so a word of 0x10041 goes out as 0x41.
        const auto old = static_cast<int32_t>(word & kOldWordBits);
        action.OnProperty(kIdProjectWordOld, &old, 0);
    } else {
        const auto current = static_cast<int32_t>(word);
        action.OnProperty(kIdProjectWord, &current, 0);
    }
    action.OnProperty(kIdProjectValue, &held->value8000, 0);
    for (const STextField& field : kProjectTexts) {
        WriteText(action, field.id, TextOf(held->*field.member));
    }
    // A block that is missing or of another kind is written with length 0, which SetProject reads
    // back as no block.
    const QByteArray block =
        held->text100000.Kind() == kVarBytes ? held->text100000.Bytes() : QByteArray();
    action.OnProperty(kIdProjectBlock, block.constData(), static_cast<int32_t>(block.size()));
    if (version >= kVersionHiddenReports) {
        WriteText(action, kIdHiddenReports, TextOf(held->hiddenReports));
    }
}

// The factory acts as sender and as subject of the notice. An item without a factory changes
// silently.
void NotifyProject(CDesignItem& item, uint32_t notice)
{
    if (CDataFactory* factory = item.GetDataFactory()) {
        factory->NotifyChanged(factory, notice);
    }
}

// Unpacks a flags word into the held style, records the change and sends notices for the settings
// that differ. A word equal to the held one stops early, with nothing recorded and nothing sent.
void SetProjectWord(CDesignItem& item, CProjectStyle& held, int32_t id, uint32_t given)
{
    const bool old = id == kIdProjectWordOld;
    // An old word cannot say anything about the newer booleans, so they are left out of the
    // comparison. A held word of 0x10001 counts as 0x1 here and equals a given old word of 0x1,
    // which is then no change.
    const uint32_t before = ProjectWord(held) & (old ? ~kNewerBooleans : ~0U);
    const uint32_t after = old ? given & kOldWordBits : given;
    if (before == after) {
        return;
    }
    if (CDataFactory* factory = item.GetDataFactory()) {
        const auto oldValue = static_cast<int32_t>(before);
        const auto newValue = static_cast<int32_t>(after);
        // The change is recorded under the current id even when the old one came in, so recorded
        // changes know just one form of the word.
        factory->RecordValueChange(&item, kIdProjectWord, &oldValue, &newValue, 0, 0);
    }
    for (const SBoolField& field : kProjectBooleans) {
        held.*field.member = (after & field.bit) ? 1 : 0;
    }
    // One bit cannot carry the full number, so it becomes 1 or -1. A caller with an exact value
    // has to set kIdProjectValue after the word, as ApplyProject does.
    held.value8000 = (after & kValueBit) ? 1 : -1;
    // Notices start only once all members are stored, so whoever receives one already finds the
    // new settings.
    const uint32_t changed = before ^ after;
    // This chain sends at most one notice, and the order is its priority: if hidden fields and
    // hidden boxes change together, only the hidden-fields notice goes out. The checks after the
    // chain are independent of it and of each other, so kNoticeDisplay can go out more than once
    // for a single word.
    if (changed & CProjectStyle::kMaskShowHiddenFields) {
        NotifyProject(item, kNoticeHiddenFields);
    } else if (changed & CProjectStyle::kMaskShowHiddenBoxes) {
        NotifyProject(item, kNoticeHiddenBoxes);
    } else if (changed & (CProjectStyle::kMaskShowSymbols | CProjectStyle::kMaskSetting02 |
                          CProjectStyle::kMaskShowHiddenLines | CProjectStyle::kMaskSetting10)) {
        NotifyProject(item, kNoticeDisplay);
    }
    if (changed & CProjectStyle::kMaskLinkedFieldDef) {
        NotifyProject(item, kNoticeLinkedField);
    }
    if (changed & CProjectStyle::kMaskSetting20000) {
        NotifyProject(item, kNoticeDisplay);
    }
    if (changed & CProjectStyle::kMaskSetting10000) {
        NotifyProject(item, kNoticeSetting10000);
    }
    if (changed & CProjectStyle::kMaskShowComments) {
        NotifyProject(item, kNoticeDisplay);
    }
}

// Answers whether the text changed, which lets the caller decide on a notice. A null value clears
// a field that held text.
bool SetProjectText(CDesignItem& item, int32_t id, XVariant& field, const void* value,
                    int32_t extra)
{
    const QString before = TextOf(field);
    const QString after = CountedText(value, extra);
    if (before == after) {
        return false;
    }
    RecordText(item, id, before, after);
    StoreText(field, after);
    return true;
}

// Answers 0 on every path, even after storing a value, so kItemChanged is not reported for project
// settings. Display flags, the block and the hidden reports announce themselves through
// NotifyProject instead.
int32_t SetProject(CDesignItem& item, int32_t id, const void* value, int32_t extra)
{
    CProjectStyle* held = RecordOf<CProjectStyle>(item.Held());
    if (!held) {
        return 0;
    }
    switch (id) {
        case kIdProjectWord:
        case kIdProjectWordOld:
            if (value) {
                SetProjectWord(item, *held, id,
                               static_cast<uint32_t>(*static_cast<const int32_t*>(value)));
            }
            return 0;
        case kIdProjectValue:
            if (value) {
                // The result of StoreValue is dropped on purpose of the rule above: the change is
                // recorded, but the answer stays 0.
                StoreValue(item, id, held->value8000, *static_cast<const int32_t*>(value));
            }
            return 0;
        case kIdProjectBlock: {
            const QByteArray before =
                held->text100000.Kind() == kVarBytes ? held->text100000.Bytes() : QByteArray();
            QByteArray after;
            // A null pointer or a length of 0 or less means no block, and an existing one is then
            // cleared below.
            if (value && extra > 0) {
                after = QByteArray(static_cast<const char*>(value), extra);
            }
            if (before == after) {
                return 0;
            }
            if (CDataFactory* factory = item.GetDataFactory()) {
                factory->RecordValueChange(&item, id, before.constData(), after.constData(),
                                           static_cast<int32_t>(before.size()),
                                           static_cast<int32_t>(after.size()));
            }
            if (after.isEmpty()) {
                held->text100000.Clear();
            } else {
                held->text100000.SetBuffer(static_cast<int32_t>(after.size()), after.constData());
            }
            NotifyProject(item, kNoticeBlock);
            return 0;
        }
        case kIdHiddenReports:
            if (SetProjectText(item, id, held->hiddenReports, value, extra)) {
                NotifyProject(item, kNoticeHiddenReports);
            }
            return 0;
        default:
            break;
    }
    for (const STextField& field : kProjectTexts) {
        // These texts are stored without a notice. An id found in neither the switch nor this
        // table changes nothing.
        if (field.id == id) {
            SetProjectText(item, id, held->*field.member, value, extra);
        }
    }
    return 0;
}

// ---- Profile item ----

// A profile item's two object slots: a picture, or anything else (a field definition).
struct SProfileSlot {
    // One mask bit covers the slot whichever object it holds; the property id tells the two cases
    // apart. At most one of the two ids is written for a slot.
    uint32_t bit;
    int32_t pictureId;
    int32_t otherId;
    XPtr<XObj> CProfileItemStyle::*member;
};

constexpr SProfileSlot kProfileSlots[] = {
    {CProfileItemStyle::kMaskFirstPicture, 580, 596, &CProfileItemStyle::firstPicture},
    {CProfileItemStyle::kMaskSecondPicture, 612, 628, &CProfileItemStyle::secondPicture},
};
constexpr uint32_t kProfileItemFlagWord = 0xE0;

// False for an empty slot, which therefore takes the path of the other objects.
bool IsPicture(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data && data->GetTypeCode() == kTypePictureUrl;
}

// An empty slot, or an object that is no data object, has the id -1. SetProfileItem looks nothing
// up for -1, so sending it empties the slot.
int32_t ObjectId(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? data->GetId() : -1;
}

// The picture's id in the item's factory; a picture of another factory is interned here.
int32_t LocalPictureId(CDesignItem& item, XObj* picture)
{
    // The picture must be a data object, as this pointer is used unchecked. The caller makes sure
    // of it by asking IsPicture first.
    CDataUnknown* data = picture->AsDataObject();
    if (data->GetDataFactory() == item.GetDataFactory()) {
        return data->GetId();
    }
    // An id means something only within its own factory, so a foreign picture needs one from the
    // item's factory. A result of 0 or less becomes -1, the mark for no picture.
    const int32_t id =
        IdInFactory(XPtr<CDataCached>::Cast(static_cast<XObj*>(data)), item.GetDataFactory());
    return id > 0 ? id : -1;
}

void PrepareProfileItem(CDesignItem& item, int32_t kind)
{
    PrepareTwoBackgrounds<CProfileItemStyle, &CProfileItemStyle::firstBackground,
                          &CProfileItemStyle::secondBackground>(item, kind);
    if (XProperty* held = item.Held()) {
        // These three bits (0x20, 0x40 and 0x80) have to be set after the shared preparation,
        // since that clears the whole mask and would wipe them out.
        held->OrFieldMask(kProfileItemFlagWord);
    }
}

// Plain fields go first by the common table, then the two slots, each only if its mask bit is set.
void ApplyProfileItem(CDesignItem& item, XProperty& style)
{
    ApplyPlain(item, style);
    CProfileItemStyle* given = RecordOf<CProfileItemStyle>(&style);
    if (!given) {
        return;
    }
    for (const SProfileSlot& slot : kProfileSlots) {
        if ((style.GetMask() & slot.bit) == 0) {
            continue;
        }
        XObj* object = (given->*slot.member).Get();
        if (IsPicture(object)) {
            const int32_t id = LocalPictureId(item, object);
            item.SetProperty(slot.pictureId, &id, 0);
        } else {
            // An empty slot also comes through here: it is sent under the other id as -1, which
            // empties the item's slot even if a picture is in it.
            const int32_t id = ObjectId(object);
            item.SetProperty(slot.otherId, &id, 0);
        }
    }
}

void WriteProfileItem(CDesignItem& item, XAction& action)
{
    WritePlain(item, action);
    CProfileItemStyle* held = RecordOf<CProfileItemStyle>(item.Held());
    if (!held) {
        return;
    }
    for (const SProfileSlot& slot : kProfileSlots) {
        if ((item.Held()->GetMask() & slot.bit) == 0) {
            continue;
        }
        XObj* object = (held->*slot.member).Get();
        const int32_t id = ObjectId(object);
        // The id chosen tells a reader what kind of object to look up. For the first slot a
        // picture is written under 580 and anything else, an empty slot included, under 596.
        action.OnProperty(IsPicture(object) ? slot.pictureId : slot.otherId, &id, 0);
    }
}

// Handles the four slot ids itself and passes every other id on to SetPlain. Setting either id of
// a slot replaces whatever the slot holds, so a picture and another object cannot be in it
// together.
int32_t SetProfileItem(CDesignItem& item, int32_t id, const void* value, int32_t extra)
{
    CProfileItemStyle* held = RecordOf<CProfileItemStyle>(item.Held());
    if (!held) {
        return 0;
    }
    for (const SProfileSlot& slot : kProfileSlots) {
        if (id != slot.pictureId && id != slot.otherId) {
            continue;
        }
        if (!value) {
            return 0;
        }
        const bool picture = id == slot.pictureId;
        XPtr<CDataUnknown> found;
        const int32_t objectId = *static_cast<const int32_t*>(value);
        if (objectId != -1) {
            // The property id decides the type looked for. An object that is not found leaves the
            // pointer null, which is then treated like -1 and empties the slot.
            item.FindObjectTyped(picture ? kTypePictureUrl : kTypeFieldDef, objectId, found);
        }
        XPtr<XObj>& stored = held->*slot.member;
        XObj* current = stored.Get();
        CDataUnknown* currentData = current ? current->AsDataObject() : nullptr;
        if (found.Get() == currentData) {
            return 0;
        }
        if (CDataFactory* factory = item.GetDataFactory()) {
            // A change within one id, or into an empty slot, is recorded as a single reference
            // change. When the sort of object changes, old and new belong to different ids: a
            // picture replaced by a field in the first slot is recorded as the old object under
            // 580 and the new one under 596.
            if (!current || IsPicture(current) == picture) {
                factory->RecordReferenceChange(&item, id, currentData, found.Get());
            } else {
                factory->RecordReferenceBefore(&item, picture ? slot.otherId : slot.pictureId,
                                               currentData);
                factory->RecordReferenceAfter(&item, id, found.Get());
            }
        }
        stored = XPtr<XObj>(found.Root());
        return kItemChanged;
    }
    return SetPlain(item, id, value, extra);
}

// ---- Profile set and box-layout item ----

constexpr int32_t kIdProfiles = 661;
constexpr int32_t kIdItemOption = 852;
// Id lists come from files: never more than this many.
constexpr int32_t kMaxProfileIds = 1 << 20;

// Property values need contiguous memory, so the set is copied out in its iteration order.
std::vector<int32_t> ProfileIds(const CProfileStyle& style)
{
    return std::vector<int32_t>(style.profileSet.begin(), style.profileSet.end());
}

void ApplyProfile(CDesignItem& item, XProperty& style)
{
    CProfileStyle* given = RecordOf<CProfileStyle>(&style);
    if (!given || (style.GetMask() & CProfileStyle::kMaskProfileSet) == 0) {
        return;
    }
    const std::vector<int32_t> ids = ProfileIds(*given);
    // The length counts ids. An empty set is sent with length 0, which SetProfile takes as a
    // request to empty the held set.
    item.SetProperty(kIdProfiles, ids.data(), static_cast<int32_t>(ids.size()));
}

void WriteProfile(CDesignItem& item, XAction& action)
{
    CProfileStyle* held = RecordOf<CProfileStyle>(item.Held());
    if (!held || (item.Held()->GetMask() & CProfileStyle::kMaskProfileSet) == 0) {
        return;
    }
    const std::vector<int32_t> ids = ProfileIds(*held);
    action.OnProperty(kIdProfiles, ids.data(), static_cast<int32_t>(ids.size()));
}

// Replaces the whole set instead of adding to it. A missing or unusable list therefore empties the
// set, and answers 0 only if it was empty already.
int32_t SetProfile(CDesignItem& item, int32_t id, const void* value, int32_t extra)
{
    CProfileStyle* held = RecordOf<CProfileStyle>(item.Held());
    if (!held || id != kIdProfiles) {
        return 0;
    }
    // A count of 0 or less, or past the cap, is no list.
    std::vector<int32_t> given;
    if (value && extra > 0 && extra <= kMaxProfileIds) {
        // The extra argument counts int32 ids, not bytes, so the value must point at that many
        // whole numbers.
        const auto* ids = static_cast<const int32_t*>(value);
        given.assign(ids, ids + extra);
    }
    const std::vector<int32_t> before = ProfileIds(*held);
    // The lists are compared element by element, so the same ids in another order or with a repeat
    // count as a change.
    if (before == given) {
        return 0;
    }
    CDataFactory* factory = item.GetDataFactory();
    if (factory) {
        factory->RecordValueChange(&item, id, before.data(), given.data(),
                                   static_cast<int32_t>(before.size()),
                                   static_cast<int32_t>(given.size()));
    }
    held->profileSet.clear();
    // Profiles can be looked up only in a project. With no factory, or one that is not a project,
    // the pointer is null and the set stays empty.
    auto* project = dynamic_cast<XProject*>(factory);
    for (int32_t profileId : given) {
        XPtr<XChProfile> profile;
        // Ids the project cannot find are dropped: given 4 and 9 where only 4 exists, the set
        // holds 4.
        if (project && project->FindProfile(profileId, &profile) && profile) {
            held->profileSet.insert(profileId);
        }
    }
    return kItemChanged;
}

void ApplyLayoutItem(CDesignItem& item, XProperty& style)
{
    CL6ItemStyle* given = RecordOf<CL6ItemStyle>(&style);
    if (given && (style.GetMask() & CL6ItemStyle::kMaskOption10000)) {
        // The option is read through its accessor and sent as a full int32 of 0 or 1, the width
        // SetLayoutItem reads.
        const int32_t value = given->GetOption10000() ? 1 : 0;
        item.SetProperty(kIdItemOption, &value, 0);
    }
}

void WriteLayoutItem(CDesignItem& item, XAction& action)
{
    CL6ItemStyle* held = RecordOf<CL6ItemStyle>(item.Held());
    if (held && (item.Held()->GetMask() & CL6ItemStyle::kMaskOption10000)) {
        const int32_t value = held->GetOption10000() ? 1 : 0;
        action.OnProperty(kIdItemOption, &value, 0);
    }
}

// Knows one id only; any other id, a null value or a missing record answers 0 and leaves the
// option alone.
int32_t SetLayoutItem(CDesignItem& item, int32_t id, const void* value, int32_t /*extra*/)
{
    CL6ItemStyle* held = RecordOf<CL6ItemStyle>(item.Held());
    if (!held || id != kIdItemOption || !value) {
        return 0;
    }
    const int32_t before = held->GetOption10000() ? 1 : 0;
    const int32_t after = *static_cast<const int32_t*>(value);
    if (before == after) {
        return 0;
    }
    if (CDataFactory* factory = item.GetDataFactory()) {
        factory->RecordValueChange(&item, id, &before, &after, 0, 0);
    }
    held->SetOption10000(after != 0);
    return kItemChanged;
}

// Kinds without shared backgrounds need nothing beyond the held style, which the apply, write and
// set handlers then work on.
void PreparePlain(CDesignItem& item, int32_t kind)
{
    EnsureHeldStyle(item, kind);
}

}  // namespace

// Installs the handlers for each kind served here. The braced lists are filled by position, in the
// order prepare, apply, write, set.
void RegisterPlainFieldKinds()
{
    const DesignItemKindHandlers plain{&PreparePlain, &ApplyPlain, &WritePlain, &SetPlain};
    // One set of handlers serves all these kinds, because each plain function picks its rows by
    // the item's kind. A new kind in kPlainFields must be added here as well, or be registered on
    // its own like the summary and profile items.
    for (int32_t kind : {kPropSubTitleStyle, kPropDateTimeFormat, kPropNameFormat, kPropBranchStyle,
                         kPropGroupLayout, kPropAuxLineStyle, kPropLineLabelStyle}) {
        SetDesignItemKindHandlers(kind, plain);
    }

    const DesignItemKindHandlers project{&PreparePlain, &ApplyProject, &WriteProject, &SetProject};
    SetDesignItemKindHandlers(kPropProjectStyle, project);

    const DesignItemKindHandlers profile{&PreparePlain, &ApplyProfile, &WriteProfile, &SetProfile};
    SetDesignItemKindHandlers(kPropProfileStyle, profile);

    const DesignItemKindHandlers layoutItem{&PreparePlain, &ApplyLayoutItem, &WriteLayoutItem,
                                            &SetLayoutItem};
    SetDesignItemKindHandlers(kPropL6ItemStyle, layoutItem);

    // This kind has rows in kPlainFields too, but its object slots need handling of their own; its
    // handlers call the plain ones for the rest.
    const DesignItemKindHandlers profileItem{&PrepareProfileItem, &ApplyProfileItem,
                                             &WriteProfileItem, &SetProfileItem};
    SetDesignItemKindHandlers(kPropProfileItemStyle, profileItem);

    // The odd background becomes record 0 and the even one record 1. No plain fields are
    // registered for this kind.
    RegisterTwoBackgrounds(kPropReportStyle,
                           &PrepareTwoBackgrounds<CReportStyle, &CReportStyle::backgroung_odd,
                                                  &CReportStyle::backgroung_even>,
                           false);
    // The second background comes first here and in the summary item, unlike in the index style.
    // Putting the arguments in numeric order would swap the contents of records 0 and 1.
    RegisterTwoBackgrounds(
        kPropIndexItemStyle,
        &PrepareTwoBackgrounds<CIndexItemStyle, &CIndexItemStyle::itemBackground2,
                               &CIndexItemStyle::itemBackground1>,
        false);
    RegisterTwoBackgrounds(kPropIndexStyle,
                           &PrepareTwoBackgrounds<CIndexStyle, &CIndexStyle::rowBackground1,
                                                  &CIndexStyle::rowBackground2>,
                           false);
    // The last argument is true because this kind also has a plain field, the item flag under id
    // 708.
    RegisterTwoBackgrounds(
        kPropSummaryItemStyle,
        &PrepareTwoBackgrounds<CSummaryItemStyle, &CSummaryItemStyle::background2,
                               &CSummaryItemStyle::background1>,
        true);
}

}  // namespace ywx
