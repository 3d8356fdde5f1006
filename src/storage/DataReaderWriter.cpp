#include "core/CProject.h"
#include "core/XIterator.h"
#include "storage/FileResult.h"
#include "storage/XSerializerRegistry.h"

namespace ywx {

namespace {

// The project behind what an access filter hands a step; null for anything else.
CProject* ProjectOf(XObj* object)
{
    return object ? dynamic_cast<CProject*>(object) : nullptr;
}

}  // namespace

int32_t XDataReader::FirstStep(XAccessFilter& /*filter*/)
{
    return Configure(0);
}

int32_t XDataReader::MiddleStep(XObj* factory)
{
    CProject* project = ProjectOf(factory);
    return project ? Read(*project) : kFileProtected;
}

int32_t XDataReader::LastStep(CDataFactory& /*factory*/)
{
    // A reader is run only as a primary access.
    return kFileProtected;
}

bool XDataWriter::CheckLosses(CProject& /*project*/, XPtr<XIterator>& problems)
{
    problems.ResetObjectPtr();
    return false;
}

int32_t XDataWriter::FirstStep(XAccessFilter& /*filter*/)
{
    // A writer is run only as a secondary access.
    return kFileProtected;
}

int32_t XDataWriter::MiddleStep(XObj* /*filter*/)
{
    return Start(0);
}

int32_t XDataWriter::LastStep(CDataFactory& factory)
{
    CProject* project = dynamic_cast<CProject*>(&factory);
    return project ? Write(*project) : kFileProtected;
}

}  // namespace ywx
