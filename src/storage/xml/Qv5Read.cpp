/*
 * Replays an object-storage XML document into a project's storage as a series of calls: begin an
 * object, its properties, a mark that ends them, its children, its end. ReadObjectStorage parses
 * the pieces into a tree first; then, inside the project's load callback, CReplay walks that tree.
 * An attribute's name tells the property and the form of its value, while texts and long arrays
 * are looked up in side sections indexed before the walk. Values that do not parse are passed
 * over, but a reference to a missing entry gives an empty value. Repeated use of an entry is
 * limited by a budget of bytes.
 */
#include "storage/xml/Qv5Read.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "storage/FileResult.h"
#include "storage/copy/XStorage.h"
#include "storage/xml/CAscii85.h"
#include "storage/xml/CXmlTree.h"
#include "storage/xml/ChartXmlParse.h"
#include "storage/xml/Qv5Format.h"
#include "storage/zdx/ObjectStreamFormat.h"

namespace QV5 {

namespace {

using QVML::CXmlTree;
using NodeIndex = CXmlTree::NodeIndex;
using NameId = CXmlTree::NameId;

// Inline arrays carry up to four numbers; 64-bit ones take two each.
constexpr int kMaxInlineNumbers = 8;
// Counts go to the storage as 32-bit integers, so no longer text or array is delivered.
constexpr int64_t kLargestArrayBytes = std::numeric_limits<int32_t>::max();
constexpr int kHalfBits = 32;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

// A decimal as "%d" takes it, from at on: an optional sign and digits. A number beyond 32 bits
// has no defined value there and counts as none.
bool ScanInt(std::string_view text, size_t& at, int32_t& out)
{
    size_t i = at;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t first = i;
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t{1} << 31;
    // The limit is tested after each digit, so value never passes 2^31 * 10 + 9 and cannot
    // overflow 64 bits, however long the digits run.
    while (i < text.size() && IsDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) {
            return false;
        }
        ++i;
    }
    if (i == first) {
        return false;
    }
    // The loop lets 2^31 through because -2147483648 is valid; without the minus sign it is
    // refused here.
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    // Written on success alone: after a failure the caller's out and at are as before.
    out = static_cast<int32_t>(value);
    at = i;
    return true;
}

// A double as "%lg" takes it, in the C locale whatever the program's locale.
bool ScanDouble(std::string_view text, size_t& at, double& out)
{
    size_t i = at;
    // from_chars takes a minus sign but no plus, so the plus is skipped here. The test behind it
    // keeps +-5 from passing as -5.
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i < text.size() && text[i] == '-') {
            return false;
        }
    }
    double value = 0;
    // from_chars stops at the first character that cannot belong to the number and leaves the rest
    // to the caller. A value beyond the range of double gives an error and counts as none.
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec != std::errc()) {
        return false;
    }
    out = value;
    at = static_cast<size_t>(result.ptr - text.data());
    return true;
}

// Numbers separated by ";", as many as parse, at most max.
template <class T, class Scan>
int ScanList(std::string_view text, int max, T* out, Scan scan)
{
    // Every number but the first needs its separator, so "1;2;x" gives 2 and "1,2" gives 1. Text
    // behind the last number taken is not looked at; callers compare the count with what they
    // need.
    size_t at = 0;
    int count = 0;
    while (count < max) {
        if (count > 0) {
            if (at >= text.size() || text[at] != ';') {
                break;
            }
            ++at;
        }
        if (!scan(text, at, out[count])) {
            break;
        }
        ++count;
    }
    return count;
}

