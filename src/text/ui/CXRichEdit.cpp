/*
 * Runs the in-place edit of an element's text: it filters input, keeps field tags whole, converts
 * text between the control's form and the owner's, and reports size, format and emptiness to the
 * owner. A key passes the deletion handling, the owner's navigation and the validator before the
 * base edit sees it. Calls that move the selection for their own ends, such as applying or reading
 * a style, silence the reports with the guarded event mask and later put mask and selection back.
 * Scrolling and the unfreezing after a protected change are queued, so they run once the current
 * event is done.
 */
#include "text/ui/CXRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "boxes/style/CInstalledFontCatalogue.h"
#include "entities/XChSubChart.h"
#include "platform/text/QtTextFormats.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextUnits.h"
#include "scene/CQVChart.h"
#include "scene/CQVElement.h"
#include "styles/CTextStyle.h"
#include "text/CAuxRichEdit.h"
#include "text/RichTextConversions.h"
#include "text/ThreadAuxRichEdit.h"
#include "text/ui/IXRichEditOwner.h"
#include "view/EditValidators.h"

namespace ywx {

using qvplatform::CharFormat;
using qvplatform::ParaFormat;

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr uint8_t kAlignHorizontalMask = 0x06;
// The two horizontal bits are 0 for left, 0x02 for right and both for centre. Vertical alignment
// sits beside them in 0x18, so the two parts can be joined with a bitwise or.
constexpr uint8_t kAlignRight = 0x02;
constexpr uint8_t kAlignCentre = 0x06;
constexpr uint8_t kAlignVerticalMask = 0x18;
constexpr int32_t kWeightBold = 700;
constexpr int32_t kWeightNormal = 400;
constexpr int kTwipsPerPoint = 20;
const QString kRtfMimeTypes[] = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};

// The Qt format that a character format's masked fields give.
QTextCharFormat QtFormatOf(const CharFormat& format)
{
    QTextCharFormat out;
    qvplatform::MergeCharFormat(format, out);
    return out;
}

}  // namespace

CXRichEdit::CXRichEdit(IXRichEditOwner* editor, bool multiLine, QWidget* parent)
    : CFieldTagControl(parent), m_editor(editor), m_multiLine(multiLine)
{
    setAcceptDrops(false);
    setFrameStyle(0);
    // The background is never erased: what lies under the control shows through.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    viewport()->setAutoFillBackground(false);
    ResetState();
    // One user action can raise several of these signals. They may all lead to the same report,
    // because it compares the format with the last one and drops repeats.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { OnSelectionReport(); });
    connect(this, &QTextEdit::selectionChanged, this, [this] { OnSelectionReport(); });
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this] { OnSelectionReport(); });
    connect(this, &QTextEdit::textChanged, this, [this] { OnTextChanged(); });
    // This is tied to the layout the document has now. Code that gives the control another
    // document or layout must connect again, or size requests stop.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { OnDocumentSizeChanged(); });
}

CXRichEdit::~CXRichEdit()
{
    ReleaseTextDocument();
    ResetState();
}

