#pragma once

#include <QComboBox>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/toolbars/IToolbarSink.h"

namespace nmQVUI::ToolBar {

class CToolbarDataHolder;

// A combo box of a bar that keeps no data: it shows its holder's text, has the holder fill
// its list each time it opens and size it, lets the holder draw owner-drawn rows, and hands a
// choice or a typed text (Enter) to the holder with the sink.
class CHolderCombo : public QComboBox {
public:
    using HolderFinder = std::function<std::shared_ptr<CToolbarDataHolder>()>;

    CHolderCombo(std::shared_ptr<CToolbarDataHolder> holder, IToolbarSink* sink, bool editable,
                 QWidget* parent = nullptr);
    // A box that asks for the holder of its command each time it needs it: the holders may
    // come after the box.
    CHolderCombo(int commandId, HolderFinder finder, IToolbarSink* sink, bool editable,
                 QWidget* parent = nullptr);
    ~CHolderCombo() override;

    CToolbarDataHolder* GetHolder() const;
    int GetCommandId() const;
    // Shows the holder's text again.
    void Refresh();
    // The text the closed box shows.
    QString ShownText() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter in the text goes to the holder alone, not to the box's own search of its rows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnActivated(int row);
    void OnReturn();

    void SetUp(bool editable);

    int m_commandId;
    HolderFinder m_find;
    IToolbarSink* m_sink;
};

// The boxes of the bars by command id: a holder's redraw repaints every box of its command.
class CHolderComboSite : public IComboRedrawSite {
public:
    void AddCombo(CHolderCombo* combo);
    void RedrawCommandButtons(int commandId) override;
    std::vector<CHolderCombo*> CombosOf(int commandId) const;

private:
    std::multimap<int, QPointer<CHolderCombo>> m_combos;
};

}  // namespace nmQVUI::ToolBar
