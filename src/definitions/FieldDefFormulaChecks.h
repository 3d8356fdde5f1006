#pragma once

#include <cstdint>

namespace ywx {

class CFormula6;
class XObj;

// The formula checks that field definitions apply before they take a formula or a type word:
// the formula vocabulary's own functions unless others are installed (tests install fakes). A
// missing check takes the formula as it is given.
struct SFieldDefFormulaChecks {
    // False when the formula's expression or arguments lead, also through other formulas, back
    // to the stop object.
    bool (*hasNoCircularReference)(const CFormula6* formula, XObj* stop) = nullptr;
    // The type word that the formula gives a field whose current word is given.
    int32_t (*formulaResultType)(const CFormula6& formula, int32_t currentType) = nullptr;
    // The stored form of the function, scope and arguments: writes it into the buffer (none:
    // only counts) and answers its byte count.
    int32_t (*packFormulaArguments)(const CFormula6& formula, uint8_t* buffer) = nullptr;
};

// Installs the checks; answers those installed before.
SFieldDefFormulaChecks SetFieldDefFormulaChecks(const SFieldDefFormulaChecks& checks);
const SFieldDefFormulaChecks& GetFieldDefFormulaChecks();

}  // namespace ywx
