#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "expressions/IExprNode.h"

namespace ywx {

// The levels a condition selects: sorted, disjoint intervals of level numbers.
class LevelRanges {
public:
    // A high end that stands for no upper end.
    static constexpr int64_t kNoUpperEnd = 0x40000000;

    struct Interval {
        int64_t low = 0;
        int64_t high = 0;
        bool operator==(const Interval&) const = default;
    };

    void Add(int64_t low, int64_t high) { m_items.push_back({low, high}); }
    // Inserts each interval of other, merging those it overlaps or touches.
    void Unite(const LevelRanges& other);
    // Keeps the common parts of every overlapping pair, in order.
    void Intersect(const LevelRanges& other);
    void Clear() { m_items.clear(); }
    bool IsEmpty() const { return m_items.empty(); }
    const std::vector<Interval>& Items() const { return m_items; }

private:
    std::vector<Interval> m_items;
};

// How well a condition was read as levels.
enum ELevelMatch : int {
    kLevelNone = 0,
    kLevelApproximate = 1,
    kLevelExact = 2,
};

// The level keywords.
inline constexpr char kLevelAbsolute[] = "ABSLEVEL";
inline constexpr char kLevelRelative[] = "RELLEVEL";

// One item of a level list at pos (moved past what was read): "n", "n-m" or an operator and a
// number, on the variable named. Null when the item is not valid.
expression::XExprPtr ParseLevelItem(const QString& text, qsizetype& pos, const QString& variable);
// The whole list, items joined by OR from left to right; null when it is not valid, with pos
// where reading stopped.
expression::XExprPtr ParseLevelList(const QString& text, const QString& variable, qsizetype& pos);

// ABSLEVEL (absolute) or RELLEVEL or LEVEL (not absolute).
bool IsLevelVariable(expression::IExprNode* node, bool& absolute);
// A comparison of a level variable (or of one plus a constant) with a number constant: the
// number it stands for once the constant is moved over, and the operator code.
bool MatchLevelComparison(expression::IExprNode* node, int64_t& number, int32_t& op,
                          bool& absolute);
// The level list text of a condition written as the list builds it; exact or none.
int LevelConditionToText(expression::IExprNode* node, QString& text, bool& absolute);
// The levels any AND and OR of level comparisons selects; exact, approximate or none.
int CollectLevelRanges(expression::IExprNode* node, LevelRanges& ranges, bool& absolute);
QString LevelRangeToText(const LevelRanges::Interval& interval);

}  // namespace ywx
