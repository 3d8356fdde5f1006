/*
 * Implements a box element that shows one chart field, either as text with a caption or as a
 * picture. The constructor finds the field object for the box's position; Measure then sizes the
 * content, Place and SetHeight align it in the room given, and the drawing methods read the origin
 * and size left behind. Styles and captions read during a measure pass are kept in per-thread
 * memos, which are emptied when the pass or the model stamp changes. Most methods accept a missing
 * field object, box or definition and fall back to an empty or standard result.
 */
#include "boxes/content/CQVField.h"

#include <QCoreApplication>
#include <QDate>
#include <QHashFunctions>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "boxes/content/CQVExtField.h"
#include "boxes/content/IContentBox.h"
#include "boxes/content/IElementLayoutContext.h"
#include "boxes/content/IFieldEditorFactory.h"
#include "boxes/content/ValuePicture.h"
#include "core/CDataCached.h"
#include "core/CDataUnknown.h"
#include "core/ChangeStamp.h"
#include "core/ExactCast.h"
#include "core/XVariant.h"
#include "definitions/XChClamping.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldFmt.h"
#include "entities/CFieldVal.h"
#include "entities/XChField.h"
#include "model/CPosition.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartGeometry.h"
#include "scene/SelectionMark.h"
#include "styles/CFormula6.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/ILSField.h"
#include "styles/IPUPicture.h"
#include "styles/XPropT.h"
#include "util/IQvImage.h"

