#pragma once

#include "ui/tabs/CQVTabPageContainer.h"

namespace nmQVUI::View {

// The reader's page container: both shared bars scroll the selected page.
class CReaderTabPageContainer : public CQVTabPageContainer {
public:
    explicit CReaderTabPageContainer(QWidget* parent = nullptr);
    ~CReaderTabPageContainer() override;

protected:
    Tab::CQVExtTabOneNoteWnd* CreateTabWnd() override;
    void OnBarScroll(Qt::Orientation orientation, int value) override;
};

}  // namespace nmQVUI::View
