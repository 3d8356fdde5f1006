/*
 * Publishes progress texts through one process-wide status line pointer, which StatusTextScope
 * copies at construction so that its destructor clears the same line it wrote to; the registered
 * object must therefore outlive the scopes that use it.
 */
#include "layout/StatusTextScope.h"

#include <utility>

namespace ywx {

namespace {

IStatusText* g_statusText = nullptr;

}  // namespace

void RegisterStatusText(IStatusText* service)
{
    g_statusText = service;
}

IStatusText* GetRegisteredStatusText()
{
    return g_statusText;
}

StatusTextScope::StatusTextScope(const CProject* chartData, QString text, bool show)
    : m_service(chartData != nullptr ? g_statusText : nullptr),
      m_text(std::move(text)),
      m_show(show)
{
    if (m_show && m_service != nullptr) {
        m_service->SetStatusText(m_text);
    }
}

StatusTextScope::~StatusTextScope()
{
    if (m_show && m_service != nullptr) {
        m_service->SetStatusText(QString());
    }
}

}  // namespace ywx
