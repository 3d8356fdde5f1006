#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../view/ViewTestApp.h"
#include "app/ChartAppImpl.h"
#include "platform/settings/RegistryStore.h"
#include "ui/CQVRMainFrame.h"
#include "view/CQVView.h"

namespace {

using namespace ywx;

TEST(MainFrameViewTest, TheCentralWidgetIsTheOneChartView)
{
    qvtest::EnsureViewTestApp();
    QTemporaryDir dir;
    qvplatform::SetSettingsFilePath(dir.filePath("settings.ini"));
    XPtr<CChartAppImpl> app(new CChartAppImpl(QLocale::c(), dir.path()));
    CQVRMainFrame frame(app.Get());
    CQVView* view = frame.GetActiveChartView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame.centralWidget(), view);
    // Initially updated: a selection to fill and the empty view's scroll area.
    EXPECT_NE(view->GetSelection(), nullptr);
    EXPECT_EQ(view->GetChart(), nullptr);
    EXPECT_EQ(view->GetTotalSize(), QSize(CQVView::kEmptyScrollSize, CQVView::kEmptyScrollSize));
}

}  // namespace
