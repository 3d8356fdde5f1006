#pragma once

#include <memory>

#include "ui/ribbon/CRibbonNode.h"

namespace nmQVUI {
class CQVCustomizeSite;
}

namespace nmQVUI::Ribbons {

// Builds one part of the ribbon's command tree.
class IFiller {
public:
    virtual ~IFiller() = default;
    // The part's root node, or null when it cannot be built.
    virtual std::unique_ptr<CRibbonNode> Fill(CQVCustomizeSite* site) = 0;
};

}  // namespace nmQVUI::Ribbons
