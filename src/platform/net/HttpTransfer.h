#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QTimer;

namespace qvplatform {

// Result codes of a transfer: 0 for success, else the failure codes callers know from the
// platform's own downloads.
enum EHttpResult : int32_t {
    kHttpOk = 0,
    kHttpOutOfMemory = static_cast<int32_t>(0x8007000Eu),
    kHttpInvalidUrl = static_cast<int32_t>(0x800C0002u),
    kHttpCannotConnect = static_cast<int32_t>(0x800C0004u),
    kHttpNotFound = static_cast<int32_t>(0x800C0005u),
    kHttpDownloadFailure = static_cast<int32_t>(0x800C0008u),
    kHttpTimeout = static_cast<int32_t>(0x800C000Bu),
    kHttpRedirectFailed = static_cast<int32_t>(0x800C0014u),
};

// What one transfer may take. Downloaded bytes come from anywhere: every transfer ends.
struct SHttpLimits {
    int idleMs = 30 * 1000;         // without any data
    int totalMs = 120 * 1000;       // in all
    int64_t maxBytes = 64LL << 20;  // the body
    int maxRedirects = 5;
};

// Only http and https addresses with a host are fetched.
bool IsFetchableUrl(const QUrl& url);

// Runs the calling thread's events for about ms milliseconds, so that windows keep working and
// transfers progress while a caller waits.
void RunEventsFor(int ms);

// What a transfer tells its receiver, on the thread that opened it: start once, data zero or
// more times, stop once. Nothing arrives after the transfer was closed.
class IHttpReceiver {
public:
    virtual void OnTransferStart() = 0;
    // total: the bytes received so far in all; the receiver takes them with Read.
    virtual void OnTransferData(uint64_t total) = 0;
    // result: kHttpOk or a negative failure code; text: what went wrong, empty on success.
    // The receiver may destroy the transfer here.
    virtual void OnTransferStop(int32_t result, const QString& text) = 0;

protected:
    ~IHttpReceiver() = default;
};

// The requests of one owner on one thread: the network access, made on first use on the thread
// that uses it, with a private cookie store in memory that only these requests send and that is
// never saved, and the limits of every transfer.
class CHttpSession {
public:
    CHttpSession();
    ~CHttpSession();
    CHttpSession(const CHttpSession&) = delete;
    CHttpSession& operator=(const CHttpSession&) = delete;

    // Sets cookie lines ("name=value; attributes") for the origin "scheme://host".
    void SetCookieLines(const QUrl& origin, const QStringList& lines);
    SHttpLimits& Limits() { return m_limits; }
    QNetworkAccessManager& Access();

private:
    std::unique_ptr<QNetworkAccessManager> m_access;
    SHttpLimits m_limits;
};

// One GET of one address. Redirects stay within http and https, never from https to http, and
// are followed at most the limit's number of times.
class CHttpTransfer {
public:
    CHttpTransfer(CHttpSession& session, IHttpReceiver& receiver);
    ~CHttpTransfer();
    CHttpTransfer(const CHttpTransfer&) = delete;
    CHttpTransfer& operator=(const CHttpTransfer&) = delete;

    // Starts the transfer; false, with nothing sent, for an address that is not fetched.
    bool Open(const QString& address);
    // A transfer is under way: its stop is still to come.
    bool IsRunning() const { return m_reply != nullptr; }
    // Takes up to size received bytes; 0 when none wait.
    int64_t Read(void* buffer, int64_t size);
    // Ends the transfer without telling the receiver.
    void Close();

private:
    void OnReadyRead();
    void OnFinished();
    void Request(const QUrl& url);
    void FollowRedirect(const QUrl& target);
    // Lets go of the current reply and our handlers on it.
    void Detach();
    void EnsureStarted();
    // Detaches the reply and tells the receiver; the last thing a handler does.
    void Stop(int32_t result, const QString& text);
    bool HasGoodStatus() const;

    CHttpSession& m_session;
    IHttpReceiver& m_receiver;
    QNetworkReply* m_reply = nullptr;
    QObject* m_context = nullptr;
    QTimer* m_totalTimer = nullptr;
    QUrl m_current;
    int m_redirects = 0;
    uint64_t m_taken = 0;
    bool m_started = false;
    uint64_t m_generation = 0;
    QDeadlineTimer m_deadline;
    std::shared_ptr<bool> m_alive;
};

}  // namespace qvplatform
