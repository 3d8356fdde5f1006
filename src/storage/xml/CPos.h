#pragma once

#include <QString>
#include <cstdint>
#include <deque>

#include "core/XPtr.h"
#include "model/CPosition.h"
#include "storage/xml/CBox.h"
#include "storage/xml/CBrn.h"
#include "storage/xml/CLbl.h"
#include "storage/xml/CPrs.h"
#include "storage/xml/CSpc.h"
#include "storage/xml/CSub.h"
#include "storage/xml/CXml.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A box or group of the hierarchy section: what its element says, the styles it names, its
// children as they are built, and the position made for it. It is also the position layout
// the box gets, so that it can be applied as one property.
class CPos final : public CXml, public ywx::CPropT<ywx::CPosLayout, ywx::kPropPositionLayout> {
public:
    enum EKind : int32_t { kKindCoBox = 1, kKindBox = 4, kKindGroup = 6 };

    explicit CPos(Node node) : CXml(node) {}
    // Takes the children apart without recursion: a chain is as deep as the file makes it.
    ~CPos() override;

    QString parentId;
    QString typeWord = QStringLiteral("box");
    int32_t kind = kKindBox;
    bool startsSubChart = false;
    bool selected = false;
    ywx::XPtr<CLbl> layout;
    ywx::XPtr<CPrs> person;
    ywx::XPtr<CBox> box;
    ywx::XPtr<CSub> chart;
    ywx::XPtr<CSpc> space;
    ywx::XPtr<CBrn> branch;
    // Empty until the build pass makes it; the root's is the main sub-chart's root.
    ywx::XPtr<ywx::CPosition> model;
    // Co-boxes and assistants groups go to the front, everything else to the back.
    std::deque<ywx::XPtr<CPos>> children;
};

}  // namespace QV4
