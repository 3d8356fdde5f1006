#pragma once

#include <list>
#include <memory>

namespace nsFind {

class IFindCallback;

// One match of a search: shows it, adds it to a multiple selection, or replaces it.
class ISelector {
public:
    virtual ~ISelector() = default;
    virtual void Select(IFindCallback* callback) = 0;
    // True when the match was replaced and its entry is to leave the result list.
    virtual bool Replace(IFindCallback* callback) = 0;
};

// The matches of a search in the order Find Next visits them; the first entry, empty, marks
// the start of the list.
using SelectorList = std::list<std::shared_ptr<ISelector>>;

}  // namespace nsFind
