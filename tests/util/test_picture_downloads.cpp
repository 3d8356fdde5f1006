/*
 * Runs the picture manager and its downloader against a small HTTP server on the loopback address.
 * A test gets a picture from a manager, has it downloaded while events run, and compares the
 * events in the sink, the states and stream of the picture, and the paths the server saw. The
 * server lives on the test thread, so it answers only while that thread runs events. A finished
 * transfer first sets the result state of the picture; the state it shows follows once the manager
 * applies the result. The downloader by itself is tested with scripted reads and no network.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QImageWriter>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "../platform/text/TestGuiApp.h"
#include "util/IDwnldNotify.h"
#include "util/IQvStreamMgr.h"
#include "util/pictures/CQvImg.h"
#include "util/pictures/CQvImgMgr.h"
#include "util/pictures/CXImgDwnldr.h"
#include "util/pictures/PictureFormats.h"

namespace {

// A 4 by 3 picture, encoded afresh on each call. Tests compare stored bytes with a second call,
// which relies on the encoder giving the same bytes for the same image.
QByteArray DlPngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

// The length is taken from the body, so the two cannot disagree. Each line in extra must bring its
// own line end, because the blank line that closes the headers follows it directly.
QByteArray DlResponse(const QByteArray& status, const QByteArray& body,
                      const QByteArray& extra = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extra + "\r\n" + body;
}

// A web server on 127.0.0.1 for the tests: a few fixed paths, and what each request asked.
class CDlTestServer {
public:
    CDlTestServer()
    {
        // Port 0 lets the system choose a free port, so test runs side by side do not collide;
        // Url() reads the chosen number back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The server owns its sockets and none is deleted before it, so the pointers used
                // as keys in m_pending stay unique while it lives.
                socket->setParent(&m_server);
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { OnRead(socket); });
            }
        });
    }

    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    std::vector<QByteArray> paths;                  // in request order
    std::map<QByteArray, QByteArray> cookieOfPath;  // the Cookie header each path was sent

private:
    // Connections stay open: every request on them is answered in turn.
    void OnRead(QTcpSocket* socket)
    {
        // A signal may bring part of a request or several at once. Bytes therefore collect per
        // socket, and a request is answered only when its closing blank line is in; what follows
        // it stays for the next round. This holds for requests without a body, such as GET.
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        qsizetype end = 0;
        while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = pending.left(end).split('\n');
            pending.remove(0, end + 4);
            Answer(socket, lines);
        }
    }

    void Answer(QTcpSocket* socket, const QList<QByteArray>& lines)
    {
        // The second word of the request line is the target. value() gives an empty array where a
        // part is missing, so a short line ends in the 404 answer instead of an index out of
        // range.
        const QByteArray target = lines.value(0).split(' ').value(1);
        paths.push_back(target);
        // The answer is chosen without the query, which lets tests add ?1 or ?b to get distinct
        // addresses for the same behaviour; paths keeps the query.
        const QByteArray path = target.split('?').value(0);
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("cookie:")) {
                // 7 is the length of "cookie:". The value is cut from the original line, as the
                // lower-case copy serves only the comparison.
                cookieOfPath[path] = line.mid(7).trimmed();
            }
        }
        if (path == "/slow.png") {
            return;  // never answers
        }
        if (path == "/stream.png") {
            // No length given: only the bytes themselves can hit the cap.
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(5000, 'x'));
            socket->disconnectFromHost();
            return;
        }
        QByteArray answer;
        if (path.startsWith("/ok") || path.startsWith("/q")) {
            answer = DlResponse("200 OK", DlPngBytes(), "Content-Type: image/png\r\n");
        } else if (path == "/big.png") {
            answer = DlResponse("200 OK", QByteArray(5000, 'x'));
        } else if (path == "/to-ftp.png") {
            answer = DlResponse("302 Found", {}, "Location: ftp://127.0.0.1/ok.png\r\n");
        } else if (path == "/to-ok.png") {
            answer = DlResponse("302 Found", {}, "Location: /ok.png\r\n");
        } else if (path == "/loop.png") {
            // Without a query the number is 0, so the chain runs /loop.png, /loop.png?1,
            // /loop.png?2 and on. No address repeats, so only a limit on redirects can end it.
            const int hop = target.split('?').value(1).toInt() + 1;
            answer = DlResponse("302 Found", {},
                                "Location: /loop.png?" + QByteArray::number(hop) + "\r\n");
        } else if (path == "/pic.emf") {
            answer = DlResponse("200 OK", "not a metafile");
        } else {
            answer = DlResponse("404 Not Found", "gone");
        }
        socket->write(answer);
    }

    // The server goes first: its sockets' last signals still find the rest.
    std::map<QTcpSocket*, QByteArray> m_pending;
    QTcpServer m_server;
};

// Every event a manager reports, as text.
class CDlRecordingSink final : public IDwnldNotify {
public:
    void OnStarted(CQvImg* picture) override { Add(picture, "started"); }
    void OnDownloaded(CQvImg* picture, int32_t value) override
    {
        Add(picture, "downloaded " + std::to_string(value));
    }
    void OnFailed(CQvImg* picture, int32_t result, const QString& address,
                  const QString& /*status*/) override
    {
        char hex[16];
        // The cast to unsigned gives negative codes their eight hex digits: -1 becomes ffffffff.
        std::snprintf(hex, sizeof hex, "%08x", static_cast<uint32_t>(result));
        Add(picture, std::string("failed ") + hex + " " + address.toStdString());
    }
    void OnChanged(CQvImg* picture) override { Add(picture, "changed"); }

    // A picture without events gives an empty list and gets no entry. Pictures are told apart by
    // pointer alone and are not dereferenced here.
    std::vector<std::string> Of(CQvImg* picture) const
    {
        const auto it = m_events.find(picture);
        return it == m_events.end() ? std::vector<std::string>{} : it->second;
    }

