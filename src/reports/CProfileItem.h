#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "core/CDataCached.h"
#include "definitions/CDataTNamed.h"
#include "reports/XChProfile.h"

namespace ywx {

class CProfile;
class XChFieldDef;

// Property ids of a profile item. They are stored in files and undo records and never change.
enum EProfileItemProperty : int32_t {
    kItemPropFlag = 20,                   // 32-bit: the item's option flag
    kItemPropNumber = 36,                 // 32-bit: the item's option number
    kItemPropLabelFont = 58,              // id of a font record
    kItemPropLabelTextFormat = 74,        // id of a text-format record
    kItemPropValueFont = 90,              // text value: id of a font record
    kItemPropValueTextFormat = 106,       // text value: id of a text-format record
    kItemPropPictureFormat = 122,         // id of a picture-format record: the value is a picture
    kItemPropValueBackground = 138,       // id of a background record
    kItemPropLabelBackground = 154,       // id of a background record
    kItemPropStaticText = 163,            // characters with a count
    kItemPropSecondPicture = 186,         // id of a picture: the second reference
    kItemPropFirstPicture = 202,          // id of a picture: the first reference
    kItemPropSecondField = 218,           // id of a field definition: the second reference
    kItemPropFirstField = 234,            // id of a field definition: the first reference
    kItemPropLabelShadow = 250,           // id of a shadow record
    kItemPropValueShadow = 266,           // text value: id of a shadow record
    kItemPropValueBackdrop = 282,         // picture value: id of a background record
    kItemPropValueBoxFormat = 298,        // picture value: id of a box-format record
    kItemPropPictureShadow = 314,         // picture value: id of a shadow record
    kItemPropFirstImagePicture = 330,     // the first reference's image style: picture format,
    kItemPropFirstImageBackground = 346,  // background,
    kItemPropFirstImageBox = 362,         // box format
    kItemPropFirstImageShadow = 378,      // and shadow
    kItemPropSecondImagePicture = 394,    // the same for the second reference
    kItemPropSecondImageBackground = 410,
    kItemPropSecondImageBox = 426,
    kItemPropSecondImageShadow = 442,
    kItemPropLink = 451,  // characters with a count: the item's hyperlink
};

// One line of an item-list profile (type -53), standing for the field definition of its id: a
// label and a value, the value shown as text or, for a picture field, as a picture, each with its
// own look; two backgrounds, a static text and a link, an option flag and number, and two
// references to a field definition or a picture with an image style and a shadow each.
class CProfileItem final : public XChProfileItem, public CDataTNamed {
public:
    // The record slots. The three value slots hold the text look of a text value (font, text
    // format, shadow) or the picture look of a picture value (background, box format, shadow):
    // the picture format decides which.
    enum ESlot {
        kSlotLabelBackground,
        kSlotValueBackground,
        kSlotLabelFont,
        kSlotLabelTextFormat,
        kSlotLabelShadow,
        kSlotPictureFormat,
        kSlotValueA,
        kSlotValueB,
        kSlotValueShadow,
        kSlotFirstImagePicture,
        kSlotFirstImageBackground,
        kSlotFirstImageBox,
        kSlotFirstImageShadow,
        kSlotSecondImagePicture,
        kSlotSecondImageBackground,
        kSlotSecondImageBox,
        kSlotSecondImageShadow,
        kSlotCount,
    };

    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CProfileItem(CDataUnknown* owner, int32_t id);

    // XChProfileItem
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetItemStyle(CProfileItemStyle& style, XChPosition* target) override;
    bool GetPictureShadowStyle(bool label, CShadowStyle& style, XChPosition* target) override;
    bool GetImageStyle(bool label, CQvImageStyle& style, XChPosition* target) override;
    bool GetShadowStyle(bool label, CShadowStyle& style, XChPosition* target) override;
    bool GetTextStyle(bool label, CTextStyle& style, XChPosition* target) override;

    // XObject
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeProfileItem; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    void RemapReferences(XRefMapper& mapper) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;

    // XProped
    int32_t GetPropIds(const int32_t** kinds) override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

    bool IsPictureValue() const { return !m_slots[kSlotPictureFormat].IsNull(); }
    CDataCached* Record(ESlot slot) const { return m_slots[slot].Get(); }
    int32_t Flag() const { return m_flag; }
    int32_t Number() const { return m_number; }
    const QString& StaticText() const { return m_staticText; }
    const QString& LinkText() const { return m_link; }
    // The first or second reference: a field definition or a picture; null for none.
    CDataUnknown* Reference(bool second) const { return m_references[second ? 1 : 0].Get(); }

private:
    ~CProfileItem() override = default;

    CProfile* Profile() const;
    // The project's field definition of the item's id; null for none.
    XPtr<XChFieldDef> FieldDef();
    bool IsPictureField();
    void Changed();
    void SetInt(int32_t propertyId, int32_t& member, int32_t value);
    void SetText(int32_t propertyId, QString& member, const char16_t* text, int32_t count);
    void SetReference(int32_t propertyId, int32_t id);
    void TakeDefaults();
    bool ReadKindStyle(XProperty& property, uint32_t asked);
    bool ReadItemStyle(XProperty& property, uint32_t asked);
    void ApplyItemStyle(XProperty& property);
    bool QueryStyle(XProperty& property, bool label, XChPosition* target);
    template <class R>
    bool QueryRecord(R& record, int32_t kind, bool label, XChPosition* target);

    int32_t m_flag = 0;
    int32_t m_number = 0;
    QString m_staticText;
    QString m_link;
    std::array<XPtr<CDataCached>, kSlotCount> m_slots;
    // The first and second references: field definitions or pictures.
    std::array<XPtr<CDataUnknown>, 2> m_references;
};

}  // namespace ywx
