#pragma once

#include <QRect>

#include "ui/dialogs/CQVDialog.h"

namespace ywx {

// The small dialog that explains the drags of the Search panel's person cards, placed beside
// the link that opened it.
class CDragInfo : public CQVDialog {
public:
    static constexpr int kHelpContext = 330;

    // link: the screen rectangle of the drag-and-drop link.
    CDragInfo(const QRect& link, QWidget* parent = nullptr);

    int GetHelpContextId() const override { return kHelpContext; }
    const QRect& GetLinkRect() const { return m_link; }

protected:
    void OnInitDialog() override;

private:
    QRect m_link;
};

}  // namespace ywx
