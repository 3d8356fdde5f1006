#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChSubTitle.h"
#include "model/XChPosition.h"
#include "storage/qvx/FillBlock.h"
#include "storage/qvx/QvxForm.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/ILSBoxLayout.h"
#include "styles/XPropT.h"

namespace QVX {

// A font of the font table.
struct SOlderFont {
    QString face = QStringLiteral("Calibri");
    uint8_t charset = 0;
};

// A formatted run inside a title's or a drawing's text.
struct SOlderRun {
    int property = 0;
    uint32_t value = 0;
    int position = 0;
};

using TextStyleProp = ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle>;

// Builds the formatted text of a title or a text drawing: the narrow text is cut at its font
// runs, each piece read in the code page of its font, then the size, colour and emphasis runs
// are applied; runs never reach past the text. Answers the rich text of the service.
QString AssembleFormattedText(const QByteArray& text, const std::vector<SOlderRun>& fontRuns,
                              const std::vector<SOlderRun>& styleRuns,
                              const std::unordered_map<uint16_t, SOlderFont>& fonts,
                              ywx::CTextStyle& base);
using TextShadowProp = ywx::CPropT<ywx::CShadowStyle, ywx::kPropTextShadow>;

// A branch of the position tree: the manager's key is its key in the branch index.
struct SBranchEntry {
    // Each child reference: its relation kind in the high half, the position key in the low.
    std::vector<uint32_t> references;
    const uint8_t* head = nullptr;
    const uint8_t* placement = nullptr;
};

// What the record readers of the oldest generation collect over the passes of one read.
struct COlderState {
    COlderState();
    // Lets go of the boxes, values, drawings and lines of the project read.
    void ReleaseTreeObjects()
    {
        created.clear();
        created.shrink_to_fit();
        position = nullptr;
        valueHolder = nullptr;
        fieldValue = nullptr;
        connectorOwner = nullptr;
        drawing = nullptr;
        auxLine = nullptr;
        currentBranch = nullptr;
    }

    // Tables of pass 0.
    std::unordered_map<uint16_t, SOlderFont> fonts;
    std::unordered_map<uint32_t, std::shared_ptr<FillEntry>> fills;
    std::shared_ptr<FillEntry> currentFill;
    bool currentFillHasId = false;
    std::unordered_map<uint16_t, ywx::XPtr<ywxls::ILSBoxLayout>> layouts;

    // Field definitions.
    ywx::XPtr<ywx::XChFieldDef> currentField;
    std::map<int32_t, ywx::XPtr<CQvxForm>> pendingForms;

    // Chart group: file units to inches, and the page setup.
    double scale = 1.0 / 144.0;
    double scaleFactor = 1.0;
    int countAcross = 1;
    int countDown = 1;
    int orientation = 2;
    int paperCode = 1;
    uint32_t pageFlags = 0x31;
    double margins[4] = {0.25, 0.25, 0.25, 0.25};
    double originLeft = 0;
    double originTop = 0;
    double furtherLength = 0;
    uint16_t rootKey = 0;
    // Report bytes announced by 0xA8 and collected from 0xA7.
    bool reportPending = false;
    uint64_t reportSize = 0;
    QByteArray reportBytes;

    // Style blocks.
    ywx::XPtr<TextStyleProp> defaultText;
    ywx::XPtr<TextStyleProp> textAccumulator;
    ywx::XPtr<TextShadowProp> shadowAccumulator;

    // Position tree: branches and created positions by their 16-bit key, in flat tables.
    static constexpr size_t kKeyCount = 0x10000;
    static constexpr int32_t kNoBranch = -1;
    std::vector<int32_t> branchIndex;
    std::vector<SBranchEntry> branches;
    SBranchEntry* currentBranch = nullptr;
    uint16_t currentBranchKey = 0;
    std::vector<ywx::XPtr<ywx::XChPosition>> created;
    std::vector<bool> keyUsed;
    bool treeRead = false;
    // Position records.
    ywx::XPtr<ywx::XChPosition> position;
    uint16_t positionKey = 0;
    ywx::XPtr<ywx::XChPosition> valueHolder;
    ywx::XPtr<ywx::XObj> fieldValue;
    int valueType = 0;
    QByteArray positionText;
    std::vector<const uint8_t*> charsetRuns;
    // Connector group.
    ywx::XPtr<ywx::XChPosition> connectorOwner;
    int arrangement = 0;
    // Free objects.
    ywx::XPtr<ywx::XObj> drawing;
    bool drawingHasText = false;
    QByteArray drawingText;
    std::vector<SOlderRun> drawingFontRuns;
    std::vector<SOlderRun> drawingFormatRuns;
    int dateKind = -1;
    QString dateFormat;
    // Auxiliary lines.
    ywx::XPtr<ywx::XObj> auxLine;

    // Titles.
    ywx::XPtr<ywx::XChSubTitle> currentTitle;
    QByteArray titleText;
    std::vector<SOlderRun> fontRuns;
    std::vector<SOlderRun> styleRuns;
};

}  // namespace QVX
