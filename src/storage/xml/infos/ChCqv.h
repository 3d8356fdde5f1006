#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "storage/xml/infos/CXmlWriteTree.h"

namespace QV4 {
class CXmlWriteContext;
}

namespace QV4_WRITE {

using Element = QV4::CXmlWriteTree::Node;

// An info record of the chart writer: a value that holds exactly the style values the format
// stores for one kind, numbered by its place in its kind's list. Elsewhere the document refers
// to it by its id, the kind's prefix and the number.
class ChCqv {
public:
    virtual ~ChCqv() = default;

    // True when the other record is of the same kind and its values are equal by the kind's
    // rules; number, id and indent never count.
    virtual bool IsSameAs(const ChCqv& other) const = 0;
    // Writes the record's element under the parent; false when it could not.
    virtual bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) = 0;
    virtual QString GetIdPrefix() const = 0;

    void SetNumber(int32_t n);
    int32_t GetNumber() const { return m_number; }
    QString GetId() const { return m_id; }
    const QString& Id() const { return m_id; }
    // The extra indentation of the children a record writes on lines of their own.
    QStringView OwnIndent() const { return m_indent; }

protected:
    ChCqv() = default;
    ChCqv(const ChCqv&) = default;
    ChCqv& operator=(const ChCqv&) = default;

    // Creates the kind's element and places it under the parent after a line break and the
    // indent, with the id as its first attribute.
    Element BeginElement(QV4::CXmlWriteContext& writer, std::string_view name, Element parent,
                         QStringView indent) const;

private:
    int32_t m_number = 0;
    QString m_id;
    QString m_indent = QStringLiteral("  ");
};

// Hash helpers for the fields a record compares exactly.
inline void HashCombine(size_t& seed, size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
inline void HashInt(size_t& seed, int64_t value)
{
    HashCombine(seed, std::hash<int64_t>()(value));
}
inline void HashText(size_t& seed, QStringView text)
{
    HashCombine(seed, qHash(text));
}

}  // namespace QV4_WRITE
