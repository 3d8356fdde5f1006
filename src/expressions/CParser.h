#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/XPtr.h"
#include "expressions/IExprNode.h"

namespace ywx {
class CExpression;
class XChConstant;
class XChProject;
}  // namespace ywx

namespace expression {

class IFieldFinder;

// Error codes of the parser; each has its message in the string table.
enum EParseError : int32_t {
    kParseExpectedField = 0,
    kParseExpectedExpression = 1,
    kParseUnknownField = 2,
    kParseExpectedClosing = 3,
    kParseUnexpectedSymbol = 4,
    kParseUnclosed = 5,
    kParseAnyFieldMisused = 6,
    kParseTypeMismatch = 7,
    kParseFormulaNotForGroups = 8,
    kParseWrongDate = 9,
    kParseMissingContent = 10,
    kParseMissingComparison = 11,
    kParseMissingFieldName = 12,
};

// The error that ends a parse: the start of the token at which it stopped, and its code. It never
// leaves the parser.
class CExpressionError {
public:
    CExpressionError(qsizetype position, int32_t code) : m_position(position), m_code(code) {}
    qsizetype GetPosition() const { return m_position; }
    int32_t GetCode() const { return m_code; }

private:
    qsizetype m_position;
    int32_t m_code;
};

// One entry of the table of names that "[$name]" may stand for: LEVEL and the project's
// constants.
struct VarDescription {
    QString name;
    int32_t kind;              // the value kind of the named value
    ywx::XChConstant* object;  // the constant, not held; none for LEVEL
};

// Reads the text of an expression into a tree. One parser serves one text.
class CParser {
public:
    // Token kinds; none is the state before the first token.
    enum ETokenKind : int32_t {
        kTokenNone,
        kTokenOperator,
        kTokenFieldName,
        kTokenAnyField,
        kTokenQuoted,
        kTokenNumber,
        kTokenDate,
        kTokenTruth,
        kTokenNamedValue,
        kTokenCurrency,
    };

    // Parentheses deeper than this are refused, as are trees deeper than the node depth cap.
    static constexpr int32_t kMaxNesting = 512;

    CParser(bool groupCheck, IFieldFinder* finder, bool relLevelOff, bool strictNames);

    // The expression of the text, or empty when the text is no valid expression; the error text
    // and position then tell why and where. Nothing is thrown.
    ywx::XPtr<ywx::CExpression> Parse(const QString& text, ywx::XChProject* project);
    QString GetErrorText() const { return m_errorText; }
    qsizetype GetErrorPosition() const { return m_errorPosition; }

    // The message of an error code.
    static QString ErrorMessage(int32_t code);
    // Whether a formula field can be evaluated for groups: its formula includes hidden
    // positions or maps values, and so does every formula field its term refers to. A cycle of
    // references ends the walk.
    static bool IsGroupUsableFormula(ywx::XObj* field);

private:
    // A parsed subtree and its depth in nodes with operands.
    struct CParsed {
        XExprPtr node;
        int32_t depth = 0;
    };

    struct CToken {
        ETokenKind kind = kTokenNone;
        QString text;
        qsizetype start = 0;
        ywx::XChConstant* object = nullptr;  // the constant of a named value
        bool fromTable = false;              // a named value of the table, not a keyword
        int32_t code = -1;                   // the operator table entry, -1 for none
    };

    void NextToken();
    bool ReadQuoted(QChar quote);
    void ReadCurrency();
    void ReadBracket();
    void ReadNumberOrDate();
    bool TryDate(qsizetype& end) const;
    // An entry of the operator or keyword table, or a keyword; the kind none when nothing fits.
    void ReadWord();
    bool StartsWithNoCase(const char* word) const;
    [[noreturn]] void Fail(int32_t code) const;

    CParsed ParseLevel(int32_t level);
    CParsed ParseOr();
    CParsed ParseAnd();
    CParsed ParseNot();
    CParsed ParseBinaryLevel(int32_t level);
    CParsed ParseDot();
    CParsed ParsePrimary();
    CParsed ParseTerm();
    // The depth of a node over operands of these depths; error 4 beyond the node depth cap.
    int32_t DepthOf(int32_t leftDepth, int32_t rightDepth) const;
    void RequireKind(const CParsed& term, int32_t kind) const;
    bool IsOperatorToken(const char* text) const;

    ywx::XObj* FindFieldByName(const QString& name);
    bool ReadDateValue(double& out) const;
    bool ReadCurrencyValue(int64_t& out) const;

    bool m_groupCheck;
    IFieldFinder* m_finder;
    bool m_relLevelOff;
    bool m_strictNames;

    ywx::XChProject* m_project = nullptr;
    QString m_text;
    qsizetype m_pos = 0;
    CToken m_token;
    std::vector<VarDescription> m_vars;
    int32_t m_nesting = 0;
    QString m_errorText;
    qsizetype m_errorPosition = 0;
};

}  // namespace expression
