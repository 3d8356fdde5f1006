// Fuzzes the two texts the dialogs read from files they do not own: the help's topic map and a
// dialog's kept placement. The first byte picks the reader, the rest is its text. A placement
// taken must have a size and write back as the same placement.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/dialogs/ProgramHelp.h"
#include "ui/dialogs/WindowPlacement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kMaxInput = 1 << 18;
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    const QByteArray text(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        ywx::CWindowPlacement placement;
        if (ywx::CWindowPlacement::Parse(QString::fromUtf8(text), placement)) {
            ywx::CWindowPlacement again;
            if (placement.normal.isEmpty() ||
                !ywx::CWindowPlacement::Parse(placement.Format(), again) ||
                again.normal != placement.normal || again.showCommand != placement.showCommand ||
                again.flags != placement.flags) {
                std::abort();
            }
        }
        return 0;
    }
    QHash<int, QString> pages;
    QString defaultPage;
    ywx::CHelpFiles::ParseMap(text, pages, defaultPage);
    for (const QString& page : pages) {
        if (page.isEmpty()) {
            std::abort();
        }
    }
    return 0;
}
