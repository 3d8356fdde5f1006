#pragma once

#include <memory>

#include "core/XPtr.h"
#include "entities/XChField.h"
#include "find/FindSettings.h"
#include "find/FindUtils.h"
#include "find/ISelector.h"
#include "model/XChPosition.h"

namespace nsFind {

// A change of length in a field's text: the entries of that field behind the changed range
// move by the difference.
class EditFieldCorrector {
public:
    EditFieldCorrector(ywx::XChField* field, int start, int delta)
        : m_field(field), m_start(start), m_delta(delta)
    {
    }
    void Correct(ywx::XChField* field, int& start) const
    {
        if (field == m_field && m_start < start) {
            start -= m_delta;
        }
    }

private:
    // Compared only, never followed.
    ywx::XChField* m_field;
    int m_start;
    // The length of the replaced range minus that of the replacement.
    int m_delta;
};

class BaseSelector : public ISelector {
public:
    explicit BaseSelector(std::shared_ptr<CommonSettings> common) : m_common(std::move(common)) {}

protected:
    ESearchType SearchType() const
    {
        return m_common ? m_common->SearchType.Get() : kSearchOneByOne;
    }
    const std::shared_ptr<CommonSettings>& Common() const { return m_common; }

private:
    std::shared_ptr<CommonSettings> m_common;
};

// A whole box matched; it has nothing to replace.
class WholeBoxSelector final : public BaseSelector {
public:
    WholeBoxSelector(std::shared_ptr<CommonSettings> common, ywx::XChPosition* box)
        : BaseSelector(std::move(common)), m_box(box)
    {
    }
    void Select(IFindCallback* callback) override;
    bool Replace(IFindCallback* /*callback*/) override { return false; }
    ywx::XChPosition* GetBox() const { return m_box.Get(); }

private:
    // Held, so that a list outliving a reload never points at a freed box.
    ywx::XPtr<ywx::XChPosition> m_box;
};

// A range of one field's text; on the Replace page it is replaced by the replacement text.
class EditFieldSelector final : public BaseSelector {
public:
    EditFieldSelector(std::shared_ptr<CommonSettings> common, ywx::XChField* field, int start,
                      int length, std::shared_ptr<ReplaceSettings> replace);
    ~EditFieldSelector() override;
    EditFieldSelector(const EditFieldSelector&) = delete;
    EditFieldSelector& operator=(const EditFieldSelector&) = delete;

    void Select(IFindCallback* callback) override;
    bool Replace(IFindCallback* callback) override;

    ywx::XChField* GetField() const { return m_field.Get(); }
    int GetStart() const { return m_start; }
    int GetLength() const { return m_length; }

    // Moves its selector when another replacement in the same field changed the length.
    class CorrectorDelegate final
        : public Utils::BaseDelegate<std::shared_ptr<EditFieldCorrector>> {
    public:
        CorrectorDelegate(nsProp::CProperty<std::shared_ptr<EditFieldCorrector>>* property,
                          EditFieldSelector* selector)
            : BaseDelegate(property), m_selector(selector)
        {
        }
        bool OnChanging(const std::shared_ptr<EditFieldCorrector>* oldValue,
                        const std::shared_ptr<EditFieldCorrector>* newValue) override;

    private:
        EditFieldSelector* m_selector;
    };

private:
    ywx::XPtr<ywx::XChField> m_field;
    int m_start;
    int m_length;
    std::shared_ptr<ReplaceSettings> m_replace;
    std::shared_ptr<CorrectorDelegate> m_corrector;
};

}  // namespace nsFind
