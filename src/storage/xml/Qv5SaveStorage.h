#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/XObj.h"
#include "storage/copy/XStorage.h"

namespace ywx {
class CProject;
}

namespace QV5 {

// Turns the walk of a project into an object-storage document. No document tree is built:
// the texts' entries, the objects' elements and the streams' entries grow in three buffers,
// appended to in the order the walk gives them, and are joined under the root once the walk
// is done and the root's attributes are known. Serves one write.
class CSaveStorage final : public ywx::XStorage, public ywx::CAutoObj {
public:
    // Error codes: the document could not be set up; the walk or an element failed.
    static constexpr int32_t kErrorNoDocument = -5;
    static constexpr int32_t kErrorWrite = -1;

    // The project is asked for its field definitions and its file information.
    explicit CSaveStorage(ywx::CProject& project);
    CSaveStorage(const CSaveStorage&) = delete;
    CSaveStorage& operator=(const CSaveStorage&) = delete;

    // Walks the project into the storage and joins the document into out (UTF-8, with its
    // declaration). False, with out left empty, when an error was recorded.
    bool Serialize(std::string& out);
    // 0, or the first error recorded.
    int32_t GetError() const { return m_error; }

    // XStorage
    bool BeginObject(int32_t typeCode, int32_t id, bool real) override;
    void PutProperty(int32_t propertyId, const void* value, int32_t count) override;
    void EndObject(int32_t typeCode, int32_t id, bool real) override;

private:
    struct SOpen {
        int32_t typeCode;
        int32_t writtenId;
        // Where the start tag ends in the objects' buffer once it is closed.
        size_t tagEnd;
        int32_t sequence;
        bool tagOpen;
        bool exact;
    };

    void SetError(int32_t code);
    // Whether doubles of the element are written bit for bit.
    bool IsExact(int32_t typeCode, int32_t id);
    // Builds the attribute's marker and value text into m_value; false for a kind that has no
    // written form.
    bool FormatValue(int32_t kind, const void* value, int32_t count, bool exact, bool fieldValue,
                     char& marker);
    void AddText(const char16_t* units, int32_t count, char& marker);
    void AddStream(const void* bytes, size_t size, char& marker);
    void AppendAttribute(SOpen& element, char marker, int32_t number, int32_t kind);

    ywx::CProject& m_project;
    std::vector<SOpen> m_open;
    std::unordered_map<int32_t, bool> m_exactFieldValues;
    // Set once a property could not be written: nothing more is written.
    bool m_dropped = false;
    std::string m_strings;
    std::string m_objects;
    std::string m_streams;
    int32_t m_stringCount = 0;
    int32_t m_streamCount = 0;
    int32_t m_error = 0;
    // Scratch of the attribute being written.
    std::string m_value;
    std::string m_attribute;
};

}  // namespace QV5
