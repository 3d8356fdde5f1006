#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CBoxStyle;
class CDataUnknown;
class CProfileItemStyle;
class CProfileStyle;
class CQvImageStyle;
class CShadowStyle;
class CTextStyle;
class XChBoxDesign;
class XChClamping;
class XChClampingItem;
class XChPosition;

// One line of an item-list profile: a label and a value for the selected person or position.
// The style queries answer the item's own look; given a target whose kind code lies in 2 to 4
// they answer it with the owning profile's rules for that target applied. Each fills the
// fields of the record's mask (0 asks for all) and answers false with the mask 0 when it gives
// nothing.
class XChProfileItem : public virtual XObj {
public:
    virtual int32_t GetId() = 0;
    virtual bool GetItemStyle(CProfileItemStyle& style, XChPosition* target) = 0;
    virtual bool GetPictureShadowStyle(bool label, CShadowStyle& style, XChPosition* target) = 0;
    virtual bool GetImageStyle(bool label, CQvImageStyle& style, XChPosition* target) = 0;
    // The label's shadow, or the value's text shadow.
    virtual bool GetShadowStyle(bool label, CShadowStyle& style, XChPosition* target) = 0;
    // The label's text style, or the value's.
    virtual bool GetTextStyle(bool label, CTextStyle& style, XChPosition* target) = 0;

protected:
    ~XChProfileItem() override = default;
};

// A profile definition: one layout of the Profile panel. The defaults here answer for an object
// that is no profile: nothing, and every change refused.
class XChProfile : public virtual XObj {
public:
    // The number of items the profile lists.
    virtual int32_t GetItemCount() { return 0; }
    // Finds or creates the item of a field definition and places it before the given item (at
    // the end without one); false when the profile refuses the field.
    virtual bool CreateItem(XPtr<XObj>* out, int32_t /*fieldDefId*/, XObj* /*before*/)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }

    // The profile style (kind 30) for the fields of the record's mask.
    virtual bool GetProfileStyle(CProfileStyle& style);
    // The items of an item-list profile; an empty iterator for any other kind.
    virtual void GetItems(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }
    // Places the item of the id (-1: a new one with the next free id) before the given item,
    // making it when the profile has none; one undoable step.
    virtual bool InsertItem(XPtr<XChProfileItem>* out, int32_t /*id*/, XChProfileItem* /*before*/)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    // The first (or second) list of sub-profiles of a composite profile; with a target, only
    // those the value rules leave shown for it. False for any other kind.
    virtual bool GetSubProfiles(bool /*second*/, XPtr<XIterator>& out, XChPosition* /*target*/)
    {
        out.ResetObjectPtr();
        return false;
    }
    // Appends a profile that is not composite to the first (or second) list, taking it out of
    // both lists first; one undoable step.
    virtual bool AddSubProfile(bool /*second*/, XChProfile* /*profile*/) { return false; }
    // Puts moved directly before the other sub-profile (at the end without one).
    virtual void MoveSubProfile(XChProfile* /*before*/, XChProfile* /*moved*/) {}
    // Makes the profile's design rule (id -1 when a new id is asked for, else 0), gives it to
    // the holder and hands out its box design.
    virtual bool CreateDesignRule(XPtr<CDataUnknown>& holder, XPtr<XChBoxDesign>& out,
                                  bool /*newId*/);
    virtual bool GetLabelRules(XPtr<XChClamping>& out);
    virtual bool GetValueRules(XPtr<XChClamping>& out);
    // The box shadow (kind 1) and the box style (kind 0), with the value rules applied for the
    // target.
    virtual bool GetShadowStyle(CShadowStyle& style, XChPosition* target);
    virtual bool GetBoxStyle(CBoxStyle& style, XChPosition* target);
    // The restriction item the profile keeps as its special item: its design rule.
    virtual bool GetSpecialItem(XPtr<XChClampingItem>& out);

protected:
    ~XChProfile() override = default;
};

}  // namespace ywx