private:
    void Add(CQvImg* picture, const std::string& event) { m_events[picture].push_back(event); }
    std::map<CQvImg*, std::vector<std::string>> m_events;
};

// A store that cannot make streams.
class CDlFullStore final : public IQvStreamMgr {
public:
    std::unique_ptr<qvplatform::ByteStream> CreateStream(int32_t* number, bool) override
    {
        *number = 0;
        return nullptr;
    }
    std::unique_ptr<qvplatform::ByteStream> OpenStream(int32_t) override { return nullptr; }
    int32_t DestroyStream(int32_t, bool) override { return kStreamNotFound; }
    void DestroyStore() override {}
};

class PictureDownloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::EnsureGuiApp();
        m_server = std::make_unique<CDlTestServer>();
        m_manager.SetNotifySink(&m_sink);
        qvplatform::SHttpLimits& limits = m_manager.GetHttpSession().Limits();
        // Generous time limits, so that a loaded machine fails no download; the test of the
        // limits sets short ones.
        limits.idleMs = 30 * 1000;
        limits.totalMs = 120 * 1000;
        // The cap lies between the small PNG, which must pass, and the 5000 byte bodies, which
        // must not.
        limits.maxBytes = 1000;
    }
    // The switch is global. Resetting it here also covers a test that an ASSERT ends early.
    void TearDown() override { ywx::SetRemotePicturesAllowed(true); }

    CQvImg* Picture(const QString& address)
    {
        return static_cast<CQvImg*>(m_manager.GetUrlPicture(address, true));
    }
    // Works for pictures of m_manager alone, as the stream number is looked up in its store. No
    // stream gives an empty array.
    QByteArray StoredBytes(CQvImg* picture)
    {
        auto stream = m_manager.GetStreamManager()->OpenStream(picture->GetStreamId());
        QByteArray bytes;
        if (stream) {
            bytes.resize(static_cast<qsizetype>(stream->Size()));
            stream->Read(bytes.data(), bytes.size());
        }
        return bytes;
    }

    // Made once the application is there: a server listens through its event dispatcher.
    std::unique_ptr<CDlTestServer> m_server;
    // Like the server, declared before the manager, so it is destroyed after it and a late report
    // still finds a sink.
    CDlRecordingSink m_sink;
    CQvImgMgr m_manager{nullptr, 50, false};
};

