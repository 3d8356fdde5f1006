/*
 * Holds the value of one field together with its display and link text, collects such values for a
 * person or a position, and turns typed text into a value. A holder starts from a field
 * definition, with an empty value or the current date, or from an existing value object. The
 * setters store into one variant and then raise flags through ValueSet, which tell that the value
 * was set and that its display text has to be formatted. ParseFieldText ends in those same
 * setters, so parsed input is flagged like any other change.
 */
#include "ui/panels/CXFieldVal.h"

#include <cmath>

#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "styles/CAmountStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/EXProperty.h"
#include "styles/IPUPicture.h"
#include "styles/XPropT.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// Field types as a field definition's type code gives them.
enum EParseFieldType : int32_t {
    // ParseFieldText compares these with GetBaseType, while the constructor judges a field by its
    // type word.
    kParseTypeNone = 0,
    kParseTypeText = 1,
    kParseTypePersonName = 2,
    kParseTypeMoney = 3,
    kParseTypeAmount = 4,
    kParseTypePicture = 5,
    kParseTypeDate = 6,
    kParseTypeOther = 7,
};

// The locale service of the application that owns the definition's project.
XLocaleInfo* LocaleOfFieldDef(XChFieldDef* fieldDef)
{
    // Each step passes a null on, so a definition that belongs to no project yields no locale
    // service.
    CDataUnknown* data = fieldDef ? fieldDef->AsDataObject() : nullptr;
    CDataFactory* factory = data ? data->GetDataFactory() : nullptr;
    CDataUnknown* root = factory ? factory->GetRootObject() : nullptr;
    XProject* project = root ? root->AsProject() : nullptr;
    XIFHolder* services = project ? project->GetApplicationServices() : nullptr;
    return services ? services->GetLocaleInfoIf() : nullptr;
}

}  // namespace

CXFieldVal::CXFieldVal(XChFieldDef* fieldDef) : m_fieldDef(fieldDef)
{
    if (!fieldDef) {
        return;
    }
    // A date field starts with the current date. The floor drops the fraction, so 45000.75 becomes
    // 45000. Without a locale service the field falls back to the definition's empty value below.
    if (GetFieldValueKind(fieldDef->GetTypeWord()) == kVarDate) {
        if (XLocaleInfo* locale = LocaleOfFieldDef(fieldDef)) {
            m_value.SetTypedDouble(std::floor(locale->GetNow()), kVarDate);
            return;
        }
    }
    fieldDef->GetEmptyValue(m_value);
}

CXFieldVal::CXFieldVal(XChFieldVal* value)
{
    if (!value) {
        return;
    }
    value->GetFieldDef(m_fieldDef);
    CDataUnknown* data = value->AsDataObject();
    if (!data) {
        return;
    }
    // The object's name serves as the field's value. No flag is raised, so a value that was only
    // loaded does not count as set.
    data->GetName(m_value);
    XPropAuto<CPropT<CFieldValStyle, kPropFieldValStyle>> style(CFieldValStyle::kMaskValue);
    // The link text is taken only when the style lookup succeeds, really filled in the value and
    // that value is text; otherwise it stays empty.
    if (data->GetStyle(style, 0) && (style.mask & CFieldValStyle::kMaskValue) &&
        style.value.Kind() == kVarText) {
        m_linkText = style.value.Text();
    }
}

void CXFieldVal::ValueSet()
{
    // Setters call this after storing; without the second flag GetDisplayText would return the
    // stored text unformatted.
    m_flags |= kFlagValueSet | kFlagFormatDisplay;
}

void CXFieldVal::SetText(const QString& text)
{
    m_value.SetString(text);
    ValueSet();
}

void CXFieldVal::SetMoney(uint32_t low, uint32_t high)
{
    // The amount is one 64-bit number handed over in two halves.
    m_value.AssignAmount(low, high);
    ValueSet();
}

void CXFieldVal::SetAmount(double amount)
{
    m_value.SetTypedDouble(amount, kVarNumber);
    ValueSet();
}

void CXFieldVal::SetDate(double date)
{
    m_value.SetTypedDouble(date, kVarDate);
    ValueSet();
}

void CXFieldVal::SetInt(int32_t value)
{
    m_value.AssignInt(value);
    ValueSet();
}

void CXFieldVal::SetObject(XObj* object)
{
    m_value.SetObject(object);
    ValueSet();
}

void CXFieldVal::SetLinkText(const QString& text)
{
    m_linkText = text;
    // The link text has its own flag, so changing it neither marks the value as set nor asks for a
    // new display text.
    m_flags |= kFlagLinkTextSet;
}

XPtr<ywxpu::IPUPicture> CXFieldVal::GetPicture() const
{
    // An empty result means that the value holds no object or one that is not a picture.
    XObj* object = m_value.GetObject();
    return XPtr<ywxpu::IPUPicture>(object ? dynamic_cast<ywxpu::IPUPicture*>(object) : nullptr);
}

