#include "ui/toolbars/CStandardTool.h"

#include <QKeyEvent>

#include "ui/CMainFrameBase.h"
#include "ui/toolbars/CQVExtMenuBar.h"
#include "ui/toolbars/CQVExtToolBar.h"

namespace nmQVUI::ToolBar {

CStandardTool::CStandardTool(ywx::CMainFrameBase* frame)
    : m_frame(frame), m_menuBar(new CQVExtMenuBar())
{
}

CStandardTool::~CStandardTool()
{
    DeleteBars();
    m_frame = nullptr;
    // A menu bar whose window went with the frame is gone already.
    delete m_menuBar.data();
}

void CStandardTool::DeleteBars()
{
    for (const QPointer<CQVExtToolBar>& bar : m_bars) {
        if (bar) {
            if (m_frame) {
                m_frame->removeToolBar(bar);
            }
            delete bar.data();
        }
    }
    m_bars.clear();
}

bool CStandardTool::DestroyBars()
{
    if (!m_frame || !m_menuBar || !m_menuBar->IsCreated()) {
        return false;
    }
    for (const QPointer<CQVExtToolBar>& bar : m_bars) {
        if (bar) {
            bar->hide();
        }
    }
    m_menuBar->DestroyWindow();
    DeleteBars();
    m_frame = nullptr;
    return true;
}

bool CStandardTool::LoadBarState(const QString& /*company*/, const QString& /*product*/,
                                 const QString& /*profile*/)
{
    // The frame keeps its bar layout under the program's command profile.
    return m_frame && m_frame->LoadFrameState();
}

bool CStandardTool::TranslateBarMessage(QEvent* message)
{
    if (!message || !m_menuBar || !m_menuBar->IsCreated() || message->type() != QEvent::KeyPress) {
        return false;
    }
    return m_menuBar->TranslateKey(*static_cast<QKeyEvent*>(message));
}

void CStandardTool::Build(DataFilling::IToolFiller* filler)
{
    if (!filler || !m_frame) {
        return;
    }
    filler->RegisterCommands();
    DataFilling::ItemList items;
    filler->FillItems(items);
    for (const auto& item : items) {
        if (item) {
            CreateToolbar(*item);
        }
    }
    // A main window docks bars on every side; there is no set-up that can fail.
    filler->OnDockingEnabled(m_frame, true);
    for (const QPointer<CQVExtToolBar>& bar : m_bars) {
        if (bar) {
            DockToolbar(bar, *filler);
        }
    }
}

void CStandardTool::CreateToolbar(DataFilling::IItem& item)
{
    auto* bar = new CQVExtToolBar(item.GetCaption(), item.GetBarId(), m_frame);
    item.InitBar(bar);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    m_bars.emplace_back(bar);
}

void CStandardTool::DockToolbar(CQVExtToolBar* bar, DataFilling::IToolFiller& filler)
{
    const int afterId = filler.GetDockAfterBarId(bar->GetControlId());
    CQVExtToolBar* predecessor = nullptr;
    for (const QPointer<CQVExtToolBar>& listed : m_bars) {
        if (listed && listed->GetControlId() == afterId) {
            predecessor = listed;
            break;
        }
    }
    const Qt::ToolBarArea area = CQVExtToolBar::AreaOfDockBar(bar->m_dockBarId);
    if (predecessor && predecessor != bar) {
        // Bars dock in list order, so the predecessor ends the last row: appending puts the
        // bar beside it.
        m_frame->addToolBar(area, bar);
    } else {
        // The default place: a row of its own after the bars already there.
        // Bars dock in list order: those listed before this one are docked already.
        bool areaHasBars = false;
        for (const QPointer<CQVExtToolBar>& listed : m_bars) {
            if (listed == bar) {
                break;
            }
            if (listed && CQVExtToolBar::AreaOfDockBar(listed->m_dockBarId) == area) {
                areaHasBars = true;
            }
        }
        if (areaHasBars) {
            m_frame->addToolBarBreak(area);
        }
        m_frame->addToolBar(area, bar);
    }
    if (!bar->m_visibleByDefault) {
        bar->hide();
    }
}

void CStandardTool::UpdateBars(DataFilling::IToolFiller* filler)
{
    if (!filler || !m_frame) {
        return;
    }
    DataFilling::ItemList items;
    filler->FillItems(items);
    for (const auto& item : items) {
        if (!item) {
            continue;
        }
        auto* bar = m_frame->findChild<CQVExtToolBar*>(CQVExtToolBar::NameOfBar(item->GetBarId()),
                                                       Qt::FindDirectChildrenOnly);
        if (bar) {
            item->UpdateBar(bar);
        }
    }
}

}  // namespace nmQVUI::ToolBar
