#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringView>
#include <cstdint>

#include "platform/text/RichEditFormats.h"
#include "styles/Win32Values.h"
#include "text/ui/FieldTags.h"

class QMimeData;

namespace ywx {

class CQVEditValidator;
class CTextStyle;
class IXRichEditOwner;

// The rich edit that an in-place editor lays over a title, free text, comment, legend item or
// field while its text is edited. The editor decides what keys and commands mean; the control
// filters keys through the editor's validator, reports format, size and emptiness changes,
// keeps the caret visible in the view and shows field codes as tags when the editor supports
// them. Nothing is embedded or dropped into it, and only plain text is accepted as data.
class CXRichEdit : public CFieldTagControl {
public:
    // Clipboard formats the control is asked about: 0 for any, else plain text.
    static constexpr uint32_t kClipAnyFormat = 0;
    static constexpr uint32_t kClipText = 1;  // CF_TEXT
    // The event mask during undo and redo: no selection reports.
    static constexpr uint32_t kUndoEventMask = ENM_CHANGE | ENM_REQUESTRESIZE | ENM_PROTECTED;
    // The parameters of the deferred private call.
    enum EPrivateCall : int {
        kCallEnsureCaretVisible = 0,
        kCallShow = 1,
        kCallUnfreeze = 2,
    };
    static constexpr int kCaretMargin = 5;
    static constexpr uint8_t kSymbolCharset = 2;

    CXRichEdit(IXRichEditOwner* editor, bool multiLine, QWidget* parent = nullptr);
    ~CXRichEdit() override;

    // Places the control in the view; attaches its document.
    bool CreateEditWindow(uint32_t exStyle, uint32_t style, const QRect& rect, QWidget* parent,
                          int id);
    void ResetState();
    void AttachValidator(CQVEditValidator* validator);
    CQVEditValidator* GetValidator() const { return m_validator; }

    // Every change of the event mask suppresses size requests while it is made.
    uint32_t SetEventMaskGuarded(uint32_t mask);
    uint32_t SetEventMask(uint32_t mask) override { return SetEventMaskGuarded(mask); }
    void EnsureCaretVisible();

    // Set by the editor.
    void SetStyleWrapsWords(bool on) { m_styleWrapsWords = on; }
    bool StyleWrapsWords() const { return m_styleWrapsWords; }
    void SetNavKeyMask(uint32_t mask) { m_navKeyMask = mask; }
    uint32_t GetNavKeyMask() const { return m_navKeyMask; }
    void SetVerticalAlignment(uint32_t bits) { m_verticalAlignment = bits; }
    uint32_t GetVerticalAlignment() const { return m_verticalAlignment; }
    void SetSuppressResize(bool on) { m_suppressResize = on; }
    bool IsResizeSuppressed() const { return m_suppressResize; }
    void SetSyntheticClick(bool on) { m_syntheticClick = on; }
    bool IsMultiLine() const { return m_multiLine; }

    // ---- Field tags, with the sub-chart that the edited element's chart shows as context ----
    using CFieldTagControl::CodesToTags;
    using CFieldTagControl::EditTagFormat;
    using CFieldTagControl::InsertTag;
    using CFieldTagControl::ReplaceTagFormat;
    bool CodesToTags() { return CodesToTags(FieldContext()); }
    void InsertTag(int32_t type) { InsertTag(type, FieldContext()); }
    void EditTagFormat(XDateFormatChooser* chooser) { EditTagFormat(FieldContext(), chooser); }
    void ReplaceTagFormat(uint16_t word) { ReplaceTagFormat(word, FieldContext()); }

    // ---- Text in and out ----
    // The content as RTF; with field codes the tags become codes first (and stay codes).
    void GetRtf(QString& out);
    // Replaces the content by RTF; with field codes the codes become tags.
    void SetRtf(QStringView rtf);
    void SetText(const QString& text);
    // The content as plain text; with the symbol fix a single-line text in a symbol font is
    // given the face "Arial" first.
    void GetText(QString& out, bool symbolFix);
    // Spaces and line breaks of a text that does not wrap: no-break spaces in the control,
    // spaces outside it. Texts that wrap or have paragraphs pass unchanged.
    void ConvertText(QString& text, bool towardsControl) const;
    void ReplaceSelText(const QString& text, bool keepUndo);
    void ReplaceSelWithUndo(const QString& text);
    void SetDefaultFormatFromStyle(const CTextStyle& style);
    void ApplyTextStyle(const CTextStyle& style, bool wholeText);
    void ReadTextStyle(CTextStyle& style, bool wholeText);
    bool HasMixedFormatting();
    void GetWholeRange(int& start, int& end) const;
    int32_t GetEndBeforeFinalMark() const;
    void TrimFinalMarkFromSelection();
    // At the edge of a tag, what is typed next never joins the tag.
    void NormaliseCaretFormat();

    // ---- Commands ----
    void Cut();
    void Copy();
    void Paste();
    bool Clear();
    bool Undo();
    bool Redo();
    bool CanPaste(uint32_t format) const;
    // Which clipboard data the control takes: plain text only.
    bool QueryAcceptData(uint32_t format) const;

    // The deferred private call, made at once.
    void OnPrivateCall(int parameter);

protected:
    bool FieldTagsActive() const override;
    void OnProtectedStarts() override;
    void OnProtectedEnds() override;
    void PrepareTagRead() override;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    XChSubChart* FieldContext() const;
    bool IsLocked() const;
    bool IsEditorReadOnly() const;
    // Posts the private call with its parameter.
    void PostPrivateCall(int parameter);
    // A typed character, after the key filters.
    void TypeCharacter(QKeyEvent* event);
    void OnSelectionReport();
    void OnTextChanged();
    void OnDocumentSizeChanged();
    qvplatform::CharFormat SelectionCharFormat(int start, int end) const;
    qvplatform::ParaFormat SelectionParaFormat(int start, int end) const;
    void ApplyCharFormat(const qvplatform::CharFormat& format);
    bool UndoOrRedo(bool undo);

    IXRichEditOwner* m_editor;  // not owned
    CQVEditValidator* m_validator = nullptr;
    qvplatform::CharFormat m_lastCharFormat;
    uint16_t m_lastAlignment = 0;
    bool m_suppressResize = false;
    bool m_styleWrapsWords = false;
    bool m_multiLine;
    bool m_suppressNextFormatNotify = true;
    uint32_t m_navKeyMask = 0;
    uint32_t m_verticalAlignment = 0;
    QElapsedTimer m_createdTick;
    bool m_syntheticClick = false;
    bool m_created = false;
};

}  // namespace ywx
