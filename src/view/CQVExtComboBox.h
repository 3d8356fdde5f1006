#pragma once

#include <QComboBox>
#include <QFont>

#include "styles/CTextStyle.h"

namespace ywx {

class CQVComboEditor;
class CQVField;

// The drop-down list of a choice field's editor: entries drawn in the field's text format, and
// the navigation keys offered to the editor before the list handles them.
class CQVExtComboBox final : public QComboBox {
public:
    // The list's room below the field, in pixels.
    static constexpr int kListHeightPixels = 200;
    // The control id the list is made with.
    static constexpr int kControlId = 0xFFF;

    CQVExtComboBox(CQVComboEditor* editor, CQVField* field, const CTextStyle& format,
                   double scale);

    const QFont& ListFont() const { return m_font; }
    CQVField* GetField() const { return m_field; }
    const CTextStyle& ListFormat() const { return m_format; }
    // Horizontal alignment of the entries by the format's alignment byte.
    Qt::Alignment EntryAlignment() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Offers a key to the editor; true when the editor handled it.
    bool OfferKey(int key, bool backtab);

    CQVComboEditor* m_editor;  // not owned
    CQVField* m_field;         // not owned
    CTextStyle m_format;
    QFont m_font;
};

}  // namespace ywx
