#pragma once

#include <cstddef>
#include <cstdint>

namespace ywx {

class CDataUnknown;

namespace Utils {

// Where an object stands in a record.
enum EReferenceRole : int32_t {
    kRoleObject = 1,  // the object the record is about
    kRoleAfter = 2,   // a reference after the change
    kRoleBefore = 4,  // a reference before the change, or the member of a -52 structure record
};

// Visits the records of a step one by one; false stops the walk.
class IEachDoingItem {
public:
    virtual bool OnItem(const uint8_t* start, size_t length) = 0;

protected:
    ~IEachDoingItem() = default;
};

// Visits the objects that the records of a step name.
class IBufObjEnumer {
public:
    virtual ~IBufObjEnumer() = default;
    // Records whose side flags share no bit with this mask are passed over.
    virtual int32_t GetRecordMask() = 0;
    // False stops the walk. The record kind is one of the four record kinds.
    virtual bool Visit(CDataUnknown* object, int32_t propertyId, int32_t recordKind,
                       int32_t role) = 0;
};

// Hands every object reference of a record held in memory to an object visitor: the
// references of a reference record (before, then after), the member of a -52 structure
// record, then the record's own object.
class CObjUndoEnumer final : public IEachDoingItem {
public:
    explicit CObjUndoEnumer(IBufObjEnumer& enumerator) : m_enumerator(enumerator) {}
    bool OnItem(const uint8_t* start, size_t length) override;

private:
    IBufObjEnumer& m_enumerator;
};

}  // namespace Utils
}  // namespace ywx