// A downloader over a scripted transfer: each read answers the next entry.
class CDlScriptedDownloader final : public CXImgDwnldr {
public:
    using CXImgDwnldr::CXImgDwnldr;
    std::vector<QByteArray> reads;
    int readCalls = 0;

protected:
    // Counts each call, also those that give nothing, so a test can prove that no read took place.
    // An entry longer than size is cut and its rest dropped.
    int64_t Read(void* buffer, int64_t size) override
    {
        const QByteArray next = readCalls < static_cast<int>(reads.size()) ? reads[readCalls] : "";
        ++readCalls;
        const int64_t n = std::min<int64_t>(size, next.size());
        std::memcpy(buffer, next.constData(), static_cast<size_t>(n));
        return n;
    }
};

class CDlHolder final : public IXDataHolder {
public:
    void OnStart() override { events.push_back("start"); }
    void OnData(const char* buffer, uint32_t count) override
    {
        events.push_back("data " + std::string(buffer, count));
        // Looks one byte past the data: the downloader must put a zero there. One miss keeps the
        // flag false for the rest of the test.
        terminated = terminated && buffer[count] == 0;
    }
    void OnDone(int32_t result, const QString& text) override
    {
        events.push_back("done " + std::to_string(result) + " '" + text.toStdString() + "'");
    }
    std::vector<std::string> events;
    bool terminated = true;
};

}  // namespace

// OnTransferData() is given the running total, and the downloader compares it with what it has
// delivered. The total 3 delivers 3; at 5 two bytes are due, the empty read delivers none, so the
// next call with 5 still finds two due and reads "de". That makes three reads and 5 bytes.
TEST(PictureDownloader, HandsOnlyNewBytesToItsSink)
{
    qvplatform::CHttpSession session;
    CDlHolder holder;
    CDlScriptedDownloader downloader(&holder, session);
    downloader.reads = {"abc", "", "de"};
    downloader.OnTransferStart();
    downloader.OnTransferData(3);  // reads "abc"
    downloader.OnTransferData(3);  // nothing new: no read
    downloader.OnTransferData(1);  // below what was delivered: no read, no wrap-around
    downloader.OnTransferData(5);  // a read of 0 bytes: no call
    downloader.OnTransferData(5);  // reads "de"
    downloader.OnTransferStop(-5, QString());
    EXPECT_EQ(downloader.readCalls, 3);
    EXPECT_EQ(downloader.GetBytesDelivered(), 5u);
    EXPECT_TRUE(holder.terminated);
    EXPECT_EQ(holder.events,
              (std::vector<std::string>{"start", "data abc", "data de", "done -5 ''"}));
}

TEST_F(PictureDownloads, AddressesThatCannotBeOpenedFailOnce)
{
    const QString addresses[] = {QStringLiteral("ftp://127.0.0.1/a.png"),
                                 QStringLiteral("file:///etc/hosts"),
                                 QStringLiteral("http:///nohost.png"), QStringLiteral("photo.png")};
    for (const QString& address : addresses) {
        CQvImg* picture = Picture(address);
        ASSERT_TRUE(picture != nullptr);
        // The end comes inside the helper's start; the manager finishes it afterwards.
        EXPECT_TRUE(picture->RequestDownload()) << address.toStdString();
        EXPECT_TRUE(m_manager.IsIdle());
        EXPECT_EQ(picture->GetResultState(), IQvImage::kStateFailed);
        EXPECT_EQ(picture->GetState(), IQvImage::kStateDownloading);
        EXPECT_EQ(m_sink.Of(picture), (std::vector<std::string>{
                                          "started", "failed 800c0002 " + address.toStdString()}));
    }
    // Switched off, even a good address is never asked for.
    ywx::SetRemotePicturesAllowed(false);
    CQvImg* blocked = Picture(m_server->Url("/ok.png"));
    blocked->RequestDownload();
    // Gives a request time to reach the server; without it the empty list below would prove
    // nothing.
    qvplatform::RunEventsFor(50);
    EXPECT_TRUE(m_server->paths.empty());
    EXPECT_EQ(m_sink.Of(blocked).back(), "failed 800c0002 " + blocked->GetLocation().toStdString());
}

