#pragma once

#include <gtest/gtest.h>

#include "text/page/IPrintDataHolder.h"

namespace qvtest {

// Runs each test with no printer registered, as on a machine without one: page settings take
// the paper of their code. The holder registered before is put back after the test.
class NoPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedHolder = ywx::GetPrintDataHolder();
        ywx::RegisterPrintDataHolder(nullptr);
    }
    void TearDown() override { ywx::RegisterPrintDataHolder(m_savedHolder); }

    ywx::IPrintDataHolder* m_savedHolder = nullptr;
};

}  // namespace qvtest
