// One ZEB per user: the first instance answers on a local socket, and a second
// start only asks it to come to the front with its open dialog.
#include "platform/qt_internal.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdlib>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

QLocalServer* server = nullptr;

}  // namespace

// Named per user; a run with its own settings file (ZEB_SETTINGS, as the
// tests use) is a world of its own and gets a name of its own.
QString InstanceServerName() {
#ifdef _WIN32
    QString user = qEnvironmentVariable("USERNAME");
#else
    QString user = QString::number((qulonglong)getuid());
#endif
    QString name = "zeb-" + user;
    QByteArray settings = qgetenv("ZEB_SETTINGS");
    if (!settings.isEmpty()) {
        name += "-" + QString::fromLatin1(QCryptographicHash::hash(settings, QCryptographicHash::Sha1).toHex().left(12));
    }
    return name;
}

namespace {

void AnswerOtherInstance() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket]() {
            if (socket->readAll().contains("front")) BringToFront(TopmostWindow());
            socket->disconnectFromServer();
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

}  // namespace

bool ActivateRunningInstance() {
    if (platform.run.active) return false;  // a scripted run stands alone
    QLocalSocket socket;
    socket.connectToServer(InstanceServerName());
    if (!socket.waitForConnected(1000)) return false;
    socket.write("front\n");
    socket.waitForBytesWritten(1000);
    socket.waitForDisconnected(1000);
    return true;
}

void ListenForOtherInstances() {
    if (platform.run.active || server) return;
    server = new QLocalServer();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QString name = InstanceServerName();
    if (!server->listen(name)) {
        // A socket left behind by an instance that died; nobody answered on
        // it, or ActivateRunningInstance would have found it.
        RemoveInstanceSocket();
        server->listen(name);
    }
    QObject::connect(server, &QLocalServer::newConnection, AnswerOtherInstance);
}

void RemoveInstanceSocket() { QLocalServer::removeServer(InstanceServerName()); }

void StopListening() {
    delete server;  // closes the socket and removes its name
    server = nullptr;
}
