#pragma once

#include <QObject>

#include "boxes/IBoxRepaintView.h"

namespace ywx {

class CQVView;

// What the scene elements repaint through while an in-place editor changes their extent: chart
// rectangles become device rectangles of the view and are repainted there.
class CEditorRepaintTarget final : public QObject, public IBoxRepaintView {
public:
    explicit CEditorRepaintTarget(CQVView* view) : m_view(view) {}
    void InvalidateChartRect(const CDRect& chartRect) override;

private:
    CQVView* m_view;
};

}  // namespace ywx
