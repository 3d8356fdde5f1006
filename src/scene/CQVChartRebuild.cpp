#include "boxes/CQVGroupBox.h"
#include "scene/CQVChart.h"

namespace ywx {

// Stand-ins until the box tree lands: the scene stays empty and nothing is found.

void CQVChart::ClearScene()
{
    delete m_rootGroupBox;
    m_rootGroupBox = nullptr;
    m_currentBox = nullptr;
    m_elementsByObject.clear();
    m_innerBoxesByObject.clear();
    m_chartFreeObjects.Clear();
    m_pageFreeObjects.Clear();
    m_auxLines.Clear();
    m_index.Clear();
}

void CQVChart::Rebuild(XChPosition* /*root*/, const PageSettings* /*pageSettings*/)
{
    ClearScene();
}

void CQVChart::OnModelChange(CQVChangeNotice& /*notice*/) {}

void CQVChart::SetModelChart(XChart* model)
{
    m_model = model;
    Rebuild();
}

CQVGroupBox* CQVChart::BuildBranch(XChPosition* /*position*/, CQVGroupBox* /*parent*/,
                                   int /*level*/, bool /*recurse*/)
{
    return nullptr;
}

bool CQVChart::UpdateIncrementally(const CQVChangeNotice& /*notice*/)
{
    return false;
}

CQVGroupBox* CQVChart::FindBoxByPosition(const XObj* /*position*/, int /*walkFlags*/) const
{
    return nullptr;
}

CQVElement* CQVChart::FindElement(const XObj* /*object*/, bool /*alsoMultiRecord*/) const
{
    return nullptr;
}

bool CQVChart::CollectBoxes(CQVBoxList& list, bool /*withInnerBoxes*/) const
{
    return !list.IsEmpty();
}

void CQVChart::RebuildIndex()
{
    m_index.Clear();
}

void CQVChart::UpdateIndexEntry(CQVElement* /*element*/) {}

}  // namespace ywx
