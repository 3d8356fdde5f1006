/*
 * Orders field values and gives the text that a value shows or sorts by. CompareFieldValues is the
 * centre: it checks that both fields share a type, gets the two values from the given source or
 * from the fields, puts empty ones first and then compares by base type. Results are -1, 0 or 1,
 * and 0 also stands for pairs that cannot be compared, so it does not prove equal values.
 * FieldValueSortText is a separate route that yields a text key instead of an order.
 */
#include "view/FieldValueCompare.h"

#include <QCollator>
#include <QLocale>

#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/XChPosition.h"
#include "styles/FieldTypeWord.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// What embedded pictures show and sort by.
const QString kEmbeddedPictureText = QStringLiteral("EMBEDDED");

// Texts compare locale-aware and case-sensitive; one collator serves every comparison.
int CompareTexts(const QString& a, const QString& b)
{
    // Each thread builds its own collator on first use, so calls on different threads share no
    // state.
    thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    const int result = collator.compare(a, b);
    return (result > 0) - (result < 0);
}

XProject* ProjectOfField(XChField* object)
{
    // Any link of this chain may be missing; the first null is passed down and makes the result
    // null.
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    CDataFactory* factory = data ? data->GetDataFactory() : nullptr;
    CDataUnknown* root = factory ? factory->GetRootObject() : nullptr;
    return root ? dynamic_cast<XProject*>(root) : nullptr;
}

XLocaleInfo* LocaleOfField(XChField* object)
{
    XProject* project = ProjectOfField(object);
    XIFHolder* services = project ? project->GetApplicationServices() : nullptr;
    return services ? services->GetLocaleInfoIf() : nullptr;
}

bool IsSpecialText(uint32_t typeWord)
{
    return typeWord == kTypeWordZipCode || typeWord == kTypeWordZipCode4 ||
           typeWord == kTypeWordPhone || typeWord == kTypeWordSocialSecurity;
}

// The digits of a telephone-like text: separators go.
QString WithoutSeparators(const QString& text)
{
    // As an example, "(555) 010-1234" becomes "5550101234". Other characters, such as dots and
    // letters, stay.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char('-') && c != QLatin1Char('+') && c != QLatin1Char('(') &&
            c != QLatin1Char(')') && c != QLatin1Char(' ')) {
            out += c;
        }
    }
    return out;
}

// Whether only one side has the kind: 1 when a has it, -1 when b has it; 0 when neither.
int OneSided(bool aHas, bool bHas)
{
    return aHas ? 1 : (bHas ? -1 : 0);
}

template <typename T>
int Order(T a, T b)
{
    // Comparing instead of subtracting keeps large integer amounts from overflowing. Doubles of
    // which neither is less, NaN included, give 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareAsText(XChField* a, XChField* b, const XVariant& va, const XVariant& vb,
                  IFieldValueSource* source)
{
    const bool aText = va.Kind() == kVarText;
    const bool bText = vb.Kind() == kVarText;
    if (!aText || !bText) {
        return OneSided(aText, bText);
    }
    // Testing a alone is enough, because CompareFieldValues lets through only pairs with equal
    // type words.
    if (IsSpecialText(a->GetTypeWord())) {
        QString ta = WithoutSeparators(va.Text());
        QString tb = WithoutSeparators(vb.Text());
        // Zeros on the left make both texts equally long, so digits order by size: "555-1234"
        // becomes "0005551234" and sorts before "(212) 555-1234", which becomes "2125551234".
        // Unpadded, it would sort after it.
        const qsizetype width = std::max(ta.size(), tb.size());
        return CompareTexts(ta.rightJustified(width, QLatin1Char('0')),
                            tb.rightJustified(width, QLatin1Char('0')));
    }
    QString ta;
    QString tb;
    // A text from the source wins; each side falls back on its own to the field's formatting.
    if (!source || !source->GetDisplayText(a, ta)) {
        ta = FieldDisplayText(a, va);
    }
    if (!source || !source->GetDisplayText(b, tb)) {
        tb = FieldDisplayText(b, vb);
    }
    return CompareTexts(ta, tb);
}

// The record's field whose definition has the name; null when none has.
XPtr<XChField> FindFieldByName(XChPosition* record, const QString& name)
{
    XPtr<XIterator> fields;
    record->GetFieldFormats(fields);
    XPtr<XObj> next;
    while (fields && fields->Next(next)) {
        auto* field = dynamic_cast<XChField*>(next.Get());
        XPtr<XChFieldDef> definition;
        if (field && field->GetFieldDef(definition) && definition) {
            QString fieldName;
            definition->GetDisplayName(fieldName);
            // Names must match exactly, case included, and the first match wins when two fields
            // share a name.
            if (fieldName == name) {
                return XPtr<XChField>(field);
            }
        }
        next.ResetObjectPtr();
    }
    return {};
}

}  // namespace

int CompareItemValues(XObj* a, XObj* b)
{
    auto* fa = dynamic_cast<XChField*>(a);
    auto* fb = dynamic_cast<XChField*>(b);
    return fa && fb ? CompareFieldValues(fa, fb, nullptr) : 0;
}

int CompareByFieldName(XChPosition* a, XChPosition* b, const QString& name)
{
    if (!a || !b || name.isEmpty()) {
        return 0;
    }
    XPtr<XChField> fa = FindFieldByName(a, name);
    // The second record is searched only when the first has the field; a name missing on either
    // side gives 0.
    XPtr<XChField> fb = fa ? FindFieldByName(b, name) : XPtr<XChField>();
    return fa && fb ? CompareItemValues(fa.Get(), fb.Get()) : 0;
}

