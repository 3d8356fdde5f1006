/*
 * Runs the frame of the find window: creates it with its pages, sizes it, switches modes and takes
 * it down again. The settings are made once and outlive each window. AddPage has a processor make
 * each page, while OnInitDialog attaches observers to the shared Mode property, so choosing a tab
 * merely sets Mode and the rest follows from it. Closing drops the observers and pages first and
 * deletes the window later; the destructor does so at once.
 */
#include "find/FindBaseDlg.h"

#include <QDialog>
#include <QTabBar>

#include "find/FindFrameWindow.h"
#include "find/FindPageDlg.h"
#include "find/FindProcessors.h"
#include "ui/dialogs/DialogUnits.h"

namespace nsFind {

namespace {

// Heights of the window in dialog units: the Find and Replace pages, the Replace page with
// its options, and Advanced Find.
constexpr int kHeightFind = 125;
constexpr int kHeightOptions = 192;
constexpr int kHeightAdvanced = 183;

}  // namespace

// Members are initialised in the order the header declares them, so m_common has to stay declared
// ahead of m_replace and m_advanced, which are built from it.
CFindBaseDlg::CFindBaseDlg(IFindHolder* holder, QWidget* parent)
    : m_holder(holder),
      m_parent(parent),
      m_common(std::make_shared<CommonSettings>()),
      m_replace(std::make_shared<ReplaceSettings>(m_common)),
      m_advanced(std::make_shared<AdvancedSettings>(m_common))
{
}

CFindBaseDlg::~CFindBaseDlg()
{
    // A deferred deletion would come after the settings are gone, while pages still observe them.
    DestroyWindowNow();
    // Observers before the settings they observe.
    m_advanced.reset();
    m_replace.reset();
    m_common.reset();
}

QWidget* CFindBaseDlg::GetWindow() const
{
    return m_window.data();
}

// Null also stands for a mode whose processor made no page, as AddPage stores that empty pointer.
QDialog* CFindBaseDlg::GetPage(int mode) const
{
    const auto found = m_pages.find(mode);
    return found != m_pages.end() ? found->second.get() : nullptr;
}

void CFindBaseDlg::SetHeight(int height)
{
    m_height = height;
    if (m_window.isNull()) {
        return;
    }
    const int pixels = ywx::MapDialogRect(*m_window, QRect(0, 0, 0, height)).height();
    m_window->setFixedHeight(pixels);
}

QWidget* CFindBaseDlg::ParentForMode(int mode)
{
    switch (mode) {
        case kModeFind:
        case kModeReplace:
        case kModeAdvanced:
            return m_window.data();
        default:
            return nullptr;
    }
}

bool CFindBaseDlg::CreateWindowWithPages(
    const std::map<int, std::shared_ptr<IFindProcessor>>& pages)
{
    if (!m_window.isNull()) {
        // A window already open is kept as it is, and the pages passed in are ignored.
        return true;
    }
    m_window = new CFindFrameWindow(this, m_parent.data());
    OnInitDialog();
    for (const auto& [mode, processor] : pages) {
        AddPage(mode, processor.get());
    }
    return true;
}

void CFindBaseDlg::OnInitDialog()
{
    using namespace Utils;
    CFindFrameWindow* window = m_window.data();
    QWidget* tabs = window->GetTabBar();
    auto shower = std::make_shared<WindowShowerTrigger<EFindMode>>(kModeAdvanced, tabs,
                                                                   &m_common->Mode, true);
    auto replaceHeight = std::make_shared<HeightChangerTrigger<EFindMode>>(
        kModeReplace, kHeightFind, &m_common->Mode, this);
    // This pair follows the Replace options: showing them asks for 192 units, hiding them for 125.
    m_expandHeight = std::make_shared<HeightChangerTrigger<bool>>(true, kHeightOptions,
                                                                  &m_replace->OptionsShown, this);
    m_collapseHeight = std::make_shared<HeightChangerTrigger<bool>>(false, kHeightFind,
                                                                    &m_replace->OptionsShown, this);
    auto advancedHeight = std::make_shared<HeightChangerTrigger<EFindMode>>(
        kModeAdvanced, kHeightAdvanced, &m_common->Mode, this);
    auto findHeight = std::make_shared<HeightChangerTrigger<EFindMode>>(kModeFind, kHeightFind,
                                                                        &m_common->Mode, this);
    m_renamer = std::make_shared<WindowRenameByPropHandler>(&m_common->Caption, window);
    m_modeObservers.push_back(shower);
    m_modeObservers.push_back(advancedHeight);
    m_modeObservers.push_back(findHeight);
    m_modeObservers.push_back(replaceHeight);
}

void CFindBaseDlg::AddTab(int mode)
{
    if (m_window.isNull()) {
        return;
    }
    if (mode == kModeFind) {
        m_window->InsertTabQuietly(0, QStringLiteral("Find"), kModeFind);
    } else if (mode == kModeReplace) {
        m_window->InsertTabQuietly(1, QStringLiteral("Replace"), kModeReplace);
    }
    // Each added tab replaces the switcher, so the last one is made with all tabs in place.
    m_tabSwitcher = std::make_shared<Utils::TabSwitcherByModeHandler>(&m_common->Mode, m_window);
}

void CFindBaseDlg::AddPage(int mode, IFindProcessor* processor)
{
    QWidget* parent = ParentForMode(mode);
    if (parent == nullptr || processor == nullptr) {
        return;
    }
    // ParentForMode can be overridden, and m_window is used below without a test, so a parent may
    // be returned only while the window exists.
    std::shared_ptr<QDialog> page = processor->CreatePage(parent);
    m_pages[mode] = page;
    if (!page) {
        return;
    }
    QTabBar* tabs = m_window->GetTabBar();
    QPoint corner = tabs->pos();
    if (mode == kModeFind || mode == kModeReplace) {
        // The tab must exist before its height is read. A tab from 0 with height 24 has bottom 23,
        // so 1 is added to reach the first row below it; an empty bar would give -1 and no offset.
        AddTab(mode);
        // The page sits below the tab row.
        corner.ry() += tabs->tabRect(0).bottom() + 1;
    }
    page->move(corner);
    page->raise();
}

void CFindBaseDlg::OnTabSelected(int mode)
{
    m_common->Mode.Set(static_cast<EFindMode>(mode));
}

void CFindBaseDlg::OnOK()
{
    if (auto* page = dynamic_cast<CFindPageDlg*>(GetPage(m_common->Mode.Get()))) {
        page->OnOK();
    }
}

void CFindBaseDlg::OnCancel()
{
    if (auto* page = dynamic_cast<CFindPageDlg*>(GetPage(m_common->Mode.Get()))) {
        page->OnCancel();
    }
}

void CFindBaseDlg::ReleaseWindowObjects()
{
    // The observers of the window go with it; the pages' own go with the pages.
    m_renamer.reset();
    m_expandHeight.reset();
    m_collapseHeight.reset();
    m_tabSwitcher.reset();
    m_modeObservers.clear();
    m_pages.clear();
}

void CFindBaseDlg::DestroyWindow()
{
    ReleaseWindowObjects();
    if (m_window.isNull()) {
        return;
    }
    m_window->hide();
    // A page's button may be what closes the window: it is deleted once its signal is done.
    CFindFrameWindow* window = m_window.data();
    // Clearing it now lets a new window be created before the old one is deleted.
    m_window.clear();
    std::erase_if(m_closing, [](const QPointer<CFindFrameWindow>& w) { return w.isNull(); });
    // Kept so that DestroyWindowNow can delete the window itself if the event loop has not done so
    // yet.
    m_closing.emplace_back(window);
    window->deleteLater();
}

void CFindBaseDlg::DestroyWindowNow()
{
    ReleaseWindowObjects();
    if (!m_window.isNull()) {
        delete m_window.data();
    }
    for (const QPointer<CFindFrameWindow>& window : m_closing) {
        // Windows already deleted read as null here, and Qt drops the pending deleteLater of one
        // deleted directly.
        delete window.data();
    }
    m_closing.clear();
}

}  // namespace nsFind