namespace ywx {

namespace {

constexpr int32_t kPictureBaseType = 5;
constexpr double kFitEpsilon = 0.000001;
constexpr double kPlaceEpsilon = 0.000001;
// Stands in for a picture without a usable size: about 0.28 by 0.35, in the inches that
// GetSizeInches answers in.
constexpr double kStandardWidth = 20.0 / 72;
constexpr double kStandardHeight = 25.0 / 72;
// The bits of a type word that name its type (0x10000 only marks it).
constexpr uint32_t kTypeNameBits = 0x2FFFF;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CQVField", text);
}

// Three-letter codes stored as 24-bit numbers, the first letter in the high byte.
constexpr uint32_t Code3(const char (&s)[4])
{
    // Code3("map") gives 0x6D6170. Going through uint8_t keeps a letter above 0x7F from
    // sign-extending over the other bytes, and the array size of 4 admits just three letters and
    // the terminator.
    return (uint32_t(uint8_t(s[0])) << 16) | (uint32_t(uint8_t(s[1])) << 8) | uint8_t(s[2]);
}

struct SCodeName {
    uint32_t code;
    const char* name;
};

constexpr SCodeName kTypeNames[] = {
    {0x101, "Text"},         {0x201, "ZIP"},   {0x301, "ZIP4"},    {0x401, "Phone"},
    {0x501, "SSN"},          {0x601, "Title"}, {0x702, "Name"},    {0x806, "Date"},
    {0x904, "Number"},       {0xa03, "Money"}, {0xc05, "Picture"}, {0x20101, "Text"},
    {0x20b03, "Percentage"},
};

constexpr uint32_t kFunctionLeft = Code3("slt");
constexpr uint32_t kFunctionRight = Code3("srt");
constexpr uint32_t kFunctionMid = Code3("smd");
constexpr uint32_t kFunctionMap = Code3("map");

constexpr SCodeName kFunctionNames[] = {
    {Code3("eqs"), "Equals"},
    {Code3("upr"), "Upper"},
    {Code3("lwr"), "Lower"},
    {Code3("trm"), "Trim"},
    {Code3("len"), "Len"},
    {Code3("mon"), "Month"},
    {Code3("yer"), "Year"},
    {Code3("ulv"), "Level"},
    {Code3("avg"), "Average"},
    {Code3("slv"), "Sub-levels"},
    {Code3("ocr"), "Occurrences"},
    {Code3("alc"), "Allocation"},
    {Code3("day"), "Day"},
    {Code3("slt"), "Left"},
    {Code3("srt"), "Right"},
    {Code3("smd"), "Mid"},
    {Code3("map"), "Map Field for"},
    {Code3("cnt"), "Count"},
    {Code3("fot"), "Fraction of Total"},
    {Code3("max"), "Maximum"},
    {Code3("min"), "Minimum"},
    {Code3("cmp"), "Non-zero Count"},
    {Code3("prd"), "Product"},
    {Code3("std"), "Standard Deviation"},
    {Code3("sum"), "Total"},
    {Code3("var"), "Variance"},
    {Code3("ref"), "ReportsTo"},
};

constexpr SCodeName kScopeNames[] = {
    {Code3("slf"), "Self"},
    {Code3("ame"), "All Mgrs Exclusive"},
    {Code3("ami"), "All Mgrs Inclusive"},
    {Code3("brn"), "Branch and Mgr"},
    {Code3("bre"), "Branch Excl. Mgr"},
    {Code3("sib"), "Co-workers"},
    {Code3("mgr"), "Current Mgr"},
    {Code3("sui"), "Dir Sub and Mgr"},
    {Code3("sub"), "Dir Subordinates"},
    {Code3("all"), "Entire Chart"},
    {Code3("lvl"), "Level"},
    {Code3("top"), "Top of Chart"},
};

// Searches the table from the front and gives an empty string for an unknown code, which
// GetDescription uses to leave the type out.
template <size_t N>
QString NameOf(const SCodeName (&table)[N], uint32_t code)
{
    for (const SCodeName& entry : table) {
        if (entry.code == code) {
            return Tr(entry.name);
        }
    }
    return {};
}

XPtr<XChFieldDef> DefinitionOf(XChField* field)
{
    XPtr<XChFieldDef> def;
    if (field != nullptr) {
        field->GetFieldDef(def);
    }
    return def;
}

// The field's definition, lent by a field format, which holds it counted for as long as it
// keeps it; another kind of field hands it counted into holder. Measuring asks this of every
// field of every box, on several threads at once, and every box of a chart shares the
// definitions: a count taken and dropped on one each time only makes the threads fight over
// its cache line.
XChFieldDef* LentDefinitionOf(XChField* field, XPtr<XChFieldDef>& holder)
{
    if (CFieldFmt* format = ExactCast<CFieldFmt>(field)) {
        return format->FieldDef();
    }
    // The returned pointer is kept alive by holder in this case, so a caller must let holder live
    // as long as it uses the definition.
    holder = DefinitionOf(field);
    return holder.Get();
}

// The stored value of the field for the position; empty without one.
bool ReadFieldValue(XChField* field, XVariant& out)
{
    // Cleared before anything can fail, so a false result does not leave an earlier value behind.
    out.Clear();
    XPtr<XObj> value;
    if (field == nullptr || !field->GetValue(value) || !value) {
        return false;
    }
    // A value object answers its shown value as its data value.
    CDataUnknown* data = value->AsDataObject();
    return data != nullptr && data->GetName(out);
}

// A null object, one without a data object and a name that is not text all give the same marker,
// so a placeholder built from it has something between its brackets even when the field object is
// missing.
QString ObjectName(XObj* object)
{
    CDataUnknown* data = object != nullptr ? object->AsDataObject() : nullptr;
    XVariant name;
    QString text;
    if (data == nullptr || !data->GetName(name) || !name.GetString(text)) {
        return QStringLiteral("--invalid name--");
    }
    return text;
}

QString OperandText(const XVariant& value)
{
    switch (value.Kind()) {
        case kVarObject:
        case kVarObjectWord: {
            XObj* object = value.GetObject();
            if (object == nullptr) {
                return {};
            }
            if (auto* constant = dynamic_cast<XChConstant*>(object)) {
                QString name;
                constant->GetName(name);
                return name;
            }
            if (XChFieldDef* def = object->AsFieldDef()) {
                QString name;
                def->GetDisplayName(name);
                return name;
            }
            return {};
        }
        case kVarText: {
            QString text;
            value.GetString(text);
            return text;
        }
        case kVarDate: {
            const double days = value.GetDouble();
            // A zero day count is treated as no date, not as the base day itself.
            if (days == 0) {
                return {};
            }
            // Days count from 30 December 1899, so 36526 prints as 2000-01-01. The C locale keeps
            // the result independent of the user's settings.
            return QLocale::c().toString(QDate(1899, 12, 30).addDays(std::llround(days)),
                                         QStringLiteral("yyyy-MM-dd"));
        }
        case kVarNumber:
            // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
            return QLocale::c().toString(value.GetDouble(), 'g', 15);
        case kVarInt:
            return QString::number(value.GetInt());
        case kVarDateSpan:
            return QString::number(value.GetTripleInt());
        default:
            return {};
    }
}

QString FormulaDescription(XChFieldDef* def)
{
    CFormula6 formula(CFormula6::kMaskList);
    if (!def->GetFormula(formula)) {
        return {};
    }
    // The record's listKind and listCount are read here as function and scope codes in the packing
    // of Code3, not as a kind and a count.
    const uint32_t function = static_cast<uint32_t>(formula.listKind);
    const uint32_t scope = static_cast<uint32_t>(formula.listCount);
    QString operands;
    for (size_t i = 0; i < formula.entries.size(); ++i) {
        const CFormulaListEntry& entry = formula.entries[i];
        // The key is the operator written before its operand, so a first entry with key 0 and a
        // second with key 1 read "A + B". A key outside 1 to 4 adds no operator.
        switch (entry.key) {
            case 1:
                operands += QStringLiteral(" + ");
                break;
            case 2:
                operands += QStringLiteral(" - ");
                break;
            case 3:
                operands += QStringLiteral(" * ");
                break;
            case 4:
                operands += QStringLiteral(" / ");
                break;
            default:
                break;
        }
        // The later operands of the substring functions are told apart by their index. For Mid
        // with the entries Name, 2 and 4, all with key 0 and a scope of Self, the untranslated
        // result is "Mid (Name: Start Position is 2; Number of Characters is 4) of Self".
        if ((function == kFunctionLeft || function == kFunctionRight || function == kFunctionMid) &&
            i == 1) {
            operands += Tr(": Start Position is ");
        }
        if (function == kFunctionMid && i == 2) {
            operands += QStringLiteral(";") + Tr(" Number of Characters is ");
        }
        operands += OperandText(entry.value);
    }
    QString text = NameOf(kFunctionNames, function) + u' ';
    if (!operands.isEmpty()) {
        text += u'(' + operands + u')';
    }
    // A mapped field is described without a scope.
    if (function != kFunctionMap) {
        text += u' ' + Tr("of") + u' ' + NameOf(kScopeNames, scope);
    }
    return text;
}

// The captions read in the current measure pass. A caption is its item's, and the boxes of a
// style share their content design's items, so every box asks the same items again: their
// answers are kept for as long as the measure pass, and dropped when the model changes. An
// entry holds its item, so that no other item can come to the address it is found by while
// it is kept.
struct SKeptCaption {
    XPtr<ywxl6::ILSItem> item;
    QString caption;
};

struct SCaptionMemo {
    std::unordered_map<const ywxl6::ILSItem*, SKeptCaption> entries;
    uint64_t pass = 0;
    uint64_t modelStamp = 0;
};

// Each thread that measures has its own memo, so lookups need no lock; clearing it on one thread
// leaves the others' entries alone.
thread_local SCaptionMemo t_captions;
// Designs of their own per box add entries; past this many the captions are read afresh.
constexpr size_t kCaptionLimit = 1024;

// The extra room of a placed space over a picture's natural extent, as an offset.
double AlignOffset(uint8_t align, uint8_t mask, uint8_t far, uint8_t centre, double extra)
{
    if (extra <= kPlaceEpsilon) {
        return 0;
    }
    // Across and down alignment share one byte, so the mask must pick out one axis before the bits
    // are compared.
    const uint8_t bits = align & mask;
    if (bits == centre) {
        return extra / 2;
    }
    if (bits == far) {
        return extra;
    }
    return 0;
}

// A field object answers the value kind as the tag its values take (the same tags as values
// read from the field), not as the type word's low byte: a picture field holds objects.
const int32_t kPictureValueKind = GetFieldValueKind(kPictureBaseType);

bool IsPictureValueKind(int32_t kind)
{
    return kind == kPictureValueKind;
}

// The styles read in the current measure pass. A field format's look is its records', and
// the boxes that share a level design share their formats' records, so every box reads the
// same looks again: a look read without the chart's restriction set is kept, by its records,
// for as long as the measure pass, and dropped when the model changes. An entry holds its
// records, so that no other record can come to the address it is found by while it is kept.
struct SStyleKey {
    std::array<const CDataCached*, CFieldFmt::kSlotCount> records{};
    // Part of the key because a look read for some fields cannot answer a request for others.
    uint32_t mask = 0;
    // Text shadows and picture shadows share the memo for CShadowStyle; the kind keeps an answer
    // for one from being given for the other.
    int32_t kind = 0;
    bool picture = false;
    bool operator==(const SStyleKey&) const = default;
};

struct SStyleKeyHash {
    // Every field of every box looks its styles up: the key's words are mixed by multiplying,
    // not hashed one by one.
    size_t operator()(const SStyleKey& k) const
    {
        constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
        // Mask and kind fill the two halves of one word, so neither overwrites the other. A
        // collision only costs time, since the map still compares whole keys.
        uint64_t h = (uint64_t(k.mask) << 32 | uint32_t(k.kind)) * kGolden + (k.picture ? 1 : 0);
        for (const CDataCached* record : k.records) {
            h = (h ^ reinterpret_cast<uintptr_t>(record)) * kGolden;
            // Multiplying carries differences only upward; the shift brings high bits back down,
            // so that the low bits depend on them too.
            h ^= h >> 29;
        }
        return static_cast<size_t>(h);
    }
};

template <class T>
struct SStyleMemo {
    struct SEntry {
        std::array<XPtr<CDataCached>, CFieldFmt::kSlotCount> records;
        bool found = false;
        T style;
    };
    std::unordered_map<SStyleKey, SEntry, SStyleKeyHash> entries;
    uint64_t pass = 0;
    uint64_t modelStamp = 0;
    // The last chart asked about and whether it reads looks through a restriction set.
    const XChart* chart = nullptr;
    // Starts as true, the careful answer: until a chart has been asked, its looks are not taken as
    // free of restrictions.
    bool chartRestricts = true;
};

template <class T>
SStyleMemo<T>& StyleMemo()
{
    // One memo exists per style type and thread, made on first use.
    thread_local SStyleMemo<T> memo;
    return memo;
}

template <class T>
void ForgetStyles()
{
    SStyleMemo<T>& memo = StyleMemo<T>();
    // Swapping with an empty map gives up the bucket memory as well as the entries. The held
    // records are released when this local goes, after the memo has already been reset.
    decltype(memo.entries) none;
    memo.entries.swap(none);
    memo.pass = 0;
    memo.chart = nullptr;
}

// Designs of their own per box add entries; past this many the looks are read afresh.
constexpr size_t kStyleLimit = 1024;

// Whether the format reads its look without the chart's restriction set, as its own read
// decides: with no flag, no chart, or a chart whose restriction set is empty.
template <class T>
bool ReadsWithoutRestrictions(SStyleMemo<T>& memo, CFieldFmt& format, uint8_t flag)
{
    if (flag == 0) {
        return true;
    }
    auto* position = ExactCast<CPosition>(format.GetOwner());
    XChart* chart = position != nullptr ? position->Chart() : nullptr;
    if (chart == nullptr) {
        return true;
    }
    // Only the last chart's answer is remembered, so a field of another chart asks again.
    // ReadFormatStyle forgets the chart whenever the pass or the model stamp changes, which keeps
    // a changed restriction set from being overlooked.
    if (memo.chart != chart) {
        XPtr<XChClamping> set;
        // A failed call, a null set and an empty set all count as unrestricted.
        memo.chartRestricts = !(chart->GetClamping(set) < 0 || !set || set->IsEmptyClamping());
        memo.chart = chart;
    }
    return !memo.chartRestricts;
}

// A field's style of a kind, as the field answers it. A position's field format answers
// through a property it makes for the read; every field of every box reads its styles at each
// layout, so a format is handed one of the same kind on the stack instead, and in a measure
// pass its look is kept (see SStyleMemo). Any other field answers for itself.
template <class T, int Kind, class FRead>
bool ReadFormatStyle(XChField* field, T& style, uint8_t flag, FRead read)
{
    CFieldFmt* format = ExactCast<CFieldFmt>(field);
    if (format == nullptr) {
        return read(*field, style, flag);
    }
    // Reads straight from the format. The caller's mask tells the property which fields are
    // wanted, and a failed read reports itself twice, by the result and by a zero mask.
    const auto readFormat = [&](T& out) {
        XPropAuto<CPropT<T, Kind>> property(0);
        property.SetMask(out.mask);
        if (!format->GetStyle(property, flag)) {
            out.mask = 0;
            return false;
        }
        out.CopyFrom(property.GetRecord());
        return true;
    };
    const uint64_t pass = CQVLabel::GetMeasurePass();
    // Pass 0 means that no measure pass is running, so nothing bounds how long a kept look would
    // stay valid and the format is read directly.
    if (pass == 0) {
        return readFormat(style);
    }
    SStyleMemo<T>& memo = StyleMemo<T>();
    const uint64_t stamp = GetModelChangeStamp();
    // The memo is emptied here, on the first read after a change, and not when the change happens;
    // an idle thread therefore keeps its old entries until it reads again or is told to forget
    // them.
    if (memo.pass != pass || memo.modelStamp != stamp) {
        memo.entries.clear();
        memo.pass = pass;
        memo.modelStamp = stamp;
        memo.chart = nullptr;
    }
    // The key does not contain the restriction set, so a look read through one must not enter the
    // memo.
    if (!ReadsWithoutRestrictions(memo, *format, flag)) {
        return readFormat(style);
    }
    SStyleKey key;
    // The key has plain addresses, which is enough for a lookup; the counted references are taken
    // only when an entry is stored.
    for (int slot = 0; slot < CFieldFmt::kSlotCount; ++slot) {
        key.records[static_cast<size_t>(slot)] =
            format->Record(static_cast<CFieldFmt::ESlot>(slot));
    }
    key.mask = style.mask;
    key.kind = Kind;
    key.picture = format->IsPictureField();
    if (const auto it = memo.entries.find(key); it != memo.entries.end()) {
        // Failed reads are kept too, so that a field without this style is not read again for each
        // box.
        if (!it->second.found) {
            style.mask = 0;
            return false;
        }
        style.CopyFrom(it->second.style);
        return true;
    }
    // Read into a record of its own, which the field's is then made from, as a kept look is.
    T kept(style);
    const bool found = readFormat(kept);
    // Pass and stamp are compared again because the key was built before the read. If either moved
    // meanwhile, the look is still returned but not stored under a key that may no longer match.
    // Past the limit it is likewise returned without being kept.
    if (memo.pass == pass && memo.modelStamp == GetModelChangeStamp() &&
        memo.entries.size() < kStyleLimit) {
        typename SStyleMemo<T>::SEntry entry{{}, found, kept};
        for (int slot = 0; slot < CFieldFmt::kSlotCount; ++slot) {
            entry.records[static_cast<size_t>(slot)] =
                XPtr<CDataCached>(format->Record(static_cast<CFieldFmt::ESlot>(slot)));
        }
        memo.entries.emplace(key, std::move(entry));
    }
    if (!found) {
        style.mask = 0;
        return false;
    }
    style.CopyFrom(kept);
    return true;
}

}  // namespace

