#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "styles/CStyle.h"
#include "styles/EXProperty.h"

namespace ywx {

// A style property: a counted object that holds exactly one style record and knows its kind.
// The record's field mask says which fields hold a value. Besides it every property keeps the
// marked mask, a second mask with the same bits that an object's GetStyle may use to mark fields;
// the operations here only keep, copy and unite it.
class XProperty : public CObj, public virtual CStyle {
public:
    XProperty* AsProperty() override { return this; }

    // The kind (an EXProperty value), -1 for a property that has none.
    virtual int GetPropId() const { return -1; }
    // The record's field mask.
    virtual uint32_t GetMask() const { return 0; }
    // Stores the mask as it is given (not limited to the record's fields); returns the old one.
    virtual uint32_t SetMask(uint32_t /*mask*/) { return 0; }
    // A new property of the same kind with the same record and masks.
    virtual bool Clone(XPtr<XProperty>* out);

    // The following take any object and fail, changing nothing, unless it is a property over
    // the same record class (the kind does not matter).
    // Keeps only the fields that both have with equal values; unites the marked masks.
    virtual bool Intersect(XObj* other) = 0;
    // Becomes a copy of the other property, marked mask included.
    virtual bool Assign(XObj* other) = 0;
    // Takes values from the other property: with fields not 0 exactly those fields (set or not
    // in the other); with fields 0 the fields this one lacks, or everything when it has none.
    virtual bool Merge(XObj* other, uint32_t fields) = 0;
    // Equal field masks and equal values in the set fields; kind and marked mask not compared.
    virtual bool IsEqual(XObj* other) const = 0;

    virtual uint32_t GetMarkedMask() const = 0;
    virtual void OrFieldMask(uint32_t bits) = 0;
    virtual void ClearFieldMask(uint32_t bits) = 0;

    // One address per record class for the properties over that class, null for others: typed
    // access compares it instead of searching the class hierarchy (PropertyOver in XPropT.h).
    virtual const void* RecordClassTag() const { return nullptr; }

protected:
    XProperty() = default;
    XProperty(const XProperty&) = default;
    XProperty& operator=(const XProperty&) = default;
    ~XProperty() override = default;
};

// Makes a new, empty property of a kind (field mask 0, marked mask all fields) and stores it in
// out with one reference. False, with out emptied, for a value that is no kind, for a kind that
// has no creator (40, and kinds whose record is not registered) and when allocation fails.
bool CreateProperty(XPtr<XProperty>* out, int kind);

}  // namespace ywx
