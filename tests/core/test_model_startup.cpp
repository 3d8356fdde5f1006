#include <gtest/gtest.h>

#include "core/ModelStartup.h"
#include "styles/EXProperty.h"
#include "styles/StylePropertyKinds.h"
#include "styles/XProperty.h"

using namespace ywx;

TEST(ModelStartupTest, FillsTheRegistriesOnce)
{
    StartModel();
    StartModel();
    XPtr<XProperty> property;
    ASSERT_TRUE(CreateProperty(&property, kPropTextStyle));
    EXPECT_EQ(kPropTextStyle, property->GetPropId());
}