// Size is written only on success, so callers can put their own fallback in after a false result.
// The negated comparisons reject NaN along with zero and negative extents.
bool GetPictureNaturalSize(ywxpu::IPUPicture* picture, CDPoint& size)
{
    IQvImage* image = picture != nullptr ? picture->GetImage() : nullptr;
    double w = 0;
    double h = 0;
    if (image == nullptr || !image->GetSizeInches(w, h) || !(w > 0) || !(h > 0)) {
        return false;
    }
    size = CDPoint(w, h);
    return true;
}

void MeasurePictureElement(CQVLabel& element, IContentBox* box, ywxpu::IPUPicture* picture,
                           const CQvImageStyle& imageStyle, const CShadowStyle& shadow)
{
    CDPoint size;
    if (!GetPictureNaturalSize(picture, size)) {
        // Without a usable picture the room comes from the style: the standard size in standard
        // mode, otherwise the width and height of the style's frame.
        size = imageStyle.sizeMode == CQvImageStyle::kSizeStandard
                   ? CDPoint(kStandardWidth, kStandardHeight)
                   : CDPoint(imageStyle.frame.right - imageStyle.frame.left,
                             imageStyle.frame.bottom - imageStyle.frame.top);
    }
    const double border = box != nullptr ? box->GetImageBorderWidth(imageStyle) : 0.0;
    // The border lies outside the picture on both sides, so a picture 2 wide with a border of 0.1
    // gets an inner width of 2.2.
    element.innerSize = CDPoint(size.x + 2 * border, size.y + 2 * border);
    element.outerSize = element.innerSize;
    CDRect outset;
    if (shadow.mask != 0 && shadow.style != CShadowStyle::kShadowNone) {
        const CDRect rect(0, 0, element.innerSize.x, element.innerSize.y);
        CDRect grown = rect;
        if (ExtendRectByShadow(grown, shadow)) {
            // Left and top outsets are zero or negative, right and bottom zero or positive. For an
            // inner size of 2 by 1 and a shadow reaching from (0, 0) to (2.1, 1.1), the right and
            // bottom outsets are 0.1 and the outer size is 2.1 by 1.1. The clamps keep the outer
            // size from falling below the inner one.
            outset.left = std::min(0.0, grown.left);
            outset.top = std::min(0.0, grown.top);
            outset.right = std::max(0.0, grown.right - rect.right);
            outset.bottom = std::max(0.0, grown.bottom - rect.bottom);
            element.outerSize =
                CDPoint(std::max(rect.right, grown.right) - std::min(0.0, grown.left),
                        std::max(rect.bottom, grown.bottom) - std::min(0.0, grown.top));
        }
    }
    // Set even when there is no shadow, so that an outset from an earlier measure does not linger.
    element.SetShadowOutset(outset);
}

