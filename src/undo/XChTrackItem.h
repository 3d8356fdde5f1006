#pragma once

#include <QString>
#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

// One Track Changes entry as the panels and the accept and reject commands see it: what kind
// of change it was, who made it and when.
class XChTrackItem : public virtual XObj {
public:
    virtual int32_t GetId() = 0;
    // The change kind: the low three bits of the flags (1 edit, 2 add, 3 move, 4 delete,
    // 5 assign).
    virtual int32_t GetChangeKind() = 0;
    virtual int16_t GetFlags() = 0;
    // The given text when there is one; otherwise the author, copied into out.
    virtual const QString& GetText(const QString* given, QString& out) = 0;
    // The description of the change for its kind; false, with out empty, for another kind or
    // when there is none.
    virtual bool GetAddInfo(XPtr<XObj>* out) = 0;
    virtual bool GetDeleteInfo(XPtr<XObj>* out) = 0;
    virtual bool GetEditInfo(XPtr<XObj>* out) = 0;
    virtual bool GetMoveInfo(XPtr<XObj>* out) = 0;
    virtual bool GetAssignInfo(XPtr<XObj>* out) = 0;
    virtual bool QueryExtra(int32_t first, int32_t second) = 0;
    // When the change was made, as a date value (days since 1899-12-30).
    virtual double GetTime() = 0;
    // Whether the item can be rejected by itself.
    virtual bool CanReject() = 0;

protected:
    ~XChTrackItem() override = default;
};

}  // namespace ywx