bool ReadFieldValue(XChField* object, XVariant& out)
{
    // Cleared first, so that a missing field or value object leaves an empty value and not the
    // caller's old one.
    out.Clear();
    XPtr<XObj> valueObject;
    if (!object || !object->GetValue(valueObject) || !valueObject) {
        return false;
    }
    CDataUnknown* data = valueObject->AsDataObject();
    return data && data->GetName(out);
}

QString FieldDisplayText(XChField* object, const XVariant& value)
{
    XPtr<XChFieldDef> definition;
    // FormatValue changes its argument, so it gets a copy. If it fails or gives no text, the
    // original is still there for the fallback, which shows a text as it is and other kinds as
    // empty.
    XVariant shown = value;
    if (object && object->GetFieldDef(definition) && definition && definition->FormatValue(shown) &&
        shown.Kind() == kVarText) {
        return shown.Text();
    }
    return value.Kind() == kVarText ? value.Text() : QString();
}

int CompareFieldValues(XChField* a, XChField* b, IFieldValueSource* source)
{
    if (!a || !b || a->GetBaseType() != b->GetBaseType() || a->GetTypeWord() != b->GetTypeWord() ||
        !ProjectOfField(a)) {
        return 0;
    }
    XVariant va;
    XVariant vb;
    if (source) {
        if (source->GetValue(a, va)) {
            source->GetValue(b, vb);
        }
    } else {
        ReadFieldValue(a, va);
        ReadFieldValue(b, vb);
    }
    // An empty value sorts before a filled one: empty against 5 gives -1, and two empties give 0.
    const bool aEmpty = va.Kind() == kVarEmpty;
    const bool bEmpty = vb.Kind() == kVarEmpty;
    if (aEmpty || bEmpty) {
        return aEmpty && bEmpty ? 0 : (aEmpty ? -1 : 1);
    }
    switch (a->GetBaseType()) {
        case kValueKindPersonName: {
            QString na;
            QString nb;
            // Source names are used only when both sides have one, so a source name is never
            // compared with a stored one.
            if (source && source->GetNameText(a, na) && source->GetNameText(b, nb)) {
                return CompareTexts(na, nb);
            }
            XLocaleInfo* locale = LocaleOfField(a);
            if (locale && va.Kind() == kVarText && vb.Kind() == kVarText) {
                const int result = locale->ComparePersonNames(va.Text(), vb.Text());
                return (result > 0) - (result < 0);
            }
            return CompareAsText(a, b, va, vb, source);
        }
        case kValueKindText:
            return CompareAsText(a, b, va, vb, source);
        case kValueKindMoney: {
            // A value that is not an amount sorts before one that is: OneSided gives 1 when only a
            // holds an amount.
            const bool aMoney = va.Kind() == kVarAmount;
            const bool bMoney = vb.Kind() == kVarAmount;
            return aMoney && bMoney ? Order(va.GetAmount(), vb.GetAmount())
                                    : OneSided(aMoney, bMoney);
        }
        case kValueKindNumber: {
            const bool aNumber = va.Kind() == kVarNumber;
            const bool bNumber = vb.Kind() == kVarNumber;
            return aNumber && bNumber ? Order(va.GetDouble(), vb.GetDouble())
                                      : OneSided(aNumber, bNumber);
        }
        case kValueKindDate: {
            const bool aDate = va.Kind() == kVarDate;
            const bool bDate = vb.Kind() == kVarDate;
            return aDate && bDate ? Order(va.GetDouble(), vb.GetDouble()) : OneSided(aDate, bDate);
        }
        default:
            // Pictures end up here and count as equal; FieldValueSortText has a key for them.
            return 0;
    }
}

bool IsPictureEmpty(XChField* object)
{
    XVariant value;
    return !ReadFieldValue(object, value) || value.Kind() == kVarEmpty;
}

bool FieldValueSortText(QString& out, XChField* object)
{
    out.clear();
    if (!object) {
        return false;
    }
    XVariant value;
    ReadFieldValue(object, value);
    switch (object->GetBaseType()) {
        case kValueKindPicture:
            if (!IsPictureEmpty(object)) {
                // A linked picture sorts by its file name; embedded ones all alike.
                out = value.Kind() == kVarText ? value.Text() : kEmbeddedPictureText;
            }
            break;
        case kValueKindPersonName:
            if (value.Kind() == kVarText) {
                out = value.Text();
                // The CR LF pair must go first so that it becomes one space; replacing the single
                // characters first would leave two.
                out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                out.replace(QLatin1Char('\r'), QLatin1Char(' '));
                out.replace(QLatin1Char('\n'), QLatin1Char(' '));
                break;
            }
            out = FieldDisplayText(object, value);
            break;
        case kValueKindMoney:
        case kValueKindNumber: {
            out = FieldDisplayText(object, value);
            XLocaleInfo* locale = LocaleOfField(object);
            // Grouping marks are taken out of the key: with a comma as separator, "1,234.50"
            // becomes "1234.50". Only the separator's first character is removed, and an empty
            // separator makes it a space.
            QString group =
                locale ? locale->GetLocaleText(kLocaleSThousand) : QLocale().groupSeparator();
            out.remove(group.isEmpty() ? QChar(u' ') : group.at(0));
            break;
        }
        default:
            out = FieldDisplayText(object, value);
            break;
    }
    // False can therefore also mean a field that shows nothing, not only a null one.
    return !out.isEmpty();
}

}  // namespace ywx
