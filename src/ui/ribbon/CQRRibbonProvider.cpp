/*
 * Supplies the reader's ribbon parts and assembles them into a bar. BuildRibbonBar asks a provider
 * for four fillers, puts the node each non-null filler returns under a common root, hands that
 * root to the bar, which builds its widgets from it, and then dresses the file button.
 */
#include "ui/ribbon/CQRRibbonProvider.h"

#include <QToolButton>

#include "ui/ribbon/CRBRibbonFiller.h"
#include "ui/ribbon/CRibbonBar.h"
#include "ui/ribbon/IRibbonFrame.h"
#include "ui/ribbon/RibbonItems.h"

namespace nmQVUI::Ribbons {

std::shared_ptr<IFiller> CQRRibbonProvider::CreateRibbonFiller()
{
    return std::make_shared<CRBRibbonFiller>();
}

std::shared_ptr<IFiller> CQRRibbonProvider::CreateFileMenuFiller()
{
    return std::make_shared<CFileMenuBtnItem>();
}

std::shared_ptr<IFiller> CQRRibbonProvider::CreateRightButtonsFiller()
{
    return std::make_shared<CRbnRightBtnItem>();
}

std::shared_ptr<IFiller> CQRRibbonProvider::CreateQuickAccessFiller()
{
    return std::make_shared<CQuickAccessBtnItem>();
}

void CQRRibbonProvider::LoadFileButtonImage(QPixmap& picture, int scheme)
{
    picture = QPixmap();
    // Schemes up to 2 leave the picture null, so BuildRibbonBar keeps the button's text; scheme 3
    // gets picture 61217.
    if (scheme > kLastTextTabScheme) {
        picture = CRibbonBar::Picture(kFileButtonPicture);
    }
}

DataFilling::IRecentDocServer* CQRRibbonProvider::GetRecentDocServer()
{
    return m_frame != nullptr ? m_frame->GetRecentDocServer() : nullptr;
}

std::unique_ptr<CRibbonBar> BuildRibbonBar(IRibbonDataProvider& provider, int scheme,
                                           QWidget* parent)
{
    auto bar = std::make_unique<CRibbonBar>(provider.GetMainFrame(), parent);
    bar->setWindowTitle(provider.GetRibbonCaption());
    auto root = std::make_unique<CRibbonNode>(CRibbonNode::EKind::kRoot, 0);
    root->m_textFieldWidth = 100;
    root->m_dropDownWidth = -2;
    root->m_dropDownHeight = 250;
    for (const std::shared_ptr<IFiller>& filler :
         {provider.CreateFileMenuFiller(), provider.CreateRightButtonsFiller(),
          provider.CreateQuickAccessFiller(), provider.CreateRibbonFiller()}) {
        if (filler) {
            root->InsertNode(filler->Fill(bar.get()));
        }
    }
    // This call creates the file button, so its picture can be set only afterwards. A later
    // SetCommandTree makes a new button, which starts without the picture.
    bar->SetCommandTree(std::move(root));
    QPixmap picture;
    provider.LoadFileButtonImage(picture, scheme);
    if (!picture.isNull()) {
        bar->GetFileButton()->setIcon(QIcon(picture));
        bar->GetFileButton()->setIconSize(picture.size());
        bar->GetFileButton()->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    return bar;
}

}  // namespace nmQVUI::Ribbons
