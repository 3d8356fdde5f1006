#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/XPtr.h"
#include "undo/XAction.h"

namespace ywx {

class CDataUnknown;

// The whole-object copy: the source presents its properties and children to the action, and
// the action writes them into the target, child by child. Copies of the storage code derive
// from it.
class CFullCopy : public XAction {
public:
    // Property id of an object's id, written only into another factory.
    static constexpr int32_t kPropObjectId = 10;

    CFullCopy(CDataUnknown* target, uint8_t mode);
    ~CFullCopy() override;
    CFullCopy(const CFullCopy&) = delete;
    CFullCopy& operator=(const CFullCopy&) = delete;

    // Copies the source into the target, children included. Nested objects are copied from
    // an explicit stack, so the depth of the data does not reach the call stack.
    void Execute(CDataUnknown* source);

    // XAction
    void OnProperty(int32_t propertyId, const void* value, int32_t extra) override;
    // Lets a shared value that writes itself on demand take part in the copy.
    void OnPropertyOnDemand(XOnDmnd& value) override { value.WriteTo(*this); }
    void OnChild(CDataUnknown* child) override;

    // Places the target's child where the source's child stands. Only the project's reference
    // groups keep an order of their own across a copy between projects; every other list keeps
    // the order in which children are made.
    virtual void ArrangeCopiedChild(CDataUnknown* targetChild, CDataUnknown* sourceChild);
    // Copies one child; the base queues it for the copy of the nested objects.
    virtual void CopyChild(CDataUnknown* targetChild, CDataUnknown* sourceChild);

    CDataUnknown* GetTarget() const { return m_target.Get(); }
    uint8_t GetMode() const { return m_mode; }
    // Valid once Execute has begun: whether source and target live in different factories.
    bool IsCross() const { return m_cross; }

protected:
    // Whether a child the source reports is copied at all; a copy limited to marked objects
    // answers false for the others, so that nothing is made for them in the target.
    virtual bool TakesChild(CDataUnknown* /*sourceChild*/) { return true; }
    // The action that copies one queued child: of the same kind as this one, so that a limited
    // copy stays limited all the way down.
    virtual std::unique_ptr<CFullCopy> MakeChildCopy(CDataUnknown* targetChild);

private:
    using ChildPair = std::pair<XPtr<CDataUnknown>, XPtr<CDataUnknown>>;

    // Brackets and presentation of one object; its children are queued in m_pending.
    void Start(CDataUnknown* source);
    void Finish(CDataUnknown* source);

    XPtr<CDataUnknown> m_target;
    uint8_t m_mode;
    bool m_cross = false;
    std::vector<ChildPair> m_pending;
};

// A report keeps its group, sort and selection items in ordered lists of their own; an item
// with a negative id is appended to its list, or found there when the report has it already.
void EnsureReportItem(CDataUnknown& report, int32_t typeCode, int32_t id);

}  // namespace ywx