QString CQVField::MakePlaceholder(const QString& name, bool shortForm)
{
    // The limit counts UTF-16 units of the name alone; the two brackets come on top of it. The
    // long form keeps the whole name.
    qsizetype length = name.size();
    if (shortForm && length > kShortPlaceholderLength) {
        length = kShortPlaceholderLength;
        // A cut never splits a surrogate pair.
        if (name.at(length - 1).isHighSurrogate()) {
            --length;
        }
    }
    return u'<' + name.left(length) + u'>';
}

CQVField::CQVField(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger)
    : CQVLabel(box, item, arranger)
{
    if (item != nullptr) {
        m_fieldId = item->GetFieldDef(nullptr);
    }
    // The field object is looked up once, here. Without a box, a position or a valid id m_field
    // stays null, and the methods below have to allow for that.
    XChPosition* position = box != nullptr ? box->GetContentPosition() : nullptr;
    if (position != nullptr && m_fieldId >= 0) {
        position->FindFieldFormat(m_fieldId, &m_field);
    }
}

XObj* CQVField::GetData() const
{
    return m_field.Get();
}

bool CQVField::IsFormulaField() const
{
    XPtr<XChFieldDef> holder;
    XChFieldDef* def = LentDefinitionOf(m_field.Get(), holder);
    return def != nullptr && def->GetKind() == kFieldDefKindFormula;
}

void CQVField::GetValueDefinitionName(QString& out) const
{
    out.clear();
    XPtr<XChFieldDef> def = DefinitionOf(m_field.Get());
    if (def) {
        def->GetDisplayName(out);
    }
}

bool CQVField::GetFoundRange(int& start, int& length) const
{
    const SRareState* rare = GetRareState();
    if (rare == nullptr || rare->foundStart < 0) {
        return false;
    }
    // The outputs mean something only when the result is true: a negative length is written to
    // them before false is returned.
    start = rare->foundStart;
    length = rare->foundLength;
    return length >= 0;
}

