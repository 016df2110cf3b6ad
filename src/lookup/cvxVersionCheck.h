#pragma once

#include "cvxDownloadJob.h"
#include "cvxUpdateServer.h"

#include <QObject>
#include <QString>

// Asks the update server whether a newer version of the program exists. The three values are
// what the new-version window shows; each check overwrites them, and a failed request empties
// VersionDisponible only.
class cvxVersionCheck : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Failed,    // no usable answer: offline, an error status, a cut-off body or no XML
        Incorrect, // the file could not be read as a version file
        UpToDate,
        Newer,
    };
    Q_ENUM(Outcome)

    QString VersionDisponible;
    QString VersionInfoHTML; // release notes in English, or in French for any other language
    bool VersionAffiche = false;
    int ErrorCode = 0;    // the download's code when the check failed
    QString ErrorMessage; // and why, for the user: the code alone tells nothing

    explicit cvxVersionCheck(QObject* parent = nullptr);

    // Fetches the version file into "cinovaxel_version.xml" of the temporary folder, then reads
    // it against the running version; finished() follows.
    void start(const cvxUpdateServer::Settings& settings, const QString& temporaryFolder);
    [[nodiscard]] bool isRunning() const;
    // Ends a running request; nothing follows.
    void cancel();
    [[nodiscard]] QString localFile() const { return m_localFile; }
    // Reads a version file already on disk against the short version, as a finished download does.
    [[nodiscard]] Outcome readFile(const QString& file, const QString& shortVersion);

    // "cvx_version_DEVELOPPEMENT.xml" for a development build, else "cvx_version.xml".
    [[nodiscard]] static QString RemoteFileName(bool developmentBuild);

signals:
    void finished(cvxVersionCheck::Outcome outcome);

private:
    void onDownloaded(const cvxDownloadJob::Result& result);
    [[nodiscard]] Outcome read();

    cvxDownloadJob* m_job;
    QString m_shortVersion;
    QString m_localFile;
};
