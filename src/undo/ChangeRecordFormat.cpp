/*
 * Decodes change records into views that point into the caller's bytes, so those bytes must
 * outlive the views. A record is a code word, an object reference, one more word, a body that
 * depends on the kind, and its own length as the last word. ListRecordsBackward steps from record
 * to record by that last word and has DecodeRecord check each one. The caller gives the reference
 * size, so the same code reads records with handles and with Unids.
 */
#include "undo/ChangeRecordFormat.h"

#include "core/CDataFactory.h"

namespace ywx {

namespace {

// Reads one side of a property value at pos; false when it does not fit before end.
bool DecodeValue(const uint8_t* pos, const uint8_t* end, int32_t propertyId, SRecordValue& out,
                 const uint8_t*& next)
{
    const size_t element = ValueElementSize(propertyId);
    // A property without a stored count has one element, or none when its element size is 0.
    int32_t count = element > 0 ? 1 : 0;
    if (ValueStoresCount(propertyId)) {
        if (static_cast<size_t>(end - pos) < kRecordWordSize) {
            return false;
        }
        count = static_cast<int32_t>(ReadRecordWord(pos));
        pos += kRecordWordSize;
        // A stored word above 0x7FFFFFFF turns negative here and is refused before it can become a
        // huge size.
        if (count < 0) {
            return false;
        }
    }
    const size_t available = static_cast<size_t>(end - pos);
    // Dividing avoids the overflow that count times element could cause: with 10 bytes left and
    // elements of 4, at most 2 fit, so a count of 3 is refused.
    if (element > 0 && static_cast<size_t>(count) > available / element) {
        return false;
    }
    out.bytes = pos;
    out.count = count;
    out.size = static_cast<size_t>(count) * element;
    next = pos + out.size;
    return true;
}

}  // namespace

bool DecodeRecord(const uint8_t* start, size_t length, size_t referenceSize, SRecordView& out)
{
    out = SRecordView{};
    const size_t head = 2 * kRecordWordSize + referenceSize;
    // The smallest record has an empty body: with 24-byte references, a head of 32 bytes plus the
    // length word makes 36.
    if (!start || length < head + kRecordWordSize) {
        return false;
    }
    out.start = start;
    out.length = length;
    const uint32_t code = ReadRecordWord(start);
    out.kind = code & kRecordKindMask;
    out.sides = code & kRecordSideMask;
    out.object = start + kRecordWordSize;
    out.word8 = static_cast<int32_t>(ReadRecordWord(start + kRecordWordSize + referenceSize));
    const uint8_t* pos = start + head;
    const uint8_t* end = start + length - kRecordWordSize;  // the trailing length word
    // Bits outside the two masks make the record malformed, not merely unknown.
    if ((code & ~(kRecordKindMask | kRecordSideMask)) != 0) {
        return false;
    }
    switch (out.kind) {
        case kRecordProperty:
            if (out.sides & ~kSidesBoth) {
                return false;
            }
            // For this kind word8 is the property id, which decides how the values are laid out.
            // The old value comes first, and pos moves past it to the new one.
            if ((out.sides & kSideOld) && !DecodeValue(pos, end, out.word8, out.oldValue, pos)) {
                return false;
            }
            if ((out.sides & kSideNew) && !DecodeValue(pos, end, out.word8, out.newValue, pos)) {
                return false;
            }
            // The body must be used up exactly; leftover bytes mean that the length and the
            // contents disagree.
            return pos == end;
        case kRecordReference:
            if (out.sides & ~kSidesBoth) {
                return false;
            }
            if (out.sides & kSideOld) {
                if (static_cast<size_t>(end - pos) < referenceSize) {
                    return false;
                }
                out.oldReference = pos;
                pos += referenceSize;
            }
            if (out.sides & kSideNew) {
                if (static_cast<size_t>(end - pos) < referenceSize) {
                    return false;
                }
                out.newReference = pos;
                pos += referenceSize;
            }
            return pos == end;
        case kRecordStructure:
            if (out.sides != kSidesBoth) {
                return false;
            }
            // A link carries one reference and a flag word; the reference is reported as
            // oldReference although both sides are set.
            if (out.word8 == kStructureLink) {
                if (static_cast<size_t>(end - pos) != referenceSize + kRecordWordSize) {
                    return false;
                }
                out.oldReference = pos;
                out.flag = static_cast<int32_t>(ReadRecordWord(pos + referenceSize));
                return true;
            }
            if (out.word8 == kStructureAfter || out.word8 == kStructureBefore) {
                return pos == end;
            }
            // Still answers true, so that a listing can step over the record; the caller decides
            // whether unknown ones are acceptable, and IsSoundStoredData refuses them.
            out.unknown = true;
            return true;
        case kRecordCallback:
            if (out.sides != kSidesBoth || static_cast<size_t>(end - pos) != 2 * kRecordWordSize) {
                return false;
            }
            out.callback = ReadRecordWord(pos);
            out.data = ReadRecordWord(pos + kRecordWordSize);
            return true;
        default:
            out.unknown = true;
            return true;
    }
}

bool ListRecordsBackward(const uint8_t* bytes, size_t length, size_t referenceSize,
                         std::vector<SRecordView>& out)
{
    out.clear();
    if (!bytes) {
        return false;
    }
    const size_t smallest = 3 * kRecordWordSize + referenceSize;
    size_t pos = length;
    while (pos > 0) {
        if (pos < kRecordWordSize) {
            return false;
        }
        const size_t recordLength = ReadRecordWord(bytes + pos - kRecordWordSize);
        // The lower bound makes each step move pos, so the loop ends; the upper one keeps start
        // from wrapping below zero. With records of 36 and 40 bytes, pos goes from 76 to 36 to 0.
        if (recordLength < smallest || recordLength > pos) {
            return false;
        }
        const size_t start = pos - recordLength;
        SRecordView view;
        if (!DecodeRecord(bytes + start, recordLength, referenceSize, view)) {
            return false;
        }
        // The record nearest the end is listed first. If a later step fails, out keeps the views
        // gathered so far, so the result must be checked before they are used.
        out.push_back(view);
        pos = start;
    }
    return true;
}

}  // namespace ywx