// Of the window styles only ES_AUTOHSCROLL matters here: it turns wrapping off. The control counts
// as created, and its clock starts, only once the text document is attached, and the first-click
// handling in mousePressEvent depends on both.
bool CXRichEdit::CreateEditWindow(uint32_t exStyle, uint32_t style, const QRect& rect,
                                  QWidget* parent, int id)
{
    (void)exStyle;
    (void)id;
    setParent(parent);
    setGeometry(rect);
    setLineWrapMode((style & ES_AUTOHSCROLL) != 0 ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    if (!AttachTextDocument()) {
        return false;
    }
    m_created = true;
    m_createdTick.start();
    return true;
}

// Brings the control back to its state before use. The next format report is only recorded and not
// passed on, since it describes the starting format and not a change. The validator pointer is
// dropped as well, so a validator has to be attached after this call.
void CXRichEdit::ResetState()
{
    m_suppressResize = false;
    m_styleWrapsWords = false;
    m_suppressNextFormatNotify = true;
    m_lastCharFormat = CharFormat();
    m_lastAlignment = 0;
    m_navKeyMask = 0;
    RecordKeyDown(0);
    ResetWidenStart();
    m_validator = nullptr;
}

// The validator is not owned. It is stored before its Attach runs, so the filters already apply to
// whatever Attach does to the control. Without an owner it gets null as its value.
void CXRichEdit::AttachValidator(CQVEditValidator* validator)
{
    m_validator = validator;
    if (validator) {
        validator->Attach(this, m_editor ? m_editor->GetValidatorValue() : nullptr);
    }
}

// Switches reports without letting the switch itself cause a resize request. The former flag is
// put back instead of false, so a call made while resizing is already suppressed does not end that
// suppression. Callers keep the returned mask and hand it back when they are done.
uint32_t CXRichEdit::SetEventMaskGuarded(uint32_t mask)
{
    const bool was = m_suppressResize;
    m_suppressResize = true;
    const uint32_t old = CFieldTagControl::SetEventMask(mask);
    m_suppressResize = was;
    return old;
}

bool CXRichEdit::FieldTagsActive() const
{
    return m_editor && m_editor->SupportsFieldCodes();
}

// Gives the sub-chart by which field codes are turned into tags, or null when the owner, its
// element, the chart or the sub-chart is absent.
XChSubChart* CXRichEdit::FieldContext() const
{
    CQVElement* element = m_editor ? m_editor->GetElement() : nullptr;
    CQVChart* chart = element ? element->GetChart() : nullptr;
    XPtr<XChSubChart> subChart;
    if (!chart || !chart->GetSubChart(subChart)) {
        return nullptr;
    }
    // The chart keeps its sub-charts.
    return subChart.Get();
}

// Locked differs from read-only: a locked control keeps its whole text selected. Reports restore
// that selection, and left presses and the left and right arrow keys are swallowed.
bool CXRichEdit::IsLocked() const
{
    return m_validator && m_validator->IsLocked();
}

bool CXRichEdit::IsEditorReadOnly() const
{
    return m_editor && m_editor->IsReadOnly();
}

void CXRichEdit::OnProtectedStarts()
{
    FreezeDisplay();
}

void CXRichEdit::OnProtectedEnds()
{
    // The freeze starts at once but its end is queued, so the display stays still until the
    // protected edit that is under way has finished. Each start needs its matching end, or the
    // control stays frozen.
    PostPrivateCall(kCallUnfreeze);
}

void CXRichEdit::PrepareTagRead()
{
    NormaliseCaretFormat();
}

void CXRichEdit::PostPrivateCall(int parameter)
{
    // The control is the context object of the call, so Qt discards calls still waiting when the
    // control is destroyed.
    QMetaObject::invokeMethod(
        this, [this, parameter] { OnPrivateCall(parameter); }, Qt::QueuedConnection);
}

void CXRichEdit::OnPrivateCall(int parameter)
{
    switch (parameter) {
        case kCallShow:
            show();
            repaint();
            break;
        case kCallUnfreeze:
            UnfreezeDisplay();
            break;
        default:
            EnsureCaretVisible();
            break;
    }
}

// ---- Reports ----

CharFormat CXRichEdit::SelectionCharFormat(int start, int end) const
{
    // An empty range at the live caret takes the caret's own format, which includes one set for
    // the next typed character. At another position a fresh cursor is used, which reports the
    // format of the text there.
    if (start >= end) {
        QTextCharFormat format = textCursor().charFormat();
        if (start != textCursor().position() || textCursor().hasSelection()) {
            QTextCursor cursor(document());
            cursor.setPosition(start);
            format = cursor.charFormat();
        }
        return qvplatform::ToCharFormat(format);
    }
    // The runs are reduced to the fields they agree on. A bold run beside a plain one loses the
    // bold mask bit, so a missing bit means mixed; ReadTextStyle and HasMixedFormatting build on
    // this.
    std::optional<CharFormat> common;
    ForEachFormatRun(start, end, [&common](int, int, const QTextCharFormat& format) {
        const CharFormat f = qvplatform::ToCharFormat(format);
        if (!common) {
            common = f;
        } else {
            qvplatform::IntersectCharFormat(*common, f);
        }
        return true;
    });
    return common ? *common : qvplatform::ToCharFormat(CharFormatAt(start));
}

ParaFormat CXRichEdit::SelectionParaFormat(int start, int end) const
{
    // The alignment value is that of the first paragraph, and a differing later paragraph clears
    // just the mask bit. Callers that read the value without the mask therefore get the first
    // paragraph's alignment. A paragraph that begins exactly at the end of the range is not
    // counted.
    QTextBlock b = document()->findBlock(start);
    ParaFormat common = qvplatform::ToParaFormat(b.blockFormat());
    for (b = b.next(); b.isValid() && b.position() < end; b = b.next()) {
        if (qvplatform::ToParaFormat(b.blockFormat()).alignment != common.alignment) {
            common.mask &= ~ParaFormat::PFM_ALIGNMENT;
        }
    }
    return common;
}

void CXRichEdit::OnSelectionReport()
{
    if ((GetEventMask() & ENM_SELCHANGE) == 0) {
        return;
    }
    int start = 0;
    int end = 0;
    GetSel(start, end);
    if (IsLocked()) {
        // Selecting again raises this report once more. The second pass finds 0 to the text length
        // and stops, which ends the recursion.
        if (start != 0 || end != GetTextLength()) {
            SelectRange(0, -1);
        }
        return;
    }
    CharFormat format = SelectionCharFormat(start, end);
    // The charset is left out of the comparison, so moving between runs that differ in charset
    // alone does not notify the owner.
    format.charset = 0;
    format.mask &= ~CharFormat::CFM_CHARSET;
    const uint16_t alignment = SelectionParaFormat(start, end).alignment;
    if (format == m_lastCharFormat && alignment == m_lastAlignment) {
        return;
    }
    m_lastCharFormat = format;
    m_lastAlignment = alignment;
    if (!m_suppressNextFormatNotify && m_editor) {
        m_editor->OnFormatChanged(true);
    }
    m_suppressNextFormatNotify = false;
}

void CXRichEdit::OnTextChanged()
{
    // The owner hears the current state on each reported change, not just when the text turns
    // empty or stops being so.
    if ((GetEventMask() & ENM_CHANGE) != 0 && m_editor) {
        m_editor->OnEmptyChanged(GetTextLength() == 0);
    }
}

void CXRichEdit::OnDocumentSizeChanged()
{
    if ((GetEventMask() & ENM_REQUESTRESIZE) == 0 || m_suppressResize || !m_editor) {
        return;
    }
    const QSizeF size = document()->size();
    const int height = static_cast<int>(std::ceil(size.height()));
    // Without wrapping the width follows the longest line. With wrapping the control's own width
    // is kept and the text can only ask for more height.
    const int width = lineWrapMode() == QTextEdit::NoWrap
                          ? static_cast<int>(std::ceil(document()->idealWidth()))
                          : QTextEdit::width();
    m_editor->OnRequestResize(QRect(0, 0, width, height), this);
}

void CXRichEdit::EnsureCaretVisible()
{
    QWidget* view = parentWidget();
    if (!view || !m_editor) {
        return;
    }
    int start = 0;
    int end = 0;
    GetSel(start, end);
    QTextCursor cursor(document());
    cursor.setPosition(start);
    // The test is made in the parent's coordinates, since the parent is the view that shows or
    // hides the caret. For a selection, its start stands for the caret.
    QPoint point = viewport()->mapTo(view, cursorRect(cursor).topLeft());
    const QRect client = view->rect();
    const int left = client.left() + kCaretMargin;
    const int right = client.left() + client.width() - kCaretMargin;
    const int top = client.top();
    const int bottom = client.top() + client.height() - kCaretMargin;
    const CharFormat format = SelectionCharFormat(start, end);
    if (format.Has(CharFormat::CFM_SIZE) && format.height != 0) {
        // Heights are in twips, 20 to the point. A height of 240 is 12 points, and at a zoom of
        // 1.5 that gives 18 pixels, to which the margin is added.
        const int points = format.height / kTwipsPerPoint;
        const int lineHeight = static_cast<int>(points * GetZoom() + 0.5) + kCaretMargin;
        if (point.y() + lineHeight > bottom) {
            // When the line would reach below the view, the point moves down by a line height, so
            // that the owner scrolls the foot of the line into view and not just its top.
            point.ry() += lineHeight;
        }
    }
    if (point.x() < left || point.x() >= right || point.y() < top || point.y() >= bottom) {
        m_editor->ScrollIntoView(point.x(), point.y());
    }
}

// ---- Keys and mouse ----

bool CXRichEdit::event(QEvent* event)
{
    // These keys reach the control before any shortcut of the view.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool keypad = (key->modifiers() & Qt::KeypadModifier) != 0;
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace ||
            (keypad && (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus))) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // running a shortcut bound to it.
            event->accept();
            return true;
        }
    }
    return CFieldTagControl::event(event);
}

