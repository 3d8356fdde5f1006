/*
 * Lends each thread its own hidden edits, kept in thread-local slots, and measures formatted text
 * with them. Measuring follows a fixed order: style, text, window width, then a resize request
 * whose answer is read from the edit. Callers on one thread share the edits, so loaded content
 * lasts only until the next use.
 */
#include "text/ThreadAuxRichEdit.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "styles/Win32Values.h"
#include "text/CAuxRichEdit.h"
#include "text/RichEditTypes.h"
#include "text/RichTextStartup.h"
#include "text/TextStyleFormats.h"

namespace ywx {
namespace {

constexpr int kSlotNoWrap = 0;
constexpr int kSlotWrap = 1;
constexpr uint32_t kStyleNoWrap = WS_CHILD | ES_MULTILINE | ES_AUTOHSCROLL;
constexpr uint32_t kStyleWrap = WS_CHILD | ES_MULTILINE;
constexpr char16_t kWordBreak[] = u"\n";

// An edit left in a slot when its thread ends goes with the thread.
thread_local std::array<std::unique_ptr<CAuxRichEdit>, 2> t_slots;

}  // namespace

CAuxRichEdit* GetThreadAuxRichEdit(bool wordWrap)
{
    if (!IsRichTextAvailable()) {
        return nullptr;
    }
    const int slot = wordWrap ? kSlotWrap : kSlotNoWrap;
    auto& edit = t_slots[slot];
    if (!edit) {
        edit = std::make_unique<CAuxRichEdit>();
    }
    // Tested apart from the object, so an edit that still has no window gets another try at the
    // next call.
    if (!edit->IsCreated()) {
        edit->CreateHidden(WS_EX_TRANSPARENT, wordWrap ? kStyleWrap : kStyleNoWrap,
                           RECT{0, 0, 0, 0}, kNoControlId);
        edit->SetMargins(0, 0);
    }
    return edit.get();
}

CAuxRichEdit* GetThreadAuxRichEditIfAny()
{
    return t_slots[kSlotNoWrap].get();
}

void FreeThreadAuxRichEdits()
{
    for (auto& edit : t_slots) {
        edit.reset();
    }
}

void ApplyStyleToEdit(CAuxRichEdit& edit, const CTextStyle& style)
{
    qvplatform::ParaFormat para;
    qvplatform::CharFormat chars;
    StyleToFormats(style, para, chars);
    // An empty mask would set nothing, so the call is left out.
    if (chars.mask != 0) {
        edit.SetCharFormat(chars, SCF_DEFAULT);
    }
    if (para.mask != 0) {
        edit.SetParaFormat(para);
    }
}

bool MeasureRichText(const CTextStyle& style, QStringView text, int width, int height, QSize& size,
                     int* lineCount)
{
    if (text.isEmpty()) {
        return false;
    }
    const bool wrap = StyleWrapsWords(style);
    // The widest word is found in the slot-0 edit before the layout in slot 1. With a width of 40
    // and a widest word of 55 the text is laid out at 55, so no word is broken. Without wrapping
    // the given width is used as it is.
    if (wrap) {
        CAuxRichEdit* first = GetThreadAuxRichEdit(false);
        if (!first) {
            return false;
        }
        ApplyStyleToEdit(*first, style);
        first->StreamInRtf(text);
        width = std::max(width, GetWidestWordWidth());
    }
    CAuxRichEdit* edit = GetThreadAuxRichEdit(wrap);
    if (!edit) {
        return false;
    }
    ApplyStyleToEdit(*edit, style);
    edit->StreamInRtf(text);
    edit->MoveWindow(0, 0, width, height);
    edit->SetMargins(0, 0);
    // A rich edit reports the size it wants only while this event is enabled, so the mask is set
    // before the request and cleared once the rectangle is read.
    edit->SetEventMask(ENM_REQUESTRESIZE);
    edit->RequestResize();
    size = QSize(edit->requestedRect.right - edit->requestedRect.left,
                 edit->requestedRect.bottom - edit->requestedRect.top);
    edit->SetEventMask(ENM_NONE);
    if (lineCount) {
        *lineCount = edit->GetLineCount();
    }
    return true;
}

// Works on whatever text the slot-0 edit holds, so the caller loads it first. With a word on each
// line, the natural width of the text is the width of its widest word.
int GetWidestWordWidth()
{
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    if (!edit) {
        return 0;
    }
    // Only spaces separate words; each run of them becomes one line break. The runs are found
    // in one read of the text and replaced from the last, so that earlier positions hold, in one
    // edit block, so that the text is laid out once.
    const QString text = edit->GetTextRange(0, edit->GetTextLength());
    std::vector<std::pair<int, int>> spaceRuns;
    int runStart = -1;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        if (text[i] == u' ') {
            if (runStart < 0) {
                runStart = i;
            }
            continue;
        }
        // A run is recorded when the next other character ends it: "ab  cd e" gives (2,4) and
        // (6,7). Replacing (2,4) first would shorten the text by one and shift the second run.
        if (runStart >= 0) {
            spaceRuns.emplace_back(runStart, i);
            runStart = -1;
        }
    }
    edit->BeginEditBlock();
    for (auto it = spaceRuns.rbegin(); it != spaceRuns.rend(); ++it) {
        edit->SetSel(it->first, it->second);
        edit->ReplaceSelPlainText(kWordBreak);
    }
    edit->EndEditBlock();
    edit->MoveWindow(0, 0, 0, 0);
    edit->SetMargins(0, 0);
    edit->SetEventMask(ENM_REQUESTRESIZE);
    edit->RequestResize();
    return edit->requestedRect.right - edit->requestedRect.left;
}

}  // namespace ywx
