#include "ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace quelmora {
namespace {

constexpr int ConnectTimeoutMs = 1000;

QString NameFor(const QString& runDirectory) {
    QString canonical = QFileInfo(runDirectory).canonicalFilePath();
    if (canonical.isEmpty()) canonical = QDir(runDirectory).absolutePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("quelmora-") + QString::fromLatin1(hash.left(32));
}

}  // namespace

SingleInstance::SingleInstance(const QString& runDirectory, QObject* parent)
    : QObject(parent), serverName_(NameFor(runDirectory)) {}

SingleInstance::~SingleInstance() = default;

void SingleInstance::Release() {
    delete server_;  // closes the socket and removes its file
    server_ = nullptr;
    lock_.reset();  // unlocks
}

bool SingleInstance::Acquire() {
    // The lock decides who is first; the socket only carries the request to come to the front. A lock left by a
    // program that died is taken over (QLockFile checks whether its process still lives).
    lock_ = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(serverName_ + QStringLiteral(".lock")));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    QLocalServer::removeServer(serverName_);  // a socket file left by a program that died
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            emit ActivationRequested();
        }
    });
    server_->listen(serverName_);
    return true;
}

bool SingleInstance::NotifyRunning() {
    // The first program may still be starting up and not listen yet: try for a little while.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(serverName_);
        if (socket.waitForConnected(ConnectTimeoutMs / 10)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(ConnectTimeoutMs);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

}  // namespace quelmora