// The order of the tests matters. Deletion comes first because it needs its own check against the
// tags, the owner's navigation keys come before the validator, and the base edit gets what is
// left. Printable characters and tabs go through TypeCharacter.
void CXRichEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    RecordKeyDown(key);
    const int repeat = event->count();
    const int flags = event->isAutoRepeat() ? 1 : 0;

    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        event->accept();
        if (IsEditorReadOnly() || GetTextLength() == 0 ||
            (m_validator && m_validator->FilterKey(key, repeat, flags))) {
            return;
        }
        int start = 0;
        int end = 0;
        GetSel(start, end);
        // Two or more selected characters are replaced here in one undoable step. A single
        // character or a bare caret is checked first and then left to the base edit.
        if (start + 1 < end) {
            TrimFinalMarkFromSelection();
            ReplaceSelection(QString(), true, EProtectedChange::ReplaceSel);
        } else {
            int changeStart = start;
            int changeEnd = end;
            if (start == end) {
                // At caret 5, Delete would remove 5..6 and Backspace 4..5, so that is the range
                // checked.
                if (key == Qt::Key_Delete) {
                    ++changeEnd;
                } else {
                    --changeStart;
                }
            }
            CheckProtectedChange(EProtectedChange::KeyDown, key, changeStart, changeEnd, false);
            CFieldTagControl::keyPressEvent(event);
        }
        // Queued behind any unfreeze that the check has posted, so the caret is measured after the
        // edit and with the display live again.
        PostPrivateCall(kCallEnsureCaretVisible);
        return;
    }
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    // Keypad plus and minus skip the owner's navigation and the validator's key filter, but
    // TypeCharacter still puts them through its character filter.
    if (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        event->accept();
        if (!IsEditorReadOnly()) {
            TypeCharacter(event);
        }
        return;
    }
    if (IsLocked() && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        event->accept();
        return;
    }
    if (m_navKeyMask != 0) {
        uint32_t bit = 0;
        switch (key) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                bit = IXRichEditOwner::kNavTab;
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // In a multi-line edit Return yields no bit, so it can never count as navigation
                // and goes on to make a new paragraph.
                bit = m_multiLine ? 0U : uint32_t{IXRichEditOwner::kNavReturn};
                break;
            case Qt::Key_Escape:
                bit = IXRichEditOwner::kNavEscape;
                break;
            case Qt::Key_Up:
                bit = IXRichEditOwner::kNavUp;
                break;
            case Qt::Key_Down:
                bit = IXRichEditOwner::kNavDown;
                break;
            default:
                break;
        }
        // When the owner answers false the key is not used up, and it continues to the validator
        // and the edit.
        if ((m_navKeyMask & bit) != 0 && m_editor && m_editor->OnNavigationKey(bit)) {
            event->accept();
            return;
        }
    }
    if (m_validator && m_validator->FilterKey(key, repeat, flags)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    if (!control && !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t')) {
        TypeCharacter(event);
    } else {
        CFieldTagControl::keyPressEvent(event);
    }
    PostPrivateCall(kCallEnsureCaretVisible);
}

