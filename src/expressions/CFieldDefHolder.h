#pragma once

#include <cstdint>

#include "core/XChProject.h"
#include "expressions/IFieldDefHolder.h"

namespace ywxutils {

using ywx::XChConstant;
using ywx::XChFieldDef;
using ywx::XChProject;
using ywx::XPtr;

// Resolves the field definitions and constants that a stored expression names by id against a
// project; without a project nothing is found.
class CFieldDefHolder final : public expression::IFieldDefHolder {
public:
    explicit CFieldDefHolder(XChProject* project) : m_project(project) {}
    CFieldDefHolder(const CFieldDefHolder&) = delete;
    CFieldDefHolder& operator=(const CFieldDefHolder&) = delete;
    ~CFieldDefHolder() = default;

    void GetFieldDef(int32_t id, XPtr<XChFieldDef>& out) override
    {
        out.ResetObjectPtr();
        if (m_project) {
            m_project->FindFieldDef(id, out);
        }
    }
    void GetConstant(int32_t id, XPtr<XChConstant>& out) override
    {
        out.ResetObjectPtr();
        if (m_project) {
            m_project->FindConstant(id, out);
        }
    }

private:
    XChProject* m_project;
};

}  // namespace ywxutils
