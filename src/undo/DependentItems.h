#pragma once

#include <cstdint>

namespace ywx {

class CDataUnknown;
class XChPosition;
class XProperty;

namespace Utils {

// Merges into a style property the formats of every rule of a rule set whose criteria the
// position matches. The rule machinery lives above the model and registers itself at start-up.
class XDependentItemsUpdater {
public:
    // Answers the field mask the rules merged into the property; 0 when none applied.
    virtual uint32_t UpdateDependentItems(XProperty& property, XChPosition* target,
                                          CDataUnknown* ruleSet, int32_t context) = 0;

protected:
    ~XDependentItemsUpdater() = default;
};

// The registered updater; null until one registers.
inline XDependentItemsUpdater*& DependentItemsUpdater()
{
    static XDependentItemsUpdater* updater = nullptr;
    return updater;
}

inline void RegisterDependentItemsUpdater(XDependentItemsUpdater* updater)
{
    DependentItemsUpdater() = updater;
}

// Without a registered updater no rule applies.
inline uint32_t UpdateDependentItems(XProperty& property, XChPosition* target,
                                     CDataUnknown* ruleSet, int32_t context)
{
    XDependentItemsUpdater* updater = DependentItemsUpdater();
    return updater ? updater->UpdateDependentItems(property, target, ruleSet, context) : 0;
}

}  // namespace Utils
}  // namespace ywx
