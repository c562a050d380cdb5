#pragma once
// One program per run directory. The first start holds a lock file and listens on a local socket, both named
// from a hash of the canonical run directory; a later start finds the lock taken, asks the running program to
// come to the front and ends.
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace quelmora {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& runDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only program on the run directory; it then listens for later starts.
    bool Acquire();
    // For a later start: asks the running program to come to the front. True when it was reached.
    bool NotifyRunning();
    // Stops listening and lets go of the lock, as the destructor does: for a program that ends without it.
    void Release();

    const QString& ServerName() const { return serverName_; }

signals:
    void ActivationRequested();

private:
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace quelmora
