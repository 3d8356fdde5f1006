#pragma once

#include <QWidget>
#include <functional>
#include <utility>

class QToolButton;

namespace ywx {

// The up-down buttons beside a numeric edit. They keep no value: each click hands the owner a
// delta, -1 for the up arrow and 1 for the down arrow, as the owner decides what a step means.
class CSpinButton : public QWidget {
public:
    static constexpr int kUpDelta = -1;
    static constexpr int kDownDelta = 1;

    explicit CSpinButton(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

    // Called with the delta of each click.
    void SetDeltaHandler(std::function<void(int)> handler) { m_handler = std::move(handler); }
    void Spin(int delta)
    {
        if (m_handler) {
            m_handler(delta);
        }
    }

private:
    std::function<void(int)> m_handler;
    QToolButton* m_up;
    QToolButton* m_down;
};

}  // namespace ywx
