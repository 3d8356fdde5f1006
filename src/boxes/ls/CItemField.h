#pragma once

#include <QString>
#include <cstdint>

#include "boxes/ls/CLSItem.h"
#include "styles/ILSLegacyField.h"

namespace ywx {

class XChFieldDef;

// A field of the older box layout (type -59): shows the value of a field definition, optionally
// after its caption.
class CItemField final : public CLSItem, public ywxls::ILSField {
public:
    // A new field with the registered defaults and no field definition, not yet attached.
    static XPtr<CItemField> Make(CDataUnknown* owner, int32_t id);
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // ILSInfo
    bool IsEqual(ywxls::ILSInfo* other) override;
    bool AssignFrom(ywxls::ILSInfo* other) override;
    // ILSItem
    int32_t GetItemKind() override { return kItemField; }
    void GetText(XVariant& out) override;
    // ILSField
    int32_t GetFieldDef(XPtr<XChFieldDef>* out) override;
    bool GetCaption(XVariant& out) override;

    bool SameItem(CLSItem& other) override;
    bool CopyItem(CLSItem& other) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeItemField; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--CItemField--"); }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void AcceptAction(XAction& action) override;
    void OnFinalRelease() override;
    int32_t GetPropIds(const int32_t** kinds) override;

    XChFieldDef* FieldDef() const { return m_fieldDef.Get(); }
    // For the free fields of a box layout, which stand in no row and take no properties.
    void SetFieldDefDirectly(XObj* fieldDef);

private:
    CItemField(CDataUnknown* owner, int32_t id);
    ~CItemField() override = default;

    void TakeOwnDefaults(CDataUnknown& factoryObject) override;
    bool GetOwnStyle(XProperty& /*property*/, uint32_t /*wanted*/) override { return false; }
    void SetOwnStyle(XProperty& /*property*/) override {}
    void SetFieldDefById(int32_t id);

    XPtr<XChFieldDef> m_fieldDef;
};

// The id of a field definition object; -1 for none.
int32_t FieldDefIdOf(XObj* fieldDef);

}  // namespace ywx
