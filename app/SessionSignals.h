// The end of the desktop session as it reaches a program without a session manager: SIGTERM (or SIGHUP
// when the terminal goes, SIGINT on Ctrl+C). The signal is turned into the Ending signal on the event
// loop, where the program can still write its store.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

class TSessionSignals final : public QObject {
    Q_OBJECT

  public:
    explicit TSessionSignals(QObject* Parent = nullptr);
    ~TSessionSignals() override;

  signals:
    void Ending();

  private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
