#pragma once

#include <QMenuBar>
#include <QSize>

class QKeyEvent;

namespace nmQVUI::ToolBar {

// The menu bar a toolbar manager keeps. Its window exists only once Create made it.
class CQVExtMenuBar : public QMenuBar {
public:
    static constexpr int kButtonSide = 22;
    static constexpr int kMinButtonLength = 19;

    CQVExtMenuBar() = default;

    // Makes the bar's window as a child of the frame.
    void Create(QWidget* frame);
    void DestroyWindow();
    bool IsCreated() const { return m_created; }

    // The size of a document-window button (minimise, restore, close) at the end of the bar,
    // from the style's size of one caption button.
    static QSize DocumentButtonSize(QSize captionButton, bool vertical);

    // True when the key opens one of the bar's menus by its mnemonic; the menu is then shown.
    bool TranslateKey(const QKeyEvent& event);

private:
    bool m_created = false;
};

}  // namespace nmQVUI::ToolBar
