#include <gtest/gtest.h>

#include "styles/StylePropertyKinds.h"

namespace {

// The program registers the property kinds at start-up; the tests do the same once.
class CStyleKindsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ywx::RegisterStylePropertyKinds(); }
};

[[maybe_unused]] ::testing::Environment* const g_styleKinds =
    ::testing::AddGlobalTestEnvironment(new CStyleKindsEnvironment);

}  // namespace
