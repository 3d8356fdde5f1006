#pragma once

#include <QByteArray>

#include "scene/IXHLink.h"

namespace ywx {

class CArchive;

// A link to an outside target, and the byte form of every link record: the bytes "YA1" and a
// zero, the record kind (32 bits), the area as four doubles (left, top, right, bottom) and the
// target as an archived wide string, all little-endian.
class CXHLink : public IXHLink {
public:
    static constexpr uint32_t kMagic = 0x00314159;
    // Magic and kind.
    static constexpr qsizetype kHeaderSize = 8;
    // Longest target a record may carry.
    static constexpr qsizetype kMaxTargetLength = 32767;

    CXHLink() = default;
    CXHLink(QString target, const CDRect& rect) : m_rect(rect), m_target(std::move(target)) {}
    // From a record; a zero area and an empty target when it cannot be read.
    explicit CXHLink(QByteArrayView record);

    int32_t GetKind() const override { return kKindOutside; }
    int GetTargetKind(QString& out) const override;
    bool Load(QByteArrayView record) override;
    void WriteTo(ChartDrawContext& context) const override;
    const QString& GetTarget() const override { return m_target; }
    void SetTarget(const QString& target) override { m_target = target; }
    const CDRect& GetRect() const override { return m_rect; }
    std::unique_ptr<IXHLink> Clone() const override;

    // The record of this link; empty when the target is too long for one.
    QByteArray Store() const;
    // The record kind, or -1 when the bytes are no link record (too short, another magic).
    static int32_t ReadRecordKind(QByteArrayView record);

private:
    CDRect m_rect;
    QString m_target;
};

// Whether two areas meet: true unless one lies wholly left, right, above or below the other;
// touching edges meet.
bool RectsMeet(const CDRect& a, const CDRect& b);

// The byte form of a rectangle in records: four doubles, left, top, right, bottom.
void WriteRect(CArchive& archive, const CDRect& rect);
CDRect ReadRect(CArchive& archive);

}  // namespace ywx