TEST_F(PictureDownloads, StoreWithoutStreamsFailsWithMinusOne)
{
    CDlFullStore store;
    CQvImgMgr manager(&store, 5, false);
    manager.SetNotifySink(&m_sink);
    auto* picture = static_cast<CQvImg*>(manager.GetUrlPicture(m_server->Url("/ok.png"), true));
    picture->RequestDownload();
    // The failure is already reported when RequestDownload() returns; no events need to run for
    // it.
    EXPECT_EQ(m_sink.Of(picture),
              (std::vector<std::string>{
                  "started", "failed ffffffff " + picture->GetLocation().toStdString()}));
    EXPECT_TRUE(m_server->paths.empty());
}

TEST_F(PictureDownloads, DownloadStoresBytesAndShowsThemWhenApplied)
{
    CQvImg* picture = Picture(m_server->Url("/ok.png"));
    // Starts as true so that false can only come from Decode().
    bool isPicture = true;
    picture->Decode({}, isPicture);  // asks for the download
    EXPECT_FALSE(isPicture);
    EXPECT_TRUE(m_manager.IsDownloading(picture));
    // Runs events by hand instead of calling WaitFor(), which would also apply the result and so
    // hide the stage checked below.
    while (m_manager.IsDownloading(picture)) {
        qvplatform::RunEventsFor(CQvImgMgr::kWaitRoundMs);
    }
    EXPECT_EQ(m_sink.Of(picture), (std::vector<std::string>{"started", "downloaded 1"}));
    EXPECT_EQ(picture->GetResultState(), IQvImage::kStateDownloaded);
    EXPECT_NE(picture->GetStreamId(), 0);
    EXPECT_EQ(StoredBytes(picture), DlPngBytes());
    // Still the downloading placeholder until the result is applied.
    picture->Decode({}, isPicture);
    EXPECT_FALSE(isPicture);
    // Applying the result moves the shown state on, makes Decode() return the image, and sends the
    // changed event.
    EXPECT_EQ(m_manager.CompleteFinished(picture), picture);
    EXPECT_EQ(picture->GetState(), IQvImage::kStateDownloaded);
    EXPECT_EQ(picture->Decode({}, isPicture).size(), QSize(4, 3));
    EXPECT_TRUE(isPicture);
    EXPECT_EQ(m_sink.Of(picture).back(), "changed");
    // Only the manager's own pictures are completed.
    CQvImgMgr other(nullptr, 5, false);
    auto* foreign = static_cast<CQvImg*>(other.GetUrlPicture(m_server->Url("/ok.png"), true));
    EXPECT_EQ(m_manager.CompleteFinished(foreign), nullptr);
}

