#pragma once

#include <cstdint>
#include <memory>

#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace ywx {

class CQVElement;

// Part codes that element results carry.
enum EHitPart : int {
    kHitPartNone = 0,
    kHitPartBody = 9,
    kHitPartLink = 11,
    kHitPartFrame = 14,
    kHitPartLegendItem = 15,
    kHitPartAuxLine = 23,
};

// An element's own answer to a hit test.
class CElHitTestInfo {
public:
    explicit CElHitTestInfo(int part) : part(part) {}
    virtual ~CElHitTestInfo() = default;
    CElHitTestInfo(const CElHitTestInfo&) = delete;
    CElHitTestInfo& operator=(const CElHitTestInfo&) = delete;

    virtual int GetIndex() const { return -1; }
    virtual int GetSubValue() const { return 0; }
    virtual bool IsPart11() const { return part == kHitPartLink; }

    int part;
};

// A box's answer: the content element hit, if any.
class CBoxHitTestInfo : public CElHitTestInfo {
public:
    explicit CBoxHitTestInfo(CQVElement* element) : CElHitTestInfo(kHitPartNone), element(element)
    {
    }
    int GetIndex() const override { return index; }
    int GetSubValue() const override { return subValue; }

    CQVElement* element;
    CDRect rect;
    int index = -1;
    int subValue = 0;
};

// A multi-record box's answer, with the inner box's own result.
class CMRBChildHitTestInfo : public CBoxHitTestInfo {
public:
    explicit CMRBChildHitTestInfo(CQVElement* element) : CBoxHitTestInfo(element) {}
    bool IsPart11() const override
    {
        return CBoxHitTestInfo::IsPart11() || innerPart == kHitPartLink;
    }

    std::unique_ptr<CElHitTestInfo> inner;
    int innerPart = 0;
};

class CLegendHitTestInfo : public CElHitTestInfo {
public:
    explicit CLegendHitTestInfo(int part) : CElHitTestInfo(part) {}

    CQVElement* item = nullptr;
    int itemPart = 0;
};

// The chart-level result: filled by the chart's hit test, read back by its caller.
class CHitTestInfo {
public:
    // Only this request asks the element found for its own result.
    static constexpr int kRequestElementResult = 2;
    // Every element category.
    static constexpr int kAllCategories = 0x2FFFF;

    CHitTestInfo() = default;
    virtual ~CHitTestInfo() { Reset(); }
    CHitTestInfo(const CHitTestInfo&) = delete;
    CHitTestInfo& operator=(const CHitTestInfo&) = delete;

    // Forgets the element and deletes its result, so a failed attempt leaves nothing behind.
    void Reset()
    {
        elementResult.reset();
        element = nullptr;
    }
    CQVElement* GetElement() const { return element; }
    CElHitTestInfo* GetElementResult() const { return elementResult.get(); }
    // Set when the element hit asks the view to leave the click alone.
    uint8_t GetStateFlagByte() const { return ignore ? 1 : 0; }

    CDPoint point;
    int request = kRequestElementResult;
    int flags = kAllCategories;
    CQVElement* element = nullptr;  // not owned
    std::unique_ptr<CElHitTestInfo> elementResult;
    bool specialHit = false;
    bool ignore = false;
};

}  // namespace ywx
