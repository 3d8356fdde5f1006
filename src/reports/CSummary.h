#pragma once

#include <QString>
#include <cstdint>

#include "core/CDataCached.h"
#include "core/ObjectContainers.h"
#include "definitions/CDataTNamed.h"
#include "reports/XChSummary.h"

namespace ywx {

class CSummaryItem;

// Property ids of a summary. They are stored in files and undo records and never change.
enum ESummaryProperty : int32_t {
    kSummaryPropFlags = 16,  // byte; bit 0 is the summary style's flag
};

// Change flag a summary reports for itself and for its lines.
constexpr uint32_t kSummaryChanged = 4;

// What the Summary panel shows (type -7): an ordered list of lines, one per field definition,
// and a flag.
class CSummary final : public XChSummary, public CDataTNamed {
public:
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    // Binds the creators of summaries and summary items; once, at start-up.
    static void BindCreators();

    CSummary(CDataUnknown* owner, int32_t id);

    // XChSummary
    bool GetSummaryStyle(CSummaryStyle& style) override;
    void GetItems(XPtr<XIterator>& out) override;
    bool InsertItem(XPtr<XChSummaryItem>* out, int32_t id, XChSummaryItem* before) override;

    // XObject
    int64_t GetStorageKey() override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeSummary; }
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

    // CDataHolded
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;

    uint8_t Flags() const { return m_flags; }
    const CIdList<CSummaryItem>& Items() const { return m_items; }

private:
    ~CSummary() override;

    void RemoveItemOf(int32_t fieldId);

    uint8_t m_flags = 0;
    CIdList<CSummaryItem> m_items;
};

}  // namespace ywx