bool CXFieldVal::GetPicture(XPtr<ywxpu::IPUPicture>& out)
{
    // Moves the picture out of the field: the value is cleared once out has it. On false the value
    // is untouched and out is null.
    out = GetPicture();
    if (!out) {
        return false;
    }
    m_value.Clear();
    return true;
}

void CXFieldVal::FormatValue(QString& out) const
{
    out.clear();
    // Formatting rewrites the variant it is given, so it works on a copy and the stored value
    // keeps its type. Without a definition, or when formatting fails, the text is empty.
    XVariant copy = m_value;
    if (m_fieldDef && m_fieldDef->FormatValueAsText(copy)) {
        copy.GetString(out);
    }
}

const QString& CXFieldVal::GetDisplayText()
{
    // The returned reference is to the member, so a later call can change the text a caller still
    // refers to.
    if (m_flags & kFlagFormatDisplay) {
        FormatValue(m_displayText);
    }
    return m_displayText;
}

bool CXFieldVal::IsLinkField() const
{
    return m_fieldDef && m_fieldDef->IsLinkField();
}

bool CXFieldVal::HasLinkText() const
{
    // Text stored for a field that is not a link does not count.
    return IsLinkField() && !m_linkText.isEmpty();
}

namespace {

void AppendValue(CXFieldValVector& vector, XObj* object)
{
    // Null entries and objects of other types are skipped, so the vector can be shorter than the
    // source list.
    auto* value = object ? dynamic_cast<XChFieldVal*>(object) : nullptr;
    if (value) {
        vector.Append(std::make_unique<CXFieldVal>(value));
    }
}

}  // namespace

CXFieldValVector::CXFieldValVector(XObj* item)
{
    XPtr<XIterator> values;
    bool shownByBox = false;
    // A person's iterator yields the values themselves, whereas a position's yields fields that
    // must each be asked for their value; shownByBox remembers which. Any other item, or null,
    // gives an empty vector.
    if (auto* person = item ? dynamic_cast<XChPerson*>(item) : nullptr) {
        person->GetFieldValues(values);
    } else if (auto* position = item ? dynamic_cast<XChPosition*>(item) : nullptr) {
        position->GetFieldFormats(values);
        shownByBox = true;
    }
    if (!values || !values->Reset()) {
        return;
    }
    XPtr<XObj> entry;
    while (values->Next(entry)) {
        if (!shownByBox) {
            AppendValue(*this, entry.Get());
            continue;
        }
        // A box's field gives the value object it shows, when it has one.
        auto* field = entry ? dynamic_cast<XChField*>(entry.Get()) : nullptr;
        XPtr<XObj> value;
        if (field && field->GetValue(value)) {
            AppendValue(*this, value.Get());
        }
    }
}

void CXFieldValVector::MarkAll()
{
    for (const auto& value : m_values) {
        value->SetMarked(true);
    }
}

bool ParseFieldText(XIFHolder* services, XChFieldDef* fieldDef, CXFieldVal& target,
                    const QString& text)
{
    // On false the target is unchanged, because each case sets it only after its parse succeeded.
    // Text and person names are stored as typed and need no locale service; money, amounts and
    // dates fail without one.
    if (!fieldDef) {
        return false;
    }
    XLocaleInfo* locale = services ? services->GetLocaleInfoIf() : nullptr;
    switch (fieldDef->GetBaseType()) {
        case kParseTypeText:
        case kParseTypePersonName:
            target.SetText(text);
            return true;
        case kParseTypeMoney: {
            CMoneyStyle format(CMoneyStyle::kAllFieldsMask);
            // The field's own money style guides the parser, so the text is read by the format of
            // that field.
            fieldDef->GetMoneyStyle(format);
            int64_t money = 0;
            if (!locale || !locale->ParseMoneyWithStyle(text, money, &format)) {
                return false;
            }
            // Going through an unsigned type keeps the bit pattern, negative amounts included:
            // 5000000000 splits into low 0x2A05F200 and high 1, and -1 into two halves of
            // 0xFFFFFFFF.
            const auto bits = static_cast<uint64_t>(money);
            target.SetMoney(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
            return true;
        }
        case kParseTypeAmount: {
            CAmountStyle format(CAmountStyle::kAllFieldsMask);
            fieldDef->GetAmountStyle(format);
            double amount = 0;
            if (!locale || !locale->ParseAmount(text, amount, &format)) {
                return false;
            }
            target.SetAmount(amount);
            return true;
        }
        case kParseTypeDate: {
            double date = 0;
            // Empty text is refused before the parser sees it, so clearing the input does not set
            // a date.
            if (text.isEmpty() || !locale || !locale->ParseDate(text, date)) {
                return false;
            }
            target.SetDate(date);
            return true;
        }
        // These types are refused outright, unlike the default case, which reports success without
        // touching the target.
        case kParseTypePicture:
        case kParseTypeOther:
            return false;
        default:
            // Types without a text form keep their value.
            static_assert(kParseTypeNone == 0);
            return true;
    }
}

}  // namespace ywx
