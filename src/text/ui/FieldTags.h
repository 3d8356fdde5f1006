#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>
#include <cstdint>
#include <functional>
#include <vector>

#include "text/RichEditTypes.h"
#include "text/ui/CXRichTextDocumentBase.h"

class QKeyEvent;

namespace ywx {

class XChSubChart;
class XDateFormatChooser;

// A field tag is a run of characters showing a field code's value: protected, greyed, and
// carrying in its character format the tag id ((target type + 1) x 1000 + a counter) and the
// code's format word. The protection is the formats' common protected property.
enum EFieldTagProperty : int {
    kPropFieldTagId = QTextFormat::UserProperty + 0x200,
    kPropFieldTagWord,
};
inline constexpr int32_t kFieldTagIdStep = 1000;
inline constexpr uint16_t kFieldTagCounterLimit = 1000;
// The tags' background, RGB(190, 190, 190).
inline constexpr int kFieldTagGrey = 190;

// The next tag id of a target type; the counter behind it is one for the process (user-interface
// thread only) and runs 0 to 999, then starts again.
int16_t NextFieldTagId(int32_t type);
// The target type of a tag id.
inline int32_t FieldTagType(int32_t id)
{
    return id / kFieldTagIdStep - 1;
}

bool IsProtectedFormat(const QTextCharFormat& format);
int16_t FieldTagIdOf(const QTextCharFormat& format);
uint16_t FieldTagWordOf(const QTextCharFormat& format);
// A character is part of a tag when it is protected and has a tag id.
bool IsFieldTagFormat(const QTextCharFormat& format);
// The tag's properties on a format, or (on false) their removal with the background.
void SetFieldTagProperties(QTextCharFormat& format, bool on, int16_t id, uint16_t word);

// A run of characters found in a text: a tag (id) or a field code (kind = (type + 1) x 1000).
struct CTagRange {
    int32_t start = 0;
    int32_t end = 0;
    int16_t id = 0;
    uint16_t word = 0;
};

// The changes of protected text that a control checks before it makes them, by what makes them.
enum class EProtectedChange {
    KeyDown,    // Delete or Backspace
    Char,       // typed text
    SetText,    // the whole text replaced
    StreamIn,   // the whole text replaced by RTF
    Cut,        // the selection cut to the clipboard
    ReplaceSel  // the selection replaced by the control's own commands (paste, tags)
};

// A rich edit control with field tags: converts field codes to tags and back, inserts tags,
// changes a date tag's format and widens edits that touch a tag to the whole tag. The controls
// differ in a few points, which they decide through the virtual hooks below.
class CFieldTagControl : public CXRichTextDocumentBase {
public:
    // The event mask the conversions restore.
    static constexpr uint32_t kTagEventMask =
        ENM_CHANGE | ENM_REQUESTRESIZE | ENM_SELCHANGE | ENM_PROTECTED;

    explicit CFieldTagControl(QWidget* parent = nullptr);
    ~CFieldTagControl() override;

    // The tag format with a fresh id and the word, or the plain format, on the selection (on an
    // empty selection, on what is typed next).
    void SetTagFormat(bool on, int32_t type, uint16_t word);
    // Grows a range that starts or ends inside a tag to the whole tag; a caret next to a tag
    // stays where it is.
    void WidenToTags(int& start, int& end) const;
    void WidenForDeleteKey(int& start, int& end, EProtectedChange change, int key) const;
    // Which attempted changes of protected text are widened to whole tags.
    bool AcceptsProtectedChange(EProtectedChange change, int key) const;
    // Called before a change of protected text; the change always goes ahead, widened when it
    // is accepted. start and end are the selection the change acts on.
    void OnProtected(EProtectedChange change, int key, int start, int end);
    // Every field code becomes a tag showing its value; true when there was at least one.
    bool CodesToTags(XChSubChart* context);
    // Every tag becomes its code again, with a format suffix when its word is not 0.
    void TagsToCodes();
    // A new tag of the target type at the selection.
    void InsertTag(int32_t type, XChSubChart* context);
    // Whether the selection is on one tag whose target takes a format.
    bool IsOnFormattableTag();
    // Lets the user choose another format for the date tag at the selection.
    void EditTagFormat(XChSubChart* context, XDateFormatChooser* chooser);
    // Shows the tag at the selection with another format word.
    void ReplaceTagFormat(uint16_t word, XChSubChart* context);
    bool IsSelectionProtected() const;

