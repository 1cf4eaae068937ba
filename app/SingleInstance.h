// One running copy per store file: two copies would each write their own jotlings over the other's at
// close. The first copy holds a lock file and listens on a local socket, both in the user's runtime
// folder and named after the store path; a later copy asks it over the socket to show its window and
// ends.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QLocalServer;

class TSingleInstance final : public QObject {
    Q_OBJECT

  public:
    explicit TSingleInstance(const std::string& StorePath, QObject* Parent = nullptr);
    ~TSingleInstance() override;

    /// Takes the store path for this process. False when another running copy holds it.
    bool TryLock();
    /// Starts answering later copies; call after TryLock succeeded.
    bool Listen();
    /// Asks the running copy to show its window, waiting up to TimeoutMs for it to answer.
    bool ActivateRunning(int TimeoutMs);

  signals:
    /// A later copy asked for the window.
    void ShowRequested();

  private:
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