// An amount in ten-thousandths from its text: a plain decimal of at most four places is taken
// exactly, anything else as a double rounded to the nearest unit; 0 outside 64 bits.
bool ScanAmount(std::string_view text, int64_t& out)
{
    size_t end = 0;
    double value = 0;
    // ScanDouble settles where the number ends; the exact path then works on those characters and
    // not on value.
    if (!ScanDouble(text, end, value)) {
        return false;
    }
    const std::string_view number = text.substr(0, end);
    size_t i = 0;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
        negative = number[i] == '-';
        ++i;
    }
    const size_t first = i;
    while (i < number.size() && IsDigit(number[i])) {
        ++i;
    }
    const size_t whole = i;
    size_t places = 0;
    if (i < number.size() && number[i] == '.') {
        ++i;
        while (i < number.size() && IsDigit(number[i])) {
            ++i;
            ++places;
        }
    }
    // An exponent, a fifth place or a missing digit before the point sends the number to the
    // rounding below. Doubles hold every integer only up to 2^53, so 922337203685477.5807 needs
    // this path: it gives the largest 64-bit value exactly.
    if (i == number.size() && whole > first && places <= kAmountDecimals) {
        // Exactly, in ten-thousandths, watching for a magnitude beyond 64 bits.
        uint64_t magnitude = 0;
        bool overflow = false;
        // Tests before it multiplies: magnitude * 10 + digit fits just when magnitude is at most
        // (kMax - digit) / 10.
        auto push = [&](unsigned digit) {
            constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
            if (magnitude > (kMax - digit) / 10) {
                overflow = true;
                return;
            }
            magnitude = magnitude * 10 + digit;
        };
        // Skipping the point scales by the places given, and the next loop adds zeros for the
        // missing ones: 12.5 gives 125 with one place, then three zeros make 125000.
        for (size_t k = first; k < number.size() && !overflow; ++k) {
            if (IsDigit(number[k])) {
                push(static_cast<unsigned>(number[k] - '0'));
            }
        }
        for (size_t k = places; k < kAmountDecimals && !overflow; ++k) {
            push(0);
        }
        // The negative side reaches one further, to 2^63. The negation is done unsigned, where 0 -
        // 2^63 is defined and converts to the smallest int64_t.
        const auto limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        if (overflow || magnitude > limit + (negative ? 1 : 0)) {
            out = 0;
        } else {
            out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
        }
        return true;
    }
    // 1e3 comes here and gives 10000000. std::round takes halves away from zero.
    const double scaled = std::round(value * static_cast<double>(kAmountScale));
    // 2^63 is the first double beyond the range; NaN fails both tests.
    constexpr double kRange = 9223372036854775808.0;
    out = scaled >= -kRange && scaled < kRange ? static_cast<int64_t>(scaled) : 0;
    return true;
}

// "%c%d.%d.%d": the marker, the sequence number, the property number and the kind.
struct SAttributeName {
    // kUnknown marks a cache slot not parsed yet; kUnreadable is remembered, so that a bad name is
    // not parsed again.
    enum EState : uint8_t { kUnknown, kReadable, kUnreadable };
    EState state = kUnknown;
    char marker = 0;
    int32_t sequence = 0;
    int32_t propertyId = 0;
};

// a3.5.2 gives the marker a, sequence 3 and the property id 5 << 4 | 2 = 82, with the kind below
// the property number.
SAttributeName ParseAttributeName(std::string_view name)
{
    SAttributeName parsed;
    // Stays so until all parts have passed, which lets each early return report failure.
    parsed.state = SAttributeName::kUnreadable;
    if (name.empty()) {
        return parsed;
    }
    size_t at = 1;
    int32_t sequence = 0;
    int32_t number = 0;
    int32_t kind = 0;
    if (!ScanInt(name, at, sequence) || at >= name.size() || name[at++] != '.' ||
        !ScanInt(name, at, number) || at >= name.size() || name[at++] != '.' ||
        !ScanInt(name, at, kind)) {
        return parsed;
    }
    // Only the kinds and property numbers that a property id can carry.
    constexpr int32_t kLargestNumber = std::numeric_limits<int32_t>::max() >> 4;
    // Numbers from -134217728 to 134217727 survive the shift by four bits; a larger one would lose
    // its high bits and name a different property.
    constexpr int32_t kSmallestNumber = std::numeric_limits<int32_t>::min() >> 4;
    if (kind < 0 || kind > ZD5::kKindMask || number > kLargestNumber || number < kSmallestNumber) {
        return parsed;
    }
    parsed.state = SAttributeName::kReadable;
    parsed.marker = name[0];
    parsed.sequence = sequence;
    parsed.propertyId = static_cast<int32_t>(static_cast<uint32_t>(number) << 4) | kind;
    return parsed;
}

