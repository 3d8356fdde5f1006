#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "expressions/CExpression.h"

namespace ywx {

// What the Search panel remembers of one document's search: kept by the document and read back
// when a view of that document becomes active again.
struct SearchSettings {
    uint8_t advancedMode = 0;
    uint8_t resultsShown = 0;
    // Set by the document when it stores a copy.
    uint8_t valid = 0;
    // The item data of the area box.
    int32_t area = 0;
    uint8_t editableBacking = 0;
    // Saved and restored, used for nothing else.
    uint8_t spareFlag = 0;
    int32_t unusedFirst = 0;
    int32_t unusedSecond = -1;
    uint8_t drawNoResultsText = 0;
    uint8_t showResultsAreaOnRestore = 0;
    XPtr<CExpression> criteria;
};

// The document's keeping of the Search panel's settings.
class ISearchDataHolder {
public:
    virtual ~ISearchDataHolder() = default;
    // False when nothing is stored; else copies the stored record whole.
    virtual bool GetSearchData(SearchSettings& out) const = 0;
    // Keeps a copy with mark as its show-results-area byte, marked stored; force also marks
    // the results as shown.
    virtual void SetSearchData(const SearchSettings& settings, uint8_t mark, bool force) = 0;
};

}  // namespace ywx
