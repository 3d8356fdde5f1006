#pragma once

#include <QPointer>
#include <QString>
#include <vector>

#include "ui/toolbars/IToolFiller.h"

class QEvent;

namespace ywx {
class CMainFrameBase;
}

namespace nmQVUI::ToolBar {

class CQVExtMenuBar;
class CQVExtToolBar;

// A main frame's manager of classic toolbars: makes the bars a tool filler describes, docks
// them in the filler's order, restores their saved places and destroys them again.
class IToolBar {
public:
    virtual ~IToolBar() = default;
    virtual bool DestroyBars() = 0;
    virtual bool LoadBarState(const QString& company, const QString& product,
                              const QString& profile) = 0;
    virtual bool SaveBarState(const QString& company, const QString& product,
                              const QString& profile) = 0;
    virtual bool TranslateBarMessage(QEvent* message) = 0;
    virtual void Build(DataFilling::IToolFiller* filler) = 0;
    virtual void UpdateBars(DataFilling::IToolFiller* filler) = 0;
};

class CStandardTool : public IToolBar {
public:
    explicit CStandardTool(ywx::CMainFrameBase* frame);
    ~CStandardTool() override;
    CStandardTool(const CStandardTool&) = delete;
    CStandardTool& operator=(const CStandardTool&) = delete;

    // Destroys the bars and the menu bar's window; false, and nothing changed, without a frame
    // or without a menu bar window.
    bool DestroyBars() override;
    // The frame's saved bar layout, from its profile in the settings file; false without a
    // frame or a layout.
    bool LoadBarState(const QString& company, const QString& product,
                      const QString& profile) override;
    // The frame saves its layout itself when it closes.
    bool SaveBarState(const QString& /*company*/, const QString& /*product*/,
                      const QString& /*profile*/) override
    {
        return false;
    }
    bool TranslateBarMessage(QEvent* message) override;
    void Build(DataFilling::IToolFiller* filler) override;
    void UpdateBars(DataFilling::IToolFiller* filler) override;

    ywx::CMainFrameBase* GetFrame() const { return m_frame; }
    CQVExtMenuBar* GetMenuBar() const { return m_menuBar; }
    const std::vector<QPointer<CQVExtToolBar>>& GetBars() const { return m_bars; }

private:
    void CreateToolbar(DataFilling::IItem& item);
    void DockToolbar(CQVExtToolBar* bar, DataFilling::IToolFiller& filler);
    void DeleteBars();

    QPointer<ywx::CMainFrameBase> m_frame;
    QPointer<CQVExtMenuBar> m_menuBar;
    std::vector<QPointer<CQVExtToolBar>> m_bars;
};

}  // namespace nmQVUI::ToolBar