// "x%du%d": the type code and the id.
bool ParseElementName(std::string_view name, int32_t& typeCode, int32_t& id)
{
    // x-48u-1 gives type -48 and id -1. at starts behind the x, and the first ScanInt leaves it on
    // the u.
    size_t at = 1;
    return !name.empty() && name[0] == 'x' && ScanInt(name, at, typeCode) && at < name.size() &&
           name[at++] == 'u' && ScanInt(name, at, id);
}

// Walks the tree once and drives the storage: Run keeps the path of open objects, Open sends one
// element's properties, and the Deliver methods turn their text into typed values. Buffers are
// members so that their memory is reused from element to element. Tree and storage are held by
// reference and must outlive the replay. One object serves one Run, as the budget and the indexes
// are not reset.
class CReplay {
public:
    CReplay(const CXmlTree& tree, ywx::XStorage& storage, size_t reuseBudget)
        : m_tree(tree), m_storage(storage), m_budget(reuseBudget)
    {
    }

    bool Run();

private:
    // An attribute waiting for the sort in Open. value is a view, so the text must still be there
    // after the ForEachAttribute callback has returned.
    struct SKept {
        int32_t sequence;
        int32_t propertyId;
        char marker;
        std::string_view value;
    };
    // An object begun but not ended: type and id are kept for the matching EndObject, and next is
    // the child to look at when the walk comes back to it.
    struct SFrame {
        int32_t typeCode;
        int32_t id;
        NodeIndex next;
    };

    NodeIndex FindChild(NodeIndex parent, const char* name) const;
    void IndexEntries(NodeIndex section, std::unordered_map<NameId, NodeIndex>& entries);
    // Begins the element's object and delivers its properties; false for an element that
    // names no object, which is passed over with everything in it.
    bool Open(NodeIndex element);
    const SAttributeName& AttributeName(NameId name);
    void Deliver(int32_t propertyId, char marker, std::string_view text);
    NodeIndex Entry(const std::unordered_map<NameId, NodeIndex>& entries, char marker,
                    std::string_view text);
    // Whether an entry may be delivered, size bytes of it: always the first time.
    bool TakeEntry(NodeIndex entry, size_t size);
    void DeliverText(char marker, std::string_view text, int32_t propertyId);
    void DeliverStream(char marker, std::string_view text, int32_t propertyId, int32_t kind);
    void DeliverInline(int32_t propertyId, int32_t kind, char marker, std::string_view text);
    template <class T>
    void DeliverArray(int32_t propertyId, const T* values, int32_t count);
    // An empty text or array: no units, but a place for them, as setters tell an empty value
    // from a missing one.
    void DeliverEmpty(int32_t propertyId);

    const CXmlTree& m_tree;
    ywx::XStorage& m_storage;
    // Bytes that may still be delivered from entries already used once.
    size_t m_budget;
    // Stays set: a repeat that did not fit ends all later repeats, even small ones.
    bool m_budgetSpent = false;
    std::unordered_map<NameId, NodeIndex> m_strings;
    std::unordered_map<NameId, NodeIndex> m_streams;
    std::unordered_set<NodeIndex> m_taken;
    // Indexed by name id, so a name is parsed once however many elements carry it.
    std::vector<SAttributeName> m_attributeNames;
    std::vector<SKept> m_kept;
    std::vector<SFrame> m_frames;
    std::string m_value;
    std::string m_key;
    std::vector<uint64_t> m_scratch;
};

NodeIndex CReplay::FindChild(NodeIndex parent, const char* name) const
{
    // Names are compared by id: when the tree has none for this name, there is no child to look
    // for.
    const NameId id = m_tree.FindName("", name);
    return id == CXmlTree::kNoName ? CXmlTree::kNoNode : m_tree.FirstChildNamed(parent, id);
}

void CReplay::IndexEntries(NodeIndex section, std::unordered_map<NameId, NodeIndex>& entries)
{
    if (section == CXmlTree::kNoNode) {
        return;
    }
    for (NodeIndex child = m_tree.FirstChild(section); child != CXmlTree::kNoNode;
         child = m_tree.NextSibling(child)) {
        // Entry looks names up without a namespace, so it could not find the others.
        if (m_tree.IsElement(child) && m_tree.NamespaceOf(m_tree.NameOf(child)).empty()) {
            // The first entry of a name is the one a reference finds.
            entries.try_emplace(m_tree.NameOf(child), child);
        }
    }
}

