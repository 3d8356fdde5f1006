#pragma once

#include <cstdint>
#include <vector>

#include "core/XPtr.h"
#include "definitions/XChExpGroup.h"
#include "undo/CDataHolded.h"

namespace ywx {

class CCriteria;
class XChFieldDef;

// Property ids of a reference group. They are stored in files and undo records; 3 and 17 are
// the criteria's name and expression, passed on to it.
enum ERefGroupProperty : int32_t {
    kGroupPropValue = 36,  // 32-bit: the low three bits of the flags word
    kGroupPropField = 58,  // 32-bit id of a field definition appended to the list
    kGroupPropFlags = 68,  // 32-bit: the flags word but its low three bits
};

// Change flags a group reports.
enum ERefGroupChange : uint32_t {
    kGroupChangedFieldList = 0x2000,
    kGroupChangedValueBit0 = 0x4000,
    kGroupChangedValueBits = 0x8000,
};

// Bits of an expression group's flags word.
enum ERefGroupFlags : uint32_t {
    kGroupValueMask = 0x7,  // the 3-bit value: bit 0x1 dims instead of greying, 0x2 the tree form
    kGroupShown = 0x100,    // the group is shown (listed)
    kGroupValueTreeForm = 0x2,
    kGroupValueSecondForm = 0x1,
};

// The group that shows a criteria (type -14), with the criteria's id. A group owned by anything
// but the project is this plain group: no style and no fields.
class CRefGroup : public CDataHolded, public XChExpGroup {
public:
    CRefGroup(CDataUnknown* owner, int32_t id);

    // The creator's making functions: a plain group, and an expression group under the project.
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    static bool CreateUnderProject(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CCriteria* Criteria() const { return m_criteria.Get(); }

    // XChExpGroup
    int32_t GetId() override { return CDataUnknown::GetId(); }
    void GetExpression(XPtr<CExpression>& out) override;
    bool GetCriteria(XPtr<XChCriteria>& out) override;
    bool DependsOnUnusableField() override { return true; }

    // XObject
    bool HasName() override;
    void GetDisplayName(QString& out) override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeRefGroup; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    int32_t GetPropIds(const int32_t** kinds) override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

protected:
    ~CRefGroup() override;

    bool IsReplaying() const;
    // The fields the group's own style adds to kind 31.
    virtual void FillOwnStyle(XProperty& /*property*/, uint32_t /*asked*/) {}
    virtual void ApplyOwnStyle(XProperty& /*property*/) {}
    int32_t PassToCriteria(int32_t propertyId, const void* value, int32_t extra);

    XPtr<CCriteria> m_criteria;
};

// The group of the project: adds a list of fields, a shown flag and a 3-bit value. The group with
// id 0 ("All Boxes") is shown from the start and refuses every change.
class CExpGroup final : public CRefGroup {
public:
    CExpGroup(CDataUnknown* owner, int32_t id);

    uint32_t GetFlags() const { return m_flags; }
    const std::vector<XPtr<CDataUnknown>>& Fields() const { return m_fields; }

    // XChExpGroup
    bool GetGroupStyle(CExpGroupStyle& record) override;
    bool GetFieldDefs(XPtr<XIterator>& out) override;
    bool DependsOnUnusableField() override;

    // XDataUnknown
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void unComplete() override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

private:
    ~CExpGroup() override;

    void FillOwnStyle(XProperty& property, uint32_t asked) override;
    void ApplyOwnStyle(XProperty& property) override;
    void SetValueBits(int32_t value);
    void SetFlagBits(int32_t value);
    void ChangeFieldList(CDataUnknown* field, bool remove);
    void Report(uint32_t flags);
    void Announce(bool created);

    std::vector<XPtr<CDataUnknown>> m_fields;
    uint32_t m_flags;
};

}  // namespace ywx
