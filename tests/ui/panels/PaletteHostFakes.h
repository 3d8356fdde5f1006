#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <set>
#include <vector>

#include "panels/common/CQVPalette.h"
#include "ui/panels/CPaletteManager.h"
#include "ui/panels/IPaletteDockSite.h"

namespace qvtest {

// A panel that records what the host tells it and handles the commands it is given.
class CFakePalette final : public QWidget, public ywx::CQVPalette {
public:
    CFakePalette(int id, ywx::IPaletteManager* owner, QWidget* parent)
        : QWidget(parent), CQVPalette(owner), m_id(id)
    {
        auto* layout = new QVBoxLayout(this);
        m_edit = new QTextEdit(this);
        layout->addWidget(m_edit);
    }
    ~CFakePalette() override { Release(); }

    int GetPaletteId() const override { return m_id; }
    QIcon GetIcon() const override { return {}; }
    void GetCaption(QString& out) const override { out = QStringLiteral("Panel %1").arg(m_id); }
    QWidget* GetWnd() override { return this; }
    bool IsSelfDeleting() const override { return true; }
    QSize GetMinSize() const override
    {
        return m_id == kSearch ? QSize(375, 400) : CQVPalette::GetMinSize();
    }
    void OnShowChanged(bool shown) override { shownCalls.push_back(shown); }
    void OnFrameActivate(bool active) override { activations.push_back(active); }
    bool OnPaletteCommand(int commandId) override
    {
        commands.push_back(commandId);
        return handled.count(commandId) != 0;
    }
    bool OnUpdatePaletteCommand(int commandId, ywx::SCommandState& state) override
    {
        ++updates;
        state.checked = true;
        return handled.count(commandId) != 0;
    }

    QTextEdit* Edit() const { return m_edit; }

    std::vector<bool> shownCalls;
    std::vector<bool> activations;
    std::vector<int> commands;
    std::set<int> handled;
    int updates = 0;

private:
    int m_id;
    QTextEdit* m_edit;
};

// A main frame with a central widget that makes fake panels; an id in refuse is not made.
class CHostTestFrame final : public QMainWindow, public nmQVUI::IPaletteDockSite {
public:
    CHostTestFrame()
    {
        setCentralWidget(new QTextEdit(this));
        resize(1000, 800);
        m_host.SetDockSite(this);
    }
    QMainWindow* GetDockFrame() override { return this; }
    ywx::CQVPalette* CreatePalette(int id, ywx::IPaletteManager* owner, QWidget* parent) override
    {
        if (refuse.count(id)) {
            return nullptr;
        }
        return new CFakePalette(id, owner, parent);
    }
    nmQVUI::CPaletteManager& Host() { return m_host; }
    CFakePalette* Panel(int id) { return dynamic_cast<CFakePalette*>(m_host.GetPalette(id)); }

    std::set<int> refuse;

private:
    nmQVUI::CPaletteManager m_host;
};

inline void EnsureHostTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-panel-host-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

}  // namespace qvtest
