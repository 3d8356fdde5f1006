#include "core/XIterator.h"

namespace ywx {

bool CStdListIterator::Next(XPtr<XObj>& out)
{
    if (m_pos >= m_list.size() || !m_list[m_pos]) {
        // A null element ends the walk.
        m_pos = m_list.size();
        out.ResetObjectPtr();
        return false;
    }
    XObj* root = m_list[m_pos++].Get();
    root->AddRef();
    out.Attach(root);  // releases what the holder had
    return true;
}

bool CStdListIterator::Reset()
{
    m_pos = 0;
    return !m_list.empty();
}

bool CXAnyObjList::Next(XPtr<XObj>& out)
{
    if (m_pos == kNullPos || m_pos >= m_list.size()) {
        return false;
    }
    XObj* root = m_list[m_pos++];
    if (root) {
        root->AddRef();
    }
    out.Attach(root);  // releases what the holder had
    return true;
}

bool CXAnyObjList::Reset()
{
    m_pos = 0;
    return !m_list.empty();
}

bool XIterHolder::NextObject()
{
    m_current.ResetObjectPtr();
    if (!m_iter) {
        return false;
    }
    XPtr<XObj> next;
    if (!m_iter->Next(next)) {
        return false;
    }
    // AsDataObject answers a part of the same object, so the root stands for it.
    if (next && next->AsDataObject()) {
        m_current = std::move(next);
    }
    return true;
}

int XIterHolder::Count()
{
    if (!m_iter) {
        return 0;
    }
    return m_iter->Reset() ? m_iter->GetCount() : 0;
}

std::vector<XPtr<XObj>> ItemsOf(XIterator* iterator)
{
    std::vector<XPtr<XObj>> items;
    if (!iterator) {
        return items;
    }
    iterator->Reset();
    XPtr<XObj> next;
    while (iterator->Next(next)) {
        // Next stores without releasing what the pointer held.
        XPtr<XObj> current = std::move(next);
        if (current) {
            items.push_back(current);
        }
    }
    return items;
}

std::vector<XPtr<XObj>> ItemsOrSelf(XObj* target)
{
    if (!target) {
        return {};
    }
    if (XIterator* iterator = target->AsIterator()) {
        return ItemsOf(iterator);
    }
    std::vector<XPtr<XObj>> items;
    items.emplace_back(target);
    return items;
}

}  // namespace ywx
