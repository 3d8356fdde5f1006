/*
 * Carries out what the user asks of a single match: adding its box to a selection, going to it, or
 * replacing its text. The search type in the common settings picks between the first two. After a
 * replacement, Replace publishes an EditFieldCorrector through the FieldCorrector property of the
 * common settings. The selectors sharing those settings react through their CorrectorDelegate and
 * shift their start, so that matches further on in the same field still point at their text.
 */
#include "find/Selectors.h"

#include <algorithm>

#include "app/FindCallback.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XVariant.h"
#include "find/FindFieldValues.h"
#include "view/FieldValueCompare.h"

namespace nsFind {

using namespace ywx;

void WholeBoxSelector::Select(IFindCallback* callback)
{
    if (callback == nullptr || !m_box) {
        return;
    }
    switch (SearchType()) {
        case kSearchSelectAll:
            callback->AddFound(m_box.Get());
            return;
        case kSearchOneByOne:
            callback->GoToPosition(m_box.Get());
            return;
        default:
            return;
    }
}

EditFieldSelector::EditFieldSelector(std::shared_ptr<CommonSettings> common, XChField* field,
                                     int start, int length,
                                     std::shared_ptr<ReplaceSettings> replace)
    : BaseSelector(std::move(common)),
      m_field(field),
      m_start(start),
      m_length(length),
      m_replace(std::move(replace))
{
    if (Common()) {
        m_corrector = std::make_shared<CorrectorDelegate>(&Common()->FieldCorrector, this);
    }
}

EditFieldSelector::~EditFieldSelector()
{
    // The delegate holds a plain pointer to this selector, so it is released before the other
    // members go.
    m_corrector.reset();
}

void EditFieldSelector::Select(IFindCallback* callback)
{
    if (callback == nullptr || !m_field) {
        return;
    }
    switch (SearchType()) {
        case kSearchSelectAll: {
            XPtr<XChPosition> box;
            if (m_field->GetPosition(box) && box) {
                callback->AddFound(box.Get());
            }
            return;
        }
        case kSearchOneByOne:
            callback->ShowMatch(m_field.Get(), m_start, m_length);
            return;
        default:
            return;
    }
}

bool EditFieldSelector::Replace(IFindCallback* callback)
{
    if (!m_replace || callback == nullptr || !m_field) {
        return false;
    }
    if (m_replace->ReplaceType.Get() != kReplaceTypeReplace) {
        return false;
    }
    const QString replaceWith = m_replace->ReplaceWith.Get();
    XPtr<XObj> valueObject;
    const bool linked = m_field->GetValue(valueObject) && valueObject;
    XVariant newValue;
    bool write = false;
    if (linked) {
        XVariant current;
        ReadFieldValue(m_field.Get(), current);
        QString text = current.Kind() == kVarText ? current.Text() : QString();
        const auto size = static_cast<int>(text.size());
        // The text may have become shorter than the stored range. With 10 characters, a start of 8
        // and a length of 5, the count is cut to 2.
        const int start = std::clamp(m_start, 0, size);
        const int count = std::clamp(m_length, 0, size - start);
        text.remove(start, count);
        text.insert(start, replaceWith);
        // A typed field takes only a value of its type: text it cannot read leaves the field
        // and the entry as they are.
        if (!ValueFromText(m_field.Get(), text, newValue)) {
            return false;
        }
        // Going from empty to empty is no change, so no command is run, yet the entry still counts
        // as replaced.
        write = !(newValue.Kind() == kVarEmpty && current.Kind() == kVarEmpty);
    }
    callback->BeginEditGroup();
    if (write) {
        if (CProject* project = ProjectOfObject(valueObject.Get())) {
            project->ExecuteCommand(XCommand::InitKind5WithValue(newValue, valueObject.Get()));
        }
    }
    callback->EndEditGroup();
    // Replacing 5 characters by 2 gives a delta of 3, so a match at 10 moves to 7; a longer
    // replacement gives a negative delta and moves it back. The length asked for is used here, not
    // the clamped count.
    const int delta = m_length - static_cast<int>(replaceWith.size());
    if (Common()) {
        Common()->FieldCorrector.Set(
            std::make_shared<EditFieldCorrector>(m_field.Get(), m_start, delta));
    }
    return true;
}

bool EditFieldSelector::CorrectorDelegate::OnChanging(
    const std::shared_ptr<EditFieldCorrector>* /*oldValue*/,
    const std::shared_ptr<EditFieldCorrector>* newValue)
{
    // Only starts strictly behind the replaced one move, so the selector that did the replacing
    // keeps its own start.
    if (m_selector != nullptr && *newValue) {
        (*newValue)->Correct(m_selector->m_field.Get(), m_selector->m_start);
    }
    return true;
}

}  // namespace nsFind