void CQVField::SetFoundRange(int start, int length)
{
    // Clearing a range that was never set returns early, so the rare state is not created just to
    // record nothing.
    if (GetRareState() == nullptr && start < 0 && length == 0) {
        return;
    }
    SRareState& rare = TakeRareState();
    rare.foundStart = start;
    rare.foundLength = length;
}

void CQVField::GetCaption(QString& out)
{
    ReadItemCaption(out);
}

void CQVField::ReadItemCaption(QString& out) const
{
    out.clear();
    // An item that is not an ILSField has no label text, and its caption stays empty.
    auto* field = dynamic_cast<ywxl6::ILSField*>(m_item.Get());
    if (field == nullptr) {
        return;
    }
    XVariant value;
    field->GetLabelText(value);
    value.GetString(out);
}

void CQVField::GetMeasureCaption(QString& out)
{
    // Only the item's own caption is kept: a class that answers another one, an item being
    // edited (which answers from the editor) and a measure outside a pass read it each time.
    const std::type_info& type = typeid(*this);
    const uint64_t pass = CQVLabel::GetMeasurePass();
    // The exact type is compared, so a further subclass goes through its own GetCaption.
    // CQVExtField may share the memo because it overrides styles and picture but not the caption.
    if ((type != typeid(CQVField) && type != typeid(CQVExtField)) || pass == 0 || !m_item ||
        CQVLabel::GetEditedItem() != nullptr) {
        GetCaption(out);
        return;
    }
    SCaptionMemo& memo = t_captions;
    const uint64_t stamp = GetModelChangeStamp();
    if (memo.pass != pass || memo.modelStamp != stamp) {
        memo.entries.clear();
        memo.pass = pass;
        memo.modelStamp = stamp;
    }
    const ywxl6::ILSItem* item = m_item.Get();
    if (const auto it = memo.entries.find(item); it != memo.entries.end()) {
        out = it->second.caption;
        return;
    }
    ReadItemCaption(out);
    // Above the limit the caption has still been read into out; it is just not stored.
    if (memo.entries.size() < kCaptionLimit) {
        memo.entries.emplace(item, SKeptCaption{m_item, out});
    }
}

// Releases the items and style records that the calling thread's memos hold. Resetting the pass to
// 0 makes the next read in a measure pass start from a cleared memo.
void CQVField::ForgetMeasureCaptions()
{
    decltype(t_captions.entries) none;
    t_captions.entries.swap(none);
    t_captions.pass = 0;
    ForgetStyles<CTextStyle>();
    ForgetStyles<CShadowStyle>();
    ForgetStyles<CQvImageStyle>();
}

// The flag passed on is 1 when the element has a chart, which lets a format apply the chart's
// restriction set. Without a field object the caller's record is left untouched; a failed read
// clears its mask.
void CQVField::GetTextStyle(CTextStyle& style)
{
    if (m_field && !ReadFormatStyle<CTextStyle, kPropTextStyle>(
                       m_field.Get(), style, GetChart() != nullptr ? 1 : 0,
                       [](XChField& field, CTextStyle& out, uint8_t flag) {
                           return field.GetTextStyle(out, flag);
                       })) {
        style.mask = 0;
    }
}

void CQVField::GetShadowStyle(CShadowStyle& style)
{
    if (m_field && !ReadFormatStyle<CShadowStyle, kPropTextShadow>(
                       m_field.Get(), style, GetChart() != nullptr ? 1 : 0,
                       [](XChField& field, CShadowStyle& out, uint8_t flag) {
                           return field.GetTextShadowStyle(out, flag);
                       })) {
        style.mask = 0;
    }
}

// Unlike the other style getters, this one tells by its result whether a style was found, and the
// picture methods choose the standard size from that.
bool CQVField::GetImageStyle(CQvImageStyle& style)
{
    if (!m_field) {
        return false;
    }
    return ReadFormatStyle<CQvImageStyle, kPropImageStyle>(
        m_field.Get(), style, GetChart() != nullptr ? 1 : 0,
        [](XChField& field, CQvImageStyle& out, uint8_t flag) {
            return field.GetPictureStyle(out, flag);
        });
}

void CQVField::GetPictureShadowStyle(CShadowStyle& style)
{
    if (m_field && !ReadFormatStyle<CShadowStyle, kPropPictureShadow>(
                       m_field.Get(), style, GetChart() != nullptr ? 1 : 0,
                       [](XChField& field, CShadowStyle& out, uint8_t flag) {
                           return field.GetPictureShadowStyle(out, flag);
                       })) {
        style.mask = 0;
    }
}

ywxpu::IPUPicture* CQVField::GetPicture()
{
    if (!m_field || m_box == nullptr || m_box->GetContentPosition() == nullptr) {
        return nullptr;
    }
    // The kind is tested before the value is read, so a text field costs no value read here.
    if (!IsPictureValueKind(m_field->GetValueKind())) {
        return nullptr;
    }
    XVariant value;
    if (!ReadFieldValue(m_field.Get(), value)) {
        return nullptr;
    }
    XObj* object = value.GetObject();
    return object != nullptr ? PictureOfObject(object) : nullptr;
}

bool CQVField::IsPicture()
{
    // Two different numbers are compared here: a field object answers with the tag of its values,
    // an item's definition with its base type. The second way lets an element without a field
    // object still be treated as a picture.
    if (m_field) {
        return IsPictureValueKind(m_field->GetValueKind());
    }
    if (m_item) {
        XPtr<XChFieldDef> def;
        m_item->GetFieldDef(&def);
        return def && def->GetBaseType() == kPictureBaseType;
    }
    return false;
}

