/*
 * Prunes a whole-object copy by the mark bit that CMarker leaves on source objects, so the marks
 * must stay in place while it runs.
 */
#include "storage/copy/CMarkedCopy.h"

#include "storage/copy/CMarker.h"

namespace ywx {

void CMarkedCopy::ExecuteIfMarked(CDataUnknown* source)
{
    if (source && CMarker::IsMarked(*source)) {
        Execute(source);
    }
}

bool CMarkedCopy::TakesChild(CDataUnknown* sourceChild)
{
    return sourceChild && CMarker::IsMarked(*sourceChild);
}

std::unique_ptr<CFullCopy> CMarkedCopy::MakeChildCopy(CDataUnknown* targetChild)
{
    return std::make_unique<CMarkedCopy>(targetChild);
}

}  // namespace ywx
