#pragma once

#include <QString>

namespace ywx {

class XChConstant;
class XChProject;

// A constant's name is valid when it is not empty, holds no "]" (which ends a name in expression
// text) and differs from the name of every other constant of the project; letter case counts.
bool IsValidConstantName(XChProject& project, const QString& name, XChConstant* self);

// The name of a new constant: "UnnamedConstant", else that name followed by the first number
// from 1 on that no constant has.
QString MakeNewConstantName(XChProject& project);

}  // namespace ywx
