#pragma once

#include <QByteArray>

namespace ywx {
class CFormulaStyle;
class XChProject;
}  // namespace ywx

namespace QV4 {

// The packed formula of a calculated field, as project files keep it, held until every field
// definition of the chart exists: a formula may name any of them.
class CFormulaBytes {
public:
    explicit CFormulaBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    const QByteArray& Bytes() const { return m_bytes; }

    // Fills the target with the formula, its field operand resolved in the project. Functions
    // without a field operand never name one; a formula whose field the project lacks becomes
    // no formula. The target's mask is the operation alone afterwards.
    void ReadFormulaStyle(ywx::XChProject& project, ywx::CFormulaStyle& target) const;

private:
    QByteArray m_bytes;
};

}  // namespace QV4