bool CReplay::Run()
{
    const NodeIndex root = m_tree.Root();
    if (root == CXmlTree::kNoNode) {
        return false;
    }
    // Without the project element nothing is sent to the storage. The side sections may be
    // missing; references into them then give empty values.
    const NodeIndex project = FindChild(root, kProjectElementName);
    if (project == CXmlTree::kNoNode) {
        return false;
    }
    // Must come before the first Open, as the project's own properties may refer to entries.
    IndexEntries(FindChild(root, kStringsName), m_strings);
    IndexEntries(FindChild(root, kStreamsName), m_streams);

    // Depth first with a stack of our own: a document decides how deep objects nest.
    if (!Open(project)) {
        return true;
    }
    while (!m_frames.empty()) {
        NodeIndex child = m_frames.back().next;
        while (child != CXmlTree::kNoNode && !m_tree.IsElement(child)) {
            child = m_tree.NextSibling(child);
        }
        if (child == CXmlTree::kNoNode) {
            // Copied, as pop_back destroys the original. An object ends after its last child has,
            // so ends come in the reverse order of begins.
            const SFrame frame = m_frames.back();
            m_frames.pop_back();
            m_storage.EndObject(frame.typeCode, frame.id, true);
            continue;
        }
        // Must come before Open, which pushes the child's frame and so changes what back() is. An
        // element that Open refuses gets no frame, so its children are not visited.
        m_frames.back().next = m_tree.NextSibling(child);
        Open(child);
    }
    return true;
}

const SAttributeName& CReplay::AttributeName(NameId name)
{
    // The reference returned holds until the next call, which may grow the vector; Open copies the
    // parts it needs.
    if (name >= m_attributeNames.size()) {
        m_attributeNames.resize(static_cast<size_t>(name) + 1);
    }
    SAttributeName& parsed = m_attributeNames[name];
    if (parsed.state == SAttributeName::kUnknown) {
        parsed = ParseAttributeName(m_tree.LocalName(name));
    }
    return parsed;
}

bool CReplay::Open(NodeIndex element)
{
    int32_t typeCode = 0;
    int32_t id = 0;
    if (!ParseElementName(m_tree.LocalName(m_tree.NameOf(element)), typeCode, id) ||
        typeCode == kNoObjectType) {
        return false;
    }
    // Replaced before BeginObject and the frame take the id, so that the object's begin and end
    // agree.
    if (typeCode == ywx::kTypeProject) {
        id = kProjectReadId;
    }
    m_storage.BeginObject(typeCode, id, true);

    m_kept.clear();
    m_tree.ForEachAttribute(element, [this](NameId name, std::string_view value) {
        const SAttributeName& parsed = AttributeName(name);
        if (parsed.state == SAttributeName::kReadable) {
            m_kept.push_back(SKept{parsed.sequence, parsed.propertyId, parsed.marker, value});
        }
    });
    // In sequence order; of attributes with one sequence number the later one holds.
    std::stable_sort(m_kept.begin(), m_kept.end(),
                     [](const SKept& a, const SKept& b) { return a.sequence < b.sequence; });
    // The stable sort keeps attributes of one sequence number in the order they were read, so
    // skipping an item whose successor has the same number leaves the last: 3, 1, 3 becomes 1, 3,
    // 3, and the first 3 is dropped.
    for (size_t i = 0; i < m_kept.size(); ++i) {
        if (i + 1 < m_kept.size() && m_kept[i + 1].sequence == m_kept[i].sequence) {
            continue;
        }
        m_value.clear();
        // Blanks go everywhere, not just at the ends, so "1; 2" is scanned as "1;2".
        for (const char c : m_kept[i].value) {
            if (!IsBlank(c)) {
                m_value.push_back(c);
            }
        }
        Deliver(m_kept[i].propertyId, m_kept[i].marker, m_value);
    }
    // Ends the property list before a child can begin; an object without attributes gets it too.
    m_storage.PutProperty(ywx::XStorage::kEndOfProperties, nullptr, 0);
    m_frames.push_back(SFrame{typeCode, id, m_tree.FirstChild(element)});
    return true;
}

void CReplay::DeliverEmpty(int32_t propertyId)
{
    // The pointer is not null, which tells an empty value from the null that kKindFirstEmpty
    // sends.
    static constexpr uint64_t kNothing[1] = {0};
    m_storage.PutProperty(propertyId, kNothing, 0);
}

