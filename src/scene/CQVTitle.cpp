#include "scene/CQVTitle.h"

#include <cmath>

#include "core/CDataUnknown.h"
#include "core/XProjectMode.h"
#include "core/XVariant.h"
#include "model/ModelSupport.h"
#include "scene/CQVChart.h"

namespace ywx {

namespace {

// An alternative rectangle closer to all zero than this is not set.
constexpr double kEmptyRectSum = 1e-6;

}  // namespace

CQVTitle::~CQVTitle() = default;

CQVElement* CQVTitle::GetPrevious() const
{
    if (m_chart == nullptr) {
        return nullptr;
    }
    const int index = GetIndex() - 1;
    return m_chart->GetTitleElement(index < 0 ? kLastIndex : index);
}

CQVElement* CQVTitle::GetNext() const
{
    if (m_chart == nullptr) {
        return nullptr;
    }
    const int index = GetIndex() + 1;
    return m_chart->GetTitleElement(index > kLastIndex ? 0 : index);
}

void CQVTitle::GetTextRect(CDRect& rect) const
{
    const double sum = std::fabs(m_altRect.left) + std::fabs(m_altRect.top) +
                       std::fabs(m_altRect.right) + std::fabs(m_altRect.bottom);
    rect = sum >= kEmptyRectSum ? m_altRect : m_rect;
}

void CQVTitle::Measure(CQVChart* /*chart*/, double& /*leftExtent*/, double& /*rightExtent*/,
                       bool /*simple*/, int /*pass*/)
{
    // Measuring page texts comes with their rich text; until then the element keeps the sizes
    // it was given.
}

bool GetValueTextInMode(XObj* object, int mode, QString& out)
{
    CDataUnknown* data = object != nullptr ? object->AsDataObject() : nullptr;
    if (data == nullptr) {
        return false;
    }
    auto* project = dynamic_cast<XProjectMode*>(ProjectOf(data));
    const int32_t previous = project != nullptr ? project->SetProjectMode(mode) : 0;
    XVariant value;
    data->GetValue(value);
    if (project != nullptr) {
        project->SetProjectMode(previous);
    }
    return value.ToCString(out);
}

}  // namespace ywx
