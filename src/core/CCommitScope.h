#pragma once

#include "core/XPtr.h"

namespace ywx {

class CProject;

// n < 0 or n > 9.
constexpr bool IsOutOfRange0to9(int n)
{
    return n < 0 || n > 9;
}

// One undoable step of a project as a scope: the step opens here and is committed when the
// scope ends. A committed change with content and a hint from 0 to 9 then goes to the
// application's notification sinks. A null project makes an empty scope.
class CCommitScope {
public:
    explicit CCommitScope(CProject* project);
    ~CCommitScope();
    CCommitScope(const CCommitScope&) = delete;
    CCommitScope& operator=(const CCommitScope&) = delete;

private:
    XPtr<CProject> m_project;
};

}  // namespace ywx
