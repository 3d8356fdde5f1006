#pragma once

#include <cstdint>
#include <map>

#include "storage/xml/infos/ChCqv.h"
#include "styles/CBoxStyle.h"

namespace ywxl6 {
class ILSBoxLayout;
}

namespace QV4 {
class CXmlWriteContext;
}

namespace QV4_WRITE {

// The separators between neighbouring cells of a box layout, gathered once before its cells are
// written: a visible frame line between two cells of a row marks the first cell's element with
// "horizLine", one between two rows of a cell index marks it with "vertLine".
class LayoutGridLines {
public:
    // Fills both maps from the layout's regular rows.
    void Collect(ywxl6::ILSBoxLayout* layout);
    // Sets the attributes of the written cell at row j and cell index i.
    void MarkCell(QV4::CXmlWriteContext& writer, Element cell, int32_t j, int32_t i) const;

    // Whether a frame shows as a line: a frame kind and a pen other than the null pen; while
    // separators are collected, both fields must also be set in the mask.
    static bool IsVisibleLine(const ywx::CBoxStyle& style, bool needMask);

private:
    static void Merge(std::map<int32_t, ywx::CBoxStyle>& map, int32_t key,
                      const ywx::CBoxStyle& separator);

    // Keyed by cell index i: between cells i and i + 1 of a row.
    std::map<int32_t, ywx::CBoxStyle> m_cellSeparators;
    // Keyed by row j: between rows j and j + 1 of a cell index.
    std::map<int32_t, ywx::CBoxStyle> m_rowSeparators;
};

}  // namespace QV4_WRITE