void CXRichEdit::TypeCharacter(QKeyEvent* event)
{
    event->accept();
    if (IsEditorReadOnly() || isReadOnly()) {
        return;
    }
    const QString text = event->text();
    if (text.isEmpty()) {
        return;
    }
    // The whole code point is taken, so a character stored as two UTF-16 units reaches the
    // validator as one.
    const char32_t character = text.toUcs4().value(0);
    if (m_validator && m_validator->FilterChar(character, event->count(), 0)) {
        return;
    }
    // A single-line edit that does not wrap holds its spaces as no-break spaces, the same form
    // that ConvertText gives to text set from outside. Typing has to match it, or the text would
    // mix both kinds.
    if (character == U' ' && !m_styleWrapsWords && !m_multiLine) {
        const QString noBreakText(QChar{kNoBreakSpace});
        if (!BeforeTypedText(noBreakText)) {
            // The event is built anew because the base edit inserts the text an event carries, and
            // the original one carries an ordinary space.
            QKeyEvent noBreak(QEvent::KeyPress, Qt::Key_nobreakspace, Qt::NoModifier, noBreakText);
            CFieldTagControl::keyPressEvent(&noBreak);
        }
        return;
    }
    // The validator has seen the tab by now and may have acted on it. The character itself is
    // never inserted.
    if (character == U'\t') {
        return;
    }
    FreezeDisplay();
    bool symbol = false;
    QTextCharFormat saved;
    // The caret's format is taken before the key is handled, since afterwards the new character
    // may already carry another font.
    if (GetTextLength() == 0) {
        saved = textCursor().charFormat();
        symbol = saved.intProperty(qvplatform::kPropCharset) == kSymbolCharset;
    }
    if (!BeforeTypedText(text)) {
        CFieldTagControl::keyPressEvent(event);
    }
    if (symbol) {
        // The first character keeps the symbol font the empty control had.
        SuspendUndo();
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        BeginEditStep(cursor);
        cursor.setCharFormat(saved);
        cursor.endEditBlock();
        SelectRange(1, 1);
        ResumeUndo();
    }
    UnfreezeDisplay();
}

void CXRichEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (m_editor) {
            m_editor->ShowContextMenu(event->globalPosition().toPoint());
        }
        return;
    }
    if (event->button() == Qt::LeftButton && IsLocked()) {
        event->accept();
        return;
    }
    CFieldTagControl::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || m_syntheticClick || !m_created) {
        return;
    }
    // The click that opened the editor and the next one count as a double click.
    const qint64 elapsed = m_createdTick.elapsed();
    // With an interval of 500 ms, a press 300 ms after creation is followed by a double click, and
    // one after 600 ms stays a single click.
    if (elapsed >= 0 && elapsed < QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
        const QPointF pos = event->position();
        const QPointF global = event->globalPosition();
        // Queued so that the press is fully handled first. The positions are copied because the
        // event is gone by the time the call runs.
        QMetaObject::invokeMethod(
            this,
            [this, pos, global] {
                QMouseEvent click(QEvent::MouseButtonDblClick, pos, global, Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                mouseDoubleClickEvent(&click);
            },
            Qt::QueuedConnection);
    }
}

void CXRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && IsLocked()) {
        event->accept();
        return;
    }
    CFieldTagControl::mouseReleaseEvent(event);
}

void CXRichEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The validator is told before the base edit selects the word, so it acts on the selection as
    // it was.
    if (event->button() == Qt::LeftButton && m_validator) {
        m_validator->OnDoubleClick();
    }
    CFieldTagControl::mouseDoubleClickEvent(event);
}

void CXRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // A right click has shown the menu already.
    if (event->reason() != QContextMenuEvent::Mouse && m_editor) {
        m_editor->ShowContextMenu(event->globalPos());
    }
}

