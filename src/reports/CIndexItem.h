#pragma once

#include <array>
#include <cstdint>

#include "core/CDataCached.h"
#include "definitions/CDataTNamed.h"
#include "reports/XChIndexItem.h"

namespace ywx {

class XChFieldDef;

// Property ids of an index item. They are stored in files and undo records and never change.
enum EIndexItemProperty : int32_t {
    kIndexItemPropValue = 20,               // 32-bit
    kIndexItemPropLabelFont = 42,           // id of a font record
    kIndexItemPropLabelTextFormat = 58,     // id of a text-format record
    kIndexItemPropValueFont = 74,           // text value: id of a font record
    kIndexItemPropValueTextFormat = 90,     // text value: id of a text-format record
    kIndexItemPropPictureFormat = 106,      // id of a picture-format record: the value is a picture
    kIndexItemPropSecondBackground = 122,   // id of a background record
    kIndexItemPropFirstBackground = 138,    // id of a background record
    kIndexItemPropLabelShadow = 154,        // id of a shadow record
    kIndexItemPropValueShadow = 170,        // text value: id of a shadow record
    kIndexItemPropPictureBackground = 186,  // picture value: id of a background record
    kIndexItemPropPictureBox = 202,         // picture value: id of a box-format record
    kIndexItemPropPictureShadow = 218,      // picture value: id of a shadow record
    kIndexItemPropFlag = 224,               // byte
};

// Change flag an index item reports for its index when its value changes.
constexpr uint32_t kIndexItemChangedValue = 0x8000;

// One column of an index (type -54), showing the field definition of its id: a heading with its
// text look and shadow, and the value, as text or, for a picture field, as a picture; a value,
// a flag and two backgrounds.
class CIndexItem final : public XChIndexItem, public CDataTNamed {
public:
    // The record slots. The three value slots hold the text look of a text value (font, text
    // format, shadow) or the picture look of a picture value (background, box format, shadow):
    // the picture format decides which.
    enum ESlot {
        kSlotFirstBackground,
        kSlotSecondBackground,
        kSlotLabelFont,
        kSlotLabelTextFormat,
        kSlotLabelShadow,
        kSlotPictureFormat,
        kSlotValueA,
        kSlotValueB,
        kSlotValueShadow,
        kSlotCount,
    };

    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    // Binds the creator of index items; once, at start-up.
    static void BindCreator();

    CIndexItem(CDataUnknown* owner, int32_t id);

    // XChIndexItem
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetIndexItemStyle(CIndexItemStyle& style) override;

    // XObject
    void GetDisplayName(QString& out) override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeIndexItem; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    void RemapReferences(XRefMapper& mapper) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;

    // XProped
    int32_t GetPropIds(const int32_t** kinds) override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

    bool IsPictureValue() const { return !m_slots[kSlotPictureFormat].IsNull(); }
    CDataCached* Record(ESlot slot) const { return m_slots[slot].Get(); }
    int32_t Value() const { return m_value; }
    uint8_t Flag() const { return m_flag; }

private:
    ~CIndexItem() override = default;

    XPtr<XChFieldDef> FieldDef();
    void TellOwner(uint32_t flags);
    void TakeDefaults();
    void ApplyValueKinds(XChFieldDef* fieldDef, bool picture);
    // Gives the properties the records' ids (-1 for none), each change recorded.
    void SetRecordProperties(std::initializer_list<std::pair<int32_t, CDataCached*>> records);

    uint8_t m_flag = 0;
    int32_t m_value = 0;
    std::array<XPtr<CDataCached>, kSlotCount> m_slots;
};

}  // namespace ywx
