#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "core/ObjectContainers.h"
#include "definitions/CDataTNamed.h"
#include "definitions/XChIndex.h"

namespace ywx {

class CIndexItem;

// Property ids of an index. They are stored in files and undo records and never change.
enum EIndexProperty : int32_t {
    kIndexPropFirstBackground = 26,   // id of a background record
    kIndexPropSecondBackground = 42,  // id of a background record
    kIndexPropFlag = 48,              // byte; bit 0 draws grid lines
};

// Change flag an index reports for itself.
constexpr uint32_t kIndexChanged = 4;

// A list of people by columns, one per field definition (type -10), as the Directory panel and
// the index pages show it, with two row backgrounds and a flag. The ids -1, -2 and -3 are the
// project's built-in indexes.
class CIndex final : public XChIndex, public CDataTNamed {
public:
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    // Binds the creator of indexes; once, at start-up.
    static void BindCreator();

    CIndex(CDataUnknown* owner, int32_t id);

    // XChIndex
    int32_t GetItemCount() override { return static_cast<int32_t>(m_items.Size()); }
    bool CreateItem(XPtr<XObj>* out, int32_t fieldDefId, XObj* before) override;
    bool GetIndexStyle(CIndexStyle& style) override;
    void GetItems(XPtr<XIterator>& out) override;

    // XObject
    int64_t GetStorageKey() override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeIndex; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;
    void OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldKind) override;

    // XProped
    int32_t GetPropIds(const int32_t** kinds) override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;

    uint8_t Flag() const { return m_flag; }
    CDataCached* Background(bool second) const
    {
        return (second ? m_background2 : m_background1).Get();
    }
    const CIdList<CIndexItem>& Items() const { return m_items; }

private:
    ~CIndex() override;

    void RemoveItemOf(int32_t fieldId);
    // A built-in index left without a column takes one of the project's other fields: inside an
    // edit once, as the edit ends, so that deleting many fields walks the rest only once.
    void RequestRefill(CDataUnknown* deletedField);
    void RefillAfter(CDataUnknown* deletedField);

    uint8_t m_flag = 0;
    XPtr<CDataCached> m_background1;
    XPtr<CDataCached> m_background2;
    CIdList<CIndexItem> m_items;
    bool m_refillQueued = false;
};

}  // namespace ywx
