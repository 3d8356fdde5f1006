#pragma once

#include <QString>
#include <cstdint>
#include <map>

namespace ywx {
class XChProject;
}

namespace Report {

// The standard fields ("Name", "Job Title", ...) that predefined reports name, and which field
// of a project stands for each. Field identification registers one at start-up; without one
// every field a predefined report names is a field the project does not have.
class IStandardFields {
public:
    // Standard fields are numbered from 1 to this.
    static constexpr int32_t kStandardFieldCount = 27;

    virtual ~IStandardFields() = default;
    // The name of standard field index (1 .. kStandardFieldCount); empty when unknown.
    virtual QString GetStandardFieldName(int32_t index) = 0;
    // Standard index -> field id of the project, as identified for it.
    virtual void IdentifyFields(ywx::XChProject* project, std::map<int32_t, int32_t>& result) = 0;
};

// Registers the service (not owned; null takes it away again) and answers the registered one.
void RegisterStandardFields(IStandardFields* service);
IStandardFields* GetStandardFields();
// Registers the program's own field identification; the application's start-up calls it.
void StartStandardFields();

}  // namespace Report
