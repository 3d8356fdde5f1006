#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

class CExpression;
class XChClamping;
class XProject;

// Where an expression of a project lives, in the order the walk visits them.
enum EProjectExpressionKind : int32_t {
    kExprOfFormulaField = 6,      // the formula of a formula field definition
    kExprOfGroup = 1,             // an expression group
    kExprOfReport = 2,            // a report definition
    kExprOfChartRestriction = 3,  // the group of an item of a chart's restriction set
    kExprOfHierarchyRestriction = 4,
    kExprOfChartSplit = 5,  // the split of a chart; no owner name
};

// Answers of a walk's callback.
enum EExpressionWalkAnswer : int32_t {
    kWalkGoOn = 0,
    kWalkStop = 1,    // the walk ends with 0
    kWalkAbort = -1,  // the walk ends with -1
};

// Called with each expression, its kind, the name of its owner and the caller's data.
using ProjectExpressionCallback = int32_t (*)(CExpression* expression, int32_t kind,
                                              const QString& ownerName, void* userData);

// Visits every expression the project stores: formulas of formula fields, expression groups,
// reports without a definition text, then per scenario the groups of the charts' and the
// hierarchies' restriction sets and the charts' split expressions. -1 without a project or a
// callback or when the callback aborts; else 0. Reads the model only.
int32_t ForEachProjectExpression(XProject* project, ProjectExpressionCallback callback,
                                 void* userData);

// Visits the groups' expressions of one restriction set; -1 without a set or a callback, else
// the first answer that is not 0, or 0.
int32_t ForEachRestrictionExpression(XChClamping* set, int32_t kind,
                                     ProjectExpressionCallback callback, void* userData);

}  // namespace ywx
