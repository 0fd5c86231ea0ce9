// One ZEB per user: the first instance answers on a local socket that only its
// user can reach, and a second start only asks it to come to the front with
// its open dialog.
#include "platform/qt/internal.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdlib>
#include <cstring>
#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QLocalServer* server = nullptr;

// A run with its own settings file (ZEB_SETTINGS, as the tests use) is a
// world of its own and gets an endpoint of its own.
QString SettingsSuffix() {
    QByteArray settings = qgetenv("ZEB_SETTINGS");
    if (settings.isEmpty()) return QString();
    return "-" + QString::fromLatin1(QCryptographicHash::hash(settings, QCryptographicHash::Sha1).toHex().left(12));
}

#ifdef _WIN32

// A pipe name of the user's own; the pipe admits only that user.
QString InstanceEndpoint() { return "zeb-" + qEnvironmentVariable("USERNAME") + SettingsSuffix(); }

struct StartLock {
    StartLock(const QString&, int) {}
    void RemoveFile() {}
    bool held = true;
};

void RemoveEndpointOnSignals(const QString&) {}

#else

// A folder only this user can enter: it is the user's, a real folder and not
// a link to one, and nobody else may read, write or enter it.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR when the session has one; otherwise a folder of ZEB's own
// in the temp folder. Empty when neither is private: another user may have
// taken the name, and a start must not trust what answers there.
QString PrivateFolder() {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) return QFile::decodeName(runtime);
    QByteArray own = QFile::encodeName(QDir::tempPath()) + "/zeb-" + QByteArray::number((qulonglong)getuid());
    mkdir(own.constData(), 0700);  // one that is there already is checked like a new one
    return IsPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

QString InstanceEndpoint() {
    QString folder = PrivateFolder();
    return folder.isEmpty() ? QString() : folder + "/zeb" + SettingsSuffix();
}

// Two starts at the same instant take turns: the one that comes second finds
// the first one's endpoint instead of racing it for the name. The lock goes
// with the process, so a start that dies cannot block the next; the lock file
// goes with the endpoint, so a lock that is no longer the file's is taken anew.
struct StartLock {
    int fd = -1;
    bool held = false;
    QByteArray path;

    StartLock(const QString& endpoint, int waitMs) : path(QFile::encodeName(endpoint + ".lock")) {
        for (int waited = 0; !held && waited <= waitMs; waited += 20) {
            if (fd < 0) fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) return;
            held = flock(fd, LOCK_EX | LOCK_NB) == 0 && IsStillTheFile();
            if (!held) SleepMs(20);
        }
    }
    bool IsStillTheFile() {
        struct stat mine, named;
        if (fstat(fd, &mine) == 0 && stat(path.constData(), &named) == 0 && mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) return true;
        close(fd);
        fd = -1;
        return false;
    }
    void RemoveFile() {
        if (held) unlink(path.constData());
    }
    ~StartLock() {
        if (fd >= 0) close(fd);
    }
};

char endpointFile[512];  // the endpoint's path, for the signal handler

void RemoveEndpointAndEnd(int signal) {
    unlink(endpointFile);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// Ended by a signal (logging out, Ctrl-C in the terminal that started it),
// ZEB still takes its endpoint along.
void RemoveEndpointOnSignals(const QString& endpoint) {
    QByteArray path = QFile::encodeName(endpoint);
    if ((size_t)path.size() >= sizeof endpointFile) return;
    std::memcpy(endpointFile, path.constData(), (size_t)path.size() + 1);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old;
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = RemoveEndpointAndEnd;
        sigaction(signal, &action, nullptr);
    }
}

#endif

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
    RemoveEndpointOnSignals(endpoint);
}

}  // namespace

bool ActivateRunningInstance() {
    if (platform.run.active || server) return false;  // a scripted run stands alone
    QString endpoint = InstanceEndpoint();
    if (endpoint.isEmpty()) return false;
    StartLock lock(endpoint, 10000);
    if (!lock.held) {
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
    StartLock lock(server->fullServerName(), 2000);
    delete server;  // closes the socket and removes its name
    server = nullptr;
    lock.RemoveFile();
}
