#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "core/XIterator.h"
#include "core/XPtr.h"
#include "expressions/CExpression.h"
#include "model/XChPosition.h"
#include "util/PositionRequestCheck.h"

namespace ywx {

// What a search for positions of a chart is asked: where to look, what to match and where to put
// what it finds. The caller fills it and keeps the lists; one request serves one run.
struct PosSearchRequest {
    // How the scope is searched.
    enum EMode : int32_t {
        kAroundStarts = 0,     // the start positions' branches
        kCandidates = 1,       // exactly the start objects
        kPersons = 2,          // the persons of the chart's data
        kWholeChart = 3,       // from the chart's top position down
        kChartThenPersons = 4  // as kWholeChart, then as kPersons
    };

    // The start objects are taken from the start object's iterator interface, when it has one.
    PosSearchRequest(std::vector<XPtr<XChPosition>>* resultsList, XPtr<XObj> scopeObject,
                     CExpression* criteriaExpression, XObj* startObject)
        : scope(std::move(scopeObject)), criteria(criteriaExpression), results(resultsList)
    {
        if (startObject != nullptr) {
            start = XPtr<XIterator>(startObject->AsIterator());
        }
    }

    // Whether the request holds what its mode needs and empty lists; modes 3 and 4 drop their
    // start objects here.
    bool IsValid() { return IsPositionRequestReady(*this); }

    XPtr<XObj> scope;
    CExpression* criteria = nullptr;
    std::vector<XPtr<XChPosition>>* results = nullptr;
    int32_t maxResults = -1;  // negative: no limit
    int32_t firstLevel = 0;
    int32_t lastLevel = std::numeric_limits<int32_t>::max();
    uint8_t reserved = 0;
    uint8_t includeHidden = 0;
    uint8_t followLinks = 1;
    uint8_t includePeers = 0;
    uint8_t includeUnplacedPersons = 0;
    int32_t mode = kAroundStarts;
    std::vector<XPtr<XObj>>* secondList = nullptr;
    XPtr<XIterator> start;
};

}  // namespace ywx