TEST_F(PictureDownloads, TransfersEndWithinTheirLimits)
{
    struct SCase {
        const char* path;
        const char* result;  // the failure code, or empty for success
    };
    const SCase cases[] = {
        {"/missing.png", "800c0005"},  // 404
        {"/slow.png", "800c000b"},     // no data within the idle limit
        {"/big.png", "800c0008"},      // announced beyond the byte cap
        {"/stream.png", "800c0008"},   // grows beyond the byte cap
        {"/to-ftp.png", "800c0014"},   // redirected out of http and https
        {"/loop.png", "800c0014"},     // redirected for ever
        {"/to-ok.png", ""},            // redirected within http
    };
    for (const SCase& c : cases) {
        // Only the idle case waits for the idle limit to pass.
        const bool idle = std::string_view(c.path) == "/slow.png";
        // Set anew for each case, before the request, so the short limit of one case does not
        // carry over to the next.
        m_manager.GetHttpSession().Limits().idleMs = idle ? 300 : 30 * 1000;
        CQvImg* picture = Picture(m_server->Url(QString::fromLatin1(c.path)));
        picture->RequestDownload();
        m_manager.WaitFor(picture);
        const std::vector<std::string> events = m_sink.Of(picture);
        ASSERT_GE(events.size(), 2u) << c.path;
        EXPECT_EQ(events[0], "started") << c.path;
        if (*c.result == 0) {
            EXPECT_EQ(events[1], "downloaded 1") << c.path;
            EXPECT_EQ(picture->GetState(), IQvImage::kStateDownloaded) << c.path;
            continue;
        }
        EXPECT_EQ(events[1],
                  std::string("failed ") + c.result + " " + picture->GetLocation().toStdString())
            << c.path;
        EXPECT_EQ(picture->GetState(), IQvImage::kStateFailed) << c.path;
        // A failed download leaves no stream behind, even where data had begun to arrive.
        EXPECT_EQ(picture->GetStreamId(), 0) << c.path;
    }
    // The first request and five redirects, then no more.
    EXPECT_EQ(std::count_if(m_server->paths.begin(), m_server->paths.end(),
                            [](const QByteArray& path) { return path.startsWith("/loop.png"); }),
              6);
}

TEST_F(PictureDownloads, QueueKeepsTheLimitAndTheOrder)
{
    CQvImgMgr manager(nullptr, 1, false);
    std::vector<CQvImg*> pictures;
    for (const char* path : {"/q1.png", "/q2.png", "/q3.png"}) {
        pictures.push_back(static_cast<CQvImg*>(
            manager.GetUrlPicture(m_server->Url(QString::fromLatin1(path)), true)));
        EXPECT_TRUE(pictures.back()->RequestDownload());
    }
    EXPECT_TRUE(manager.IsDownloading(pictures[0]));
    EXPECT_TRUE(manager.IsQueued(pictures[1]) && manager.IsQueued(pictures[2]));
    EXPECT_EQ(manager.GetActiveCount(), 1u);
    // Already waiting: refused, and the queue does not grow.
    EXPECT_FALSE(manager.QueueDownload(pictures[2]));
    EXPECT_EQ(manager.GetQueuedCount(), 2u);
    // A negative factor sets no budget, so the wait lasts until the downloads have ended.
    manager.SetTimeoutFactor(-1);
    manager.WaitForAll(nullptr);
    EXPECT_TRUE(manager.IsIdle());
    EXPECT_EQ(m_server->paths, (std::vector<QByteArray>{"/q1.png", "/q2.png", "/q3.png"}));
    for (CQvImg* picture : pictures) {
        EXPECT_EQ(picture->GetState(), IQvImage::kStateDownloaded);
    }
    // Not accepting: refused, and the picture keeps its downloading placeholder.
    manager.SetAccepting(false);
    auto* late = static_cast<CQvImg*>(manager.GetUrlPicture(m_server->Url("/ok.png"), true));
    const int32_t requests = manager.GetRequestCount();
    EXPECT_FALSE(late->RequestDownload());
    EXPECT_EQ(manager.GetRequestCount(), requests);
    bool isPicture = true;
    EXPECT_EQ(late->Decode({}, isPicture),
              manager.GetPlaceholder(CQvImgMgr::kPlaceholderDownloading));
    EXPECT_EQ(late->GetState(), IQvImage::kStatePending);
}

