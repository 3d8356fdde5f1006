#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "core/ReferenceMap.h"
#include "core/XIterator.h"
#include "core/XPtr.h"
#include "core/XVariant.h"

namespace ywx {

class CDataUnknown;
class CUndoBuf;
class XAction;
class XRecache;
class XRefMapper;
class XDataIterator;
class IXPropSelector;

// Helper action that an entity hands out around its attach or detach; destroying it records
// what it must for Track Changes.
class IExternAction {
public:
    virtual ~IExternAction() = default;
};

// Main interface of every stored data object.
class XDataUnknown : public virtual XObj {
public:
    // Codes of the helper actions of GetExternActionPtr.
    enum EExtAction : int32_t { kExtAttach = 0, kExtDetach = 1 };

    virtual uint32_t GetUserBits() = 0;
    virtual void SetUserBits(uint32_t bits) = 0;
    virtual int32_t GetTypeCode() = 0;
    virtual int32_t GetId() = 0;
    // The object presents its contents to the iterator.
    virtual void DoEnum(XDataIterator& iterator) = 0;
    virtual void OnFinalRelease() = 0;
    virtual bool GetStyle(XProperty& property, uint8_t flag) = 0;
    virtual void SetStyle(XProperty& property) = 0;
    virtual bool GetName(XVariant& out) = 0;
    virtual void SetName(const XVariant& value) = 0;
    virtual void GetObjects(int32_t typeCode, XPtr<XIterator>& out) = 0;
    virtual bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) = 0;
    // Sets one property; the type of *value depends on the id. Answers change flags.
    virtual int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) = 0;
    virtual void ChangeKey(int32_t key) = 0;
    virtual std::unique_ptr<IExternAction> GetExternActionPtr(EExtAction code) = 0;
    virtual bool IsNotAttached() = 0;
    virtual bool Attach() = 0;
    virtual void unComplete() = 0;
    virtual bool AttachChild(CDataUnknown* child) = 0;
    virtual void DetachChild(CDataUnknown* child) = 0;
    virtual void AcceptAction(XAction& action) = 0;
    // Hands every cached value record the object refers to to the recache and refers to the
    // record answered from then on.
    virtual void Recache(XRecache& recache) = 0;
    // After a copy into another project: the object refers to the counterparts the mapper
    // answers for the objects it refers to.
    virtual void RemapReferences(XRefMapper& mapper) = 0;
    virtual void OnObjectDeleted(CDataUnknown* object) = 0;
    virtual void OnObjectCreated(CDataUnknown* object) = 0;
    // Notices a field definition sends around a change of its word, its type and its flag:
    // the first of a pair with the new value, the second with the previous one.
    virtual void OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord) = 0;
    virtual void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) = 0;
    virtual void OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newType) = 0;
    virtual void OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldType) = 0;
    virtual void OnFieldFlagChanging(XChFieldDef* fieldDef) = 0;
    virtual void OnFieldFlagChanged(XChFieldDef* fieldDef) = 0;
    // Objects the data object may refer to are replaced by others or removed.
    virtual void RemoveReferences(const CReferenceMap& replacements) = 0;
    virtual void OnResurrect(int32_t value, std::shared_ptr<CUndoBuf> buffer) = 0;

protected:
    ~XDataUnknown() override = default;
};

// Receives the style properties of an enumeration (see XProped::EnumProperties).
class XPropVisitor {
public:
    virtual void VisitProperty(XProperty* property) = 0;

protected:
    ~XPropVisitor() = default;
};

// Narrows an enumeration of style properties.
class XPropFilter {
public:
    // Whether the kind is left out for the object.
    virtual bool SkipsKind(int32_t kind, CDataUnknown* object) = 0;
    // May narrow the mask of the fields handed over; true when it answers a mask.
    virtual bool NarrowsMask(int32_t kind, uint32_t* mask) = 0;

protected:
    ~XPropFilter() = default;
};

// Property access by style kind.
class XProped : public virtual XObj {
public:
    virtual bool GetObjectStyle(uint8_t flag, XProperty& property) = 0;
    // Hands the style properties the object holds to a visitor, optionally narrowed by a
    // selector and a filter.
    virtual void EnumProperties(uint8_t flag, XPropVisitor* visitor, IXPropSelector* selector,
                                XPropFilter* filter) = 0;
    // The style kinds the object carries; answers the count.
    virtual int32_t GetPropIds(const int32_t** kinds) = 0;

protected:
    ~XProped() override = default;
};

// Storage-level interface.
class XObject : public virtual XObj {
public:
    // Type code in the high half, key value in the low half; -1 for none.
    virtual int64_t GetStorageKey() = 0;
    virtual bool IsDetached() = 0;
    // The owning factory's outward interface.
    virtual XObj* GetFactory() = 0;
    virtual bool HasName() = 0;
    virtual void GetDisplayName(QString& out) = 0;
    // Loads the object's own content when it is still missing, then answers its name.
    virtual bool GetValue(XVariant& out) = 0;
    virtual void SetStateBits(uint32_t mask, bool on) = 0;
    virtual uint32_t GetStateBits() = 0;

protected:
    ~XObject() override = default;
};

// What an enumeration hands the contents of an object to.
class XDataIterator {
public:
    virtual void OnObject(CDataUnknown* object) = 0;

protected:
    ~XDataIterator() = default;
};

// An action applied to every object of a tree (see CDataUnknown::forAllData).
class XDataAction {
public:
    virtual void Apply(CDataUnknown& object) = 0;

protected:
    ~XDataAction() = default;
};

}  // namespace ywx
