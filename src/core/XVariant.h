#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

// Kinds of an XVariant. The numbers are stored in undo records and files.
enum EVariantKind : int32_t {
    kVarEmpty = 0,
    kVarObject = 1,       // counted object
    kVarPair = 2,         // two 32-bit words: high = type code, low = id
    kVarText = 3,
    kVarBool = 4,
    kVarInt = 5,
    kVarAmount = 6,       // 64-bit as (low, high) words
    // Number and date are 7 and 8 as field values, constants and criteria use them: a number
    // field gives 7, a date field 8.
    kVarNumber = 7,
    kVarDate = 8,         // OLE date: days since 1899-12-30
    kVarObjectWord = 9,   // counted object with an uncounted 32-bit word
    kVarIntDoubles = 10,  // integer with two numbers
    kVarBytes = 11,
    kVarDoubles = 12,
    kVarDateSpan = 13,    // a date span (SDateSpan)
};

// Kinds of a date span.
enum EDateSpanKind : int8_t {
    kSpanAnchored = 0,  // starts at its own start date
    kSpanYears = 1,     // floating: measured from a reference date, given in years
    kSpanMonths = 2,
    kSpanDays = 3,
};

// The payload of a date span (kind 13): whole years, months and days, anchored at a start date or
// floating. The fields sit at their natural alignment, as the packed formula arguments store the
// 24 bytes: kind at 0, years at 2, months at 4, days at 8, start at 16, the rest zero.
struct SDateSpan {
    int8_t spanKind = kSpanAnchored;
    int16_t years = 0;
    int8_t months = 0;
    int32_t days = 0;
    double start = 0;  // an OLE date; read only for an anchored span
};
static_assert(sizeof(SDateSpan) == 24 && offsetof(SDateSpan, years) == 2 &&
              offsetof(SDateSpan, months) == 4 && offsetof(SDateSpan, days) == 8 &&
              offsetof(SDateSpan, start) == 16);

// The tagged value of properties, names, field values and command parameters. A plain value
// type: copies are independent; an object it carries is held by one reference.
class XVariant {
public:
    XVariant() = default;
    XVariant(const XVariant& other) { Assign(other); }
    XVariant(XVariant&& other) noexcept;
    XVariant& operator=(const XVariant& other)
    {
        if (this != &other) {
            Assign(other);
        }
        return *this;
    }
    XVariant& operator=(XVariant&& other) noexcept;
    ~XVariant() { Release(); }

    static XVariant InitInt(int32_t value);
    static XVariant InitBool(bool value);
    static XVariant InitTypedDouble(double value, EVariantKind kind);
    static XVariant InitObject(XObj* object);
    static XVariant InitBytes(int32_t length, const void* source);
    static XVariant InitString(const QString& text);
    static XVariant InitPair(int32_t high, int32_t low);
    static XVariant InitAmount(int64_t value);
    static XVariant InitIntDoubles(int32_t value, double first, double second);
    static XVariant InitDateSpan(const SDateSpan& span);
    static XVariant XVariantFromObject(XObj* object) { return InitObject(object); }

    int32_t Kind() const { return m_kind; }

    // Releases what the payload owns and takes the new kind with a zero payload; kind 3 becomes
    // an empty text.
    void Clear(int32_t newKind = kVarEmpty);
    void Assign(const XVariant& other);
    void SetObject(XObj* object);
    void SetString(const QString& text);
    void SetString(const char16_t* text);
    void SetObjectPair(XObj* object, int32_t word);
    void SetBuffer(int32_t length, const void* source);
    void SetDoubleArray(int32_t count, const double* source);
    void AssignInt(int32_t value);
    // Keeps a number or a date when already held, else becomes a number.
    void AssignQword(double value);
    void AssignAmount(uint32_t low, uint32_t high);
    void SetBool(bool value);
    void SetPair(int32_t high, int32_t low);
    void SetTypedDouble(double value, EVariantKind kind);
    void SetIntDoubles(EVariantKind kind, int32_t value, double first, double second);
    void SetDateSpan(const SDateSpan& span);

    // Kind 3: copies the text and answers true; otherwise empties it and answers false.
    bool GetString(QString& out) const;
    bool ToCString(QString& out) const { return GetString(out); }

    XObj* GetObject() const { return IsObjectKind() ? m_u.object.root : nullptr; }
    int32_t GetObjectWord() const { return m_kind == kVarObjectWord ? m_u.object.word : 0; }
    const QString& Text() const;
    bool GetBool() const { return m_kind == kVarBool && m_u.b; }
    int32_t GetInt() const { return m_kind == kVarInt ? m_u.i : 0; }
    uint32_t Low() const { return m_u.words.low; }
    uint32_t High() const { return m_u.words.high; }
    int64_t GetAmount() const;
    double GetDouble() const { return (m_kind == kVarDate || m_kind == kVarNumber) ? m_u.d : 0.0; }
    // Kind 10: the integer; kind 13: the span's first stored word (its kind and years).
    int32_t GetTripleInt() const;
    double GetFirst() const { return m_kind == kVarIntDoubles ? m_u.triple.first : 0.0; }
    double GetSecond() const { return m_kind == kVarIntDoubles ? m_u.triple.second : 0.0; }
    // Kind 13: the span; any other kind gives an empty span.
    SDateSpan GetDateSpan() const { return m_kind == kVarDateSpan ? m_u.span : SDateSpan{}; }
    const QByteArray& Bytes() const;
    const QList<double>& Doubles() const;

    bool IsEqual(const XVariant& other) const;
    bool IsNotEqual(const XVariant& other) const { return !IsEqual(other); }
    bool operator==(const XVariant& other) const { return IsEqual(other); }

private:
    bool IsObjectKind() const { return m_kind == kVarObject || m_kind == kVarObjectWord; }
    void Release();
    void MoveFrom(XVariant& other) noexcept;

    int32_t m_kind = kVarEmpty;
    union Payload {
        Payload() : words{0, 0} {}
        ~Payload() {}
        struct {
            uint32_t low;
            uint32_t high;
        } words;
        bool b;
        int32_t i;
        double d;
        struct {
            XObj* root;
            int32_t word;
        } object;
        struct {
            int32_t i;
            double first;
            double second;
        } triple;
        SDateSpan span;
        QString text;
        QByteArray bytes;
        QList<double> doubles;
    } m_u;
};

// Field types (low byte of a field definition's flags) and the value kind they give.
int32_t FieldTypeToValueKind(int32_t fieldType);
inline int32_t GetFieldValueKind(uint32_t fieldFlags)
{
    return FieldTypeToValueKind(static_cast<int32_t>(fieldFlags & 0xFF));
}

template <class T>
void XPtr<T>::FromVariantObject(const XVariant& value)
{
    ResetObjectPtr();
    if (value.Kind() == kVarObject && value.GetObject()) {
        XObjGetObject(value.GetObject(), this);
    }
}

template <class T>
void XPtr<T>::FromPropValue(const XVariant& value)
{
    ResetObjectPtr();
    if (value.Kind() == kVarObject && value.GetObject()) {
        XQueryFieldDef(value.GetObject(), this);
    }
}

}  // namespace ywx
