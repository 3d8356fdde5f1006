#pragma once

#include <cstdint>

namespace ywx {

class CDataUnknown;
class XChPosition;
class XProperty;

namespace Utils {

// Merges into a style property the formats of every rule of a rule set whose criteria the
// position matches. The built-in merge walks the set's restriction items; a registered updater
// takes its place (tests register fixed rules this way).
class XDependentItemsUpdater {
public:
    // Answers the field mask the rules merged into the property; 0 when none applied.
    virtual uint32_t UpdateDependentItems(XProperty& property, XChPosition* target,
                                          CDataUnknown* ruleSet, int32_t context) = 0;

protected:
    ~XDependentItemsUpdater() = default;
};

// The registered updater; null while the built-in merge serves.
inline XDependentItemsUpdater*& DependentItemsUpdater()
{
    static XDependentItemsUpdater* updater = nullptr;
    return updater;
}

inline void RegisterDependentItemsUpdater(XDependentItemsUpdater* updater)
{
    DependentItemsUpdater() = updater;
}

// For every enabled rule of the set (its value an integer with bit 0 set) whose criteria the
// position matches, in rule order, the design list `context` (-1: the box itself) of the rule's
// box design gives its item of the property's kind, and the fields that item governs are merged
// into the property. The property keeps its other fields. Answers the fields merged, which are
// also cleared from the property's marked mask.
uint32_t UpdateDependentItems(XProperty& property, XChPosition* target, CDataUnknown* ruleSet,
                              int32_t context);

// The same merge into a property whose field mask is first emptied: answers exactly the fields
// the rules supplied.
uint32_t UpdateDependentItemsAccumulated(XProperty& property, XChPosition* target,
                                         CDataUnknown* ruleSet, int32_t context);

}  // namespace Utils
}  // namespace ywx
