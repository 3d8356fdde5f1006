#pragma once

#include <QString>
#include <cstdint>

#include "core/XChildMaker.h"
#include "definitions/CDataTNamed.h"
#include "definitions/CDesignItem.h"
#include "definitions/XChDesignList.h"
#include "entities/XChField.h"
#include "model/ObjectMap.h"

namespace ywx {

// Property ids of a design list. They are stored in files and undo records.
enum EDesignListProperty : int32_t {
    kListPropText = 83,  // the text of a title slot of a sub-chart design
};

// The middle of every design (type -50): the design of one field of a box, or of the box itself
// (id -1), as design items keyed by their kind. Towards the box code it stands in for a
// position's field format.
class CDesignList : public XChDesignList, public XChField, public CDataTNamed, public XChildMaker {
public:
    static constexpr int32_t kBoxListId = -1;

    // Made by their owners and by the factory asking a design map; never through the registry.
    static XPtr<CDesignList> Make(CDataUnknown* owner, int32_t id);

    CDesignList(CDataUnknown* owner, int32_t id);

    // XChDesignList
    int64_t GetStorageKey() override;
    int32_t GetId() override { return CDataUnknown::GetId(); }
    void GetItems(XPtr<XIterator>& out) override;
    bool FindItem(int32_t kind, XPtr<XChDesignItem>& out) override;
    bool GetOrCreateItem(XPtr<XChDesignItem>* out, int32_t kind, uint32_t mask) override;

    // XChField
    bool GetFieldDef(XPtr<XChFieldDef>& out) override;
    uint32_t GetTypeWord() override;
    int32_t GetBaseType() override;
    int32_t GetValueKind() override;
    bool GetPictureShadowStyle(CShadowStyle& style, uint8_t flag) override;
    bool GetPictureStyle(CQvImageStyle& style, uint8_t flag) override;
    bool GetTextShadowStyle(CShadowStyle& style, uint8_t flag) override;
    bool GetTextStyle(CTextStyle& style, uint8_t flag) override;
    bool GetPosition(XPtr<XChPosition>& out) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeDesignList; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void ChangeKey(int32_t key) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;
    void EnumProperties(uint8_t flag, XPropVisitor* visitor, IXPropSelector* selector,
                        XPropFilter* filter) override;

    // XChildMaker: plain items of the list, so that readers and copies reach them by type.
    bool MakeOwnChild(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;

    // The item of a kind; null for none.
    CDesignItem* Item(int32_t kind) const;
    const CObjectMap<CDesignItem>& Items() const { return m_items; }
    const QString& Text() const { return m_text; }
    // The type code with which the list makes its items: -16 (easy designs) or -51.
    int32_t ItemTypeCode() const { return m_itemType; }
    // Makes and attaches an item of a kind holding the property, which it keeps; the kind's
    // preparation runs on it first. Null when the item was refused.
    CDesignItem* AddItem(int32_t kind, XPtr<XProperty> property);
    // Takes the item of a kind out of the list for a while, without detaching it: a restriction
    // item writes its design's line style itself and the design without it. Null for none.
    XPtr<CDesignItem> TakeItemOut(int32_t kind);
    // Puts an item taken out back under its kind.
    void PutItemBack(CDesignItem* item);

protected:
    ~CDesignList() override;

private:
    void SetText(const char16_t* text, int32_t count);
    // The list's text style follows the character formats of its text.
    void FollowTextFormats();
    // The owning box design's field definition of the list's id; null without one.
    XChFieldDef* FieldDef(XPtr<XChFieldDef>& hold);
    bool InBoxDesign();
    // The style of the item of a kind into a record; false with the record's mask 0.
    template <class T>
    bool ItemStyle(T& record, int32_t kind);

    QString m_text;
    CObjectMap<CDesignItem> m_items;
    int32_t m_itemType = kTypeDesignItem;
    int32_t m_globalKey = -1;
};

// The first owner (the object itself first) that is a profile; null for none.
CDataUnknown* FindOwningProfile(CDataUnknown* object);

// Takes a list that was made unrecorded, and its items, out of the project's storage-key
// register. Undo detaches only what was recorded: once an undone owner lets such a list go, its
// key would stay behind in the register. Nothing looks lists or their items up by key; a
// recorded detach and attach later keep them in step as for any other object.
void KeepOutOfKeyRegister(CDesignList* list);

}  // namespace ywx
