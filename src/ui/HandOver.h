#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ywx::HandOver {

// The probe a later copy sends first, and the answers it gets.
constexpr char kProbe = 'P';
constexpr char kYes = '1';
constexpr char kNo = '0';
// A command line travels as a 32-bit big-endian length and that many bytes of UTF-8 arguments,
// each ended by a zero byte.
constexpr int kLengthBytes = 4;

// The per-user socket in the user's runtime folder; empty when there is none.
QString ServerName();
QByteArray Encode(const QStringList& arguments);
// False for data that is no argument list.
bool Decode(const QByteArray& data, QStringList& arguments);
// Whether the connected peer runs as this user.
bool IsPeerThisUser(intptr_t socketDescriptor);
// The sending side: true when a running copy answered the probe and took the arguments. A
// time-out of 0 waits without limit.
bool Send(const QString& serverName, const QStringList& arguments, int timeoutMs);

}  // namespace ywx::HandOver
