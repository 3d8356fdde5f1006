/*
 * Holds one criteria-control factory for the whole program in a function-local static, built on
 * first use, so registration never meets an unconstructed object.
 */
#include "panels/search/ISearchCriteriaCtrl.h"

namespace ywx {

namespace {

SearchCriteriaCtrlFactory& TheFactory()
{
    static SearchCriteriaCtrlFactory factory;
    return factory;
}

}  // namespace

void SetSearchCriteriaCtrlFactory(SearchCriteriaCtrlFactory factory)
{
    TheFactory() = std::move(factory);
}

const SearchCriteriaCtrlFactory& GetSearchCriteriaCtrlFactory()
{
    return TheFactory();
}

}  // namespace ywx
