#pragma once

#include <QByteArray>
#include <cstdint>
#include <unordered_set>

#include "definitions/FormulaTags.h"

namespace ywx {

class CFormula6;
class CFormulaStyle;
class XChFieldDef;
class XChProject;
class XObj;
class XVariant;

// Field type words as formulas read and produce them: the low byte is the base type, the next
// byte the type group, bit 0x10000 marks a formula field.
enum EFormulaFieldType : int32_t {
    kFormulaTypeText = 0x0101,
    kFormulaTypePersonName = 0x0702,
    kFormulaTypeDate = 0x0806,
    kFormulaTypeNumber = 0x0904,
};
constexpr int32_t kFormulaFieldBit = 0x10000;

// File-format versions at which formulas gained functions and argument shapes.
enum EFormulaVersion : int32_t {
    kVersionFormulaRefs = 0x000111F2,
    kVersionFormulaText = 0x000600F2,
    kVersionFormulaSlices = 0x000601F2,
};

// Reference kinds of the packed arguments.
enum EFormulaArgRef : int32_t {
    kArgRefFieldDef = -18,
    kArgRefConstant = -33,
    kArgRefPlain = -1,
};

// What UnpackFormulaArguments answers for a short or inconsistent buffer.
constexpr int32_t kFormulaArgsDamaged = -1;

// Writes the packed form of the formula's function, scope and arguments (little-endian words,
// the arguments in number order) into buffer, which must hold the answered count; a null buffer
// only counts.
int32_t PackFormulaArguments(const CFormula6& formula, uint8_t* buffer);
QByteArray PackFormulaArguments(const CFormula6& formula);

// Reads a packed form back into the formula (function, scope and arguments), resolving fields
// and constants through the project. Reading stops at the first entry whose object the project
// does not hold; the answer is then 4 below the bytes left at that entry, else the bytes left
// after the last entry. A short or inconsistent buffer answers kFormulaArgsDamaged and leaves
// the formula as it was.
int32_t UnpackFormulaArguments(CFormula6& formula, const uint8_t* buffer, int32_t count,
                               XChProject* project);

// Takes the fields of the older formula style that its mask selects into the formula record and
// sets the record's mask bits for them.
bool CopyFormulaStyle(CFormula6& formula, const CFormulaStyle& style);

// The field type that the formula yields for a field whose type word is currentType.
int32_t FormulaResultType(const CFormula6& formula, int32_t currentType);

// Whether a file of the version can hold the formula.
bool IsFormulaStorable(const CFormula6& formula, int32_t version);

// Whether the formula's function, scope and arguments fit together; with repair, every misfit
// found is also corrected (the answer stays false).
bool ValidateFormula(CFormula6& formula, bool repair);

// The value kind of one argument: the value kind of its field (money counts as a number), of its
// constant, or the tag of a plain value.
int32_t FormulaArgumentValueKind(const XVariant& value);

using CFieldDefSet = std::unordered_set<XChFieldDef*>;

// Adds to the set the fields the formula refers to through its expression and/or its arguments,
// with recursive through the formulas of those fields too. A field already in the set is not
// walked again, so formulas that refer to each other end the walk. Answers false at once when
// the stop object is met; a null formula answers true.
bool CollectFieldReferences(CFieldDefSet& set, const CFormula6* formula, bool byExpression,
                            bool byArguments, bool recursive, XObj* stop);
// Whether the formula reaches stop through no chain of references.
bool HasNoCircularReference(const CFormula6* formula, XObj* stop);

}  // namespace ywx
