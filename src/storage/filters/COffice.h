#pragma once

#include "definitions/CDataTNamed.h"

namespace ywx {

// A stand-in object that a reader rebinds to the owner and id of each record it reads into it.
class CFakeObject {
public:
    // The owner is a plain pointer: no reference is taken.
    virtual void Retarget(CDataUnknown* owner, int32_t id) = 0;

protected:
    ~CFakeObject() = default;
};

// The office that older files hold for every record (type -9). The current model keeps of an
// office only its value (property 26, the id of the object the office stands for) in the
// project's office map; this object stands in for an office where a file is read or an older
// format written. It is never attached to a factory, and no creator makes it.
class COffice final : public CDataTNamed, public CFakeObject {
public:
    static constexpr int32_t kPropIdValue = 26;
    // The value of an office that was never given one; it is not written.
    static constexpr int32_t kNoValue = -1;

    // A new office counts as marked, so that a walk that meets it writes it. An office made with
    // a value writes it, whatever it is; one made without writes its value once it is set.
    COffice(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id), m_value(kNoValue) {}
    COffice(CDataUnknown* owner, int32_t id, int32_t value)
        : CDataTNamed(owner, id), m_value(value), m_valueSet(true)
    {
    }

    int32_t GetTypeCode() override { return kTypeOffice; }
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t /*extra*/) override
    {
        if (propertyId == kPropIdValue && value) {
            m_value = *static_cast<const int32_t*>(value);
            m_valueSet = true;
        }
        return 0;
    }
    void WriteProperties(XAction& action) override
    {
        if (m_valueSet) {
            action.OnProperty(kPropIdValue, &m_value, 0);
        }
        CDataTNamed::WriteProperties(action);
    }

    // CFakeObject
    void Retarget(CDataUnknown* owner, int32_t id) override
    {
        ChangeOwner(owner);
        SetObjectId(id);
    }

    int32_t GetOfficeValue() const { return m_value; }

private:
    ~COffice() override = default;

    int32_t m_value;
    bool m_valueSet = false;
};

}  // namespace ywx
