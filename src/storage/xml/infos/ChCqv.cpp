/*
 * Gives an info record its id and starts its element; SetNumber must run before BeginElement, or
 * the id attribute is written empty.
 */
#include "storage/xml/infos/ChCqv.h"

#include "storage/xml/infos/CXmlWriteContext.h"

namespace QV4_WRITE {

void ChCqv::SetNumber(int32_t n)
{
    m_number = n;
    // Number 3 under the prefix "ArrowInfo_" gives "ArrowInfo_3".
    m_id = GetIdPrefix() + QString::number(n);
}

Element ChCqv::BeginElement(QV4::CXmlWriteContext& writer, std::string_view name, Element parent,
                            QStringView indent) const
{
    const Element element = writer.CreateElement(name);
    writer.AppendChild(parent, element, indent);
    writer.SetAttribute(element, "id", m_id);
    return element;
}

}  // namespace QV4_WRITE
