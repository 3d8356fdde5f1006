#pragma once

#include <cstdint>
#include <map>

#include "core/CTypeChange.h"
#include "core/XIterator.h"

namespace ywx {

class CDataFactory;

// The area of a chart that an update asks to be redrawn, in inches.
struct SUpdateRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// Type changes of one edit: per object its first old value and its latest flag. The keys stay
// valid while the collector that filled the map holds them.
using TypeChangeMap = std::map<XObj*, CTypeChange>;

// What observers recognise an update by.
class XUpdateInfo : public virtual XObj {
protected:
    ~XUpdateInfo() override = default;
};

// The read side of an edit's update: which objects were created, deleted or changed, with
// their flags, and the hint, scope and area the edit gave.
class XUpdator : public XUpdateInfo {
public:
    // The flags collected for the object; 0 for null and for objects of another project.
    virtual uint32_t GetFlags(XObj* object) = 0;
    // Kinds 1, 2 and 8 list the created, deleted and kind-8 objects of the type (always an
    // iterator); any other kind lists the flagged objects of the type that have any of its
    // bits, false with an empty out pointer when nothing of the type was flagged.
    virtual bool Enumerate(int32_t kind, int32_t typeCode, XPtr<XIterator>* out) = 0;
    virtual XObj* GetProject() = 0;
    virtual bool HasUpdates() = 0;
    virtual bool GetTypeChanges(TypeChangeMap& out) = 0;
    virtual int32_t GetScope() = 0;
    virtual CDataFactory* GetDataFactory() = 0;
    virtual int32_t GetHint() = 0;
    virtual void GetUpdateRect(SUpdateRect& out) = 0;
    virtual void Reset() = 0;

protected:
    ~XUpdator() override = default;
};

}  // namespace ywx
