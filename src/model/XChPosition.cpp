/*
 * Bodies for the position's default lookups whose result types the class header only
 * forward-declares; each passes the caller's pointer to Fail, which clears it if one was given and
 * answers false.
 */
#include "model/XChPosition.h"

#include "styles/IL6BoxLayout.h"
#include "entities/XChConnector.h"
#include "entities/XChField.h"
#include "entities/XChScenario.h"
#include "model/XChHierarchy.h"
#include "model/XChRecord.h"
#include "model/XChart.h"

namespace ywx {

// Answers of a position that has none of these objects.
bool XChPosition::GetHierarchy(XPtr<XChHierarchy>* out)
{
    return Fail(out);
}

bool XChPosition::GetScenario(XPtr<XChScenario>* out)
{
    return Fail(out);
}

bool XChPosition::GetChart(XPtr<XChart>* out)
{
    return Fail(out);
}

bool XChPosition::GetBoxLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool /*clamped*/)
{
    // The answer is the same for clamped and unclamped requests.
    return Fail(out);
}

bool XChPosition::GetRecord(XPtr<XChRecord>* out)
{
    return Fail(out);
}

bool XChPosition::FindConnector(int32_t /*id*/, XPtr<XChConnector>* out)
{
    return Fail(out);
}

bool XChPosition::FindFieldFormat(int32_t /*id*/, XPtr<XChField>* out)
{
    // The id is never examined, so 0, -1 or 7 all end in false.
    return Fail(out);
}

}  // namespace ywx
