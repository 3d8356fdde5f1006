#pragma once

// The list iterators that fakes hand out for their children, lines and other lists.

#include <vector>

#include "core/XIterator.h"

namespace qvtest {

// A list iterator over items, each added as the interface As that the reader takes from the
// list (a cast through another base would give another pointer).
template <class As, class T>
ywx::XPtr<ywx::XIterator> ListOf(const std::vector<ywx::XPtr<T>>& items)
{
    ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
    for (const auto& item : items) {
        list->Add(static_cast<As*>(item.Get()));
    }
    list->Reset();
    return ywx::XPtr<ywx::XIterator>::Cast(list.Root());
}

}  // namespace qvtest
