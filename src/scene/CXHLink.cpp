/*
 * Turns links into byte records and back, and registers them as areas on a drawing context. The
 * kind sits right after the magic, so ReadRecordKind can tell which class to create before that
 * class's Load reads the record again from its start. Store and Load must keep the same field
 * order.
 */
#include "scene/CXHLink.h"

#include <bit>

#include "scene/ChartDrawContext.h"
#include "util/Archive.h"

namespace ywx {

namespace {

void WriteDouble(CArchive& archive, double value)
{
    // Low half first; ReadDouble joins the halves in the same order.
    const auto bits = std::bit_cast<uint64_t>(value);
    archive.WriteUInt32(static_cast<uint32_t>(bits));
    archive.WriteUInt32(static_cast<uint32_t>(bits >> 32));
}

double ReadDouble(CArchive& archive)
{
    // Separate statements fix the order of the two reads, which the operands of one expression
    // would not.
    const uint64_t low = archive.ReadUInt32();
    const uint64_t high = archive.ReadUInt32();
    return std::bit_cast<double>(low | (high << 32));
}

}  // namespace

bool RectsMeet(const CDRect& a, const CDRect& b)
{
    return !(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
}

void WriteRect(CArchive& archive, const CDRect& rect)
{
    WriteDouble(archive, rect.left);
    WriteDouble(archive, rect.top);
    WriteDouble(archive, rect.right);
    WriteDouble(archive, rect.bottom);
}

CDRect ReadRect(CArchive& archive)
{
    CDRect rect;
    rect.left = ReadDouble(archive);
    rect.top = ReadDouble(archive);
    rect.right = ReadDouble(archive);
    rect.bottom = ReadDouble(archive);
    return rect;
}

CXHLink::CXHLink(QByteArrayView record)
{
    Load(record);
}

int CXHLink::GetTargetKind(QString& out) const
{
    out.clear();
    return kTargetOutside;
}

int32_t CXHLink::ReadRecordKind(QByteArrayView record)
{
    // Exactly eight bytes are refused too, since no area or target would follow.
    if (record.size() <= kHeaderSize) {
        return -1;
    }
    CArchive archive(record);
    if (archive.ReadUInt32() != kMagic) {
        return -1;
    }
    const int32_t kind = archive.ReadInt32();
    return archive.Failed() || kind < 0 ? -1 : kind;
}

bool CXHLink::Load(QByteArrayView record)
{
    CArchive archive(record);
    if (archive.ReadUInt32() != kMagic) {
        return false;
    }
    archive.ReadInt32();  // the kind is the caller's choice of class
    const CDRect rect = ReadRect(archive);
    const QString target = archive.ReadString();
    // The members are set only past this check, so a failed load leaves the link unchanged.
    if (archive.Failed() || target.size() > kMaxTargetLength) {
        return false;
    }
    m_rect = rect;
    m_target = target;
    return true;
}

QByteArray CXHLink::Store() const
{
    if (m_target.size() > kMaxTargetLength) {
        return {};
    }
    CArchive archive;
    archive.WriteUInt32(kMagic);
    // Virtual, so a derived link is stored with its own kind.
    archive.WriteInt32(GetKind());
    WriteRect(archive, m_rect);
    archive.WriteString(m_target);
    return archive.Bytes();
}

void CXHLink::WriteTo(ChartDrawContext& context) const
{
    // Pictures keep their links beside what they draw: the area and the target of the record.
    if (Store().isEmpty()) {
        // A target over 32767 characters has no record, so it gets no area either.
        return;
    }
    const QRectF area =
        QRectF(QPointF(m_rect.left, m_rect.top), QPointF(m_rect.right, m_rect.bottom));
    // An area from left 5 to right 2 becomes one with left 2 and width 3.
    context.linkRegions.push_back({area.normalized(), m_target, -1});
}

std::unique_ptr<IXHLink> CXHLink::Clone() const
{
    return std::make_unique<CXHLink>(m_target, m_rect);
}

}  // namespace ywx
