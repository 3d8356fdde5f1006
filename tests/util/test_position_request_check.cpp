/*
 * Checks that a position search request starts with fixed defaults and counts as valid only when
 * the members its mode depends on are present. Each test builds a request over one fixture,
 * changes its public members and then asks for validity. Asking can also drop the start iterator,
 * so the start is examined after the call.
 */
#include <gtest/gtest.h>

#include "expressions/PosSearchRequest.h"
#include "util/PositionRequestCheck.h"

using namespace ywx;

namespace {

struct SFixture {
    std::vector<XPtr<XChPosition>> results;
    std::vector<XPtr<XObj>> second;
    XPtr<XObj> scope{new CFakeIterator};
    XPtr<XIterator> starts{new CFakeIterator};
};

}  // namespace

TEST(PositionRequestCheck, DefaultsAndStartObjects)
{
    SFixture f;
    PosSearchRequest request(&f.results, f.scope, nullptr, f.starts.Get());
    EXPECT_EQ(request.maxResults, -1);
    EXPECT_EQ(request.firstLevel, 0);
    EXPECT_EQ(request.lastLevel, 2147483647);
    EXPECT_EQ(request.followLinks, 1);
    EXPECT_EQ(request.includeHidden + request.includePeers + request.includeUnplacedPersons, 0);
    EXPECT_EQ(request.mode, 0);
    EXPECT_EQ(request.secondList, nullptr);
    EXPECT_EQ(request.start, f.starts);

    // A start object that is no iterator gives none.
    const XPtr<XObj> expression(new CExpression());
    PosSearchRequest noStart(&f.results, f.scope, nullptr, expression.Get());
    EXPECT_FALSE(noStart.start);
}

TEST(PositionRequestCheck, ModesNeedTheirMembers)
{
    // Modes 0 and 3 need neither member, mode 1 needs a start, and modes 2 and 4 need the second
    // list. Modes 3 and 4 drop the start, but mode 4 does so only once it is ready: without a
    // second list it fails and the start stays. Modes 7 and -1 have no case of their own and pass.
    const struct {
        int32_t mode;
        bool withStart;
        bool withSecond;
        bool ready;
        bool startKept;
    } cases[] = {
        {0, false, false, true, false}, {0, true, false, true, true},
        {1, false, true, false, false}, {1, true, false, true, true},
        {2, true, false, false, true},  {2, true, true, true, true},
        {3, true, false, true, false},  {3, false, true, true, false},
        {4, true, false, false, true},  {4, true, true, true, false},
        {7, true, false, true, true},   {-1, false, false, true, false},
    };
    for (const auto& c : cases) {
        SFixture f;
        PosSearchRequest request(&f.results, f.scope, nullptr,
                                 c.withStart ? f.starts.Get() : nullptr);
        request.mode = c.mode;
        request.secondList = c.withSecond ? &f.second : nullptr;
        // This call must come before the look at the start, because it is the call that clears it.
        EXPECT_EQ(request.IsValid(), c.ready) << "mode " << c.mode;
        EXPECT_EQ(static_cast<bool>(request.start), c.startKept) << "mode " << c.mode;
    }
}

TEST(PositionRequestCheck, ListsMustBeEmptyAndScopeSet)
{
    SFixture f;
    PosSearchRequest request(&f.results, f.scope, nullptr, nullptr);
    EXPECT_TRUE(IsPositionRequestReady(request));

    // One null entry is enough, since the list's size counts and not its content. The loop
    // supplies a start and an empty second list, so the filled result list is the only reason left
    // to fail.
    f.results.emplace_back(nullptr);
    for (int32_t mode = 0; mode <= 4; ++mode) {
        PosSearchRequest full(&f.results, f.scope, nullptr, f.starts.Get());
        full.mode = mode;
        full.secondList = &f.second;
        EXPECT_FALSE(full.IsValid()) << mode;
    }
    f.results.clear();

    f.second.push_back(f.scope);
    request.secondList = &f.second;
    EXPECT_FALSE(request.IsValid());
    // The request reads the list through its pointer, so emptying it makes the same request valid
    // again.
    f.second.clear();
    EXPECT_TRUE(request.IsValid());

    request.scope = nullptr;
    EXPECT_FALSE(request.IsValid());
    PosSearchRequest noList(nullptr, f.scope, nullptr, nullptr);
    EXPECT_FALSE(noList.IsValid());
}
