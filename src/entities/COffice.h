#pragma once

#include "undo/CDataHolded.h"

namespace ywx {

// The office record that formats before records had their own properties expect for every
// record: the record's id and, as property 26, the id of its person. It is made only to be
// written.
class COffice final : public CDataHolded {
public:
    static constexpr int32_t kPropIdPerson = 26;

    COffice(CDataUnknown* owner, int32_t id, int32_t personId)
        : CDataHolded(owner, id), m_personId(personId)
    {
        UpdateAttachedBit(false);
    }

    int32_t GetTypeCode() override { return kTypeOffice; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    void WriteProperties(XAction& action) override
    {
        action.OnProperty(kPropIdPerson, &m_personId, 0);
        CDataHolded::WriteProperties(action);
    }

private:
    ~COffice() override = default;

    int32_t m_personId;
};

}  // namespace ywx
