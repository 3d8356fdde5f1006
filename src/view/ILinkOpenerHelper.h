#pragma once

#include <QString>

#include "core/XObj.h"

namespace ywx {

// Handed to the link opener with a link: resolves the links that only the program itself
// understands. The opener's worker may keep it and call it from its own thread.
class ILinkOpenerHelper : public virtual XObj {
public:
    // Opens the link text of the kind; the second argument is not used. False when the kind
    // is not the helper's or the link could not be opened.
    virtual bool OpenLink(const QString& text, XObj* unused, int kind) = 0;
    // The worker could not open a link; answers 0.
    virtual int OnOpenFailed() = 0;
};

}  // namespace ywx
