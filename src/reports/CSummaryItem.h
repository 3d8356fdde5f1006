#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "core/CDataCached.h"
#include "definitions/CDataTNamed.h"
#include "reports/XChSummary.h"

namespace ywx {

class XChFieldDef;

// Property ids of a summary item. They are stored in files and undo records and never change.
enum ESummaryItemProperty : int32_t {
    kSummaryItemPropFirstBackground = 26,   // id of a background record
    kSummaryItemPropSecondBackground = 42,  // id of a background record
    kSummaryItemPropLabelFont = 58,         // id of a font record
    kSummaryItemPropLabelTextFormat = 74,   // id of a text-format record
    kSummaryItemPropValueFont = 90,         // id of a font record
    kSummaryItemPropValueTextFormat = 106,  // id of a text-format record
    kSummaryItemPropFlag = 112,             // byte
    kSummaryItemPropText = 131,             // characters with a count
};

// One line of a summary (type 4005), showing the field definition of its id: a label and a
// value text look, two backgrounds, a flag and a text.
class CSummaryItem final : public XChSummaryItem, public CDataTNamed {
public:
    enum ESlot {
        kSlotFirstBackground,
        kSlotSecondBackground,
        kSlotLabelFont,
        kSlotLabelTextFormat,
        kSlotValueFont,
        kSlotValueTextFormat,
        kSlotCount,
    };

    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CSummaryItem(CDataUnknown* owner, int32_t id);

    // XChSummaryItem
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetSummaryItemStyle(CSummaryItemStyle& style) override;

    // XObject
    void GetDisplayName(QString& out) override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeSummaryItem; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;

    // XProped
    int32_t GetPropIds(const int32_t** kinds) override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

    CDataCached* Record(ESlot slot) const { return m_slots[slot].Get(); }
    uint8_t Flag() const { return m_flag; }
    const QString& Text() const { return m_text; }

private:
    ~CSummaryItem() override = default;

    XPtr<XChFieldDef> FieldDef();
    void TellOwner();
    void TakeDefaults();

    uint8_t m_flag = 0;
    QString m_text;
    std::array<XPtr<CDataCached>, kSlotCount> m_slots;
};

}  // namespace ywx
