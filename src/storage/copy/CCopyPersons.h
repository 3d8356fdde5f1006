#pragma once

#include "storage/copy/CCopyStorage.h"

namespace ywx {

class XChPosition;

// Copies persons of one scenario into a new project: the scenario comes along without its
// hierarchies, and gets one new hierarchy and chart whose root has one new box showing the
// first person.
class CCopyPersons : public CCopyStorage {
public:
    explicit CCopyPersons(CDataUnknown* source);
    ~CCopyPersons() override;

    // A null person, or a person of another scenario than the first, fails the copy with -5.
    void AddPerson(XObj* person);
    // Every object given is taken as a person.
    void CopyObject(XObj* object) override { AddPerson(object); }

    bool BeginObject(int32_t typeCode, int32_t id, bool nested) override;
    void PutProperty(int32_t propertyId, const void* value, int32_t extra) override;
    void EndObject(int32_t typeCode, int32_t id, bool nested) override;

private:
    int32_t m_openScenarios = 0;
    XPtr<CDataUnknown> m_scenario;
    XPtr<XChPosition> m_newBox;
    bool m_editing = false;
};

}  // namespace ywx
