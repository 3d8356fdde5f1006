#pragma once

#include <QString>
#include <cstdint>

#include "expressions/IExprNode.h"
#include "reports/PackCursor.h"

namespace expression {
class IFieldMap;
}

namespace ywx {

class XChProject;
class XLocaleInfo;
class XVariant;

// Measures, writes and reads a report's criteria tree in the small node form of packed report
// lists, which holds AND/OR, NOT, comparisons, field values, constants and hidden tests.
// Measuring rewrites the tree into forms the node form can hold; writing must follow it on the
// same tree. Every failure is a CConvertReportError.
class CReportCriteriaPacker {
public:
    // Reading nests no deeper than this: the bytes decide the nesting.
    static constexpr int kMaxUnpackDepth = 256;

    // The locale formats constants as texts; the project finds fields when reading; the map
    // gives the stored ids of fields when writing. Each may be null where it is not needed.
    CReportCriteriaPacker(XLocaleInfo* locale, XChProject* project, expression::IFieldMap* fieldMap)
        : m_locale(locale), m_project(project), m_fieldMap(fieldMap)
    {
    }

    // The packed size of the node and its children; may replace the node (and its children) in
    // their holders and change constants' values. containsOperand is set for the right operand
    // of a CONTAINS comparison.
    int32_t MeasureNode(expression::XExprPtr& node, bool containsOperand);
    void PackNode(expression::IExprNode* node, CPackWriter& writer);
    // One node and its children; none for a node that reads as none.
    expression::XExprPtr UnpackNode(CPackReader& reader);

    static void RequireNode(const void* node)
    {
        if (!node) {
            throw CConvertReportError();
        }
    }
    // The text form of a constant's value.
    void FormatPackedValue(const XVariant& value, QString& out);

private:
    int32_t Measure(expression::XExprPtr& node, bool containsOperand, int depth);
    int32_t MeasureConstNode(expression::IExprNode* node, bool containsOperand);
    void Pack(expression::IExprNode* node, CPackWriter& writer, int depth);
    expression::XExprPtr Unpack(CPackReader& reader, int depth);
    int32_t StoredFieldId(ywx::XObj* field);
    XPtr<XObj> FieldOfId(int32_t id);

    XLocaleInfo* m_locale;
    XChProject* m_project;
    expression::IFieldMap* m_fieldMap;
};

}  // namespace ywx
