#pragma once

#include <QString>
#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {
class XLocaleInfo;
class XVariant;
}  // namespace ywx

namespace expression {

// What an expression sees of the object it is evaluated for (a position or a person). A field
// argument is the object of a field definition. The two text options are those of the expression
// being evaluated; the expression sets them before every evaluation.
class ICountContext : public virtual ywx::XObj {
public:
    // The locale services for value-to-text conversion and name formatting; may be null.
    virtual ywx::XLocaleInfo* GetTextConverter() = 0;
    // The field definitions that ANYFIELD searches; false when there are none to give.
    virtual bool GetAnyFieldFields(ywx::XPtr<ywx::XIterator>& out) = 0;
    virtual bool IsFieldHidden(ywx::XObj* field) = 0;
    // Whether the current object is left out of counts.
    virtual bool IsCountExcluded() = 0;
    virtual bool IsCalculateExcluded(ywx::XObj* field) = 0;
    virtual bool IsFieldEmpty(ywx::XObj* field) = 0;
    // The raw value of the field; false when the object has no value for it.
    virtual bool GetFieldValue(ywx::XObj* field, ywx::XVariant& out, int32_t flag) = 0;
    // The value as the field definition accepts it; false when there is no value.
    virtual bool GetCheckedFieldValue(ywx::XObj* field, ywx::XVariant& out, int32_t flag) = 0;
    virtual int32_t GetLevel() = 0;
    // "ABSLEVEL" and "RELLEVEL"; false for a name the context does not know.
    virtual bool GetVariable(const QString& name, ywx::XVariant& out) = 0;

    bool GetMatchCase() const { return m_matchCase != 0; }
    bool GetWholeWord() const { return m_wholeWord != 0; }
    void SetOptions(uint8_t matchCase, uint8_t wholeWord)
    {
        m_matchCase = matchCase;
        m_wholeWord = wholeWord;
    }

protected:
    ~ICountContext() override = default;

private:
    uint8_t m_matchCase = 0;
    uint8_t m_wholeWord = 0;
};

}  // namespace expression
