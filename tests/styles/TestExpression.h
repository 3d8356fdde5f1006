#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "expressions/CExpression.h"
#include "expressions/ExprNodes.h"

namespace qvtest {

// A constant node that counts how often it is copied.
class CCountingConstNode final : public expression::CExprConstNode {
public:
    CCountingConstNode(int text, int* clones)
        : CExprConstNode(ywx::XVariant::InitInt(text), false), m_clones(clones)
    {
    }

    void Clone(expression::XExprPtr& out, ywx::XChProject*, const expression::CFieldIdMap*) override
    {
        if (m_clones) {
            ++*m_clones;
        }
        out = expression::XExprPtr(new CCountingConstNode(GetValue().GetInt(), m_clones));
    }

private:
    int* m_clones;
};

// An expression whose root is a constant standing for its text; copies of it are counted.
class CTestExpression : public ywx::CExpression {
public:
    explicit CTestExpression(int text, int* clones = nullptr)
        : CExpression(ywx::XPtr<expression::IExprNode>(new CCountingConstNode(text, clones)).Get(),
                      nullptr)
    {
    }

    static int TextOf(const ywx::XPtr<ywx::CExpression>& e)
    {
        if (!e) {
            return -1;
        }
        expression::XExprPtr root;
        e->GetRoot(root);
        const auto* constant = dynamic_cast<const expression::CExprConstNode*>(root.Get());
        return constant ? constant->GetValue().GetInt() : -1;
    }
};

}  // namespace qvtest
