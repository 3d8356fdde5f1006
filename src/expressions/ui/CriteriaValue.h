#pragma once

#include <QString>
#include <cstdint>
#include <set>

#include "core/XVariant.h"

namespace ywx {

// One value a field has in the project, as the contents box of a condition row offers it.
struct CriteriaValueEntry {
    XVariant value;
    QString displayText;
    // The type word of the field item the value came from; carried along.
    uint32_t typeWord = 0;
    QString spare;
};

// Orders values of one kind by value (texts by UTF-16 code units, letter case counting;
// numbers, money and dates numerically) and anything else by its display text. Values of
// different kinds order by kind first, so that the order stays strict and weak for any mix.
struct CriteriaValueLess {
    bool operator()(const CriteriaValueEntry& a, const CriteriaValueEntry& b) const;
};

using CriteriaValueSet = std::set<CriteriaValueEntry, CriteriaValueLess>;

}  // namespace ywx