    // Finds the tags of the text, in text order.
    std::vector<CTagRange> FindTags() const;

    virtual uint32_t SetEventMask(uint32_t mask);
    uint32_t GetEventMask() const { return m_eventMask; }

    int32_t GetLastWidenStart() const { return m_lastWidenStart; }
    int GetLastKeyDown() const { return m_lastKeyDown; }
    bool IsCutAllowed() const { return m_allowCut; }

    // The text's length, paragraph marks counted as one character.
    int GetTextLength() const;
    // The format of the character [pos, pos + 1); an empty format past the text or on a
    // paragraph mark.
    QTextCharFormat CharFormatAt(int pos) const;
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    // Calls visit(start, end, format) for the stretches of one format from start to end, in
    // order, paragraph marks left out, until it answers false. A short range is read character
    // by character, so that editing next to a tag never walks its whole paragraph.
    void ForEachFormatRun(int start, int end,
                          const std::function<bool(int, int, const QTextCharFormat&)>& visit) const;

protected:
    // Whether the tag operations act at all.
    virtual bool FieldTagsActive() const { return true; }
    // Around the widening of a protected change.
    virtual void OnProtectedStarts() {}
    virtual void OnProtectedEnds() {}
    // Whether an inserted tag is followed by one space, the caret after it.
    virtual bool InsertsSpaceAfterTag() const { return false; }
    // Called before the tag of the selection is read for its format.
    virtual void PrepareTagRead() {}
    // Whether EditTagFormat first checks IsOnFormattableTag.
    virtual bool ChecksFormattableBeforeEdit() const { return true; }

    // The protection check before the control changes [start, end); inserts is set when text
    // goes in at start. The selection is the change's range as the control sees it.
    void CheckProtectedChange(EProtectedChange change, int key, int start, int end, bool inserts);
    // Replaces the selection by plain text in the format of its first character (of the caret
    // for an empty selection), never as part of a tag. Undoable unless undo is not kept.
    void ReplaceSelection(const QString& text, bool keepUndo, EProtectedChange change);
    // Replaces the whole content by a text, RTF or plain.
    void ReplaceContent(QStringView text, EProtectedChange change);
    // Runs the checks of a typed text before the control inserts it; true when the text went
    // in already (over a selection whose replacement would otherwise join a tag).
    bool BeforeTypedText(const QString& text);
    void RecordKeyDown(int key) { m_lastKeyDown = key; }
    void ResetWidenStart() { m_lastWidenStart = -1; }
    // Selects from start to end; an end of -1 or past the text means its end.
    void SelectRange(int start, int end);
    void SetCutAllowed(bool allowed) { m_allowCut = allowed; }

    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool RangeHasProtected(int start, int end) const;
    // The tag id and word of the selection, and whether every character has that id.
    int16_t SelectionTag(uint16_t& word, bool& uniform) const;
    // Clears the tag properties and background of the ranges' characters.
    void ClearTagProperties(QTextCursor& cursor, int start, int end);
    // The conversions run with the event mask 0 and the display frozen; the mask comes back as
    // kTagEventMask.
    void BeginConversion();
    void EndConversion();

    uint32_t m_eventMask = kTagEventMask;
    int32_t m_lastWidenStart = -1;
    bool m_allowCut = false;
    int m_lastKeyDown = 0;
};

}  // namespace ywx