// The first rule that applies decides the text: the definition's display name when the context
// asks for field names, then the object's name when there is no box or the box shows names, and
// only then the stored value.
QString CQVField::GetValueText(bool singleLine, const ChartDrawContext* context) const
{
    if (context != nullptr && context->showFieldNames) {
        QString name;
        GetValueDefinitionName(name);
        return name;
    }
    if (m_box == nullptr || m_box->ShowsFieldNames()) {
        return ObjectName(m_field.Get());
    }
    XVariant value;
    if (!ReadFieldValue(m_field.Get(), value)) {
        return {};
    }
    XPtr<XChFieldDef> holder;
    if (XChFieldDef* def = LentDefinitionOf(m_field.Get(), holder)) {
        // The definition rewrites the value in place by its own format, so this has to come before
        // the string is taken.
        def->FormatValueAsText(value);
    }
    QString text;
    if (!value.GetString(text)) {
        return {};
    }
    // Most values are one line already: they are not searched three times for breaks.
    if (singleLine && (text.contains(u'\r') || text.contains(u'\n'))) {
        // The pair goes first: "a\r\nb" becomes "a b", whereas replacing the single characters
        // first would leave two spaces.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(u'\r', u' ');
        text.replace(u'\n', u' ');
    }
    return text;
}

// CQVExtField is shut out here, though its captions may be kept, because it overrides the image
// style, the picture shadow and the picture itself.
bool CQVField::KeepsPictureMeasures() const
{
    // A class that answers its styles or picture another way reads them each time.
    return typeid(*this) == typeid(CQVField);
}

uint8_t CQVField::ReadPictureAlign(bool* haveStyle)
{
    SPictureMeasure kept;
    // Takes the alignment from the kept measure when there is one, which saves reading the whole
    // image style again for each placement.
    if (KeepsPictureMeasures() && FindPictureMeasure(nullptr, kept)) {
        if (haveStyle != nullptr) {
            *haveStyle = kept.haveStyle;
        }
        return kept.align;
    }
    CQvImageStyle imageStyle(CQvImageStyle::kAllFieldsMask);
    const bool found = GetImageStyle(imageStyle);
    if (haveStyle != nullptr) {
        *haveStyle = found;
    }
    return imageStyle.align;
}

int32_t CQVField::GetPictureAlignment()
{
    bool haveStyle = false;
    const uint8_t align = ReadPictureAlign(&haveStyle);
    // The alignment of a style that was not found is whatever the record started with, so it is
    // replaced by 0.
    return haveStyle ? align : 0;
}

void CQVField::MeasurePicture(CDPoint& out, bool haveStyle, const CQvImageStyle& imageStyle,
                              ywxpu::IPUPicture* picture, const CShadowStyle& shadow)
{
    SetShadowOutset(CDRect());
    // Without an image style there is no border or shadow to add, so the standard size serves as
    // both inner and outer size and the picture is not consulted.
    if (!haveStyle) {
        innerSize = outerSize = CDPoint(kStandardWidth, kStandardHeight);
        out = outerSize;
        return;
    }
    MeasurePictureElement(*this, m_box, picture, imageStyle, shadow);
    out = outerSize;
}

CDPoint& CQVField::Measure(CDPoint& out, bool& wraps, double width, IElementLayoutContext* context)
{
    XPtr<XChFieldDef> holder;
    XChFieldDef* def = LentDefinitionOf(m_field.Get(), holder);
    // Done before any kept measure is used, so the box learns of its link fields even when nothing
    // is measured afresh.
    if (def != nullptr && def->IsLinkField() && m_box != nullptr) {
        m_box->SetHasLinkFields(true);
    }
    wraps = false;
    if (IsPicture()) {
        SPictureMeasure kept;
        if (KeepsPictureMeasures() && FindPictureMeasure(context, kept)) {
            innerSize = kept.innerSize;
            outerSize = kept.outerSize;
            SetShadowOutset(kept.shadowOutset);
        } else {
            CQvImageStyle imageStyle(CQvImageStyle::kAllFieldsMask);
            const bool haveStyle = GetImageStyle(imageStyle);
            CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
            GetPictureShadowStyle(shadow);
            MeasurePicture(out, haveStyle, imageStyle, GetPicture(), shadow);
            if (KeepsPictureMeasures()) {
                KeepPictureMeasure(context, {innerSize, outerSize, GetShadowOutset(),
                                             imageStyle.align, haveStyle});
            }
        }
    } else {
        // Half of each side line lies inside the element: width 3 with lines of 0.02 and 0.04
        // leaves 2.97. The clamp stops thick lines from making the room negative.
        const double available =
            std::max(0.0, width - (GetLineWidth(kLineLeft) + GetLineWidth(kLineRight)) / 2.0);
        // Eliding can change the text that is measured, so it belongs to what a kept measure is
        // looked up by.
        const uint32_t choices = m_elided ? 1 : 0;
        STextMeasure kept;
        if (FindTextMeasure(available, choices, context, kept)) {
            // A kept measure has to repeat the side effects of a fresh one: the box's wrap flag,
            // isEmpty, the caption size and the finishing step.
            if (kept.wordWrap && m_box != nullptr) {
                m_box->SetHasWrappedText(true);
            }
            isEmpty = kept.isEmpty;
            innerSize = kept.innerSize;
            SetCaptionSize(kept.captionSize);
            FinishMeasure(width);
            wraps = kept.lines > 1;
        } else {
            MeasureValueText(width, available, choices, context, wraps);
        }
    }
    // The element that owns the layout context takes at least the context's whole area and does
    // not report wrapping. This comes after the measures are stored, so the enlarged size does not
    // get into them.
    if (context != nullptr && context->GetOwner() == this) {
        const CDRect area = context->GetArea();
        outerSize.x = std::max(outerSize.x, area.Width());
        outerSize.y = std::max(outerSize.y, area.Height());
        wraps = false;
    }
    out = outerSize;
    return out;
}