bool CXRichEdit::QueryAcceptData(uint32_t format) const
{
    // Other formats are refused outright, and both accepted ones need text on the clipboard. RTF
    // offered without plain text therefore answers false.
    if (format != kClipAnyFormat && format != kClipText) {
        return false;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool CXRichEdit::CanPaste(uint32_t format) const
{
    return !isReadOnly() && QueryAcceptData(format);
}

bool CXRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText();
}

void CXRichEdit::insertFromMimeData(const QMimeData* source)
{
    // Only the clipboard is pasted from (nothing is dropped), and only its plain text or what
    // the paste command makes of it comes in.
    if (source && source == QGuiApplication::clipboard()->mimeData() && source->hasText()) {
        Paste();
    }
}

// ---- Text ----

void CXRichEdit::GetRtf(QString& out)
{
    if (FieldTagsActive()) {
        // This changes the control's own document, not a copy: afterwards it holds codes where the
        // tags were. A caller that goes on editing has to turn them back into tags.
        TagsToCodes();
    }
    out = qvplatform::WriteRtf(*document());
}

void CXRichEdit::SetRtf(QStringView rtf)
{
    // Reports are silent while the content is replaced, so the owner does not react to a
    // half-loaded text. They are back on when the codes become tags, because the owner must hear
    // of the final text.
    const uint32_t mask = SetEventMaskGuarded(ENM_NONE);
    ReplaceContent(rtf, EProtectedChange::StreamIn);
    SetEventMaskGuarded(mask);
    if (FieldTagsActive()) {
        CodesToTags(FieldContext());
    }
}

// Applies only to single-line text that does not wrap. Towards the control, a run of line breaks
// becomes one space, breaks at the very start vanish, and spaces then become no-break spaces. A
// leading CR LF, "ab", two CR LF pairs and "c d" thus give "ab c d" with no-break spaces. On the
// way back no-break spaces become ordinary, so one that was in the owner's text does not survive
// the round trip.
void CXRichEdit::ConvertText(QString& text, bool towardsControl) const
{
    if (m_styleWrapsWords || m_multiLine) {
        return;
    }
    if (towardsControl) {
        QString out;
        out.reserve(text.size());
        bool inBreak = false;
        for (const QChar c : text) {
            if (c == u'\r' || c == u'\n') {
                inBreak = true;
                continue;
            }
            if (inBreak && !out.isEmpty()) {
                out += u' ';
            }
            inBreak = false;
            out += c;
        }
        if (inBreak && !out.isEmpty()) {
            out += u' ';
        }
        out.replace(u' ', QChar(kNoBreakSpace));
        text = out;
        return;
    }
    // This must run before the next replacement, which puts in no-break spaces for line ends; in
    // the other order those would be turned into ordinary spaces too.
    text.replace(QChar(kNoBreakSpace), u' ');
    text.replace(QStringLiteral("\r\n"), QString(QChar(kNoBreakSpace)));
}

void CXRichEdit::SetText(const QString& text)
{
    QString converted = text;
    ConvertText(converted, true);
    ReplaceContent(converted, EProtectedChange::SetText);
}

void CXRichEdit::GetText(QString& out, bool symbolFix)
{
    if (symbolFix && !m_multiLine) {
        const uint32_t mask = SetEventMaskGuarded(ENM_NONE);
        int start = 0;
        int end = 0;
        GetSel(start, end);
        // The selection's charset decides, but the face is changed in the whole document. Merging
        // the face leaves size, colour and the other properties of the text alone.
        if (SelectionCharFormat(start, end).charset == kSymbolCharset) {
            QTextCursor cursor(document());
            cursor.select(QTextCursor::Document);
            QTextCharFormat face;
            qvplatform::SetFace(face, QStringLiteral("Arial"));
            BeginEditStep(cursor);
            cursor.mergeCharFormat(face);
            cursor.endEditBlock();
        }
        SetEventMaskGuarded(mask);
    }
    out.clear();
    const QString raw = document()->toRawText();
    out.reserve(raw.size());
    for (const QChar c : raw) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    // By now paragraph and line separators have become CR LF, the form that ConvertText looks for.
    ConvertText(out, false);
}

void CXRichEdit::ReplaceSelText(const QString& text, bool keepUndo)
{
    if (qvplatform::LooksLikeRtf(text)) {
        QTextCursor cursor = textCursor();
        // Removal and insertion share one edit block, so a single undo brings the old selection
        // back.
        BeginEditStep(cursor);
        cursor.removeSelectedText();
        qvplatform::ReadRtf(text, cursor, cursor.charFormat(), false);
        cursor.endEditBlock();
        setTextCursor(cursor);
        return;
    }
    ReplaceSelection(text, keepUndo, EProtectedChange::ReplaceSel);
}

void CXRichEdit::ReplaceSelWithUndo(const QString& text)
{
    ReplaceSelection(text, true, EProtectedChange::ReplaceSel);
}

void CXRichEdit::SetDefaultFormatFromStyle(const CTextStyle& style)
{
    ParaFormat para;
    CharFormat chars;
    style.ToRichEditFormats(para, chars);
    // A style that names no character fields leaves the default font as it is.
    if (chars.mask == 0) {
        return;
    }
    QTextCharFormat format = QtFormatOf(chars);
    document()->setDefaultFont(format.font());
    // The default font does not reach a format already set at the caret, so in an empty control
    // the caret's format is merged as well and the first typed character gets the style.
    if (GetTextLength() == 0) {
        QTextCharFormat current = currentCharFormat();
        current.merge(format);
        setCurrentCharFormat(current);
    }
}

void CXRichEdit::ApplyCharFormat(const CharFormat& format)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        QTextCharFormat current = cursor.charFormat();
        qvplatform::MergeCharFormat(format, current);
        setCurrentCharFormat(current);
        return;
    }
    // By fragment, so that a colour made automatic is cleared.
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    struct CPiece {
        int start;
        int end;
        QTextCharFormat format;
    };
    // The runs are collected before any is changed, because setting a format can split or join the
    // fragments that are being walked. Each piece keeps its own format apart from the given
    // fields, so making a range bold preserves its different sizes and colours.
    std::vector<CPiece> pieces;
    ForEachFormatRun(start, end, [&pieces](int fs, int fe, const QTextCharFormat& format) {
        pieces.push_back(CPiece{fs, fe, format});
        return true;
    });
    QTextCursor edit(document());
    BeginEditStep(edit);
    for (CPiece& piece : pieces) {
        qvplatform::MergeCharFormat(format, piece.format);
        edit.setPosition(piece.start);
        edit.setPosition(piece.end, QTextCursor::KeepAnchor);
        // The format is set and not merged, since a Qt merge can add or change a property but
        // cannot remove one.
        edit.setCharFormat(piece.format);
    }
    edit.endEditBlock();
}

