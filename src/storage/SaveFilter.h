#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "storage/XSaveFilter.h"

namespace ywx {

class CCopyStorage;
class CProject;
class XSaveBytes;
class XSaveChoice;
class XSelection;

// Save options: what a choice asks a save to do on the way.
enum ESaveOption : uint32_t {
    kSaveOptionRemoveListed = 0x1,
    kSaveOptionStoreFormulas = 0x2,
    kSaveOptionDesignsAndUnused = 0x4,
    kSaveOptionRecache = 0x8,
    kSaveOptionDropDrawings7 = 0x10,
    kSaveOptionFullCopy = 0x100,
};

// Decides which project a save writes: the open project itself, or a copy holding the chosen
// chart, sub-chart or selection with the definitions they need. The open project is never
// changed by a save: whenever options ask for changes the copy takes them.
class CSaveFilter final : public CObj, public XSaveFilter {
public:
    CSaveFilter(XSaveChoice& choice, XSaveBytes& sink);

    bool GetObjectsOfType(int32_t typeCode, XPtr<XIterator>& out) override;
    XObj* GetProject() override;
    int Write(const void* data, int size) override;

    CProject* GetTargetProject() const { return m_target.Get(); }
    CProject* GetSourceProject() const { return m_source.Get(); }
    // Writes a copy from now on; false when none can be made (the filter then has nothing to
    // write). A writer of an older version brings its target down, which must never reach the
    // open project.
    bool SwitchToCopy();
    // Whether the project written stands in for the open project (a copy made only so that the
    // save leaves the open project as it is): the save then still counts as a save of it.
    // A copy's changes reach no listener; they are dropped after each step on it.
    void SettleCopy();
    bool WritesForSource() const { return m_target && (m_target == m_source || m_standIn); }

private:
    void CopyPart(XSaveChoice& choice, XSelection* selection, XObj* chart, uint32_t options);
    void AddDefinitions(XSaveChoice& choice, CCopyStorage& storage);
    void PruneFieldDefs(XSaveChoice& choice);
    void ApplyOptions(uint32_t options);
    void ApplyDesignsAndDropUnused();

    XSaveBytes* m_sink;
    XPtr<CProject> m_source;
    XPtr<CProject> m_target;
    bool m_flagWasClear = false;
    bool m_standIn = false;
};

// The project that owns an object (a project owns itself); null for none.
CProject* OwningProjectOf(XObj* object);

}  // namespace ywx
