#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "core/CDataCached.h"
#include "core/XVariant.h"
#include "styles/ILSField.h"
#include "styles/ILayoutTerm.h"

namespace ywx {

class CDataCacher;

// Property ids of a box content layout item. They are stored in files and undo records.
enum EL6ItemProperty : int32_t {
    kL6ItemPropFlagsHigh = 20,  // the flag word, of which only bits 0xF000 are taken
    kL6ItemPropPictureFmt = 42,
    kL6ItemPropPicture = 58,
    kL6ItemPropSeparator = 74,  // a legacy line format; read only
    kL6ItemPropTextShadow = 90,
    kL6ItemPropFont = 106,
    kL6ItemPropTextFmt = 122,
    kL6ItemPropText = 131,     // static item: its text; field item: its own label
    kL6ItemPropCaption = 138,  // static item: the field definition whose name it shows
    kL6ItemPropProfile = 154,
    kL6ItemPropBackground = 186,
    kL6ItemPropShadow = 202,
    kL6ItemPropFlags = 212,
    kL6ItemPropBorder1 = 234,
    kL6ItemPropBorder2 = 250,
    kL6ItemPropBorder3 = 266,
    kL6ItemPropBorder4 = 282,
    kL6ItemPropPictureBck = 298,
    kL6ItemPropPictureFrame = 314,
    kL6ItemPropPictureShadow = 330,
    kL6ItemPropCriteria = 346,
};

// Bits of an item's flag word.
enum EL6ItemFlag : uint32_t {
    kL6ItemOption1000 = 0x1000,
    kL6ItemPicture = 0x2000,
    kL6ItemShowLabel = 0x4000,
    kL6ItemOption8000 = 0x8000,
    kL6ItemNoSeparator = 0x10000,
};

// One thing a box content layout shows (type 4012): the value of a field (item kind 0), or a
// fixed text, a field's caption or a picture (item kind -1), with the formats it is drawn in.
// Every format is a shared record of the project's value cache, so equal formats are one
// record and comparing references compares values.
class CL6Item : public CDataUnknown, public ywxl6::ILSField, public nsLayoutBox::ITerm {
public:
    static constexpr int32_t kKindField = 0;
    static constexpr int32_t kKindStatic = -1;
    static constexpr int32_t kTextItemId = -1;
    static constexpr int32_t kPictureItemId = -3;
    static constexpr uint32_t kInitialFlags = kL6ItemOption8000 | kL6ItemOption1000;
    static constexpr uint32_t kInitialPictureFlags = kL6ItemPicture;

    // A new item, not attached: the owner attaches it. With a field definition it is a field
    // item, else a static item.
    static XPtr<CL6Item> Create(CDataUnknown* owner, int32_t id, XObj* fieldDef);

    // Clears the profile (criteria) reference when it is the object; true when it was.
    bool ClearProfileIf(XObj* profile);
    bool ClearCriteriaIf(XObj* criteria);
    uint32_t GetFlags() const { return m_flags; }
    const XVariant& GetSource() const { return m_source; }
    const QString& GetOwnLabel() const { return m_customLabel; }

    // XObj
    ywxl6::ILSItem* AsLayoutItem() override { return this; }
    CDataUnknown* AsDataObject() override { return this; }
    int AddRef() override { return CDataUnknown::AddRef(); }
    int Release() override { return CDataUnknown::Release(); }

    // ILSInfo
    int32_t GetInfoKind() override { return 0; }
    bool IsEmpty() override;
    bool IsEditable() override;
    bool IsEqual(ywxl6::ILSInfo* other) override;
    bool AssignFrom(ywxl6::ILSInfo* other) override;
    bool GetStyle(CStyle& style) override;
    bool SetStyle(const CStyle& style) override;
    ywxl6::ILSInfo* GetParent() override;

    // ILSItem
    int32_t GetItemKind() override { return m_kind; }
    int32_t GetFieldDef(XPtr<XChFieldDef>* out) override;
    int32_t GetProfile(XPtr<XObj>* out) override;
    void GetPictureShadow(CShadowStyle& style) override;
    void SetPictureShadow(const CShadowStyle& style) override;
    void GetImageStyle(CQvImageStyle& style) override;
    void SetImageStyle(const CQvImageStyle& style) override;
    void GetBorder(int32_t side, CBoxStyle& style) override;
    void SetBorder(int32_t side, const CBoxStyle& style) override;
    bool GetBackground(CBackgroundValue& background) override;
    void SetBackground(const CBackgroundValue& background) override;
    void GetBoxShadow(CShadowStyle& style) override;
    void SetBoxShadow(const CShadowStyle& style) override;
    int32_t GetIndexInCell() override;
    bool RemoveFromCell() override;
    void GetDisplayText(XVariant& out) override;

    // ILSField
    bool GetLabelText(XVariant& out) override;
    void GetCustomLabel(XVariant& out) override;
    void SetCustomLabel(const QString* label) override;

    // ITerm
    ywxl6::ILSItem* GetInfo() override { return this; }

    // Data object
    int32_t GetTypeCode() override { return kTypeL6Item; }
    void OnFinalRelease() override;
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void DetachChild(CDataUnknown* /*child*/) override {}
    void AcceptAction(XAction& action) override;
    void RemapReferences(XRefMapper& mapper) override;
    int32_t GetPropIds(const int32_t** kinds) override;
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--CL6Item--"); }

protected:
    CL6Item(CDataUnknown* owner, int32_t id, XObj* fieldDef);
    ~CL6Item() override = default;

private:
    enum ERef : int {
        kRefPicture,
        kRefPictureFmt,
        kRefPictureBck,
        kRefPictureFrame,
        kRefPictureShadow,
        kRefFont,
        kRefTextFmt,
        kRefTextShadow,
        kRefProfile,
        kRefBorder1,
        kRefBorder2,
        kRefBorder3,
        kRefBorder4,
        kRefBackground,
        kRefShadow,
        kRefCriteria,
        kRefCount,
    };

    bool IsStatic() const { return m_kind == kKindStatic; }
    XPtr<CDataUnknown>& Ref(ERef which) { return m_refs[static_cast<size_t>(which)]; }
    // The record the reference holds, or the project's default for it when a file named none.
    CDataUnknown* RecordOrDefault(ERef which);
    void TakeDefaults();
    int32_t SetReference(ERef which, int32_t propertyId, int32_t typeCode, int32_t id);
    int32_t SetFlags(uint32_t flags);
    int32_t SetText(const char16_t* text, int32_t count);
    int32_t SetCaptionSource(int32_t fieldId);
    void ApplySeparator(int32_t lineFormatId);
    void FillFrom(ERef which, XProperty& property);
    bool GetStyleOfKind(int32_t kind, CStyle& record);
    void SetStyleOfKind(int32_t kind, const CStyle& record);
    QString CaptionText();
    QString DefaultLabel();

    int32_t m_kind;
    uint32_t m_flags;
    XVariant m_source;
    QString m_customLabel;
    std::array<XPtr<CDataUnknown>, kRefCount> m_refs;
};

}  // namespace ywx