// Applies the fields the style's mask names to the whole text or to the selection. The display is
// frozen and the reports are silent throughout, because the selection is moved for the work and
// put back afterwards. Alignment is the exception to the range.
void CXRichEdit::ApplyTextStyle(const CTextStyle& style, bool wholeText)
{
    FreezeDisplay();
    const uint32_t mask = SetEventMaskGuarded(ENM_NONE);
    int s = 0;
    int e = 0;
    GetSel(s, e);
    ParaFormat para;
    CharFormat chars;
    style.ToRichEditFormats(para, chars);
    if (style.mask & CTextStyle::kMaskWordWrap) {
        m_styleWrapsWords = style.wordWrap != 0;
    }
    if ((style.mask & CTextStyle::kMaskFaceName) != 0 &&
        GetInstalledFontCatalogue().IsSymbolOnlyFont(style.FaceNameView())) {
        // A symbol-only font needs the symbol charset with it. TypeCharacter later recognises by
        // that charset that the first character must keep the font.
        chars.mask |= CharFormat::CFM_CHARSET;
        chars.charset = kSymbolCharset;
    }
    if (style.mask & CTextStyle::kMaskAlign) {
        m_verticalAlignment = style.align & kAlignVerticalMask;
    }
    bool moved = false;
    if (wholeText) {
        SelectRange(0, -1);
        moved = true;
    } else if (FieldTagsActive()) {
        int ws = s;
        int we = e;
        // A tag has to keep one format, so a caret or selection that touches part of a tag formats
        // the whole of it.
        WidenToTags(ws, we);
        SelectRange(ws, we);
        moved = true;
    }
    if (para.mask != 0) {
        // The alignment always applies to the whole text.
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat block;
        qvplatform::MergeParaFormat(para, block);
        BeginEditStep(cursor);
        cursor.mergeBlockFormat(block);
        cursor.endEditBlock();
    }
    if (chars.mask != 0) {
        ApplyCharFormat(chars);
    }
    if (moved) {
        // Moving the caret makes Qt take the format of the neighbouring text. The format just
        // applied is therefore saved first and set again at a bare caret, so that the next typed
        // character has it.
        const QTextCharFormat caretFormat = currentCharFormat();
        SelectRange(s, e);
        if (s == e && !wholeText) {
            setCurrentCharFormat(caretFormat);
        }
    }
    // Forgetting the last reported format keeps the next report from being dropped as a repeat.
    m_lastCharFormat = CharFormat();
    m_lastAlignment = 0;
    SetEventMaskGuarded(mask);
    UnfreezeDisplay();
}

