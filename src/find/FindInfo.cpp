/*
 * Keeps the matches of one view's search in a list and walks a cursor through them. Prepare fills
 * the list through the processor; Execute then moves by one match with Step, or handles them all
 * with RunAll, which repeats Step. Neither builds the list, so Prepare has to run first. The list
 * opens with a null entry: a cursor there or at the end is on no match, and m_atStart makes the
 * next Step begin from an edge.
 */
#include "find/FindInfo.h"

#include "app/FindCallback.h"
#include "find/BuildHandler.h"
#include "find/FindProcessors.h"

namespace nsFind {

// Declaration order matters: m_cursor needs m_results, and m_settings reads the member m_common
// because the parameter has already been moved from.
FindInfo::FindInfo(IFindCallback* callback, std::shared_ptr<CommonSettings> common,
                   std::shared_ptr<ReplaceSettings> replace)
    : m_callback(callback),
      m_cursor(m_results.end()),
      m_common(std::move(common)),
      m_replace(std::move(replace)),
      m_settings(std::make_shared<FindInfoSettings>(m_common))
{
}

FindInfo::~FindInfo()
{
    // The selectors and the snapshot watch the settings: they go first.
    m_results.clear();
    m_buildHandler.reset();
}

bool FindInfo::IsReplacing() const
{
    return m_replace && m_replace->ReplaceType.Get() == kReplaceTypeReplace;
}

bool FindInfo::CursorOnMatch() const
{
    return m_cursor != m_results.end() && m_cursor != m_results.begin();
}

void FindInfo::Prepare(bool force)
{
    if (m_processor == nullptr) {
        return;
    }
    if (!force && !m_stale && m_buildHandler && !m_buildHandler->NeedsRebuild(m_processor)) {
        const bool selectionMoved = m_replace && m_replace->SearchArea.Get() == kAreaSelection &&
                                    m_settings->SelectionChanged.Get();
        if (!selectionMoved) {
            return;
        }
    }
    if (m_callback == nullptr || m_callback->GetSearchChart() == nullptr) {
        return;
    }
    // Cleared only once there is a chart to search, so a stale mark survives a preparation that
    // had to give up above.
    m_stale = false;
    m_results.clear();
    m_results.push_back(nullptr);
    const ESearchArea area = m_processor->GetSearchArea();
    IFindProcessor* processor = m_processor;
    processor->BeginCollecting();
    m_callback->ForEachPosition(area, [this, processor](ywx::XChPosition* box) {
        processor->CollectSelectors(box, m_results);
    });
    processor->EndCollecting();
    ++m_builds;
    m_atStart = true;
    m_buildHandler = processor->CreateBuildHandler();
    // Clearing the list invalidated a cursor on any entry. At the end it is on no match, so the
    // first Step replaces nothing.
    m_cursor = m_results.end();
    m_settings->SelectionChanged.Set(false);
}

bool FindInfo::Step(bool queryOnly, bool backwards, bool interactive)
{
    if (m_callback == nullptr) {
        return false;
    }
    // A new walk can go either way; after that only the edge in the direction of travel blocks the
    // move.
    const bool moved = HasMatches() && (m_atStart || (!backwards && m_cursor != m_results.end()) ||
                                        (backwards && m_cursor != m_results.begin()));
    bool exhausted = false;
    if (moved && !queryOnly) {
        bool drop = false;
        // The match being left is replaced, not the one being reached; the answer tells whether
        // its entry leaves the list.
        if (CursorOnMatch()) {
            drop = (*m_cursor)->Replace(m_callback);
        }
        if (m_atStart) {
            // With null, A, B in the list, a forward walk starts on null and reaches A; a backward
            // one starts at the end and reaches B.
            m_cursor = backwards ? m_results.end() : m_results.begin();
            m_atStart = false;
        }
        const SelectorList::iterator left = m_cursor;
        const bool leftIsMatch = CursorOnMatch();
        if (backwards) {
            --m_cursor;
        } else {
            ++m_cursor;
        }
        // The cursor has moved off by now, so it does not refer to the erased entry. The null
        // entry and the end must not be erased.
        if (drop && leftIsMatch) {
            m_results.erase(left);
        }
        exhausted = backwards ? m_cursor == m_results.begin() : m_cursor == m_results.end();
        if (!exhausted) {
            (*m_cursor)->Select(m_callback);
        }
    } else {
        exhausted = HasMatches();
        if (!HasMatches() && interactive && !queryOnly) {
            m_callback->AskUser(IFindCallback::kAskNothingFound);
        }
    }
    if (interactive && exhausted && !queryOnly) {
        if (IsReplacing()) {
            m_callback->AskUser(IFindCallback::kAskSearchCompleted);
        } else if (m_replace == nullptr || m_replace->ReplaceType.Get() == kReplaceTypeFind) {
            if (m_callback->AskUser(IFindCallback::kAskContinueFromTop)) {
                m_atStart = true;
                // At the start a list with matches always moves onto one: no second question.
                return Step(queryOnly, backwards, true);
            }
        }
    }
    return moved;
}

bool FindInfo::RunAll(bool queryOnly)
{
    if (m_callback == nullptr) {
        return false;
    }
    const bool result = HasMatches();
    if (result && !queryOnly) {
        // Leaving the current match first keeps Step from replacing it out of turn. With null, A,
        // B the loop takes three steps: onto A, from A to B, and from B to the end, where B gets
        // its Replace call.
        m_cursor = m_results.end();
        m_atStart = true;
        const bool replacing = IsReplacing();
        if (replacing) {
            m_callback->BeginEditGroup();
        } else {
            m_callback->ResetFound();
        }
        // Each step moves one entry on (or drops one), so the walk ends.
        while (Step(false, false, false) && m_cursor != m_results.end()) {
        }
        if (replacing) {
            m_callback->EndEditGroup();
            m_callback->AskUser(IFindCallback::kAskReplaceCompleted);
        } else {
            m_callback->SelectFound();
        }
        m_atStart = true;
    }
    if (!result && !queryOnly) {
        m_callback->AskUser(IFindCallback::kAskNothingFound);
    }
    return result;
}

bool FindInfo::Execute(int flags)
{
    const bool query = (flags & kExecuteQuery) != 0;
    bool result = false;
    if (m_common) {
        if (m_common->SearchType.Get() == kSearchSelectAll) {
            result = RunAll(query);
        } else if (m_common->SearchType.Get() == kSearchOneByOne) {
            result = Step(query, (flags & kExecuteBackwards) != 0, true);
        }
        // The searched text enters the history even when nothing was found; a query leaves the
        // history alone.
        if (!query) {
            m_common->Histories.Set(
                AddHistory(m_common->Histories.Get(), m_common->FindWhat.Get()));
        }
    }
    return result;
}

}  // namespace nsFind
