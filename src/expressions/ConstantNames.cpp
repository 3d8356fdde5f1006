/*
 * Checks and invents names for a project's constants: both functions first gather the names in use
 * into a set, and the check leaves out the constant being named so that it may keep its own name.
 */
#include "expressions/ConstantNames.h"

#include <QSet>

#include "core/XChProject.h"
#include "core/XIterator.h"
#include "definitions/XChConstant.h"

namespace ywx {

namespace {

const QLatin1String kNewConstantName("UnnamedConstant");
const QChar kNameEnd(u']');

// The names of the project's constants, leaving one out.
QSet<QString> ConstantNames(XChProject& project, XChConstant* except)
{
    QSet<QString> names;
    XPtr<XIterator> constants;
    project.GetConstants(constants);
    XPtr<XObj> next;
    while (constants && constants->Next(next)) {
        auto* constant = dynamic_cast<XChConstant*>(next.Get());
        if (constant && constant != except) {
            QString name;
            constant->GetName(name);
            names.insert(name);
        }
        // The pointer is emptied before the next call because the iterator stores into an empty
        // pointer.
        next.ResetObjectPtr();
    }
    return names;
}

}  // namespace

bool IsValidConstantName(XChProject& project, const QString& name, XChConstant* self)
{
    if (name.isEmpty() || name.contains(kNameEnd)) {
        return false;
    }
    return !ConstantNames(project, self).contains(name);
}

QString MakeNewConstantName(XChProject& project)
{
    const QSet<QString> names = ConstantNames(project, nullptr);
    QString candidate = kNewConstantName;
    // With UnnamedConstant and UnnamedConstant1 taken, the result is UnnamedConstant2.
    for (qsizetype number = 1; names.contains(candidate); ++number) {
        candidate = kNewConstantName + QString::number(number);
    }
    return candidate;
}

}  // namespace ywx