// On entry the style's mask names the fields wanted. On return it names those that could be filled
// because the range agrees on them, and the others keep their old values.
void CXRichEdit::ReadTextStyle(CTextStyle& style, bool wholeText)
{
    FreezeDisplay();
    const uint32_t mask = SetEventMaskGuarded(ENM_NONE);
    int start = 0;
    int end = 0;
    GetSel(start, end);
    if (wholeText && m_multiLine) {
        start = 0;
        end = std::max(0, GetTextLength() - 1);
    }
    const CharFormat chars = SelectionCharFormat(start, end);
    const ParaFormat para = SelectionParaFormat(start, end);
    const uint32_t named = style.mask;
    uint32_t copied = 0;
    // If face and weight are asked for and the range mixes bold with plain text, the face bit is
    // copied and the weight bit is left out.
    const auto take = [&](uint32_t styleBit, uint32_t formatBit) {
        const bool ok = (named & styleBit) != 0 && chars.Has(formatBit);
        if (ok) {
            copied |= styleBit;
        }
        return ok;
    };
    if (take(CTextStyle::kMaskFaceName, CharFormat::CFM_FACE)) {
        style.SetFaceName(chars.faceName.left(CharFormat::kFaceSize - 1));
        style.logFont.lfPitchAndFamily = chars.pitchAndFamily;
    }
    if (take(CTextStyle::kMaskWeight, CharFormat::CFM_BOLD)) {
        style.logFont.lfWeight = chars.IsSet(CharFormat::CFE_BOLD) ? kWeightBold : kWeightNormal;
    }
    if (take(CTextStyle::kMaskItalic, CharFormat::CFM_ITALIC)) {
        style.logFont.lfItalic = chars.IsSet(CharFormat::CFE_ITALIC) ? 1 : 0;
    }
    if (take(CTextStyle::kMaskUnderline, CharFormat::CFM_UNDERLINE)) {
        style.logFont.lfUnderline = chars.IsSet(CharFormat::CFE_UNDERLINE) ? 1 : 0;
    }
    if (take(CTextStyle::kMaskStrikeOut, CharFormat::CFM_STRIKEOUT)) {
        style.logFont.lfStrikeOut = chars.IsSet(CharFormat::CFE_STRIKEOUT) ? 1 : 0;
    }
    if (take(CTextStyle::kMaskCharSet, CharFormat::CFM_CHARSET)) {
        style.logFont.lfCharSet = chars.charset;
    }
    if (take(CTextStyle::kMaskHeight, CharFormat::CFM_SIZE)) {
        // Twips become whole points, and the sign is dropped: 240 and -240 both give 12, while 230
        // gives 11.
        style.logFont.lfHeight = std::abs(chars.height / kTwipsPerPoint);
    }
    if (take(CTextStyle::kMaskColor, CharFormat::CFM_COLOR)) {
        style.color = chars.color;
    }
    if ((named & CTextStyle::kMaskAlign) != 0 && para.Has(ParaFormat::PFM_ALIGNMENT)) {
        copied |= CTextStyle::kMaskAlign;
        // Paragraph formats carry no vertical alignment, so the one from the last applied style is
        // used.
        uint8_t align = static_cast<uint8_t>(m_verticalAlignment);
        if (para.alignment == ParaFormat::PFA_RIGHT) {
            align |= kAlignRight;
        } else if (para.alignment != ParaFormat::PFA_LEFT) {
            // Whatever is neither left nor right, justified text included, is read as centred.
            align |= kAlignCentre;
        }
        style.align = align;
    }
    style.wordWrap = m_styleWrapsWords ? 1 : 0;
    // Word wrap is always marked as filled, because it comes from the control's own flag and
    // cannot be mixed.
    style.mask = copied | CTextStyle::kMaskWordWrap;
    SetEventMaskGuarded(mask);
    UnfreezeDisplay();
}

bool CXRichEdit::HasMixedFormatting()
{
    const uint32_t mask = SetEventMaskGuarded(ENM_NONE);
    // The whole text: the last character counts as much as the others (the document's own
    // final paragraph mark is not part of the length).
    int start = 0;
    int end = 0;
    GetWholeRange(start, end);
    const CharFormat chars = SelectionCharFormat(start, end);
    const ParaFormat para = SelectionParaFormat(start, end);
    SetEventMaskGuarded(mask);
    // A missing mask bit means that the text disagrees on that field, so one differing run or
    // paragraph is enough for true.
    return (chars.mask & CharFormat::CFM_ALL) != CharFormat::CFM_ALL ||
           !para.Has(ParaFormat::PFM_ALIGNMENT);
}

void CXRichEdit::GetWholeRange(int& start, int& end) const
{
    start = 0;
    end = GetTextLength();
}

int32_t CXRichEdit::GetEndBeforeFinalMark() const
{
    const int n = GetTextLength();
    if (n == 0) {
        return 0;
    }
    const QChar last = document()->characterAt(n - 1);
    // For "ab" and a closing mark the length is 3 and the answer 2; for "ab" alone both are 2.
    const bool mark = last == QChar::ParagraphSeparator || last == u'\r';
    return mark ? n - 1 : n;
}

void CXRichEdit::TrimFinalMarkFromSelection()
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    const int32_t before = GetEndBeforeFinalMark();
    // Shortens only a selection that starts at 0 and covers the final mark: with "ab" and a mark,
    // 0..3 becomes 0..2. A text that is nothing but a mark has 0 before it and stays selected, so
    // it can still be deleted.
    if (start == 0 && before != 0 && before < end) {
        SelectRange(start, end - 1);
    }
}

// Keeps text typed at the edge of a tag from becoming part of it. The tag ids on both sides of the
// caret are compared, with 0 for plain text. Ids 3 and 0 mean an edge, so the tag properties are
// taken off the caret's format; 3 and 3 mean the inside of a tag, and 0 and 0 plain text, and both
// leave the format as it is.
void CXRichEdit::NormaliseCaretFormat()
{
    SuspendUndo();
    int start = 0;
    int end = 0;
    GetSel(start, end);
    const int length = GetTextLength();
    if (length != 0 && start == end) {
        const uint32_t mask = SetEventMaskGuarded(ENM_NONE);
        FreezeDisplay();
        QTextCharFormat format = textCursor().charFormat();
        const auto idAt = [this](int pos) {
            const QTextCharFormat f = CharFormatAt(pos);
            return IsProtectedFormat(f) ? FieldTagIdOf(f) : int16_t{0};
        };
        const int16_t before = start > 0 ? idAt(start - 1) : int16_t{0};
        const int16_t after = start < length ? idAt(start) : int16_t{0};
        if (before != after) {
            SetFieldTagProperties(format, false, 0, 0);
        }
        // The caret is placed before its format is set, because placing it resets the format to
        // that of the surrounding text.
        SelectRange(start, start);
        setCurrentCharFormat(format);
        UnfreezeDisplay();
        SetEventMaskGuarded(mask);
    }
    ResumeUndo();
}

// ---- Commands ----

