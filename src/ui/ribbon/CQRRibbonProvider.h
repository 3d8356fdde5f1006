#pragma once

#include <QPixmap>
#include <QString>
#include <memory>

#include "ui/ribbon/IFiller.h"

namespace nmQVUI {
class IRibbonFrame;
namespace DataFilling {
class IRecentDocServer;
}
}  // namespace nmQVUI

namespace nmQVUI::Ribbons {

class CRibbonBar;

// Hands the ribbon assembly the four parts of the ribbon and the file button's picture.
class IRibbonDataProvider {
public:
    virtual ~IRibbonDataProvider() = default;
    virtual std::shared_ptr<IFiller> CreateRibbonFiller() = 0;
    virtual std::shared_ptr<IFiller> CreateFileMenuFiller() = 0;
    virtual std::shared_ptr<IFiller> CreateRightButtonsFiller() = 0;
    virtual std::shared_ptr<IFiller> CreateQuickAccessFiller() = 0;
    // Themes that draw the file button as a text tab leave the picture empty.
    virtual void LoadFileButtonImage(QPixmap& picture, int scheme) = 0;
    virtual IRibbonFrame* GetMainFrame() = 0;
    virtual QString GetRibbonCaption() = 0;
    virtual DataFilling::IRecentDocServer* GetRecentDocServer() = 0;
};

// The reader's provider.
class CQRRibbonProvider : public IRibbonDataProvider {
public:
    // Colour schemes up to this one draw the file button as a text tab.
    static constexpr int kLastTextTabScheme = 2;
    static constexpr int kFileButtonPicture = 61217;

    explicit CQRRibbonProvider(IRibbonFrame* frame) : m_frame(frame) {}

    std::shared_ptr<IFiller> CreateRibbonFiller() override;
    std::shared_ptr<IFiller> CreateFileMenuFiller() override;
    std::shared_ptr<IFiller> CreateRightButtonsFiller() override;
    std::shared_ptr<IFiller> CreateQuickAccessFiller() override;
    void LoadFileButtonImage(QPixmap& picture, int scheme) override;
    IRibbonFrame* GetMainFrame() override { return m_frame; }
    QString GetRibbonCaption() override { return {}; }
    DataFilling::IRecentDocServer* GetRecentDocServer() override;

private:
    IRibbonFrame* m_frame;
};

// Builds the ribbon bar of the provider's frame: the file menu, the right-hand buttons, the
// quick access buttons and the tab pages under one root, then the file button's picture.
std::unique_ptr<CRibbonBar> BuildRibbonBar(IRibbonDataProvider& provider, int scheme,
                                           QWidget* parent);

}  // namespace nmQVUI::Ribbons