template <class T>
void CReplay::DeliverArray(int32_t propertyId, const T* values, int32_t count)
{
    // Rounds up to whole 64-bit words: three 32-bit numbers are 12 bytes and take 2 words. values
    // must not point into m_scratch, which assign overwrites.
    m_scratch.assign(
        (static_cast<size_t>(count) * sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    std::memcpy(m_scratch.data(), values, static_cast<size_t>(count) * sizeof(T));
    if (count == 0) {
        DeliverEmpty(propertyId);
        return;
    }
    m_storage.PutProperty(propertyId, m_scratch.data(), count);
}

// The kind in the low bits of the property id chooses the form, together with the marker where a
// kind has several. Single values go out with a count of 0. When one does not parse, the storage
// gets no call for that property.
void CReplay::Deliver(int32_t propertyId, char marker, std::string_view text)
{
    const int32_t kind = propertyId & ZD5::kKindMask;
    switch (kind) {
        case ZD5::kKindByte:
        case ZD5::kKindShort:
        case ZD5::kKindInt:
        case ZD5::kKindPackedInt: {
            size_t at = 0;
            int32_t value = 0;
            if (!ScanInt(text, at, value)) {
                return;
            }
            if (kind == ZD5::kKindByte) {
                // Keeps the low 8 bits, so 200 arrives as -56. Byte and short values each go out
                // from a variable of their own width, not from the int.
                const auto low = static_cast<int8_t>(value);
                m_storage.PutProperty(propertyId, &low, 0);
            } else if (kind == ZD5::kKindShort) {
                const auto low = static_cast<int16_t>(value);
                m_storage.PutProperty(propertyId, &low, 0);
            } else {
                m_storage.PutProperty(propertyId, &value, 0);
            }
            return;
        }
        case ZD5::kKindText:
            DeliverText(marker, text, propertyId);
            return;
        case ZD5::kKindBytes:
        case ZD5::kKindInts:
        case ZD5::kKindLongs:
        case ZD5::kKindDoubles:
            if (marker == kMarkerStream) {
                DeliverStream(marker, text, propertyId, kind);
                return;
            }
            DeliverInline(propertyId, kind, marker, text);
            return;
        case ZD5::kKindLong: {
            int64_t value = 0;
            if (marker == kMarkerAmount) {
                if (!ScanAmount(text, value)) {
                    return;
                }
            } else {
                // Both halves pass through uint32_t, so that the sign of the low one cannot spread
                // into the high one: "-1;0" is 4294967295 and "0;1" is 4294967296.
                int32_t halves[2] = {};
                if (ScanList(text, 2, halves, &ScanInt) != 2) {
                    return;
                }
                value = static_cast<int64_t>(
                    static_cast<uint64_t>(static_cast<uint32_t>(halves[0])) |
                    static_cast<uint64_t>(static_cast<uint32_t>(halves[1])) << kHalfBits);
            }
            m_storage.PutProperty(propertyId, &value, 0);
            return;
        }
        case ZD5::kKindDouble: {
            double value = 0;
            if (marker == kMarkerPlain) {
                size_t at = 0;
                if (!ScanDouble(text, at, value)) {
                    return;
                }
            } else {
                // These are the bits of the double, so no rounding comes in: "0;1072693248" is
                // 0x3FF0000000000000, which is 1.0.
                int32_t halves[2] = {};
                if (ScanList(text, 2, halves, &ScanInt) != 2) {
                    return;
                }
                const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(halves[0])) |
                                      static_cast<uint64_t>(static_cast<uint32_t>(halves[1]))
                                          << kHalfBits;
                std::memcpy(&value, &bits, sizeof(value));
            }
            m_storage.PutProperty(propertyId, &value, 0);
            return;
        }
        case ZD5::kKindFirstEmpty:
            m_storage.PutProperty(propertyId, nullptr, 0);
            return;
        default:
            // Narrow texts and the kinds that carry nothing are not read.
            return;
    }
}

NodeIndex CReplay::Entry(const std::unordered_map<NameId, NodeIndex>& entries, char marker,
                         std::string_view text)
{
    // The entry is named by the marker and the value as they stand: nothing in them is taken
    // as a path or a query.
    m_key.assign(1, marker);
    // The marker w with the value 12 looks for the element w12.
    m_key.append(text);
    const NameId name = m_tree.FindName("", m_key);
    if (name == CXmlTree::kNoName) {
        return CXmlTree::kNoNode;
    }
    const auto at = entries.find(name);
    return at == entries.end() ? CXmlTree::kNoNode : at->second;
}

// Keeps a small document from growing without bound through many references to one long entry.
// With a budget of 1000, an entry of 300 bytes goes out four times, once free and three times for
// 900; the fifth is refused and m_budgetSpent is set.
bool CReplay::TakeEntry(NodeIndex entry, size_t size)
{
    if (m_taken.insert(entry).second) {
        return true;
    }
    if (m_budgetSpent || size > m_budget) {
        m_budgetSpent = true;
        return false;
    }
    m_budget -= size;
    return true;
}

void CReplay::DeliverText(char marker, std::string_view text, int32_t propertyId)
{
    const NodeIndex entry = Entry(m_strings, marker, text);
    // Once the budget is spent a repeat is sure to be refused, so its text is not fetched again.
    if (entry == CXmlTree::kNoNode || (m_budgetSpent && m_taken.count(entry) != 0)) {
        DeliverEmpty(propertyId);
        return;
    }
    const QString content = m_tree.Text(entry);
    const auto units = static_cast<size_t>(content.size());
    // TakeEntry comes last, so that an empty or overlong entry is neither marked as used nor
    // charged. The cost is in bytes, two for each unit.
    if (content.isEmpty() || units > static_cast<size_t>(kLargestArrayBytes) ||
        !TakeEntry(entry, units * sizeof(char16_t))) {
        DeliverEmpty(propertyId);
        return;
    }
    m_storage.PutProperty(propertyId, content.utf16(), static_cast<int32_t>(units));
}

void CReplay::DeliverStream(char marker, std::string_view text, int32_t propertyId, int32_t kind)
{
    const NodeIndex entry = Entry(m_streams, marker, text);
    if (entry == CXmlTree::kNoNode || (m_budgetSpent && m_taken.count(entry) != 0)) {
        DeliverEmpty(propertyId);
        return;
    }
    // The digits are ASCII; anything else cannot decode to what was written anyway.
    const QByteArray content = m_tree.Text(entry).toLatin1();
    std::string digits;
    digits.reserve(static_cast<size_t>(content.size()));
    for (const char c : content) {
        if (IsBlank(c)) {
            continue;
        }
        // "}}" stands for the "]]" that a section cannot hold.
        if (c == '}' && !digits.empty() && digits.back() == '}') {
            // The pair is recognised in the digits kept so far, so a line break between the two
            // braces does not matter. Three braces give "]]}", as the third follows a bracket.
            digits.back() = ']';
            digits.push_back(']');
            continue;
        }
        digits.push_back(c);
    }
    // Worked out from the digits, so that size and budget are checked before anything is decoded.
    const int64_t length = QV4::CAscii85::DecodedLength(digits);
    const int64_t elementSize = int64_t{1} << ZD5::ElementShift(kind);
    // Bytes that do not fill an element are left out: 10 bytes of 8-byte elements count as 1, and
    // used below is 8.
    const int64_t count = length / elementSize;
    if (count <= 0 || length > kLargestArrayBytes ||
        !TakeEntry(entry, static_cast<size_t>(length))) {
        DeliverEmpty(propertyId);
        return;
    }
    const QByteArray bytes = QV4::CAscii85::Decode(digits);
    const auto used = static_cast<size_t>(count * elementSize);
    // Setters read their values as the types they are: the bytes are handed over aligned.
    m_scratch.assign((used + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    // Copies no more than was decoded; if that is less than used, the rest stays zero from assign.
    std::memcpy(m_scratch.data(), bytes.constData(),
                std::min(used, static_cast<size_t>(bytes.size())));
    m_storage.PutProperty(propertyId, m_scratch.data(), static_cast<int32_t>(count));
}

void CReplay::DeliverInline(int32_t propertyId, int32_t kind, char marker, std::string_view text)
{
    // The marker's distance from a is the promised count: d stands for 3 numbers.
    const int expected = marker - kMarkerPlain;
    if (expected == 0 && text.empty()) {
        DeliverEmpty(propertyId);
        return;
    }
    if (kind == ZD5::kKindDoubles) {
        double values[kInlineNumbers] = {};
        // ScanList stops at the size of the array, so a count that is negative or too large for it
        // never matches. On a mismatch the property is dropped, not delivered as empty.
        if (ScanList(text, kInlineNumbers, values, &ScanDouble) == expected) {
            DeliverArray(propertyId, values, expected);
        }
        return;
    }
    int32_t numbers[kMaxInlineNumbers] = {};
    // A 64-bit value takes two numbers, so four of them come as 8 numbers under the marker i.
    const int max = kind == ZD5::kKindLongs ? kMaxInlineNumbers : kInlineNumbers;
    if (ScanList(text, max, numbers, &ScanInt) != expected) {
        return;
    }
    if (kind == ZD5::kKindBytes) {
        uint8_t bytes[kInlineNumbers] = {};
        for (int i = 0; i < expected; ++i) {
            bytes[i] = static_cast<uint8_t>(numbers[i]);
        }
        DeliverArray(propertyId, bytes, expected);
    } else if (kind == ZD5::kKindInts) {
        DeliverArray(propertyId, numbers, expected);
    } else if (expected % 2 == 0) {
        // Pairs of halves, low first; an odd count leaves a value half given.
        int64_t longs[kMaxInlineNumbers / 2] = {};
        // Under the marker c, "1;0" gives the single value 1.
        for (int i = 0; i < expected / 2; ++i) {
            longs[i] = static_cast<int64_t>(
                static_cast<uint64_t>(static_cast<uint32_t>(numbers[2 * i])) |
                static_cast<uint64_t>(static_cast<uint32_t>(numbers[2 * i + 1])) << kHalfBits);
        }
        DeliverArray(propertyId, longs, expected / 2);
    }
}

}  // namespace

// Answers false when there is no root or no project element, and nothing has been sent then.
// reuseBudget is the number of bytes that repeated entries may add.
bool ReplayObjectStorage(const QVML::CXmlTree& tree, ywx::XStorage& storage, size_t reuseBudget)
{
    CReplay replay(tree, storage, reuseBudget);
    return replay.Run();
}

// The whole document is parsed before the project is touched, so text that is not well formed
// leaves the project as it was.
int32_t ReadObjectStorage(std::span<const QByteArray> pieces, ywx::CProject& project)
{
    size_t total = 0;
    for (const QByteArray& piece : pieces) {
        total += static_cast<size_t>(piece.size());
    }
    if (total == 0) {
        return ywx::kFileNoData;
    }
    // The load callback captures nothing and gets its data through a void pointer, so the tree,
    // the budget and the flag it reports back share one struct. That struct is a local here, so
    // the callback must not run after this function returns.
    struct SRead {
        CXmlTree tree;
        size_t budget = 0;
        bool noStorage = false;
    } read;
    // Repeated entries may thus add at most as many bytes as the document itself has.
    read.budget = total;
    try {
        if (QVML::ParseXmlDocument(pieces, &read.tree).outcome !=
            QVML::EParseOutcome::kWellFormed) {
            return ywx::kFileNoReaderOrWriter;
        }
    } catch (...) {
        // A document too large for the tree, or memory exhausted.
        return ywx::kFileNoReaderOrWriter;
    }
    // Whether the project element was there or not, the document counts as read.
    project.LoadFrom(
        [](ywx::XObj* storage, void* context) {
            auto* read = static_cast<SRead*>(context);
            // A storage of another type cannot be replayed into. The flag carries that out of the
            // callback and becomes the error result, as LoadFrom's own answer is not used.
            ywx::XPtr<ywx::XStorage> target = ywx::XPtr<ywx::XStorage>::Cast(storage);
            if (!target) {
                read->noStorage = true;
                return false;
            }
            return ReplayObjectStorage(read->tree, *target, read->budget);
        },
        &read);
    return read.noStorage ? ywx::kFileNoReaderOrWriter : ywx::kFileOk;
}

int32_t ReadObjectStorage(const QByteArray& bytes, ywx::CProject& project)
{
    // Wraps the array as a span of one piece, without copying it.
    return ReadObjectStorage(std::span<const QByteArray>(&bytes, 1), project);
}

}  // namespace QV5
