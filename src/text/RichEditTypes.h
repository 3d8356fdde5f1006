#pragma once

#include <cstdint>

namespace ywx {

// Window styles of the hidden rich edits. The numbers are the control's own, since callers
// combine them as words.
enum ERichEditStyle : uint32_t {
    WS_CHILD = 0x40000000,
    ES_MULTILINE = 0x00000004,
    ES_AUTOHSCROLL = 0x00000080,  // no word wrap: lines break only at paragraph marks
    ES_READONLY = 0x00000800,
};

enum ERichEditExStyle : uint32_t {
    WS_EX_LEFT = 0x00000000,
    WS_EX_TRANSPARENT = 0x00000020,
};

// Notifications a rich edit raises.
enum ERichEditEventMask : uint32_t {
    ENM_NONE = 0,
    ENM_CHANGE = 0x00000001,
    ENM_SELCHANGE = 0x00080000,
    ENM_REQUESTRESIZE = 0x00040000,
    ENM_PROTECTED = 0x00200000,
};

// Which character format a format call reads or sets.
enum ECharFormatScope : uint32_t {
    SCF_DEFAULT = 0x0000,
    SCF_SELECTION = 0x0001,
};

// How a text replaces the content.
enum ESetTextFlags : uint32_t {
    ST_DEFAULT = 0,
    ST_KEEPUNDO = 1,
    ST_SELECTION = 2,
};

// The code page that marks UTF-16 text.
inline constexpr int kCodePageUnicode = 1200;

// A control id that names no control.
inline constexpr int kNoControlId = -1;

}  // namespace ywx
