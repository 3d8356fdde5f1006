#pragma once

#include <QToolBar>
#include <vector>

class QComboBox;

namespace nmQVUI::ToolBar {

// A classic dockable toolbar: its buttons are commands of the toolbar command profile, and a
// button's tooltip may come from the frame's toolbar sink.
class CQVExtToolBar : public QToolBar {
public:
    static constexpr int kTopDockBarId = 59419;
    static constexpr int kLeftDockBarId = 59420;
    static constexpr int kRightDockBarId = 59421;
    static constexpr int kBottomDockBarId = 59422;

    CQVExtToolBar(const QString& caption, int controlId, QWidget* parent = nullptr);

    int GetControlId() const { return m_controlId; }
    // The object name a bar of the control id has.
    static QString NameOfBar(int controlId);
    // The dock area of a dock bar id; the top area for an unknown id.
    static Qt::ToolBarArea AreaOfDockBar(int dockBarId);

    // Shows the commands in order, 0 for a separator, as the profile describes them.
    void SetButtons(const int* ids, int count, const QString& profileName);
    // Makes the widgets again from the profile, after a command became a combo box.
    void RefreshButtons();
    const std::vector<int>& GetButtonIds() const { return m_buttonIds; }
    // The widget of a command; null when the bar does not show it.
    QWidget* FindButton(int commandId) const;
    QComboBox* FindCombo(int commandId) const;

    // The tooltip of the command: the frame's toolbar sink's text when it gives one, else the
    // profile's.
    QString ToolTipFor(int commandId) const;

    int m_dockBarId = kTopDockBarId;
    bool m_visibleByDefault = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunCommand(int commandId);

    int m_controlId;
    QString m_profileName;
    std::vector<int> m_buttonIds;
};

}  // namespace nmQVUI::ToolBar