TEST_F(PictureDownloads, WaitForAllGivesUpAfterItsBudget)
{
    CQvImgMgr manager(nullptr, 1, false);
    manager.SetNotifySink(&m_sink);
    // Far longer than the test takes, so the first download ends through the wait's budget and not
    // through its own idle limit, which gives the same code.
    manager.GetHttpSession().Limits().idleMs = 60 * 1000;
    std::vector<CQvImg*> pictures;
    for (int i = 0; i < 4; ++i) {
        // The pictures are only created here, not requested. WaitForAll() asks for them itself,
        // which is why one starts and three are queued below.
        pictures.push_back(static_cast<CQvImg*>(
            manager.GetUrlPicture(m_server->Url(QStringLiteral("/slow.png?%1").arg(i)), true)));
    }
    // The abort object ends an unbounded wait.
    int asked = 0;
    struct SAbortAfter final : IWaitAbort {
        int& asked;
        explicit SAbortAfter(int& count) : asked(count) {}
        // The count reaches 1, 2 and 3 without stopping; the fourth call returns true, hence asked
        // is 4.
        bool ShouldStop() override { return ++asked > 3; }
    } abort(asked);
    manager.WaitForAll(&abort);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(manager.GetQueuedCount(), 3u);
    // A stop through the abort object leaves the queue as it is and the manager open. Running out
    // of budget, below, fails what is left and also closes the manager to new requests until
    // SetAccepting(true).
    EXPECT_TRUE(manager.IsAccepting());

    // 3 queued × factor 2: six rounds, then everything still waiting fails.
    manager.SetTimeoutFactor(2);
    manager.WaitForAll(nullptr);
    EXPECT_TRUE(manager.IsIdle());
    EXPECT_FALSE(manager.IsAccepting());
    for (CQvImg* picture : pictures) {
        // Pictures still in the queue fail too, though no event is reported for them.
        EXPECT_EQ(picture->GetState(), IQvImage::kStateFailed);
        EXPECT_EQ(picture->GetResultState(), IQvImage::kStateFailed);
    }
    EXPECT_EQ(m_sink.Of(pictures[0])[1],
              "failed 800c000b " + pictures[0]->GetLocation().toStdString());
    EXPECT_EQ(m_sink.Of(pictures[1]), std::vector<std::string>{});  // never started
    auto* late = static_cast<CQvImg*>(manager.GetUrlPicture(m_server->Url("/ok.png"), true));
    EXPECT_FALSE(late->RequestDownload());
    manager.SetAccepting(true);
    EXPECT_TRUE(late->RequestDownload());
    manager.WaitFor(late);
    EXPECT_EQ(late->GetState(), IQvImage::kStateDownloaded);
}

TEST_F(PictureDownloads, CookieLinesReachThePictureServer)
{
    // Set before any picture exists, as a project does when it opens.
    m_manager.SetCookies(QStringLiteral("a=1\r\nb=2\r\na=1\r\n"));
    EXPECT_EQ(m_manager.GetCookies(), (QStringList{"a=1", "b=2"}));
    CQvImg* first = Picture(m_server->Url("/ok1.png"));
    first->RequestDownload();
    m_manager.WaitFor(first);
    EXPECT_EQ(m_server->cookieOfPath["/ok1.png"], "a=1; b=2");
    // Set while a picture exists; each manager's cookies stay its own.
    CQvImgMgr other(nullptr, 5, false);
    auto* second = static_cast<CQvImg*>(other.GetUrlPicture(m_server->Url("/ok2.png"), true));
    other.SetCookies(QStringLiteral("c=3\r\n"));
    second->RequestDownload();
    other.WaitFor(second);
    EXPECT_EQ(m_server->cookieOfPath["/ok2.png"], "c=3");
    CQvImgMgr plain(nullptr, 5, false);
    auto* third = static_cast<CQvImg*>(plain.GetUrlPicture(m_server->Url("/ok3.png"), true));
    third->RequestDownload();
    plain.WaitFor(third);
    // Uses count() because operator[] would add the missing entry.
    EXPECT_EQ(m_server->cookieOfPath.count("/ok3.png"), 0u);
    EXPECT_EQ(third->GetState(), IQvImage::kStateDownloaded);
}

TEST_F(PictureDownloads, MetafileThatDoesNotConvertKeepsItsBytes)
{
    CQvImg* picture = Picture(m_server->Url("/pic.emf"));
    ASSERT_EQ(picture->GetFormat(), ywx::kPictureEmf);
    picture->RequestDownload();
    m_manager.WaitFor(picture);
    EXPECT_EQ(picture->GetResultState(), IQvImage::kStateDownloaded);
    // The download still counts as a success, and the bytes stay as they came when the conversion
    // fails.
    EXPECT_EQ(StoredBytes(picture), QByteArray("not a metafile"));
}

