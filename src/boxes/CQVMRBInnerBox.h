#pragma once

#include "boxes/CQVBox.h"

namespace ywx {

// One record of a multi-record box, shown inside the owner's sub-box element. Its place is not
// its own: it follows the owner's content geometry, so moving the owner moves it at once. It is
// not among its parent's children, and the owner deletes it.
class CQVMRBInnerBox : public CQVBox {
public:
    CQVMRBInnerBox(CQVChart* chart, CQVGroupBox* parent, XChPosition* record, int32_t level);

    CQVBox* GetOwnerBox() const { return m_owner; }
    void SetOwnerBox(CQVBox* owner) { m_owner = owner; }

    CDRect& GetRect(CDRect& rect) const override { return GetRect(rect, false); }
    // Tried on this box first, then on the owner; false without an owner.
    bool RemoveChild(CQVElement* element) override;
    // The inner rectangle's top-left corner; (0, 0) without an owner.
    CDPoint GetOrigin() const override;
    CDRect& GetRect(CDRect& rect, bool onDevice) const override;
    // Origin and content origin are the inner rectangle's corner, size and content size its
    // size; nothing is written without an owner.
    void GetContentGeometry(CDPoint& origin, CDSize& size, CDPoint& contentOrigin,
                            CDSize& contentSize) const override;
    bool IsInnerBox() const override { return true; }

private:
    CQVBox* m_owner = nullptr;
};

}  // namespace ywx
