#pragma once

#include "ui/tabs/CQVTabPageContainer.h"

namespace ywx {
class XChart;
}

namespace nmQVUI::View {

// The reader's page container: both shared bars scroll the selected page.
class CReaderTabPageContainer : public CQVTabPageContainer {
public:
    explicit CReaderTabPageContainer(QWidget* parent = nullptr);
    ~CReaderTabPageContainer() override;

    // The first page whose reader view shows the chart; -1 when none or for null.
    int FindReaderChartPage(ywx::XChart* chart) const;

protected:
    Tab::CQVExtTabOneNoteWnd* CreateTabWnd() override;
    void OnBarScroll(Qt::Orientation orientation, int value) override;
};

}  // namespace nmQVUI::View
