#pragma once

#include <cstdint>
#include <map>

#include "core/CProject.h"
#include "core/XPtr.h"
#include "model/XChPosition.h"
#include "storage/templates/TemplateWalks.h"
#include "styles/CChartStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

class XIFHolder;

// Builds a branch template from a box of an open chart: walks the branch the box belongs to,
// gives each level to the first suitable box met and keeps that box's line, line shadow, branch
// and spacing styles as the template's easy designs of that level, keeps five values of the
// chart's style as an option, and renders a preview.
class CBranchTemplateBuilder {
public:
    // Makes the template project for the application: a new project without default content,
    // marked as a branch template.
    explicit CBranchTemplateBuilder(XIFHolder* application);

    // 0, or -3 without out, box or template project (out is then cleared).
    int32_t Build(XPtr<CProject>* out, XChPosition* box);
    // Walks the box and every box below it.
    void Walk(XChPosition* box);
    // Keeps the box's styles as those of the level, unless the level is written already or
    // lies outside -1 to 15. The branch's top also gives levels 0 and 1 values that the first
    // real boxes of those levels replace.
    void WriteLevel(XChPosition* box, int32_t level);

    CProject* GetTargetProject() const { return m_target.Get(); }

private:
    void VisitBox(XChPosition* box);

    XPtr<CProject> m_target;
    XPtr<XChPosition> m_walkRoot;
    int32_t m_baseLevel = 1;
    std::map<int32_t, int32_t> m_writtenLevels;
    XPropAuto<CPropT<CChartStyle, kPropChartStyle>> m_chartStyle{0};
    CBoxLevels m_levels;
};

}  // namespace ywx
