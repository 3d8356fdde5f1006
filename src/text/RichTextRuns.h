#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

#include "platform/text/RichEditFormats.h"
#include "styles/CTextStyle.h"

namespace ywx {

class XChSubChart;

// A stretch of one format, or the value of one field code.
struct CValueRun {
    static constexpr int32_t kPlainText = -1;

    QString text;
    CTextStyle style{0};
    int32_t targetType = kPlainText;
};

// A stretch of one format of a text; field codes are stretches of their own, marked protected.
struct CProtectedRun {
    CTextStyle style{0};
    int32_t start = 0;
    int32_t end = 0;  // exclusive
    bool isProtected = false;
};

// Appends the runs of a text with every field code replaced by its value for the context.
void SplitIntoValueRuns(std::vector<CValueRun>& runs, QStringView text, XChSubChart* context);
// Appends the runs of a text with its field codes protected.
void SplitIntoProtectedRuns(QStringView text, std::vector<CProtectedRun>& runs);
// Gives a text a base style and then each run its style; the result is RTF.
void ApplyRunStyles(QString& result, QStringView text, const CTextStyle& baseStyle,
                    const std::vector<CProtectedRun>& runs);
// Same format: everything but the vertical offset is equal.
bool SameCharFormat(const qvplatform::CharFormat& first, const qvplatform::CharFormat& second);

}  // namespace ywx
