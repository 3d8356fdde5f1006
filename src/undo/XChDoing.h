#pragma once

#include <QString>
#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CDataUnknown;

// Receives what a recorded step touched.
class XChangeVisitor {
public:
    virtual void OnMemberChange(CDataUnknown* object, int32_t propertyId) = 0;
    virtual void OnLifeChange(CDataUnknown* object, bool added) = 0;

protected:
    ~XChangeVisitor() = default;
};

// One recorded step as the undo lists and Track Changes see it.
class XChDoing : public virtual XObj {
public:
    virtual const QString& GetName() = 0;
    virtual const QString& GetSecondName() = 0;
    // The objects and properties the step touched: start values first, then the records
    // from last to first.
    virtual void EnumerateChanges(XChangeVisitor& visitor) = 0;

protected:
    ~XChDoing() override = default;
};

}  // namespace ywx
