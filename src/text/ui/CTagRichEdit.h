#pragma once

#include <QString>
#include <QStringView>

#include "text/ui/FieldTags.h"

class QMimeData;

namespace ywx {

// A rich edit for dialogs that edits a formatted text with field tags: the dialog fills it with
// RTF, turns the codes into tags, lets the user insert tags and change date formats, and reads
// the RTF back after turning the tags into codes. Its clipboard keys are its own, and pasting
// always brings plain text.
class CTagRichEdit final : public CFieldTagControl {
public:
    explicit CTagRichEdit(QWidget* parent = nullptr);
    ~CTagRichEdit() override;

    // Takes the place of a control of a dialog; false without one.
    bool SubclassDlgItem(QWidget* control);

    void StreamOutRtf(QString& out) const;
    void StreamInRtf(QStringView rtf);
    // Paragraph marks as CR LF.
    void StreamOutText(QString& out) const;
    // RTF or plain text.
    void SetTextEx(QStringView text);

    // The clipboard's text, plain, in the current format, undoably.
    void Paste();
    // Cuts the selection, widened to whole tags.
    void Cut();

protected:
    bool InsertsSpaceAfterTag() const override { return true; }
    bool ChecksFormattableBeforeEdit() const override { return false; }

    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace ywx
