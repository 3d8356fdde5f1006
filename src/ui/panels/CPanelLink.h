#pragma once

#include <QPushButton>

namespace ywx {

// The link that panels show in place of empty content: blue text, underlined while the pointer
// is over it or it is pressed; a click is an ordinary button click for the panel to handle.
class CPanelLink : public QPushButton {
public:
    explicit CPanelLink(const QString& text = QString(), QWidget* parent = nullptr);

    void InitLook();
    // The rectangle the text needs on one line in the button's font.
    QRect GetTextExtent() const;
    // Sizes the button to its text and centres it in the rectangle.
    void CenterInRect(const QRect& rect);
    bool IsVisited() const { return m_visited; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hover = false;
    bool m_visited = false;
};

}  // namespace ywx
