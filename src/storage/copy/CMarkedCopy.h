#pragma once

#include <memory>

#include "core/CFullCopy.h"

namespace ywx {

// A whole-object copy limited to the objects that a marking pass reached: unmarked children
// are neither made in the target nor walked, at every depth.
class CMarkedCopy : public CFullCopy {
public:
    explicit CMarkedCopy(CDataUnknown* target) : CFullCopy(target, 0) {}

    // Copies the source only when it is marked.
    void ExecuteIfMarked(CDataUnknown* source);

protected:
    bool TakesChild(CDataUnknown* sourceChild) override;
    std::unique_ptr<CFullCopy> MakeChildCopy(CDataUnknown* targetChild) override;
};

}  // namespace ywx
