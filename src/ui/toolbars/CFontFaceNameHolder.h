#pragma once

#include <QStringList>

#include "ui/toolbars/CToolbarDataHolder.h"

namespace nmQVUI::ToolBar {

// A font-face box: the installed faces, each row drawn in its own face.
class CFontFaceNameHolder : public CToolbarDataHolder {
public:
    // Room at a row's left for the face icon.
    static constexpr int kIconRoom = 18;
    static constexpr int kMinRowHeight = 20;

    CFontFaceNameHolder(IComboRedrawSite* site, int commandId);

    void FillList(QComboBox& listBox) override;
    QString GetText() const override { return m_faceName; }
    // (face name).
    void Update(const QVariantList& values) override;
    void UpdateFace(const QString& faceName);
    bool ApplyListChoice(IToolbarSink* sink, const QComboBox& listBox) override;
    bool MeasureListItem(const QWidget& button, const QComboBox& listBox, int index,
                         QSize& size) override;
    bool DrawListItem(const QWidget& button, const QComboBox& listBox, QPainter& painter,
                      const QStyleOptionViewItem& option, const QModelIndex& index) override;
    bool AdjustListStyles(uint32_t& styles) override;

private:
    QFont RowFont(const QWidget& button, const QString& face) const;

    QStringList m_catalogue;
    QString m_faceName;
};

}  // namespace nmQVUI::ToolBar
