// Web photos: a chart's pictures fetched from a local server with at most 50 downloads at once,
// and the bookkeeping of the download queue on its own.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QImageWriter>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <vector>

#include "BenchGui.h"
#include "BenchMemory.h"
#include "util/pictures/CQvImg.h"
#include "util/pictures/CQvImgMgr.h"

namespace {

constexpr int kDownloadLimit = 50;

// Answers every GET with the same small photo, keeping connections open.
class CBenchPhotoServer {
public:
    // Encodes the photo and builds the full answer once, so serving a request costs only a write.
    // Port 0 lets the system pick a free port, which Url reads back from the server.
    CBenchPhotoServer()
    {
        QImage photo(96, 128, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QByteArray body;
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(photo);
        // The length is taken after encoding: as the connection stays open, the client can tell
        // where the body ends only from Content-Length.
        m_answer = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n\r\n" + body;
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Takes all waiting connections, so none is left behind if several came in before this
            // ran.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray& pending = m_pending[socket];
                    pending += socket->readAll();
                    qsizetype end = 0;
                    // TCP keeps no message borders. Two whole requests in one read give two
                    // answers, while half a header stays in m_pending until the rest arrives.
                    while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
                        pending.remove(0, end + 4);
                        socket->write(m_answer);
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    // The buffer goes with its socket, so a later socket at the same address
                    // starts empty. The socket is still emitting its signal here, hence
                    // deleteLater instead of delete.
                    m_pending.erase(socket);
                    socket->deleteLater();
                });
            }
        });
    }
    QString Url(int i) const
    {
        // The server ignores the path; the number only makes the addresses differ from photo to
        // photo.
        return QStringLiteral("http://127.0.0.1:%1/photo%2.png").arg(m_server.serverPort()).arg(i);
    }

private:
    // The server goes first: its sockets' last signals still find the rest.
    QByteArray m_answer;
    std::map<QTcpSocket*, QByteArray> m_pending;
    QTcpServer m_server;
};

void BM_DownloadWebPhotos(benchmark::State& state)
{
    qvbench::EnsureGuiApplication();
    CBenchPhotoServer server;
    const int count = static_cast<int>(state.range(0));
    // Peak and resident size are taken after the server is up and before the first download, so
    // the counter below shows the growth during the downloads and not an earlier benchmark's peak.
    qvbench::ResetPeak();
    const long before = qvbench::StatusBytes("VmRSS");
    int downloaded = 0;
    for (auto _ : state) {
        CQvImgMgr manager(nullptr, kDownloadLimit, false);
        std::vector<CQvImg*> photos;
        photos.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            photos.push_back(static_cast<CQvImg*>(manager.GetUrlPicture(server.Url(i), true)));
            photos.back()->RequestDownload();
        }
        manager.WaitForAll(nullptr);
        // Set back in each iteration, so the check after the loop compares the last iteration
        // alone with count.
        downloaded = 0;
        for (CQvImg* photo : photos) {
            downloaded += photo->GetState() == IQvImage::kStateDownloaded ? 1 : 0;
        }
    }
    if (downloaded != count) {
        state.SkipWithError("not every photo arrived");
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["peak_MiB"] =
        static_cast<double>(qvbench::StatusBytes("VmHWM") - before) / (1024.0 * 1024.0);
}
// A single iteration, so the peak covers one pass of downloads.
BENCHMARK(BM_DownloadWebPhotos)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Requests, lookups and removals of a queue that never starts a download.
void BM_DownloadQueueBookkeeping(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Creating the manager and its pictures is set-up and stays untimed; only the three passes
        // over the queue are measured.
        state.PauseTiming();
        CQvImgMgr manager(nullptr, 0, false);
        std::vector<CQvImg*> photos;
        photos.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            photos.push_back(static_cast<CQvImg*>(
                manager.GetUrlPicture(QStringLiteral("https://photos.test/%1.png").arg(i), true)));
        }
        state.ResumeTiming();
        for (CQvImg* photo : photos) {
            manager.QueueDownload(photo);
        }
        size_t queued = 0;
        for (CQvImg* photo : photos) {
            // Counts a photo if it is in the queue and a second request for it returns false; the
            // second call is skipped for a photo that is not queued.
            queued += manager.IsQueued(photo) && !manager.QueueDownload(photo) ? 1 : 0;
        }
        for (CQvImg* photo : photos) {
            manager.RemoveFromDownloads(photo);
        }
        benchmark::DoNotOptimize(queued);
        state.PauseTiming();
        photos.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DownloadQueueBookkeeping)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
