/*
 * Hands out ids and makes objects by type code. Creators link themselves into one process-wide
 * list, with an index beside it for the common codes, and both must name the same creator for a
 * code. Each holder has its own counters, filled at construction: a type code is mapped to its id
 * space, then to a slot, and the counter there is one above the highest id noted so far. Peeking
 * takes nothing; a counter moves when the id is noted as used.
 */
#include "core/CDataHolder.h"

#include <array>

namespace ywx {

namespace {

// A function-local static, so a creator registered during static initialisation finds the head
// ready whatever order the translation units start in.
CDataHolder::Creator*& RegistryHead()
{
    static CDataHolder::Creator* head = nullptr;
    return head;
}

// Every object made by type code looks its creator up: the type codes of the stored classes
// (0 down to this one) find theirs by index, the first found from the head of the registry.
constexpr int32_t kLowestIndexedType = -127;
using CreatorIndex = std::array<CDataHolder::Creator*, 1 - kLowestIndexedType>;

CreatorIndex& IndexedCreators()
{
    static CreatorIndex index{};
    return index;
}

// The range test keeps the negated code within 0 to 127, the bounds of the index array.
bool IsIndexedType(int32_t typeCode)
{
    return typeCode <= 0 && typeCode >= kLowestIndexedType;
}

// The only index of the sequence counter.
constexpr int kSequenceCounterIndex = 0;

// Counters that exist from construction, with their first id. No counter is added later.
constexpr int32_t kFirstCountedType = kTypePictureUrl;  // -32
constexpr int32_t kLastCountedType = kTypeSummary;      // -7
constexpr int32_t kOtherCountedTypes[] = {kTypeConstant,  kTypeDrawing,    kTypeAuxFmt,
                                          kTypeTrackItem, kTypeTrackDoing, kTypeStagingAreaItem,
                                          kTypeL6Root};
constexpr int32_t kFirstIdOfClampingItems = 1;

bool IsReservedConstantId(int32_t id)
{
    return id == kConstantIdToday || id == kConstantIdRelLevel || id == kConstantIdAbsLevel;
}

}  // namespace

void CDataHolder::RegisterCreator(Creator& creator)
{
    creator.m_next = RegistryHead();
    RegistryHead() = &creator;
    // The new head is found first.
    if (IsIndexedType(creator.m_typeCode)) {
        // Type code -32 goes to entry 32. Overwriting an earlier entry gives the same answer as a
        // walk from the new head.
        IndexedCreators()[static_cast<size_t>(-creator.m_typeCode)] = &creator;
    }
}

CDataHolder::Creator* CDataHolder::FirstCreator()
{
    return RegistryHead();
}

CDataHolder::Creator* CDataHolder::FindCreator(int32_t typeCode)
{
    if (IsIndexedType(typeCode)) {
        return IndexedCreators()[static_cast<size_t>(-typeCode)];
    }
    // Reached for positive codes and those below -127, which have no index entry.
    for (Creator* c = RegistryHead(); c; c = c->m_next) {
        if (c->m_typeCode == typeCode) {
            return c;
        }
    }
    return nullptr;
}

// Types that share a space draw on one counter, so noting a chart's id also moves the next id of a
// hierarchy.
int32_t CDataHolder::IdSpaceOf(int32_t typeCode)
{
    switch (typeCode) {
        case kTypeHierarchy:
        case kTypeRecord:
        case kTypeChart:
        case kTypePosition:
            return kTypeOffice;
        case kTypeProfileItem:
        case kTypeSummaryItem:
            return kTypeFieldDef;
        case kTypeCriteria:
            return kTypeRefGroup;
        default:
            return typeCode;
    }
}

// AddCounter skips a type without a slot silently, so a lost counter is caught here at compile
// time.
constexpr bool AllCountedTypesHaveSlots()
{
    for (int32_t type : kOtherCountedTypes) {
        if (TypeSlotOf(type) == kNoTypeSlot) {
            return false;
        }
    }
    return TypeSlotOf(kFirstCountedType) != kNoTypeSlot &&
           TypeSlotOf(kLastCountedType) != kNoTypeSlot &&
           TypeSlotOf(kTypeClampingItem) != kNoTypeSlot;
}
static_assert(AllCountedTypesHaveSlots());

void CDataHolder::AddCounter(int32_t typeCode, int32_t first)
{
    const size_t slot = TypeSlotOf(typeCode);
    if (slot != kNoTypeSlot && !m_hasCounter[slot]) {
        m_hasCounter[slot] = true;
        m_idCounters[slot] = first;
    }
}

CDataHolder::CDataHolder()
{
    for (int32_t type = kFirstCountedType; type <= kLastCountedType; ++type) {
        AddCounter(type, 0);
    }
    for (int32_t type : kOtherCountedTypes) {
        AddCounter(type, 0);
    }
    AddCounter(kTypeClampingItem, kFirstIdOfClampingItems);
}

void CDataHolder::NoteUsedId(int32_t typeCode, int32_t id)
{
    const size_t slot = TypeSlotOf(IdSpaceOf(typeCode));
    // With the counter at 5, id 9 moves it to 10 and id 3 leaves it. Negative ids change nothing,
    // since counters start at 0 or 1.
    if (slot != kNoTypeSlot && m_hasCounter[slot] && m_idCounters[slot] <= id && id < kIdCeiling) {
        m_idCounters[slot] = id + 1;
    }
}

int32_t CDataHolder::PeekNextId(int32_t typeCode) const
{
    const int32_t space = IdSpaceOf(typeCode);
    const size_t slot = TypeSlotOf(space);
    if (slot == kNoTypeSlot || !m_hasCounter[slot]) {
        return kNextFreeId;
    }
    const int32_t next = m_idCounters[slot];
    if (next >= kIdCeiling) {
        // Ids from the ceiling up may be taken by ids that never moved the counter.
        return kNoFreeId;
    }
    // Steps over an id reserved for a built-in constant; the counter itself stays put until the id
    // is noted.
    if (space == kTypeConstant && IsReservedConstantId(next)) {
        return next + 1;
    }
    return next;
}

void CDataHolder::RaiseCounter(int index, int32_t value)
{
    // INT32_MAX is refused because adding one would overflow; a value of 4 over a counter of 1
    // gives 5.
    if (index == kSequenceCounterIndex && value >= m_sequenceCounter && value < INT32_MAX) {
        m_sequenceCounter = value + 1;
    }
}

int32_t CDataHolder::GetCounter(int index) const
{
    return index == kSequenceCounterIndex ? m_sequenceCounter : 0;
}

void CDataHolder::CreateFromRegistry(CDataUnknown* owner, int32_t typeCode, int32_t id,
                                     XPtr<CDataUnknown>& out)
{
    if (Creator* creator = FindCreator(typeCode)) {
        creator->Create(owner, id, out);
    }
}

}  // namespace ywx
