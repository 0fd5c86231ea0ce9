// One ZEB per user: the first instance answers on a local socket that only its
// user can reach, and a second start only asks it to come to the front with
// its open dialog.
#include "platform/instance_system.h"
#include "platform/qt/internal.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <string>

namespace {

QLocalServer* server = nullptr;

// A run with its own settings file (ZEB_SETTINGS, as the tests use) is a
// world of its own and gets an endpoint of its own, whatever the file's name.
QString SettingsSuffix() {
    QByteArray settings = QByteArray::fromStdString(InstanceSettingsKey());
    if (settings.isEmpty()) return QString();
    return "-" + QString::fromLatin1(QCryptographicHash::hash(settings, QCryptographicHash::Sha1).toHex().left(12));
}

QString Endpoint() { return QFile::decodeName(InstanceEndpoint(QFile::encodeName(SettingsSuffix()).toStdString()).c_str()); }

// Two starts at the same instant take turns: the one that comes second finds
// the first one's endpoint instead of racing it for the name.
struct StartTurn {
    StartLock* lock;
    StartTurn(const QString& endpoint, int waitMs) : lock(TakeStartLock(QFile::encodeName(endpoint).toStdString(), waitMs)) {}
    ~StartTurn() { ReleaseStartLock(lock); }
};

enum class Answer {
    Nobody,        // no endpoint
    NotListening,  // an endpoint that a crashed instance left: nothing listens there
    Answered,      // the running instance came to the front
    Busy,          // it took the call but is busy (a readout): it comes to the front when done
    Gone,          // it closed the call unanswered: it was ending
    Unreachable    // something else is wrong there: ZEB runs on without the check
};

Answer AskToComeToFront(const QString& endpoint) {
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    if (!socket.waitForConnected(1000)) {
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
            return Answer::Nobody;
        case QLocalSocket::ConnectionRefusedError:
            return Answer::NotListening;
        case QLocalSocket::SocketTimeoutError:
            return Answer::Busy;  // its queue of calls is full
        default:
            return Answer::Unreachable;
        }
    }
    socket.write("front\n");
    socket.waitForBytesWritten(1000);
    if (socket.waitForReadyRead(1000)) return Answer::Answered;
    return socket.state() == QLocalSocket::ConnectedState ? Answer::Busy : Answer::Gone;
}

void AnswerOtherInstance() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket]() {
            if (socket->readAll().contains("front")) {
                if (HWindow top = TopmostWindow()) BringToFront(top);
                socket->write("ok\n");
            }
            socket->disconnectFromServer();
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void Listen(const QString& endpoint) {
    server = new QLocalServer();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(endpoint)) {
        delete server;  // ZEB runs on without the single-instance check
        server = nullptr;
        return;
    }
    RemoveEndpointOnSignals(QFile::encodeName(endpoint).toStdString());
}

}  // namespace

bool ActivateRunningInstance() {
    if (platform.run.active || server) return false;  // a scripted run stands alone
    QString endpoint = Endpoint();
    if (endpoint.isEmpty()) return false;
    StartTurn turn(endpoint, 10000);
    if (!StartLockHeld(turn.lock)) {
        // Another start keeps the lock and does not get through. If it already
        // listens (or another instance does), that one is found as always;
        // otherwise it hangs before its window, and the user who starts again
        // gets a ZEB all the same, one that leaves the name to the other.
        Answer answer = AskToComeToFront(endpoint);
        return answer == Answer::Answered || answer == Answer::Busy;
    }
    for (int attempt = 0; attempt < 3; attempt++) {
        switch (AskToComeToFront(endpoint)) {
        case Answer::Answered:
        case Answer::Busy:
            return true;
        case Answer::Gone:
            continue;  // it is ending; look again once it has gone
        case Answer::Unreachable:
            return false;
        case Answer::NotListening:
            QLocalServer::removeServer(endpoint);
            Listen(endpoint);
            return false;
        case Answer::Nobody:
            Listen(endpoint);
            return false;
        }
    }
    return false;
}

void ListenForOtherInstances() {
    if (!server) return;
    QObject::connect(server, &QLocalServer::newConnection, AnswerOtherInstance);
    AnswerOtherInstance();
}

void StopListening() {
    if (!server) return;
    StartTurn turn(server->fullServerName(), 2000);
    delete server;  // closes the socket and removes its name
    server = nullptr;
    RemoveStartLockFile(turn.lock);
}
