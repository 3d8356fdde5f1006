#pragma once

#include "core/XObj.h"
#include "storage/xml/CXmlTree.h"

namespace QVML {
class CXmlReadContext;
}

namespace QV4 {

// Base of every info read from a chart document: it remembers the element it was read from
// (none for a list default made from built-in values) and fills itself from it once.
class CXml : public virtual ywx::XObj {
public:
    using Node = QVML::CXmlTree::NodeIndex;

    Node GetNode() const { return m_node; }
    bool HasElement() const { return m_node != QVML::CXmlTree::kNoNode; }
    // Fills the info from its element, or with the list's built-in values without one.
    virtual void ReadInfo(QVML::CXmlReadContext& /*context*/) {}

protected:
    explicit CXml(Node node) : m_node(node) {}
    ~CXml() override = default;

private:
    Node m_node;
};

}  // namespace QV4
