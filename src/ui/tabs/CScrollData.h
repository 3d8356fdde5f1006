#pragma once

#include <QSize>

#include "ui/tabs/IGetScrollData.h"

namespace nmQVUI::View {

class CQVTabPageContainer;

namespace Scroll {

// The step sizes of a page container's shared bars: those of the selected page when it is a
// zooming scroll view, (0, 0) otherwise.
class CScrollData final : public IGetScrollData {
public:
    explicit CScrollData(CQVTabPageContainer* owner) : m_owner(owner) {}

    QSize GetLineSize() override;
    QSize GetPageSize() override;

private:
    CQVTabPageContainer* m_owner;  // not owned
};

}  // namespace Scroll
}  // namespace nmQVUI::View
