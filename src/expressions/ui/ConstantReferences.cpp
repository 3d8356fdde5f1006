/*
 * Reports which expressions of a project use constants that are about to be deleted. The project
 * walk is given a callback and the search record as an untyped pointer; the callback compares the
 * constants an expression references with those of the search and appends one line to the record
 * when some match. The wording comes from string table templates, with the owner text chosen by
 * the kind of expression.
 */
#include "expressions/ui/ConstantReferences.h"

#include <algorithm>

#include "definitions/XChConstant.h"
#include "expressions/CExpression.h"
#include "util/ProjectExpressionWalk.h"
#include "util/StringTable.h"
#include "util/XIterT.h"

namespace ywx {

namespace {

enum EReferenceString : int {
    kStrConstantDeletedFrom = 12135,
    kStrItemGroup = 12128,
    kStrItemReport = 12133,
    kStrItemFormatGroup = 12127,
    kStrItemChartRule = 12264,
    kStrItemSubCharting = 12265,
    kStrItemFormulaField = 13105,
};

QString ItemText(int32_t kind, const QString& ownerName)
{
    switch (kind) {
        case kExprOfGroup:
            return FillTemplate(LoadResString(kStrItemGroup), {ownerName});
        case kExprOfReport:
            return FillTemplate(LoadResString(kStrItemReport), {ownerName});
        case kExprOfChartRestriction:
            return FillTemplate(LoadResString(kStrItemFormatGroup), {ownerName});
        case kExprOfHierarchyRestriction:
            return FillTemplate(LoadResString(kStrItemChartRule), {ownerName});
        case kExprOfChartSplit:
            return LoadResString(kStrItemSubCharting);
        case kExprOfFormulaField:
            return FillTemplate(LoadResString(kStrItemFormulaField), {ownerName});
        // An unlisted kind gives an empty owner text; the caller still adds its line, with just
        // the constants named.
        default:
            return QString();
    }
}

QString Quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace

QString FillTemplate(const QString& pattern, const QStringList& values)
{
    static const QString kPlace = QStringLiteral("%s");
    QString out;
    out.reserve(pattern.size());
    qsizetype from = 0;
    qsizetype next = 0;
    for (qsizetype at = pattern.indexOf(kPlace); at >= 0; at = pattern.indexOf(kPlace, from)) {
        out += QStringView(pattern).mid(from, at - from);
        // A place with no value left is dropped from the result: "a %s b %s" with the single value
        // "x" gives "a x b ". Surplus values are ignored.
        if (next < values.size()) {
            out += values.at(next++);
        }
        from = at + kPlace.size();
    }
    out += QStringView(pattern).mid(from);
    return out;
}

int32_t CollectConstantReference(CExpression* expression, int32_t kind, const QString& ownerName,
                                 void* search)
{
    auto* context = static_cast<SConstantReferenceSearch*>(search);
    // The owner's name always comes by reference (a chart's conditional sub-charting gives an
    // empty one), so only the expression or the search can be missing.
    if (expression == nullptr || context == nullptr) {
        return kWalkAbort;
    }
    XPtr<XIterator> used;
    expression->GetReferencedConstants(used);
    std::vector<XPtr<XChConstant>> usedConstants;
    XIterT<XChConstant> walk(used);
    while (walk.Next()) {
        // Null entries are left out, so a null in the search's list matches nothing and GetName
        // below is not reached through it.
        if (walk.Current()) {
            usedConstants.push_back(walk.Current());
        }
    }
    QString names;
    // Going through the search's list on the outside names the constants in that list's order, and
    // names each entry once even if the expression references it several times.
    for (const XPtr<XChConstant>& constant : context->constants) {
        const bool isUsed = std::any_of(usedConstants.begin(), usedConstants.end(),
                                        [&](const XPtr<XChConstant>& c) { return c == constant; });
        if (!isUsed) {
            continue;
        }
        QString name;
        constant->GetName(name);
        if (!names.isEmpty()) {
            names += QStringLiteral(", ");
        }
        names += Quoted(name);
    }
    if (!names.isEmpty()) {
        context->lines.append(FillTemplate(LoadResString(kStrConstantDeletedFrom),
                                           {names, ItemText(kind, ownerName)}));
    }
    // A match does not end the walk, so that the lines cover the later expressions too.
    return kWalkGoOn;
}

int32_t FindConstantReferences(XProject* project, SConstantReferenceSearch& search)
{
    return ForEachProjectExpression(project, &CollectConstantReference, &search);
}

}  // namespace ywx