void CXRichEdit::Cut()
{
    SetCutAllowed(true);
    int start = 0;
    int end = 0;
    GetSel(start, end);
    if (start != end && GetTextLength() != 0) {
        TrimFinalMarkFromSelection();
        // Read again because the trimming may have shortened the selection, and the check must
        // cover just what is cut.
        GetSel(start, end);
        CheckProtectedChange(EProtectedChange::Cut, 0, start, end, false);
        cut();
    }
    SetCutAllowed(false);
}

void CXRichEdit::Copy()
{
    copy();
}

// Both kinds of edit pass the clipboard through the thread's hidden edit. A multi-line one takes
// formatted text and merges it at the caret, while a single-line one takes plain text and flattens
// it.
void CXRichEdit::Paste()
{
    if (isReadOnly()) {
        return;
    }
    CAuxRichEdit* aux = GetThreadAuxRichEdit(false);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!aux || !data) {
        return;
    }
    aux->RichEditSetTextEx(u"");
    CharFormat def;
    InitDefaultCharFormat(def);
    aux->SetCharFormat(def, SCF_DEFAULT);
    if (m_multiLine) {
        if (FieldTagsActive()) {
            // Without this, text pasted at the edge of a tag would take over the tag's properties
            // from the caret's format.
            NormaliseCaretFormat();
        }
        // The clipboard's best form: RTF, else plain text.
        bool taken = false;
        for (const QString& type : kRtfMimeTypes) {
            if (data->hasFormat(type)) {
                const QByteArray bytes = data->data(type);
                // RTF is a byte format that escapes other characters, so Latin-1 maps each byte to
                // one character and loses nothing.
                aux->RichEditSetTextEx(QString::fromLatin1(bytes));
                taken = true;
                break;
            }
        }
        if (!taken) {
            if (!data->hasText()) {
                return;
            }
            aux->ReplaceSelPlainText(data->text());
        }
        QString rtf;
        // The mark that closes the hidden edit's text is left off, so the paste does not add an
        // empty paragraph.
        aux->StreamOutRtfWithoutFinalMark(rtf);
        int start = 0;
        int end = 0;
        GetSel(start, end);
        const uint16_t alignment = SelectionParaFormat(start, end).alignment;
        // Nothing has been removed yet, so a text that cannot be normalised leaves the document
        // and the selection untouched.
        if (!NormalizeRichText(rtf, true, alignment)) {
            return;
        }
        TrimFinalMarkFromSelection();
        QTextCursor cursor = textCursor();
        BeginEditStep(cursor);
        cursor.removeSelectedText();
        qvplatform::ReadRtf(rtf, cursor, cursor.charFormat(), false);
        cursor.endEditBlock();
        setTextCursor(cursor);
        return;
    }
    if (!data->hasText()) {
        return;
    }
    aux->ReplaceSelPlainText(data->text());
    QString text;
    aux->StreamOutText(text);
    ConvertText(text, true);
    // Tabs cannot be typed into the control, so pasted ones become no-break spaces. When the style
    // does not wrap, "a", a tab, "b", a CR LF and "c" end up as "a b c" with no-break spaces.
    text.replace(u'\t', QChar(kNoBreakSpace));
    TrimFinalMarkFromSelection();
    ReplaceSelText(text, true);
}

bool CXRichEdit::Clear()
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // False tells the caller that there was nothing to delete and the text is unchanged.
    if (start == end || GetTextLength() == 0) {
        return false;
    }
    TrimFinalMarkFromSelection();
    ReplaceSelection(QString(), true, EProtectedChange::ReplaceSel);
    return true;
}

// Runs one step with reports cut down to those the undo mask lets through. The answer says whether
// there was a step to run, not whether the text changed.
bool CXRichEdit::UndoOrRedo(bool undo)
{
    FreezeDisplay();
    int s = 0;
    int e = -1;
    if (!m_multiLine) {
        GetSel(s, e);
    }
    const uint32_t mask = SetEventMaskGuarded(kUndoEventMask);
    const bool available = undo ? document()->isUndoAvailable() : document()->isRedoAvailable();
    // Qt names no steps: a step that leaves the text as it was changed only formats.
    const QString before = document()->toRawText();
    QTextCursor cursor = textCursor();
    if (undo) {
        // Qt moves the given cursor to the place of the change, and it is shown in the control
        // later.
        document()->undo(&cursor);
    } else {
        document()->redo(&cursor);
    }
    if (available && document()->toRawText() == before) {
        // A format-only step in a single-line edit leaves the user's selection where it was. The
        // owner is told directly, because the text does not show the change.
        if (!m_multiLine) {
            SelectRange(s, e);
        } else {
            setTextCursor(cursor);
        }
        if (m_editor) {
            m_editor->OnFormatChanged(false);
        }
    } else {
        setTextCursor(cursor);
    }
    if (undo && FieldTagsActive()) {
        // The step may leave the caret at the edge of a tag, where its format could still carry
        // the tag's properties.
        NormaliseCaretFormat();
    }
    SetEventMaskGuarded(mask);
    UnfreezeDisplay();
    return available;
}

bool CXRichEdit::Undo()
{
    return UndoOrRedo(true);
}

bool CXRichEdit::Redo()
{
    return UndoOrRedo(false);
}

}  // namespace ywx
