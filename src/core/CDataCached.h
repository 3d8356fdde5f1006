#pragma once

#include "core/CDataUnknown.h"

namespace ywx {

class CDataCacher;

// Base of the shared value records of a factory's value cache. A record holds one value
// (box format, font, picture, ...) that many objects refer to by the record's id.
class CDataCached : public CDataUnknown {
public:
    // Whether the record holds exactly the value of the style property.
    virtual bool IsEqualTo(XProperty* property) = 0;
    // Writes the record's fields for saving.
    virtual void WriteProperties(XAction& action) = 0;
    // Takes one saved field while a file is read.
    virtual void ReadProperty(int32_t propertyId, const void* value, int32_t extra) = 0;

    // Forwards to ReadProperty. The value changed, so the cache looks at the record anew.
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    // The record's properties, then the end mark.
    void AcceptAction(XAction& action) override;
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

    // Change flag that a record's property setter answers.
    static constexpr int32_t kRecordChanged = 4;

protected:
    CDataCached(CDataUnknown* owner, int32_t id);
    ~CDataCached() override = default;
};

// The id under which a record's value is known in the target factory: 0 for no record, the
// record's own id when it belongs there, else the id of the value interned there as a
// picture (-1 when it cannot be).
int32_t IdInFactory(const XPtr<CDataCached>& record, CDataUnknown* targetFactory);

}  // namespace ywx
