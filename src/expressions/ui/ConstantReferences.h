#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

class CExpression;
class XChConstant;
class XProject;

// What the walk over a project's expressions looks for, and the lines it found.
struct SConstantReferenceSearch {
    std::vector<XPtr<XChConstant>> constants;  // to be deleted
    QStringList lines;                         // one per expression that uses one, as found
};

// The walk's callback: adds a line when the expression uses a constant of the search, "name"
// will be deleted from the owner. -1 when the expression or the search is missing; else 0.
int32_t CollectConstantReference(CExpression* expression, int32_t kind, const QString& ownerName,
                                 void* search);

// Fills a "%s" template in one pass: each "%s" takes the next value as it stands, so a value
// that holds "%s" or "%1" itself is never filled again.
QString FillTemplate(const QString& pattern, const QStringList& values);

// Walks every expression of the project for uses of the constants; the walk's answer (0, or -1
// when it was cut short) and the lines found.
int32_t FindConstantReferences(XProject* project, SConstantReferenceSearch& search);

}  // namespace ywx