void CQVField::MeasureValueText(double width, double available, uint32_t choices,
                                IElementLayoutContext* context, bool& wraps)
{
    isEmpty = false;
    CTextStyle style(CTextStyle::kAllFieldsMask);
    GetTextStyle(style);
    if (style.wordWrap != 0 && m_box != nullptr) {
        m_box->SetHasWrappedText(true);
    }
    QString caption;
    GetMeasureCaption(caption);
    const bool boxEditing =
        m_box != nullptr && m_box->AsElement() != nullptr && m_box->AsElement()->IsEditing();
    // Line breaks survive only when the style wraps words; otherwise the value is measured as a
    // single line.
    QString value = GetValueText(style.wordWrap == 0, nullptr);
    if (value.isEmpty()) {
        if (context != nullptr && context->GetFlagB()) {
            value = MakePlaceholder(ObjectName(m_field.Get()), true);
        } else if (boxEditing || (context != nullptr && context->GetFlagA())) {
            value = MakePlaceholder(ObjectName(m_field.Get()), false);
        } else {
            value = QStringLiteral("|");
            if (caption.isEmpty()) {
                isEmpty = true;
            }
        }
    } else if (m_elided && !boxEditing && context != nullptr && !context->GetFlagA()) {
        // Wrapped text is tried first and gives way to dots only if it is still wider than the
        // room; unwrapped elided text becomes dots at once. The tolerance keeps text that exceeds
        // the room by mere rounding, such as 1.0000005 in a room of 1.
        if (style.wordWrap != 0) {
            CDPoint fit;
            int fitLines = 1;
            MeasureTextBlock(fit, available, value, caption, style, fitLines);
            if (fit.x - kFitEpsilon > available) {
                value = QStringLiteral("...");
            }
        } else {
            value = QStringLiteral("...");
        }
    }
    int lines = 1;
    MeasureTextBlock(innerSize, available, value, caption, style, lines);
    // Stored before FinishMeasure because Measure runs that step itself, with its own width, when
    // it takes this entry back.
    KeepTextMeasure(available, choices, context,
                    {innerSize, GetCaptionSize(), lines, isEmpty, style.wordWrap != 0});
    FinishMeasure(width);
    wraps = lines > 1;
}

// On entry innerSize is the room given and natural the measured size. Centred across, a picture 1
// wide in a room of 3 moves by 1 and innerSize.x returns to 1. An axis that is not asked for keeps
// both its origin and its size.
void CQVField::AlignPicture(const CDPoint& natural, uint8_t align, bool across, bool down)
{
    CDPoint textOrigin = GetTextOrigin();
    if (across) {
        textOrigin.x +=
            AlignOffset(align, CQvImageStyle::kAlignAcrossMask, CQvImageStyle::kAlignRight,
                        CQvImageStyle::kAlignCenterAcross, innerSize.x - natural.x);
        innerSize.x = natural.x;
    }
    if (down) {
        textOrigin.y +=
            AlignOffset(align, CQvImageStyle::kAlignDownMask, CQvImageStyle::kAlignBottom,
                        CQvImageStyle::kAlignCenterDown, innerSize.y - natural.y);
        innerSize.y = natural.y;
    }
    SetTextOrigin(textOrigin);
}

void CQVField::Place(const CDRect& rect)
{
    const CDPoint natural = innerSize;
    CQVLabel::Place(rect);
    const float rightLineWidth = GetLineWidth(kLineRight);
    const float leftLineWidth = GetLineWidth(kLineLeft);
    // Half of each side line comes off before the picture is aligned, so the slack excludes the
    // lines. If the base call leaves a width of 3 and both lines are 0.2 wide, 2.8 remains and the
    // origin moves by 0.1; a centred picture 1 wide then moves by a further 0.9.
    if (rightLineWidth > kPlaceEpsilon) {
        innerSize.x -= rightLineWidth / 2.0;
    }
    if (leftLineWidth > kPlaceEpsilon) {
        innerSize.x -= leftLineWidth / 2.0;
        CDPoint textOrigin = GetTextOrigin();
        textOrigin.x += leftLineWidth / 2.0;
        SetTextOrigin(textOrigin);
    }
    if (IsPicture()) {
        uint8_t align = ReadPictureAlign(nullptr);
        AdjustImageAlign(align);
        AlignPicture(natural, align, true, true);
    }
}

void CQVField::SetHeight(double height)
{
    // Taken before the base call changes the height, so that the vertical slack can be worked out
    // from it.
    const CDPoint natural = innerSize;
    CQVLabel::SetHeight(height);
    if (IsPicture()) {
        uint8_t align = ReadPictureAlign(nullptr);
        AdjustImageAlign(align);
        // Only the vertical axis is redone; the horizontal one was settled in Place, and a new
        // height leaves no slack there.
        AlignPicture(natural, align, false, true);
    }
}

CDRect& CQVField::GetRect(CDRect& rect) const
{
    return CQVLabel::GetRect(rect);
}

CDRect CQVField::GetPictureRect() const
{
    CDRect r;
    const CDPoint textOrigin = GetTextOrigin();
    r.SetOriginSize(textOrigin.x + drawOffset.x, textOrigin.y + drawOffset.y, innerSize.x,
                    innerSize.y);
    // GetImageStyle and GetPicture are virtual and not const, so this const method has to cast to
    // reach the overrides.
    auto* self = const_cast<CQVField*>(this);
    CQvImageStyle imageStyle(CQvImageStyle::kAllFieldsMask);
    if (m_box == nullptr || !self->GetImageStyle(imageStyle)) {
        return r;
    }
    const double border = m_box->GetImageBorderWidth(imageStyle);
    // Inflating by a negative amount undoes the border that MeasurePictureElement added, leaving
    // the room for the image alone.
    r.Inflate(-border, -border);
    CDPoint natural;
    if (!GetPictureNaturalSize(self->GetPicture(), natural)) {
        natural = CDPoint(kStandardWidth, kStandardHeight);
    }
    return m_box->PlacePicture(imageStyle, natural, r);
}

bool CQVField::GetSelectionMark(SelectionMark& mark) const
{
    auto* self = const_cast<CQVField*>(this);
    ChartDrawContext* none = nullptr;
    if (self->IsPicture() && m_box != nullptr && m_box->GetSelectionMode(none) == 3) {
        mark.kind = SelectionMark::kTintedArea2;
        mark.rect = GetPictureRect();
    } else {
        mark.kind = SelectionMark::kTintedArea;
        GetEditRect(mark.rect);
    }
    // Only the right edge is cut back to the box; an element in a band is held to the frame
    // rectangle, others to the layout rectangle. The other edges stay as they are.
    if (m_box != nullptr && m_box->ClipsContent()) {
        const CDRect boxRect = IsInBand() ? m_box->GetFrameRect() : m_box->GetLayoutRect();
        mark.rect.right = std::min(mark.rect.right, boxRect.right);
    }
    return true;
}

