#pragma once

#include "core/XObj.h"

namespace qvtest {

// A counted object that records its destruction, for reference-count tests.
class CCounted : public ywx::CObj {
public:
    explicit CCounted(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~CCounted() override
    {
        if (m_destroyed) {
            ++*m_destroyed;
        }
    }

private:
    int* m_destroyed;
};

}  // namespace qvtest
