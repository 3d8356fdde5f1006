#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {
class CStyle;
}

namespace ywxl6 {

// What every node of a box content layout answers: items, cells and layouts alike. A node
// reads and sets its options through style records of its own classes.
class ILSInfo : public virtual ywx::XObj {
public:
    ILSInfo* AsLayoutInfo() override { return this; }
    // 0 for an item, 1 for a cell, 2 for a layout.
    virtual int32_t GetInfoKind() = 0;
    virtual bool IsEmpty() = 0;
    // Whether the node takes changes: only nodes of a layout whose item catalogue is built do.
    virtual bool IsEditable() = 0;
    // Same content; false for a node of another class.
    virtual bool IsEqual(ILSInfo* other) = 0;
    // Takes the content of another node of its class; false when it cannot.
    virtual bool AssignFrom(ILSInfo* other) = 0;
    // Fills the record for the fields of its mask; the class of the record says which style is
    // meant. False for a record class the node does not answer.
    virtual bool GetStyle(ywx::CStyle& style) = 0;
    virtual bool SetStyle(const ywx::CStyle& style) = 0;
    // The node that holds this one; null for a layout held by the project.
    virtual ILSInfo* GetParent() = 0;

protected:
    ~ILSInfo() override = default;
};

}  // namespace ywxl6