CQVEditor* CQVField::CreateEditor(CQVView* view)
{
    // A null result means that there is nothing to edit with: no field object, a picture field, or
    // no factory. Callers must be ready for it.
    if (!m_field || IsPicture()) {
        return nullptr;
    }
    IFieldEditorFactory* factory = GetFieldEditorFactory();
    if (factory == nullptr) {
        return nullptr;
    }
    XPtr<XChFieldDef> def = DefinitionOf(m_field.Get());
    if (def && (def->GetFlags() & kSmartEditFlag) != 0) {
        return factory->CreateSmartEditor(view, *this);
    }
    return factory->CreateFieldEditor(view, *this);
}

bool CQVField::PrepareDrawText(SDrawText& out, CTextStyle& style, CShadowStyle& shadow,
                               ChartDrawContext* context)
{
    if (!m_field) {
        return false;
    }
    GetTextStyle(style);
    AdjustTextAlignment(style);
    GetShadowStyle(shadow);
    // The context goes along here, whereas measuring passes null, so field names can appear in a
    // drawing without altering the measured size.
    out.value = GetValueText(style.wordWrap == 0, context);
    GetCaption(out.caption);
    if (!out.caption.isEmpty()) {
        SubstituteFieldCodes(out.caption);
    }
    out.clip = m_elided;
    if (out.value.isEmpty()) {
        CQVElement* boxElement = m_box != nullptr ? m_box->AsElement() : nullptr;
        const bool output = context != nullptr && (context->offScreen || context->hideSelection);
        // The placeholder is drawn only for the primary selected box while it is being edited, not
        // for off-screen output or with the selection hidden, and not for a formula field. A
        // non-null boxElement implies that m_box is set, which the later call on it relies on.
        if (boxElement != nullptr && boxElement->IsSelected(nullptr) && boxElement->IsEditing() &&
            !output && m_box->IsPrimarySelected(context) && !IsFormulaField()) {
            QString name;
            GetValueDefinitionName(name);
            out.value = MakePlaceholder(name, false);
            // The placeholder here uses the definition's display name, while measuring uses the
            // object's name, so its width can differ from the measured one and it is clipped.
            out.clip = true;
        }
    }
    if (const SRareState* rare = GetRareState()) {
        out.foundStart = rare->foundStart;
        out.foundLength = rare->foundLength;
    }
    return true;
}

// The result tells the caller whether drawing is finished; false means that the field is not a
// picture and its text still has to be drawn.
bool CQVField::DrawPictureContent(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    if (!m_field) {
        // A field without its field object draws nothing but its background.
        return true;
    }
    if (!IsPicture()) {
        return false;
    }
    ywxpu::IPUPicture* picture = GetPicture();
    if (picture != nullptr && m_box != nullptr) {
        CQvImageStyle imageStyle(CQvImageStyle::kAllFieldsMask);
        GetImageStyle(imageStyle);
        AdjustImageAlignment(imageStyle);
        CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
        GetPictureShadowStyle(shadow);
        CDRect rect;
        const CDPoint textOrigin = GetTextOrigin();
        rect.SetOriginSize(textOrigin.x + drawOffset.x, textOrigin.y + drawOffset.y, innerSize.x,
                           innerSize.y);
        m_box->DrawPicture(g, context, rect, picture, imageStyle, shadow);
    }
    // The link region is added even when there is no picture to draw, so an empty picture field
    // can still carry its link.
    AddLinkRegion(g, context, GetPictureRect());
    return true;
}

void CQVField::AddLinkRegion(qvplatform::CGraphics& g, ChartDrawContext* context,
                             const CDRect& rect)
{
    // Regions are collected only for off-screen drawing, and only for fields whose definition is a
    // link.
    if (context == nullptr || !context->offScreen || !m_field) {
        return;
    }
    XPtr<XChFieldDef> def = DefinitionOf(m_field.Get());
    if (!def || !def->IsLinkField()) {
        return;
    }
    const QString link = GetLinkText();
    // The rectangle covers the caption too.
    const QRectF pageRect = g.GetTransform().mapRect(rect.ToRectF());
    context->linkRegions.push_back({pageRect, link, m_fieldId});
}

QString CQVField::GetLinkText() const
{
    XPtr<XChFieldDef> def = DefinitionOf(m_field.Get());
    if (!def || !def->IsLinkField()) {
        return QString();
    }
    // The link is the value's own link text, else the value as text.
    QString link;
    XPtr<XObj> value;
    if (m_field->GetValue(value) && value) {
        // The cast gives null for another kind of data object, which leaves the link empty for the
        // fallback below.
        if (auto* fieldValue = dynamic_cast<CFieldVal*>(value->AsDataObject())) {
            link = fieldValue->LinkText();
        }
    }
    if (link.isEmpty()) {
        // Single-line text is asked for, so line breaks in the value become spaces in the link.
        link = GetValueText(true, nullptr);
    }
    return link;
}

// Joins the name, the type and, for a formula, its description, as in: Salary - Money is "Total
// (Pay) of Self". Without a definition the result is empty, and an unlisted type is left out.
void CQVField::GetDescription(QString& out) const
{
    out.clear();
    XPtr<XChFieldDef> def = DefinitionOf(m_field.Get());
    if (!def) {
        return;
    }
    def->GetDisplayName(out);
    // Masking clears 0x10000 only among the low 18 bits, so 0x10101 is looked up as 0x101 and
    // found as Text, while 0x20b03 keeps its high bit and is found as Percentage.
    const QString typeName = NameOf(kTypeNames, def->GetTypeWord() & kTypeNameBits);
    if (!typeName.isEmpty()) {
        out += QStringLiteral(" - ") + typeName;
    }
    if (def->GetKind() == kFieldDefKindFormula) {
        out += u' ' + Tr("is") + u' ' + u'"' + FormulaDescription(def.Get()) + u'"';
    }
}

}  // namespace ywx
