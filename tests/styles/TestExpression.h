#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"
#include "expressions/CExpression.h"

namespace qvtest {

// An expression that only knows its text and how often it was cloned.
class CTestExpression : public ywx::CExpression, public ywx::CObj {
public:
    explicit CTestExpression(int text, int* clones = nullptr) : m_text(text), m_clones(clones) {}

    ywx::XPtr<ywx::CExpression> Clone() const override
    {
        if (m_clones) {
            ++*m_clones;
        }
        return ywx::XPtr<ywx::CExpression>(new CTestExpression(m_text, m_clones));
    }

    int Text() const { return m_text; }

    static int TextOf(const ywx::XPtr<ywx::CExpression>& e)
    {
        const auto* t = dynamic_cast<const CTestExpression*>(e.Get());
        return t ? t->m_text : -1;
    }

private:
    int m_text;
    int* m_clones;
};

}  // namespace qvtest
