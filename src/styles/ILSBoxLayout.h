#pragma once

#include <QString>
#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/ILSHSeparator.h"
#include "styles/ILSLabel.h"
#include "styles/ILSLegacyCell.h"
#include "styles/ILSLegacyField.h"
#include "styles/ILSLegacyInfo.h"
#include "styles/ILSLine.h"

namespace ywxls {

// The older box content layout of a box: a grid of cells inside four margins, with a header and
// a footer row of two cells each and grid lines between its rows and columns. Style records and
// positions hold one through a counted reference. A layout that is only held, not built by the
// box code, answers every operation as not done.
class ILSBoxLayout : public ILSInfo {
public:
    int32_t GetInfoKind() override { return kInfoBoxLayout; }
    bool IsEqual(ILSInfo* /*other*/) override { return false; }
    bool AssignFrom(ILSInfo* /*other*/) override { return false; }
    // The layout's id in the value cache; -1 for none.
    virtual int32_t GetId() { return -1; }
    // Fills the record's requested fields; false with an empty mask when it cannot.
    virtual bool GetLayoutStyle(ywx::CLSBoxLayoutStyle& style)
    {
        style.mask = 0;
        return false;
    }
    // The line left of column index + 1, and the line above row index + 1.
    virtual bool GetVerticalLine(int32_t /*index*/, ywx::XPtr<ILSLine>* out)
    {
        return ywx::XQueryFail(out);
    }
    virtual bool GetHorizontalLine(int32_t /*index*/, ywx::XPtr<ILSLine>* out)
    {
        return ywx::XQueryFail(out);
    }
    // Row -2 is the header row, -1 the footer row (columns 0 and 1).
    virtual bool GetCell(int32_t /*row*/, int32_t /*column*/, ywx::XPtr<ILSCell>* out)
    {
        return ywx::XQueryFail(out);
    }
    virtual bool InsertRow(int32_t /*index*/) { return false; }
    virtual bool InsertColumn(int32_t /*index*/) { return false; }
    virtual bool DeleteRow(int32_t /*index*/) { return false; }
    virtual bool DeleteColumn(int32_t /*index*/) { return false; }
    // Free items of the layout, in no row: templates that rows copy.
    virtual bool CreateLabel(ywx::XPtr<ILSLabel>* out, const QString& /*text*/)
    {
        return ywx::XQueryFail(out);
    }
    virtual bool CreateField(ywx::XPtr<ILSField>* out, ywx::XObj* /*fieldDef*/)
    {
        return ywx::XQueryFail(out);
    }
    virtual bool CreateSeparator(ywx::XPtr<ILSHSeparator>* out) { return ywx::XQueryFail(out); }
    // The field definitions the layout shows, in reading order; filled when it is frozen.
    virtual void GetFieldDefinitions(ywx::XPtr<ywx::XIterator>* out)
    {
        if (out) {
            *out = ywx::XPtr<ywx::XIterator>(new ywx::CFakeIterator);
        }
    }
    // A new editable layout with this one's content.
    virtual bool Clone(ywx::XPtr<ILSBoxLayout>* out) { return ywx::XQueryFail(out); }
    // Removes every field item showing the definition; whether one was removed.
    virtual bool RemoveFieldDefinition(ywx::XObj* /*fieldDef*/) { return false; }
    // Places a field item for the definition; answers the id of the cell that took it, -1
    // when none did.
    virtual int32_t AddFieldItem(ywx::XObj* /*fieldDef*/) { return -1; }
    // The id of the field shown at the top of the nearest cell above; -1 for none.
    virtual int32_t FindFieldAbove(int32_t /*cellId*/) { return -1; }
    virtual void Freeze() {}

protected:
    ~ILSBoxLayout() override = default;
};

}  // namespace ywxls
