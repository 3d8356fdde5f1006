#pragma once

#include <QPixmap>
#include <QPushButton>

namespace nmQVUI {

// A push button that shows only its picture, centred, pressed one pixel down and right.
class CXBitmapButton : public QPushButton {
public:
    explicit CXBitmapButton(QWidget* parent = nullptr);

    const QPixmap& GetPicture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

}  // namespace nmQVUI
