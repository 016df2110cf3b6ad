#pragma once

#include <QDialog>
#include <QFutureWatcher>
#include <QStringList>

class QListWidget;
class QPushButton;

// Repairs the flag columns of the active profile's database in a worker, on a connection of its
// own, and lists what it did. Close is offered once the work has ended.
class WUpdateDatabase : public QDialog
{
    Q_OBJECT

public:
    [[nodiscard]] static WUpdateDatabase* instance();

    QListWidget* LBProcess = nullptr;
    QPushButton* PBFermer = nullptr;

    // Starts the repair; exec() then waits for the user to close the window.
    void Lancer();
    // Not while the repair runs.
    void reject() override;

private:
    WUpdateDatabase();
    void Termine();

    QFutureWatcher<QStringList> m_watcher;
};
