#pragma once

#include "cvxProfileDatabase.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// How to reach one profile's films, read on the main thread before a run starts.
struct cvxBackupSource
{
    QString profil;
    cvxProfileDatabase database;

    // The profile's database settings as stored now.
    [[nodiscard]] static cvxBackupSource FromPreferences(const QString& profil);
};

// One row of the backup window: what it shows and what the run left in it.
struct cvxBackupEntry
{
    QString profil;
    QString date;
    QString comment;
    bool error = false;
    bool backedUp = false; // the run made this profile's copy
};

// The entries shared between the worker, which fills them, and the window, which reads them.
class cvxBackupEntries
{
public:
    explicit cvxBackupEntries(std::vector<cvxBackupEntry> entries = {})
        : m_entries(std::move(entries))
    {
    }

    [[nodiscard]] std::vector<cvxBackupEntry> Snapshot() const;
    void Update(std::size_t index, const std::function<void(cvxBackupEntry&)>& change);
    [[nodiscard]] std::size_t Size() const;

private:
    mutable std::mutex m_lock;
    std::vector<cvxBackupEntry> m_entries;
};

// What the run is given of its window: progress, and whether a stop was asked.
struct cvxBackupHooks
{
    std::function<void(qint64 value, qint64 max, const QString& text)> progress;
    std::function<bool()> cancelled;
};

namespace cvxBackupRun {

// The backup file name for a profile, taken free in the folder: "backup_" + safe name + "_" +
// stamp + counter from "01" + ".data".
[[nodiscard]] QString BackupFileName(const QString& folder, const QString& profil, const QDateTime& moment);

// Copies the database of every source into the folder, one new file each, and leaves each outcome
// in the entry of the same index. An empty folder means the user chose none. A MySQL copy is
// written under a hidden working name and takes its backup name only once complete; a copy that
// does not complete is deleted. Stops after a film that could not be copied, or when asked to.
void Run(const QString& folder, const QDateTime& backupDate, const QString& dateFormat,
         const std::vector<cvxBackupSource>& sources, cvxBackupEntries& entries, const cvxBackupHooks& hooks);

} // namespace cvxBackupRun
