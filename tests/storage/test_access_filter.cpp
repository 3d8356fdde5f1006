/*
 * Drives the access filter that a project hands out and checks which accesses may nest, how a load
 * request clears user bits and calls the data set, and what creation refuses. An operation starts
 * a second access from inside its own step, then keeps the nested result and the filter's mode for
 * the test to read after the outer access returns. Steps are recorded as the numbers 1 to 3, so a
 * sequence such as 2, 3 shows which kind of access ran.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/CDataUnknown.h"
#include "storage/AccessFilter.h"
#include "storage/StorageFakes.h"

using namespace ywx;
using namespace qvtest;

namespace {

// An operation that records its steps and can start a nested access from its first step.
class CRecordingOperation final : public XAccessOperation {
public:
    int32_t FirstStep(XAccessFilter& filter) override
    {
        m_steps.push_back(1);
        if (m_nested) {
            m_nestedResult = m_nestPrimary ? filter.RunPrimaryAccess(*m_nested)
                                           : filter.RunSecondaryAccess(*m_nested);
        }
        return 0;
    }
    int32_t MiddleStep(XObj*) override
    {
        m_steps.push_back(2);
        return 0;
    }
    // A secondary access runs steps 2 and 3 but not 1, so a nested access has to start here as
    // well as in the first step.
    int32_t LastStep(CDataFactory& factory) override
    {
        m_steps.push_back(3);
        if (m_nested) {
            auto* filter = static_cast<sm::CAccessFilter*>(factory.GetAccessFilter());
            m_modeInside = filter->GetMode();
            m_nestedResult = m_nestPrimary ? filter->RunPrimaryAccess(*m_nested)
                                           : filter->RunSecondaryAccess(*m_nested);
            m_modeAfter = filter->GetMode();
        }
        return 0;
    }

    std::vector<int> m_steps;
    CRecordingOperation* m_nested = nullptr;
    bool m_nestPrimary = true;
    // Starts at -1 so that a later 0 proves the nested access ran and succeeded.
    int32_t m_nestedResult = -1;
    int32_t m_modeInside = 0;
    int32_t m_modeAfter = 0;
};

class CRecordingDataSet final : public CObj, public sm::XDataSet {
public:
    void LoadContent(CDataUnknown*) override { ++m_content; }
    void LoadChildren(CDataUnknown*) override { ++m_children; }
    int m_content = 0;
    int m_children = 0;
};

}  // namespace

TEST_F(StorageTest, AccessesOfOneKindNestAndOfTheOtherAreRefused)
{
    XPtr<CProject> project = MakeProject();
    auto* filter = dynamic_cast<sm::CAccessFilter*>(project->GetAccessFilter());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetMode(), sm::CAccessFilter::kModeIdle);

    CRecordingOperation inner;
    CRecordingOperation outer;
    outer.m_nested = &inner;
    outer.m_nestPrimary = true;
    EXPECT_EQ(filter->RunSecondaryAccess(outer), 0);
    EXPECT_EQ(outer.m_steps, (std::vector<int>{2, 3}));
    // The nested primary access is refused with 200 before it runs a step, and the refusal neither
    // fails the outer access nor changes its mode.
    EXPECT_EQ(outer.m_nestedResult, 200);
    EXPECT_TRUE(inner.m_steps.empty());
    EXPECT_EQ(outer.m_modeAfter, sm::CAccessFilter::kModeSecondary);
    EXPECT_EQ(filter->GetMode(), sm::CAccessFilter::kModeIdle);

    CRecordingOperation sameKind;
    CRecordingOperation primary;
    primary.m_nested = &sameKind;
    EXPECT_EQ(filter->RunPrimaryAccess(primary), 0);
    // The nested access starts in step 1, so sameKind finishes both its steps before primary
    // records its 2.
    EXPECT_EQ(primary.m_steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(sameKind.m_steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(primary.m_nestedResult, 0);
}

TEST_F(StorageTest, ARequestClearsOnlyTheBitsAskedFor)
{
    XPtr<CProject> project = MakeProject();
    auto* filter = dynamic_cast<sm::CAccessFilter*>(project->GetAccessFilter());
    ASSERT_NE(filter, nullptr);
    XPtr<CFakeEntity<XNoInterface>> object(
        new CFakeEntity<XNoInterface>(project.Get(), 1, kTypeConstant));
    object->SetUserBits(kUserOwnNotLoaded | kUserChildrenNotLoaded);

    // Without a data set the bits still go.
    filter->RequestLoad(object.Get(), kUserChildrenNotLoaded);
    EXPECT_EQ(object->GetUserBits(), static_cast<uint32_t>(kUserOwnNotLoaded));

    XPtr<CRecordingDataSet> dataSet(new CRecordingDataSet);
    filter->SetDataSet(dataSet.Get());
    object->SetUserBits(kUserOwnNotLoaded | kUserChildrenNotLoaded);
    // Asking for the children bit calls LoadChildren once and leaves the own bit set; the second
    // request then clears that one through LoadContent.
    filter->RequestLoad(object.Get(), kUserChildrenNotLoaded);
    EXPECT_EQ(object->GetUserBits(), static_cast<uint32_t>(kUserOwnNotLoaded));
    EXPECT_EQ(dataSet->m_children, 1);
    EXPECT_EQ(dataSet->m_content, 0);
    filter->RequestLoad(object.Get(), kUserOwnNotLoaded);
    EXPECT_EQ(object->GetUserBits(), 0u);
    EXPECT_EQ(dataSet->m_content, 1);

    XPtr<XObj> selector;
    filter->GetSelector(selector);
    EXPECT_FALSE(selector);
}

TEST(AccessFilterTest, CreationNeedsAHandleAndAFactory)
{
    XPtr<XAccessFilter> out;
    // Both inputs are missing in this one call, and out must stay empty along with the error code.
    EXPECT_EQ(sm::CAccessFilter::Create(out, 0, nullptr), kAccessFilterMissingInput);
    EXPECT_FALSE(out);
}
