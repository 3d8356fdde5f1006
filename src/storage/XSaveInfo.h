#pragma once

#include <cstdint>
#include <unordered_map>

namespace ywx {

// The save context that a writing action offers the objects it visits, beside the version word
// of its XAction. Objects find it by asking the action for this interface; an action without it
// writes without a context.
class XSaveInfo {
public:
    // The type-code word written for a field definition, by the field's id. Older formula forms
    // read it to tell how the fields they refer to were written.
    virtual void SetWrittenFieldType(int32_t fieldId, uint32_t word) = 0;
    // False when no word was written for the field.
    virtual bool GetWrittenFieldType(int32_t fieldId, uint32_t& word) = 0;

protected:
    ~XSaveInfo() = default;
};

// The plain save context: the table in memory, for writers to derive from.
class CSaveInfo : public XSaveInfo {
public:
    void SetWrittenFieldType(int32_t fieldId, uint32_t word) override
    {
        m_fieldTypes[fieldId] = word;
    }
    bool GetWrittenFieldType(int32_t fieldId, uint32_t& word) override
    {
        const auto found = m_fieldTypes.find(fieldId);
        if (found == m_fieldTypes.end()) {
            return false;
        }
        word = found->second;
        return true;
    }

protected:
    ~CSaveInfo() = default;

private:
    std::unordered_map<int32_t, uint32_t> m_fieldTypes;
};

}  // namespace ywx