TEST_F(PictureDownloads, ReleasingOrDestroyingDropsRunningDownloads)
{
    CQvImg* picture = Picture(m_server->Url("/slow.png"));
    picture->RequestDownload();
    // Lets the transfer get under way, so that Release() meets a running download and not one that
    // has yet to begin.
    qvplatform::RunEventsFor(20);
    EXPECT_TRUE(m_manager.IsDownloading(picture));
    picture->Release();
    EXPECT_TRUE(m_manager.IsIdle());
    auto* manager = new CQvImgMgr(nullptr, 5, false);
    static_cast<CQvImg*>(manager->GetUrlPicture(m_server->Url("/slow.png?b"), true))
        ->RequestDownload();
    delete manager;
    // Signals still waiting from the dropped transfer would be delivered now, after the manager is
    // gone.
    qvplatform::RunEventsFor(20);
}

TEST_F(PictureDownloads, AskedOnAnotherThreadTheDownloadStartsOnTheManagersThread)
{
    // A layout's measuring thread decodes a web picture that is still to be downloaded.
    CQvImg* picture = Picture(m_server->Url("/ok.png"));
    bool isPicture = true;
    bool askedAgain = true;
    std::thread measuring([&] {
        picture->Decode({}, isPicture);
        askedAgain = picture->RequestDownload();
    });
    // The join must come before the flags are read, as nothing else orders the two threads. It
    // runs no events, so the noted request stays pending until the loop below.
    measuring.join();
    EXPECT_FALSE(isPicture);
    EXPECT_FALSE(askedAgain);  // noted once
    // Nothing started or reported on that thread.
    EXPECT_TRUE(m_sink.Of(picture).empty());
    EXPECT_FALSE(m_manager.IsDownloading(picture));
    EXPECT_EQ(picture->GetState(), IQvImage::kStatePending);
    // Here, once events run, it downloads, asked for once.
    for (int round = 0; round < 1000 && m_sink.Of(picture).size() < 2; ++round) {
        qvplatform::RunEventsFor(CQvImgMgr::kWaitRoundMs);
    }
    EXPECT_EQ(m_sink.Of(picture), (std::vector<std::string>{"started", "downloaded 1"}));
    EXPECT_EQ(m_server->paths, (std::vector<QByteArray>{"/ok.png"}));

    // A manager that goes before its events run starts nothing, and a picture forgotten
    // before then is not asked for.
    auto* manager = new CQvImgMgr(nullptr, 5, false);
    auto* gone = static_cast<CQvImg*>(manager->GetUrlPicture(m_server->Url("/ok.png?gone"), true));
    auto* forgotten =
        static_cast<CQvImg*>(m_manager.GetUrlPicture(m_server->Url("/ok.png?forgotten"), true));
    std::thread late([&] {
        gone->RequestDownload();
        forgotten->RequestDownload();
    });
    late.join();
    // Both requests are noted by now but no events have run since, so the manager and the picture
    // go while their requests are still pending.
    delete manager;
    forgotten->Release();
    qvplatform::RunEventsFor(50);
    // Only the first /ok.png has been asked for; either of the two later addresses would raise the
    // count.
    EXPECT_EQ(m_server->paths.size(), 1u);
}

TEST_F(PictureDownloads, ManyDownloadsStayWithinTheLimit)
{
    std::vector<CQvImg*> pictures;
    for (int i = 0; i < 300; ++i) {
        // The query makes 300 different addresses, so that pictures cannot share a download.
        pictures.push_back(Picture(m_server->Url(QStringLiteral("/ok.png?%1").arg(i))));
        pictures.back()->RequestDownload();
        EXPECT_LE(m_manager.GetActiveCount(), 50u);
    }
    // Until every download ends, however slow a loaded machine makes them: the wait's budget
    // is tested on its own.
    m_manager.SetTimeoutFactor(-1);
    m_manager.WaitForAll(nullptr);
    for (CQvImg* picture : pictures) {
        EXPECT_EQ(picture->GetState(), IQvImage::kStateDownloaded);
    }
}
