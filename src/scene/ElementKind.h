#pragma once

namespace ywx {

// One bit per element class, so a set of kinds is tested with one mask. The bases answer 0.
enum ElementKind : int {
    ekNone = 0,
    ekBox = 0x1,
    ekGroupBox = 0x2,
    ekFreeObject = 0x4,
    ekConnector = 0x8,
    ekAuxLine = 0x10,
    ekLineLabel = 0x20,
    ekTitle = 0x40,
    ekHeader = 0x80,
    ekMargins = 0x100,
    ekLabel = 0x200,
    ekLegend = 0x400,  // answered by GetSpecificKind only
    ekBoxPicture = 0x800,
    ekSubBox = 0x1000,
    ekComment = 0x10000,
    ekField = 0x40000,
    ekChart = 0x80000,
    ekCover = 0x100000,
    ekContents = 0x200000,
    ekIndex = 0x400000,
};

}  // namespace ywx
