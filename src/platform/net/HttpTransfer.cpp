/*
 * Runs a single HTTP GET on Qt's event loop and reports its start, data and end to a receiver.
 * Open checks the address and Request sends it and connects the handlers; OnFinished then either
 * follows a redirect through Request again or ends the transfer. Ends that the receiver hears of
 * go through Stop, which closes the transfer before it notifies. A receiver may close or destroy
 * the transfer inside a callback, so code that goes on after one first checks the shared alive
 * flag and then the reply. The session supplies the network access, the cookies and the limits.
 */
#include "platform/net/HttpTransfer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace qvplatform {

namespace {

constexpr int kFirstGoodStatus = 200;
constexpr int kLastGoodStatus = 299;
constexpr int kFirstRedirectStatus = 300;
constexpr int kLastRedirectStatus = 399;

bool IsHttps(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

int32_t ResultOf(QNetworkReply::NetworkError error)
{
    switch (error) {
        case QNetworkReply::NoError:
            return kHttpOk;
        case QNetworkReply::ContentNotFoundError:
        case QNetworkReply::ContentGoneError:
        // A host name that does not resolve is reported like a missing page, not like a failed
        // connection.
        case QNetworkReply::HostNotFoundError:
            return kHttpNotFound;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            return kHttpCannotConnect;
        // Only the idle limit cancels a reply whose handlers are still connected.
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            return kHttpTimeout;
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
            return kHttpRedirectFailed;
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::ProtocolInvalidOperationError:
            return kHttpInvalidUrl;
        // Whatever has no case of its own, such as a failed TLS handshake or a refused access, is
        // a plain download failure.
        default:
            return kHttpDownloadFailure;
    }
}

}  // namespace

bool IsFetchableUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void RunEventsFor(int ms)
{
    // Without an application object there are no events to run, so the wait is a plain sleep.
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The nested loop delivers whatever is pending on this thread, transfer handlers included. A
    // caller must expect its own state to have changed when this returns.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

CHttpSession::CHttpSession() = default;

CHttpSession::~CHttpSession() = default;

QNetworkAccessManager& CHttpSession::Access()
{
    if (!m_access) {
        m_access = std::make_unique<QNetworkAccessManager>();
        // A store of our own: cookies set here reach only these requests and are never saved.
        m_access->setCookieJar(new QNetworkCookieJar(m_access.get()));
        // Detach hands each reply to deleteLater itself, so the access must not delete them as
        // well.
        m_access->setAutoDeleteReplies(false);
    }
    return *m_access;
}

void CHttpSession::SetCookieLines(const QUrl& origin, const QStringList& lines)
{
    QList<QNetworkCookie> cookies;
    for (const QString& line : lines) {
        cookies += QNetworkCookie::parseCookies(line.toUtf8());
    }
    // When no line holds a cookie, the network access is not created just for this. A cookie
    // without a domain gets the origin's host from the cookie store.
    if (!cookies.isEmpty()) {
        Access().cookieJar()->setCookiesFromUrl(cookies, origin);
    }
}

// Session and receiver are held by reference and must outlive the transfer. The alive flag is
// shared because a queued start or a running handler may still need to read it after the transfer
// is gone.
CHttpTransfer::CHttpTransfer(CHttpSession& session, IHttpReceiver& receiver)
    : m_session(session), m_receiver(receiver), m_alive(std::make_shared<bool>(true))
{
}

CHttpTransfer::~CHttpTransfer()
{
    *m_alive = false;
    Close();
}

bool CHttpTransfer::Open(const QString& address)
{
    // A transfer under way is dropped first, even if the new address is then refused.
    Close();
    // Strict parsing refuses an address with illegal characters instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    if (!IsFetchableUrl(url)) {
        return false;
    }
    m_redirects = 0;
    m_taken = 0;
    m_started = false;
    // The deadline is set once per Open and not per request, so a chain of redirects shares one
    // time budget.
    m_deadline = QDeadlineTimer(m_session.Limits().totalMs);
    Request(url);
    // The start arrives through the event loop, as every other notification does.
    const uint64_t generation = ++m_generation;
    QMetaObject::invokeMethod(
        m_context,
        [this, alive = m_alive, generation] {
            // The flag comes first because the other two tests read members. The generation
            // differs once the transfer was closed or opened again, which makes this start stale.
            // If data or an end came earlier, the start was already told and EnsureStarted does
            // nothing.
            if (*alive && m_generation == generation && m_reply != nullptr) {
                EnsureStarted();
            }
        },
        Qt::QueuedConnection);
    return true;
}

void CHttpTransfer::Request(const QUrl& url)
{
    QNetworkRequest request(url);
    // Redirects are ours to follow, so that each one is checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // This limit starts anew whenever bytes move; the total timer below does not.
    request.setTransferTimeout(m_session.Limits().idleMs);
    QNetworkReply* reply = m_session.Access().get(request);
    m_reply = reply;
    m_current = url;
    // Our handlers hang on a context of their own, so that closing drops exactly them.
    auto* context = new QObject(reply);
    m_context = context;
    QObject::connect(reply, &QNetworkReply::readyRead, context, [this] { OnReadyRead(); });
    QObject::connect(reply, &QNetworkReply::finished, context, [this] { OnFinished(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [this] {
        // A declared length over the limit ends the transfer before the body is loaded. Only a
        // good status counts, since the body of a redirect or an error page is not delivered.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && HasGoodStatus() &&
            length.toLongLong() > m_session.Limits().maxBytes) {
            Stop(kHttpDownloadFailure, QStringLiteral("The picture is larger than allowed"));
        }
    });
    m_totalTimer = new QTimer(context);
    m_totalTimer->setSingleShot(true);
    QObject::connect(m_totalTimer, &QTimer::timeout, context,
                     [this] { Stop(kHttpTimeout, QStringLiteral("The download took too long")); });
    // The timer gets what is left of the budget: with 120000 ms in all and a redirect after 5000
    // ms, the second request has 115000. A spent budget gives 0, and the timer fires on the next
    // turn of the loop.
    m_totalTimer->start(std::chrono::milliseconds(std::max<qint64>(m_deadline.remainingTime(), 0)));
}

int64_t CHttpTransfer::Read(void* buffer, int64_t size)
{
    if (m_reply == nullptr || size <= 0) {
        return 0;
    }
    const int64_t got = m_reply->read(static_cast<char*>(buffer), size);
    // A read error and an empty buffer both come back as 0; an error reaches the receiver through
    // the stop.
    if (got <= 0) {
        return 0;
    }
    // Bytes taken are counted so that the total stays right after a read: 1000 taken and 500
    // waiting make 1500, and so do 1500 taken and none waiting.
    m_taken += static_cast<uint64_t>(got);
    return got;
}

void CHttpTransfer::Close()
{
    // The new generation cancels a start still queued by Open. Detach alone leaves the generation
    // as it is, so a redirect keeps that start valid.
    ++m_generation;
    Detach();
}

void CHttpTransfer::Detach()
{
    QNetworkReply* reply = m_reply;
    if (reply == nullptr) {
        return;
    }
    QObject* context = m_context;
    QTimer* timer = m_totalTimer;
    // The members are cleared before the abort, so that code entered during it finds no reply and
    // cannot detach twice.
    m_reply = nullptr;
    m_context = nullptr;
    m_totalTimer = nullptr;
    // Drops our handlers before anything the abort emits. A handler may be running right now
    // (its stop closes the transfer), so the context goes later, with the reply.
    timer->stop();
    QObject::disconnect(timer, nullptr, context, nullptr);
    QObject::disconnect(reply, nullptr, context, nullptr);
    if (reply->isRunning()) {
        reply->abort();
    }
    reply->deleteLater();
}

bool CHttpTransfer::HasGoodStatus() const
{
    // Needs a reply. Before any status has arrived the attribute is empty and reads as 0, which is
    // not good.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= kFirstGoodStatus && status <= kLastGoodStatus;
}

void CHttpTransfer::EnsureStarted()
{
    if (!m_started) {
        // Set before the call, so a receiver that runs events inside it does not get a second
        // start.
        m_started = true;
        m_receiver.OnTransferStart();
    }
}

void CHttpTransfer::OnReadyRead()
{
    // A copy of the pointer, because the receiver may destroy the transfer and with it the member.
    const auto alive = m_alive;
    EnsureStarted();
    if (!*alive || m_reply == nullptr || !HasGoodStatus()) {
        return;
    }
    const uint64_t total = m_taken + static_cast<uint64_t>(m_reply->bytesAvailable());
    // This catches bodies sent without a length or longer than declared. With the default limit,
    // 67108864 bytes pass and one more stops the transfer.
    if (total > static_cast<uint64_t>(m_session.Limits().maxBytes)) {
        Stop(kHttpDownloadFailure, QStringLiteral("The picture is larger than allowed"));
        return;
    }
    m_receiver.OnTransferData(total);
}

void CHttpTransfer::OnFinished()
{
    const auto alive = m_alive;
    if (m_reply == nullptr) {
        return;
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // With manual redirects Qt finishes the reply without an error and only names the target,
    // which may be relative and is resolved against the address just fetched.
    if (error == QNetworkReply::NoError && !location.isEmpty()) {
        FollowRedirect(m_current.resolved(location));
        return;
    }
    if (error != QNetworkReply::NoError || !HasGoodStatus()) {
        // Still at a redirect: one that was refused, or one too many.
        const bool redirect = status >= kFirstRedirectStatus && status <= kLastRedirectStatus;
        // The status range is tested before the error: a 302 without a target is a failed
        // redirect, a 404 maps through its error to not found, and a bad status without an error
        // is a download failure.
        const int32_t result = redirect                          ? kHttpRedirectFailed
                               : error != QNetworkReply::NoError ? ResultOf(error)
                                                                 : kHttpDownloadFailure;
        const QString text = error != QNetworkReply::NoError
                                 ? m_reply->errorString()
                                 : QStringLiteral("The server answered %1").arg(status);
        Stop(result, text);
        return;
    }
    // Bytes not yet taken are announced once more, as the reply is gone after the stop. That call
    // may itself stop the transfer over its size; the check after it prevents a second stop.
    if (m_reply->bytesAvailable() > 0) {
        OnReadyRead();
        if (!*alive || m_reply == nullptr) {
            return;
        }
    }
    Stop(kHttpOk, {});
}

void CHttpTransfer::FollowRedirect(const QUrl& target)
{
    // The count is compared before it is raised, so with the default limit of 5 the sixth redirect
    // is refused.
    const bool allowed = IsFetchableUrl(target) && !(IsHttps(m_current) && !IsHttps(target)) &&
                         m_redirects < m_session.Limits().maxRedirects;
    if (!allowed) {
        Stop(kHttpRedirectFailed, QStringLiteral("Redirected to %1").arg(target.toDisplayString()));
        return;
    }
    ++m_redirects;
    // Detach and not Close: the same transfer goes on, with its generation, deadline and start
    // notice kept. It must come before Request, which overwrites the reply pointer.
    Detach();
    Request(target);
}

void CHttpTransfer::Stop(int32_t result, const QString& text)
{
    const auto alive = m_alive;
    // A transfer that fails before any data still tells its start, so the receiver sees a start
    // before each stop.
    EnsureStarted();
    if (!*alive || m_reply == nullptr) {
        return;
    }
    // Closing first lets the receiver open or destroy the transfer from its callback. It also
    // means that Read gives 0 there, so data has to be taken in OnTransferData. No member may be
    // touched after the callback.
    Close();
    m_receiver.OnTransferStop(result, text);
}

}  // namespace qvplatform
