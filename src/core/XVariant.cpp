/*
 * Manages the tagged union behind XVariant, where the kind decides which member of the payload is
 * alive. Release ends the live member and leaves a zeroed, empty variant; Clear builds on it to
 * start a new kind, and the setters go through Clear when the kind has to change. Assign takes a
 * further reference or an independent value, while MoveFrom hands the payload over and empties the
 * source. The getters here check the kind and answer an empty or zero value on a mismatch, so a
 * caller that must tell a real zero from a wrong kind has to ask for the kind.
 */
#include "core/XVariant.h"

#include <cmath>
#include <cstring>
#include <new>

namespace ywx {

namespace {
// Absolute, and so not transitive: 0 equals 0.0000000006, which equals 0.0000000012, yet 0 does
// not equal 0.0000000012. It serves the integer-with-two-numbers and number-list kinds; single
// numbers and dates are compared exactly.
constexpr double kDoubleTolerance = 0.000000001;
// OLE dates outside this many days from 1899-12-30 are not valid dates.
constexpr double kDateLimitDays = 3615897.0;

const QString& EmptyText()
{
    static const QString empty;
    return empty;
}
}  // namespace

XVariant::XVariant(XVariant&& other) noexcept
{
    MoveFrom(other);
}

XVariant& XVariant::operator=(XVariant&& other) noexcept
{
    if (this != &other) {
        Release();
        MoveFrom(other);
    }
    return *this;
}

// This variant must own nothing on entry, because its kind and payload are overwritten without
// being destroyed. That is why move assignment calls Release first, while the move constructor can
// start from the empty default.
void XVariant::MoveFrom(XVariant& other) noexcept
{
    m_kind = other.m_kind;
    switch (m_kind) {
    case kVarText:
        // A moved-from Qt value is still a live object, so the source needs Release to run its
        // destructor and turn its kind to empty. The byte and number lists work the same way.
        new (&m_u.text) QString(std::move(other.m_u.text));
        other.Release();
        break;
    case kVarBytes:
        new (&m_u.bytes) QByteArray(std::move(other.m_u.bytes));
        other.Release();
        break;
    case kVarDoubles:
        new (&m_u.doubles) QList<double>(std::move(other.m_u.doubles));
        other.Release();
        break;
    default:
        // Plain words; an object reference changes hands without counting.
        std::memcpy(static_cast<void*>(&m_u), static_cast<const void*>(&other.m_u), sizeof(m_u));
        // The source must forget the pointer without releasing it; otherwise its destructor would
        // give back the one reference that now belongs here.
        other.m_kind = kVarEmpty;
        std::memset(static_cast<void*>(&other.m_u), 0, sizeof(other.m_u));
        break;
    }
}

void XVariant::Release()
{
    XObj* heldObject = nullptr;
    switch (m_kind) {
    case kVarObject:
    case kVarObjectWord:
        heldObject = m_u.object.root;
        break;
    case kVarText:
        m_u.text.~QString();
        break;
    case kVarBytes:
        m_u.bytes.~QByteArray();
        break;
    case kVarDoubles:
        m_u.doubles.~QList<double>();
        break;
    default:
        break;
    }
    m_kind = kVarEmpty;
    std::memset(static_cast<void*>(&m_u), 0, sizeof(m_u));
    // Released last, so that a release that re-enters sees this variant already empty.
    if (heldObject) {
        heldObject->Release();
    }
}

// Qt values are constructed here because later assignments and the destructor call in Release
// expect a live object. The other kinds use the zero bytes Release leaves: an object kind starts
// with a null reference, a number or date with 0.0.
void XVariant::Clear(int32_t newKind)
{
    Release();
    m_kind = newKind;
    switch (newKind) {
    case kVarText:
        new (&m_u.text) QString();
        break;
    case kVarBytes:
        new (&m_u.bytes) QByteArray();
        break;
    case kVarDoubles:
        new (&m_u.doubles) QList<double>();
        break;
    default:
        break;
    }
}

void XVariant::Assign(const XVariant& other)
{
    if (this == &other) {
        return;
    }
    switch (other.m_kind) {
    case kVarObject:
        SetObject(other.m_u.object.root);
        break;
    case kVarObjectWord:
        SetObjectPair(other.m_u.object.root, other.m_u.object.word);
        break;
    case kVarText:
        SetString(other.m_u.text);
        break;
    case kVarBytes:
        Clear(kVarBytes);
        m_u.bytes = other.m_u.bytes;
        break;
    case kVarDoubles:
        Clear(kVarDoubles);
        m_u.doubles = other.m_u.doubles;
        break;
    default:
        // Only kinds that own nothing get here, so the bytes can be copied whole. A raw copy of an
        // object kind would leave two variants releasing a single reference.
        Clear(other.m_kind);
        std::memcpy(static_cast<void*>(&m_u), static_cast<const void*>(&other.m_u), sizeof(m_u));
        break;
    }
}

// Null is accepted and still gives the object kind, so the result is a null reference and does not
// compare equal to an empty variant.
void XVariant::SetObject(XObj* object)
{
    if (object) {
        object->AddRef();  // before clearing, in case this variant holds the last reference
    }
    Clear(kVarObject);
    m_u.object.root = object;
}

void XVariant::SetObjectPair(XObj* object, int32_t word)
{
    if (object) {
        object->AddRef();
    }
    Clear(kVarObjectWord);
    m_u.object.root = object;
    m_u.object.word = word;
}

void XVariant::SetString(const QString& text)
{
    const QString copy = text;  // text may live in this variant
    Clear(kVarText);
    m_u.text = copy;
    // A text in a block of its own size is shared, as Qt's strings share; one outside any block
    // (raw or literal data) or in a block with room to spare gets a copy of its own (copy still
    // holds the block), so that the variant never points into memory it does not hold and keeps
    // no more than its characters.
    if (!copy.data_ptr().isMutable() || copy.capacity() != copy.size()) {
        m_u.text.detach();
    }
}

void XVariant::SetString(const char16_t* text)
{
    SetString(text ? QString::fromUtf16(text) : QString());
}

// The copy is made before clearing, since the source may point into bytes this variant holds. A
// length of zero or less gives an empty array; a null source with length 4 gives four zero bytes.
void XVariant::SetBuffer(int32_t length, const void* source)
{
    QByteArray copy;
    if (length > 0) {
        copy = source ? QByteArray(static_cast<const char*>(source), length) : QByteArray(length, '\0');
    }
    Clear(kVarBytes);
    m_u.bytes = std::move(copy);
}

// Copies before clearing for the same reason as SetBuffer. The resize fills the list with 0.0,
// which is what a null source leaves: count 3 gives three zeros.
void XVariant::SetDoubleArray(int32_t count, const double* source)
{
    QList<double> copy;
    if (count > 0) {
        copy.resize(count);
        if (source) {
            std::memcpy(copy.data(), source, sizeof(double) * static_cast<size_t>(count));
        }
    }
    Clear(kVarDoubles);
    m_u.doubles = std::move(copy);
}

void XVariant::AssignInt(int32_t value)
{
    if (m_kind != kVarInt) {
        Clear(kVarInt);
    }
    m_u.i = value;
}

// A held date stays a date: given 2.0, a variant of kind 8 becomes 1900-01-01, while one of kind 5
// becomes the number 2.0.
void XVariant::AssignQword(double value)
{
    if (m_kind != kVarDate && m_kind != kVarNumber) {
        Clear(kVarNumber);
    }
    m_u.d = value;
}

// The low word comes first here, whereas SetPair takes the high word first.
void XVariant::AssignAmount(uint32_t low, uint32_t high)
{
    if (m_kind != kVarAmount) {
        Clear(kVarAmount);
    }
    m_u.words.low = low;
    m_u.words.high = high;
}

void XVariant::SetBool(bool value)
{
    Clear(kVarBool);
    m_u.b = value;
}

void XVariant::SetPair(int32_t high, int32_t low)
{
    Clear(kVarPair);
    m_u.words.high = static_cast<uint32_t>(high);
    m_u.words.low = static_cast<uint32_t>(low);
}

// The kind should be number or date: GetDouble reads no other, and a double written over a kind
// that owns its payload would later be destroyed as that object.
void XVariant::SetTypedDouble(double value, EVariantKind kind)
{
    Clear(kind);
    m_u.d = value;
}

void XVariant::SetIntDoubles(EVariantKind kind, int32_t value, double first, double second)
{
    Clear(kind);
    m_u.triple.i = value;
    m_u.triple.first = first;
    m_u.triple.second = second;
}

XVariant XVariant::InitInt(int32_t value)
{
    XVariant v;
    v.AssignInt(value);
    return v;
}

XVariant XVariant::InitBool(bool value)
{
    XVariant v;
    v.SetBool(value);
    return v;
}

XVariant XVariant::InitTypedDouble(double value, EVariantKind kind)
{
    XVariant v;
    v.SetTypedDouble(value, kind);
    return v;
}

XVariant XVariant::InitObject(XObj* object)
{
    XVariant v;
    v.SetObject(object);
    return v;
}

XVariant XVariant::InitBytes(int32_t length, const void* source)
{
    XVariant v;
    v.SetBuffer(length, source);
    return v;
}

XVariant XVariant::InitString(const QString& text)
{
    XVariant v;
    v.SetString(text);
    return v;
}

XVariant XVariant::InitPair(int32_t high, int32_t low)
{
    XVariant v;
    v.SetPair(high, low);
    return v;
}

// The split goes through an unsigned value so that a negative amount keeps its bits: -2 gives low
// 0xFFFFFFFE and high 0xFFFFFFFF, which GetAmount joins back to -2.
XVariant XVariant::InitAmount(int64_t value)
{
    XVariant v;
    const auto u = static_cast<uint64_t>(value);
    v.AssignAmount(static_cast<uint32_t>(u & 0xFFFFFFFFu), static_cast<uint32_t>(u >> 32));
    return v;
}

XVariant XVariant::InitIntDoubles(int32_t value, double first, double second)
{
    XVariant v;
    v.SetIntDoubles(kVarIntDoubles, value, first, second);
    return v;
}

XVariant XVariant::InitDateSpan(const SDateSpan& span)
{
    XVariant v;
    v.SetDateSpan(span);
    return v;
}

void XVariant::SetDateSpan(const SDateSpan& span)
{
    // Clearing zeroes all 24 bytes; the five writes below then leave bytes 1, 5 to 7 and 12 to 15
    // untouched.
    Clear(kVarDateSpan);
    // Field by field, so that the padding stays zero as the stored form wants it.
    m_u.span.spanKind = span.spanKind;
    m_u.span.years = span.years;
    m_u.span.months = span.months;
    m_u.span.days = span.days;
    m_u.span.start = span.start;
}

// For a span, the kind fills the low byte and the years the upper half: kind 1 with 2 years gives
// 0x00020001. The unsigned casts keep a negative count from spreading its sign: -1 years with kind
// 1 gives 0xFFFF0001.
int32_t XVariant::GetTripleInt() const
{
    if (m_kind == kVarIntDoubles) {
        return m_u.triple.i;
    }
    if (m_kind != kVarDateSpan) {
        return 0;
    }
    const auto kind = static_cast<uint8_t>(m_u.span.spanKind);
    const auto years = static_cast<uint16_t>(m_u.span.years);
    return static_cast<int32_t>(static_cast<uint32_t>(kind) | (static_cast<uint32_t>(years) << 16));
}

bool XVariant::GetString(QString& out) const
{
    if (m_kind != kVarText) {
        out.clear();
        return false;
    }
    out = m_u.text;
    return true;
}

// The reference points into this variant and holds only until the variant is changed or destroyed,
// so copy the text if it must last longer.
const QString& XVariant::Text() const
{
    return m_kind == kVarText ? m_u.text : EmptyText();
}

int64_t XVariant::GetAmount() const
{
    if (m_kind != kVarAmount) {
        return 0;
    }
    return static_cast<int64_t>((static_cast<uint64_t>(m_u.words.high) << 32) | m_u.words.low);
}

const QByteArray& XVariant::Bytes() const
{
    static const QByteArray empty;
    return m_kind == kVarBytes ? m_u.bytes : empty;
}

const QList<double>& XVariant::Doubles() const
{
    static const QList<double> empty;
    return m_kind == kVarDoubles ? m_u.doubles : empty;
}

// Nothing is converted: the integer 1 differs from the boolean true, and the number 2.0 from the
// date 2.0. Objects compare by identity, not content. A kind without a case here differs even from
// itself.
bool XVariant::IsEqual(const XVariant& other) const
{
    if (m_kind != other.m_kind) {
        return false;
    }
    switch (m_kind) {
    case kVarEmpty:
        return true;
    case kVarObject:
        return m_u.object.root == other.m_u.object.root;
    case kVarObjectWord:
        return m_u.object.root == other.m_u.object.root && m_u.object.word == other.m_u.object.word;
    case kVarPair:
    case kVarAmount:
        return m_u.words.low == other.m_u.words.low && m_u.words.high == other.m_u.words.high;
    case kVarText:
        return m_u.text == other.m_u.text;
    case kVarBool:
        return m_u.b == other.m_u.b;
    case kVarInt:
        return m_u.i == other.m_u.i;
    case kVarDate:
    case kVarNumber:
        return m_u.d == other.m_u.d;
    case kVarIntDoubles:
        return m_u.triple.i == other.m_u.triple.i &&
               std::fabs(m_u.triple.first - other.m_u.triple.first) < kDoubleTolerance &&
               std::fabs(m_u.triple.second - other.m_u.triple.second) < kDoubleTolerance;
    case kVarBytes:
        return m_u.bytes == other.m_u.bytes;
    case kVarDoubles: {
        if (m_u.doubles.size() != other.m_u.doubles.size()) {
            return false;
        }
        for (qsizetype i = 0; i < m_u.doubles.size(); ++i) {
            // Negating the less-than makes a NaN count as a difference, because any ordered
            // comparison with NaN is false.
            if (!(std::fabs(m_u.doubles[i] - other.m_u.doubles[i]) < kDoubleTolerance)) {
                return false;
            }
        }
        return true;
    }
    case kVarDateSpan: {
        // Spans are equal when they measure the same: every count, and for an anchored span
        // the start, which must be a valid date. A floating span's start is never read.
        const SDateSpan& a = m_u.span;
        const SDateSpan& b = other.m_u.span;
        if (a.spanKind != b.spanKind || a.years != b.years || a.months != b.months ||
            a.days != b.days) {
            return false;
        }
        if (a.spanKind != kSpanAnchored) {
            return true;
        }
        // An anchored span whose start is out of range or NaN therefore equals nothing, not even
        // an identical copy.
        const auto inRange = [](double d) { return d >= -kDateLimitDays && d <= kDateLimitDays; };
        return a.start == b.start && inRange(a.start) && inRange(b.start);
    }
    default:
        return false;
    }
}

// Field types and value kinds are numbered differently, so one cannot stand in for the other: type
// 4 gives kind 7 and type 6 gives kind 8. An unknown type gives the empty kind.
int32_t FieldTypeToValueKind(int32_t fieldType)
{
    switch (fieldType) {
    case 0:
    case 1:
    case 2:
        return kVarText;
    case 3:
        return kVarAmount;
    case 4:
        return kVarNumber;
    case 5:
        return kVarObject;
    case 6:
        return kVarDate;
    default:
        return kVarEmpty;
    }
}

}  // namespace ywx
