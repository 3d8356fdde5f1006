#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/XDataUnknown.h"
#include "core/XPtr.h"

namespace ywx {

class CProject;
class XChFieldDef;

// Finds the field definitions of a project that nothing uses: no object refers to them (the
// object types that refer to field definitions register how they do), no value holds data for
// them, and no formula of a used field refers to them.
class CCollectFDAction final : public XDataAction {
public:
    using CFieldDefSet = std::unordered_set<XChFieldDef*>;
    // Adds the field definitions an object of one type uses.
    using ReferenceCollector = void (*)(CDataUnknown& object, CFieldDefSet& used);

    explicit CCollectFDAction(CProject& project);

    void Apply(CDataUnknown& object) override;
    // Deletes the unused field definitions in one command; answers the project's result, or 0
    // when there is nothing to delete.
    int32_t DeleteUnused();
    const std::vector<XPtr<XChFieldDef>>& Unused() const { return m_unused; }

    // Registers the collector of a type code; the start-up of the type's code calls it.
    static void RegisterReferences(int32_t typeCode, ReferenceCollector collector);
    // Field values count as uses when they hold data.
    static void RegisterBuiltInReferences();

private:
    XPtr<CDataUnknown> m_project;
    CFieldDefSet m_used;
    std::vector<XPtr<XChFieldDef>> m_unused;
};

}  // namespace ywx
