#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "core/CDataUnknown.h"
#include "core/XVariant.h"
#include "styles/ILSLegacyItem.h"
#include "styles/StyleValues.h"

namespace ywx {

class CBoxLayout;
class CItemsRow;

// Property ids of the items of the older box layout. They are stored in project files and never
// change; labels and fields use some ids for different members.
enum ELSItemProperty : int32_t {
    kLSItemPropWeight = 16,
    kLSItemPropLine1 = 42,
    kLSItemPropLine2 = 58,
    kLSLabelPropShadow = 74,
    kLSFieldPropFieldDef = 74,
    kLSFieldPropFlags = 84,
    kLSLabelPropFont = 90,
    kLSLabelPropTextFmt = 106,
    kLSFieldPropPictureObject = 106,
    kLSLabelPropText = 115,
    kLSFieldPropPictureInt = 116,
    kLSLabelPropFlags = 132,
    kLSFieldPropPair = 137,
    kLSLabelPropPictureObject = 154,
    kLSLabelPropPictureInt = 164,
    kLSLabelPropPair = 185,
};

// What labels and fields of the older box layout share: the line under the item and the line at
// its right edge, a picture with its target size and the flag word. An item takes changes of
// style, name and properties only while it stands in an items row, and no style or name change
// while its layout is frozen (a shared value of the project).
class CLSItem : public CDataUnknown, public virtual ywxls::ILSItem {
public:
    // Bits of the flag word.
    static constexpr uint32_t kFlagWeighted = 0x8000;
    static constexpr uint32_t kFlagShowCaption = 0x4000;
    static constexpr uint32_t kFlag2000 = 0x2000;
    static constexpr uint32_t kFlag1000 = 0x1000;
    static constexpr uint32_t kPictureOptionsMask = 0x7FF;

    // ILSInfo
    int32_t GetInfoKind() override { return kInfoItem; }

    // ILSItem
    bool GetLine1Style(CLineStyle& style) override;
    bool GetLine2Style(CLineStyle& style) override;
    bool GetItemStyle(CLSItemStyle& style) override;
    bool GetParentRow(XPtr<ywxls::ILSItemsRow>* out) override;

    // Data object
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    void OnFinalRelease() override;
    bool HasName() override { return false; }

    // The items row that holds the item; null for an item in no row.
    CItemsRow* ParentItemsRow() const;
    // Whether the item belongs to a frozen box layout.
    bool IsFrozen() const;
    bool IsLabel() const { return m_label; }

    // Content equality and copying with another item of the model, without the interface's
    // class test: false (and nothing copied) for an item of the other kind.
    virtual bool SameItem(CLSItem& other) = 0;
    virtual bool CopyItem(CLSItem& other) = 0;

    uint32_t Flags() const { return m_flags; }
    const XVariant& Picture() const { return m_picture; }
    const CPairD& PicturePair() const { return m_pair; }
    CDataCached* Line1() const { return m_line1.Get(); }
    CDataCached* Line2() const { return m_line2.Get(); }

protected:
    CLSItem(CDataUnknown* owner, int32_t id, bool label);
    ~CLSItem() override = default;

    // Takes the registered defaults of the kinds the item carries and interns its records; the
    // item must be held by a counted reference (the interning pins it).
    void TakeDefaults();
    virtual void TakeOwnDefaults(CDataUnknown& factoryObject) = 0;
    // The kinds only labels answer (text style and text shadow); false for others.
    virtual bool GetOwnStyle(XProperty& property, uint32_t wanted) = 0;
    virtual void SetOwnStyle(XProperty& property) = 0;

    bool SameCommon(const CLSItem& other) const;
    void CopyCommon(const CLSItem& other);

    // Property setters shared by both kinds of item.
    void SetCachedRecord(XPtr<CDataCached>& slot, int32_t typeCode, int32_t id);
    void SetPictureObject(int32_t id);
    void SetPictureInt(int32_t value) { m_picture = XVariant::InitInt(value); }
    void SetWeight(int32_t weight);
    void SetPair(const void* value);
    // The id of the picture's object; -1 when it holds none.
    int32_t PictureObjectId() const;
    // Hands the weight (weighted rows only) to the action as one signed byte.
    void WriteWeight(XAction& action);

    XPtr<CDataCached> m_line1;
    XPtr<CDataCached> m_line2;
    XVariant m_picture;
    CPairD m_pair;
    uint32_t m_flags = 0;

private:
    bool GetLineStyleOf(XProperty& property, CDataCached* line, uint32_t wanted);
    bool GetItemStyleFields(XProperty& property, uint32_t wanted);
    void SetItemStyleFields(XProperty& property);
    void TakePictureValue(const XVariant& value);

    bool m_label;
};

}  // namespace ywx
