// One ZEB per user: the first instance answers on a local socket that only its
// user can reach, and a second start asks it to come to the front with its
// open dialog and, when the start names one, to open a file.
#include "platform/instance_system.h"
#include "platform/qt/internal.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <string>

namespace {

QLocalServer* server = nullptr;
HandedFileProc handedFileProc = nullptr;

// What a start says: "front\n", or "open N\n" and the N bytes of a file's
// name, which may hold any byte but NUL.
const char FrontMessage[] = "front\n";
const char OpenMessage[] = "open ";
enum : int { MaxOpenHeader = 16, MessageDeadlineMs = 5000 };

QByteArray MessageFor(const std::string& file) {
    if (file.empty()) return FrontMessage;
    return OpenMessage + QByteArray::number((qulonglong)file.size()) + '\n' + QByteArray(file.data(), (qsizetype)file.size());
}

enum class Heard { Incomplete, Front, Open, Refused };

// Reads a whole message from what came so far; anything but one of the two
// messages, a name too long or a byte after the message is refused.
Heard ReadMessage(const QByteArray& got, QByteArray* file) {
    QByteArray front(FrontMessage);
    if (front.startsWith(got)) return got.size() == front.size() ? Heard::Front : Heard::Incomplete;
    QByteArray open(OpenMessage);
    if (open.startsWith(got)) return Heard::Incomplete;
    if (!got.startsWith(open)) return Heard::Refused;
    qsizetype end = got.indexOf('\n');
    if (end < 0) return got.size() <= MaxOpenHeader ? Heard::Incomplete : Heard::Refused;
    QByteArray digits = got.mid(open.size(), end - open.size());
    bool number = !digits.isEmpty() && digits.size() <= 5 && !digits.startsWith('0');
    for (char c : digits) number = number && c >= '0' && c <= '9';
    qsizetype length = number ? digits.toLongLong() : 0;
    if (!number || length > MaxHandedFileName) return Heard::Refused;
    qsizetype have = got.size() - end - 1;
    if (have < length) return Heard::Incomplete;
    if (have > length) return Heard::Refused;
    *file = got.mid(end + 1);
    return file->contains('\0') ? Heard::Refused : Heard::Open;
}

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

Answer AskToComeToFront(const QString& endpoint, const QByteArray& message) {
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
    socket.write(message);
    socket.waitForBytesWritten(1000);
    if (socket.waitForReadyRead(1000)) return Answer::Answered;
    return socket.state() == QLocalSocket::ConnectedState ? Answer::Busy : Answer::Gone;
}

void AnswerOtherInstance() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        // A message comes in pieces; a caller that stops halfway is let go,
        // and one that says more than a message holds is not read on.
        socket->setReadBufferSize(MaxOpenHeader + MaxHandedFileName + 1);
        QByteArray* got = new QByteArray();
        QObject::connect(socket, &QObject::destroyed, [got]() { delete got; });
        QTimer::singleShot(MessageDeadlineMs, socket, [socket]() { socket->abort(); });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, got]() {
            got->append(socket->readAll());
            QByteArray file;
            Heard heard = ReadMessage(*got, &file);
            if (heard == Heard::Incomplete) return;
            if (heard != Heard::Refused) {
                if (HWindow top = TopmostWindow()) BringToFront(top);
                socket->write("ok\n");
            }
            socket->disconnectFromServer();
            // Opened from the loop, not inside the socket's call: opening
            // may show a box with a loop of its own.
            if (heard == Heard::Open && handedFileProc) {
                HandedFileProc open = handedFileProc;
                QTimer::singleShot(0, [open, file]() { open(file.toStdString()); });
            }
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

bool ActivateRunningInstance(const std::string& file) {
    if (platform.run.active || server) return false;  // a scripted run stands alone
    QByteArray message = MessageFor(file);
    QString endpoint = Endpoint();
    if (endpoint.isEmpty()) return false;
    StartTurn turn(endpoint, 10000);
    if (!StartLockHeld(turn.lock)) {
        // Another start keeps the lock and does not get through. If it already
        // listens (or another instance does), that one is found as always;
        // otherwise it hangs before its window, and the user who starts again
        // gets a ZEB all the same, one that leaves the name to the other.
        Answer answer = AskToComeToFront(endpoint, message);
        return answer == Answer::Answered || answer == Answer::Busy;
    }
    for (int attempt = 0; attempt < 3; attempt++) {
        switch (AskToComeToFront(endpoint, message)) {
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

void ListenForOtherInstances(HandedFileProc openFile) {
    handedFileProc = openFile;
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

QString ListeningEndpoint() { return server ? server->fullServerName() : QString(); }
