#pragma once

#include <cstdint>

namespace expression {

// The kind of value a node yields.
enum EValueKind : int32_t {
    kKindNone = 0,
    kKindBoolean = 1,
    kKindText = 2,
    kKindNumber = 3,
    kKindDate = 4,
    kKindAnyField = 5,
    kKindObject = 6,
    kKindNameText = 7,  // text of a person's-name field; text for the type rule
};

// Node kinds; also the tag of a node in the stored form.
enum ENodeKind : int32_t {
    kNodeLogical = 2,
    kNodeNot = 3,
    kNodeBinary = 4,
    kNodeField = 5,
    kNodeConstant = 6,
    kNodeIsTest = 7,
    kNodeVariable = 8,
    kNodeMember = 9,
    kNodeAnyField = 10,
    kNodeLevel = 11,
    kNodeToText = 12,
    kNodeIsCountExcluded = 13,
    kNodeIsCalculateExcluded = 14,
};

// Operator codes of binary nodes. Codes below kOpPlus are comparisons.
enum EBinaryOp : int32_t {
    kOpEqual = 0,
    kOpNotEqual = 1,
    kOpLessEqual = 2,
    kOpLess = 3,
    kOpGreaterEqual = 4,
    kOpGreater = 5,
    kOpLike = 6,
    kOpNotLike = 7,
    kOpContains = 8,
    kOpPlus = 9,
    kOpMinus = 10,
    kOpMultiply = 11,
    kOpDivide = 12,
    kOpCount = 13,
};

constexpr bool IsComparisonOp(int32_t code)
{
    return code >= kOpEqual && code < kOpPlus;
}

// Tests of IS nodes.
enum EIsTest : int32_t {
    kIsHidden = 0,
    kIsNotHidden = 1,
    kIsEmpty = 2,
    kIsNotEmpty = 3,
    kIsTestLast = kIsNotEmpty,
};

// Identifiers of variable nodes that stand for no constant.
enum EVariableId : int32_t {
    kVarAbsLevel = -1,
    kVarRelLevel = -2,
};

// Binding levels: a smaller level binds tighter.
enum EPrecedence : int32_t {
    kPrecToText = 0,
    kPrecOperand = 1,
    kPrecMember = 2,
    kPrecProduct = 3,
    kPrecSum = 4,
    kPrecComparison = 5,
    kPrecNot = 6,
    kPrecAnd = 7,
    kPrecOr = 8,
    kPrecOutermost = 9,
};

// Stored-form formats: 0 older files, 1 current files. They differ only in variable nodes.
enum EStoredFormat : int32_t {
    kFormat0 = 0,
    kFormat1 = 1,
};

// Result of a type check.
enum ETypeStatus : int32_t {
    kTypesValid = 0,
    kTypesNeedConversion = 1,
    kTypesInvalid = 2,
};

// Field type codes (the low byte of a field definition's type word).
enum EFieldTypeCode : int32_t {
    kFieldTypeNone = 0,
    kFieldTypeText = 1,
    kFieldTypeName = 2,
    kFieldTypeMoney = 3,
    kFieldTypeNumber = 4,
    kFieldTypePicture = 5,
    kFieldTypeDate = 6,
};

// No walk over a tree goes deeper than this, and no stored tree may be deeper.
constexpr int kMaxNodeDepth = 512;

}  // namespace expression
