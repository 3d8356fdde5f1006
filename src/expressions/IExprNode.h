#pragma once

#include <QString>
#include <cstdint>
#include <map>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {
class XChProject;
class XLocaleInfo;
class XVariant;
}  // namespace ywx

namespace expression {

class ICountContext;
class IExprNode;
class IFieldDefHolder;
class ITypeHolder;

using ywx::XPtr;

// Field ids of a source project mapped to the ids of the corresponding fields of a target.
using CFieldIdMap = std::map<int32_t, int32_t>;

// A node of an expression tree. Operations that give a node store it into an out pointer; a node
// may give itself, a new node or nothing.
class IExprNode : public virtual ywx::XObj {
public:
    // Whether the node can yield a value of that kind, as it is or after CastIfOfType.
    virtual bool IsOfType(int32_t kind, ITypeHolder* holder) = 0;
    // The node, possibly changed in place, yielding that kind; empty when it cannot.
    virtual void CastIfOfType(XPtr<IExprNode>& out, int32_t kind, ITypeHolder* holder) = 0;
    // The type status of the subtree (ETypeStatus) and a kind for the caller's checks.
    virtual int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) = 0;
    // The repaired subtree; the caller stores it in place of this node.
    virtual void Retype(XPtr<IExprNode>& out, ITypeHolder* holder) = 0;
    // Appends the node's text form.
    virtual void ToText(QString& text, ywx::XLocaleInfo* locale) = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool IsAlwaysFalse() const = 0;
    virtual int32_t GetStoredSize(int32_t format) = 0;
    // Writes the node at the cursor, which ends after the last byte written.
    virtual void Write(uint8_t*& cursor, int32_t format) = 0;
    // Reads the node's fields after its tag; false when the node could not be read whole.
    virtual bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder,
                      uint32_t header, uint8_t* ok) = 0;
    // Writes the node's value for the object the context stands for; raises CExprExcept
    // exceptions on values it cannot work with.
    virtual void Evaluate(ICountContext* context, ywx::XVariant& out) = 0;
    virtual int32_t GetNodeKind() const = 0;
    virtual int32_t GetPrecedence() const = 0;
    // The subtree with a negation pushed into it when negate is set.
    virtual void Normalize(XPtr<IExprNode>& out, bool negate) = 0;
    // An independent copy; with a target project its references move there.
    virtual void Clone(XPtr<IExprNode>& out, ywx::XChProject* target, const CFieldIdMap* map) = 0;
    virtual int32_t GetValueType(ITypeHolder* holder) = 0;

protected:
    ~IExprNode() override = default;
};

using XExprPtr = XPtr<IExprNode>;

}  // namespace expression
