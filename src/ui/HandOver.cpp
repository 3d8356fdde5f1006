/*
 * Hands the command line of a newly started process to a copy already running for the same user,
 * over a local socket. Send first trades a one-byte probe for a yes, then writes the block built
 * by Encode and waits for a second yes. Decode is the inverse of Encode for the payload alone, so
 * the length prefix has to be taken off first. IsPeerThisUser lets the accepting end refuse other
 * users' processes.
 */
#include "ui/HandOver.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include "ui/CMainFrameBase.h"

namespace ywx::HandOver {

QString ServerName()
{
    // The runtime folder is the user's own (mode 0700), checked by Qt before it is answered.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        return {};
    }
    return folder + QStringLiteral("/quorvin-reader-%1").arg(uint(::getuid()));
}

QByteArray Encode(const QStringList& arguments)
{
    QByteArray payload;
    for (const QString& argument : arguments) {
        payload += argument.toUtf8();
        payload += '\0';
    }
    // The prefix counts the payload without itself: the arguments "a" and "bc" make 5 payload
    // bytes (a, 0, b, c, 0), so the block starts with 00 00 00 05 and is 9 bytes long.
    QByteArray data(kLengthBytes, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), data.data());
    return data + payload;
}

bool Decode(const QByteArray& data, QStringList& arguments)
{
    arguments.clear();
    // A payload that does not end in a zero byte was cut short. The check also means that indexOf
    // below finds a terminator on every pass, so end is never -1. An empty list encodes to no
    // bytes and is refused here.
    if (data.isEmpty() || !data.endsWith('\0')) {
        return false;
    }
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype end = data.indexOf('\0', start);
        const QByteArray bytes = data.mid(start, end - start);
        const QString text = QString::fromUtf8(bytes);
        // Bytes that are no UTF-8 do not survive the trip back.
        if (text.toUtf8() != bytes) {
            arguments.clear();
            return false;
        }
        arguments.append(text);
        // Stepping past the terminator keeps empty arguments: the bytes a, 0, 0 give "a" and then
        // "".
        start = end + 1;
    }
    return true;
}

bool IsPeerThisUser(intptr_t socketDescriptor)
{
    // The kernel fills in the peer's ids, so the answer does not depend on anything the peer
    // sends.
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials)) {
        return false;
    }
    return credentials.uid == ::getuid();
}

bool Send(const QString& serverName, const QStringList& arguments, int timeoutMs)
{
    if (serverName.isEmpty() || arguments.isEmpty()) {
        return false;
    }
    const QByteArray data = Encode(arguments);
    // The limit applies to the payload, so the four prefix bytes are taken off before comparing.
    if (data.size() - kLengthBytes > CMainFrameBase::kMaxHandOverBytes) {
        return false;
    }
    // Qt's wait functions take -1 for no limit. The limit holds for each wait separately, so a
    // call with 1000 can last about 3 seconds: the connection and two answers.
    const int wait = timeoutMs == 0 ? -1 : timeoutMs;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(wait)) {
        return false;
    }
    const auto readAnswer = [&socket, wait]() -> char {
        // A time-out or a closed connection counts as a no, so the caller sees one kind of
        // failure.
        if (socket.bytesAvailable() < 1 && !socket.waitForReadyRead(wait)) {
            return kNo;
        }
        char answer = kNo;
        return socket.getChar(&answer) ? answer : kNo;
    };
    socket.write(&kProbe, 1);
    socket.flush();
    if (readAnswer() != kYes) {
        return false;
    }
    socket.write(data);
    socket.flush();
    return readAnswer() == kYes;
}

}  // namespace ywx::HandOver
