#include "find/FindBaseDlg.h"

namespace nsFind {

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
    DestroyWindow();
    // Observers before the settings they observe.
    m_advanced.reset();
    m_replace.reset();
    m_common.reset();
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
    const std::map<int, std::shared_ptr<IFindProcessor>>& /*pages*/)
{
    // The find window and its pages are not part of the program yet: no window is made.
    return false;
}

void CFindBaseDlg::DestroyWindow()
{
    if (!m_window.isNull()) {
        m_window->hide();
        delete m_window.data();
    }
}

}  // namespace nsFind
