#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running Stowlet per user. The first start listens on a local socket named for the
// user; a later start finds it there, learns its process id from its greeting, lets it take
// the foreground, asks it to come to the front and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first instance, now listening. False when another instance was
    // found and has been asked to come to the front; this start should end then.
    bool start();

    // The socket's name for the current user.
    static QString serverName();
    // The process id in the running instance's greeting line, or 0 when the line is not one.
    static qint64 runningPid(const QByteArray& greeting);

Q_SIGNALS:
    // A later start asked this instance to come to the front.
    void frontRequested();

private:
    bool askRunningInstance();
    void answer();

    QLocalServer* m_server = nullptr;
};
