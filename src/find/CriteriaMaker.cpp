/*
 * Turns the advanced rows into a single expression tree and stores it in the target property. The
 * constructor puts watchers on the row properties and the two options, then builds once; after
 * that a change of a watched property leads to Rebuild. Rebuild calls Build, which asks
 * ConditionOf for a node per row and joins the nodes from the top down, and then adds the options.
 * Nothing is kept between two builds, so the result depends only on the properties as they stand.
 * The maker keeps plain pointers to the target, the settings and the options, which therefore have
 * to outlive it.
 */
#include "find/CriteriaMaker.h"

#include <QLocale>

#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "expressions/ExprCodes.h"
#include "expressions/ExprNodes.h"
#include "find/AdvFindExpression.h"
#include "find/FindSettings.h"
#include "platform/locale/LocaleNumbers.h"
#include "styles/CAmountStyle.h"
#include "styles/CMoneyStyle.h"
#include "util/NumberParsers.h"

namespace nsFind {

using namespace ywx;
using expression::XExprPtr;

namespace {

// How the contents of a comparison are read.
enum class EContentsKind { kText, kMoney, kAmount, kDate };

// The comparison operator of the conditions that compare with the contents.
int32_t OperatorOf(ECondition condition)
{
    switch (condition) {
        case kConditionContains:
            return expression::kOpContains;
        case kConditionEqual:
            return expression::kOpEqual;
        case kConditionNotEqual:
            return expression::kOpNotEqual;
        case kConditionGreater:
            return expression::kOpGreater;
        case kConditionLess:
            return expression::kOpLess;
        case kConditionGreaterOrEqual:
            return expression::kOpGreaterEqual;
        case kConditionLessOrEqual:
            return expression::kOpLessEqual;
        default:
            // Covers the tests that need no contents, which ConditionOf has answered before it
            // asks here, and values such as kConditionNone. ConditionOf takes any negative result
            // as "no operator", so the real operator codes must not be negative.
            return -1;
    }
}

// The field's base type alone decides how the contents are parsed. "Any Field" (null) and types
// other than money, number and date compare as text.
EContentsKind ContentsKindOf(XChFieldDef* field)
{
    if (field == nullptr) {
        return EContentsKind::kText;
    }
    switch (field->GetBaseType()) {
        case kBaseTypeMoney:
            return EContentsKind::kMoney;
        case kBaseTypeNumber:
            return EContentsKind::kAmount;
        case kBaseTypeDate:
            return EContentsKind::kDate;
        default:
            return EContentsKind::kText;
    }
}

// The contents as a value of the field's kind; contents that do not read as one give an empty
// value, which compares like any other.
XVariant ConvertContents(const QString& text, EContentsKind kind, XChFieldDef* field)
{
    switch (kind) {
        case EContentsKind::kMoney: {
            // The field's own money format steers the parser. Without a field, or when the field
            // yields no style, the mask is set to 0 in place of the full mask the style was made
            // with.
            CMoneyStyle style(CMoneyStyle::kAllFieldsMask);
            if (field == nullptr || !field->GetMoneyStyle(style)) {
                style.mask = 0;
            }
            CQVMoneyParser money;
            money.InitMoneyFormat(style);
            int64_t count = 0;
            if (IsParseSuccess(money.ParseToCurrency(text, count))) {
                return XVariant::InitAmount(count);
            }
            // Contents the money format rejects get a second chance as a plain number in the
            // default locale. The two results differ in type: the money parser gives an amount
            // from an integer count, this one a number from a double.
            CQVAmountParser plain;
            plain.InitFromLocale(QLocale());
            double number = 0;
            if (IsParseSuccess(plain.Parse(text, number))) {
                return XVariant::InitTypedDouble(number, kVarNumber);
            }
            return XVariant();
        }
        case EContentsKind::kAmount: {
            CAmountStyle style(CAmountStyle::kAllFieldsMask);
            if (field == nullptr || !field->GetAmountStyle(style)) {
                style.mask = 0;
            }
            CQVAmountParser parser;
            parser.InitNumberFormat(style);
            double number = 0;
            if (IsParseSuccess(parser.Parse(text, number))) {
                return XVariant::InitTypedDouble(number, kVarNumber);
            }
            return XVariant();
        }
        case EContentsKind::kDate: {
            // Dates written with full stops are read as written with slashes.
            QString written = text;
            written.replace(QLatin1Char('.'), QLatin1Char('/'));
            double days = 0;
            if (qvplatform::VarDateFromStr(written, QLocale(), true, days) ==
                qvplatform::kConversionOk) {
                return XVariant::InitTypedDouble(days, kVarDate);
            }
            return XVariant();
        }
        case EContentsKind::kText:
            break;
    }
    // Text is used as typed, without trimming, so an empty box compares with an empty string.
    return XVariant::InitString(text);
}

// The node of one row; null for a row that gives no condition.
XExprPtr ConditionOf(const CAdvFindExpression& row)
{
    XChFieldDef* field = row.Field.Get();
    XObj* fieldObject = field;
    const ECondition condition = row.Condition.Get();
    // The cases in this switch test the state of the field and ignore the row's contents. The
    // remaining conditions leave the switch and become a comparison of the field with a constant.
    switch (condition) {
        case kConditionEmpty:
            if (field == nullptr) {
                // Without a field "is empty" asks whether any field is empty.
                return XExprPtr(new expression::CExprBinaryNode(
                    new expression::CExprAnyFieldNode(),
                    new expression::CExprConstNode(XVariant::InitString(QString()), false),
                    expression::kOpEqual));
            }
            return XExprPtr(new expression::CExprIsHiddenNode(fieldObject, expression::kIsEmpty));
        case kConditionNotEmpty:
            return XExprPtr(
                new expression::CExprIsHiddenNode(fieldObject, expression::kIsNotEmpty));
        case kConditionHidden:
            return XExprPtr(new expression::CExprIsHiddenNode(fieldObject, expression::kIsHidden));
        case kConditionExcludedFromCalculation:
            return XExprPtr(new expression::CExprIsCalculateExcludedNode(fieldObject));
        case kConditionExcludedFromCounts:
            return XExprPtr(new expression::CExprIsCountExcludedNode(fieldObject));
        default:
            break;
    }
    const int32_t op = OperatorOf(condition);
    if (op < 0) {
        // A condition no list offers: the row is left out.
        return XExprPtr();
    }
    // Contents that cannot be read still produce a constant, so a row with a half-typed date stays
    // part of the search instead of dropping out of it.
    const XVariant constant = ConvertContents(row.Contents.Get(), ContentsKindOf(field), field);
    // The cast gives both arms of the conditional a common pointer type; the two node classes
    // would not convert to each other.
    expression::IExprNode* left =
        field != nullptr
            ? static_cast<expression::IExprNode*>(new expression::CExprValueNode(fieldObject))
            : new expression::CExprAnyFieldNode();
    return XExprPtr(
        new expression::CExprBinaryNode(left, new expression::CExprConstNode(constant, false), op));
}

}  // namespace

// Watches exactly the four row properties that Build and ConditionOf read. If they come to read
// another one, it needs a watcher here, or its changes will not reach the target.
CriteriaMaker::ExpressionWatcher::ExpressionWatcher(CAdvFindExpression& row, CriteriaMaker* maker)
    : m_condition(std::make_shared<Watcher<ECondition>>(&row.Condition, maker)),
      m_operation(std::make_shared<Watcher<EAdvOperation>>(&row.Operation, maker)),
      m_field(std::make_shared<Watcher<XChFieldDef*>>(&row.Field, maker)),
      m_contents(std::make_shared<Watcher<QString>>(&row.Contents, maker))
{
}

CriteriaMaker::CriteriaMaker(nsProp::CProperty<XPtr<CExpression>>* target,
                             FindInfoSettings* settings, nsProp::CProperty<int>* matchCase,
                             nsProp::CProperty<int>* wholeWord)
    : m_target(target), m_matchCase(matchCase), m_wholeWord(wholeWord), m_settings(settings)
{
    if (m_settings != nullptr) {
        // The index is not checked against m_rowWatchers, which has four slots, so kRowCount must
        // not exceed four. A missing row leaves its slot null.
        for (int i = 0; i < FindInfoSettings::kRowCount; ++i) {
            if (const std::shared_ptr<CAdvFindExpression>& row = m_settings->GetRow(i)) {
                m_rowWatchers[size_t(i)] = std::make_shared<ExpressionWatcher>(*row, this);
            }
        }
    }
    m_optionWatchers[0] = std::make_shared<MainSettingsWatcher>(matchCase, this);
    m_optionWatchers[1] = std::make_shared<MainSettingsWatcher>(wholeWord, this);
    // The watchers react only to later changes, so this first build gives the target its starting
    // value.
    Rebuild();
}

// The watchers hold a plain pointer to this maker and go first, so that none of them calls Rebuild
// on a maker being destroyed. The target keeps the last expression it was given.
CriteriaMaker::~CriteriaMaker()
{
    for (auto& watcher : m_optionWatchers) {
        watcher.reset();
    }
    for (auto& watcher : m_rowWatchers) {
        watcher.reset();
    }
}

XPtr<CExpression> CriteriaMaker::Build() const
{
    if (m_settings == nullptr || !m_settings->GetRow(0)) {
        return XPtr<CExpression>();
    }
    XExprPtr node = ConditionOf(*m_settings->GetRow(0));
    // Without a condition in the first row there is nothing to join the others to, so the result
    // is null even if lower rows are filled in.
    if (!node) {
        return XPtr<CExpression>();
    }
    // Strictly from the top down, whatever the operators: A or B and C is (A or B) and C.
    for (int i = 1; i < FindInfoSettings::kRowCount; ++i) {
        const std::shared_ptr<CAdvFindExpression>& row = m_settings->GetRow(i);
        if (!row) {
            break;
        }
        const EAdvOperation joining = row->Operation.Get();
        // A blank operator ends the search at this row. With A, a blank row and then "or C", the
        // result is A alone.
        if (joining == kOperationBlank) {
            break;
        }
        XExprPtr condition = ConditionOf(*row);
        // A row without a condition is skipped but does not end the list. The next row joins with
        // its own operator: A, an empty "and" row, then "or C" gives A or C.
        if (!condition) {
            continue;
        }
        // The tree built so far becomes the left operand. Any operation other than "and" that gets
        // this far joins as "or". The new node has to hold its operands itself, since the
        // assignment lets go of the old tree and the loop body of the condition.
        node = XExprPtr(new expression::CExprLogNode(node.Get(), condition.Get(),
                                                     joining == kOperationAnd ? 1 : 0));
    }
    return XPtr<CExpression>(new CExpression(node.Get(), nullptr));
}

// Makes a fresh expression each time instead of altering the one already handed to the target.
void CriteriaMaker::Rebuild()
{
    XPtr<CExpression> built = Build();
    if (built) {
        // Only the value 1 switches an option on; other values and a missing property count as
        // off. Both options are set before the target receives the expression, so its watchers see
        // it complete.
        built->SetMatchCase(m_matchCase != nullptr && m_matchCase->Get() == 1);
        built->SetWholeWord(m_wholeWord != nullptr && m_wholeWord->Get() == 1);
    }
    if (m_target != nullptr) {
        // A null result is stored as well; otherwise the target would keep searching by the
        // previous rows.
        m_target->Set(built);
    }
}

}  // namespace nsFind
