#pragma once

#include "cvxUpdateServer.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

class cvxDownloadJob;

// The scripts manager's run: each script file is downloaded from the update server, one after
// another, into the temporary folder; only when every one has come whole as a search script are
// they put in place, each by a rename, inactive ones staying inactive. Any failure stops the run
// and installs nothing.
class cvxScriptUpdateRun : public QObject
{
    Q_OBJECT

public:
    enum class Stop
    {
        None,           // every file downloaded and installed
        NotFound,       // HTTP 404
        UnresolvedHost, // the server's name is not resolved
        Error,          // any other failure, with its code
        NotInstalled,   // a file that could not be put in place, named in file
    };
    Q_ENUM(Stop)

    struct Outcome
    {
        Stop stop = Stop::None;
        int code = 0;
        QString file;
        qsizetype downloaded = 0;
    };

    explicit cvxScriptUpdateRun(QObject* parent = nullptr);

    // A script name usable as one file name of the script folders.
    [[nodiscard]] static bool IsPlainName(const QString& name);
    // Deletes each script's active copy, else its inactive one; the number of files deleted.
    [[nodiscard]] static qint64 Remove(const QString& scriptFolder, const QStringList& names);
    // "/logiciel/scripts/" and the file name as one percent-encoded path segment.
    [[nodiscard]] static QUrl ScriptUrl(const QString& address, const QString& fileName);
    // A file that reads as a search script: XML with at least one source and no reading error.
    [[nodiscard]] static bool IsSearchScript(const QString& file);

    void setTimeout(int milliseconds);
    // Starts with the first file ("Name.XML"); downloading() then finished() follow.
    void start(const QStringList& files, const cvxUpdateServer::Settings& settings, const QString& scriptFolder,
               const QString& temporaryFolder);
    // Abandons the download under way; nothing follows and nothing is installed.
    void cancel();

signals:
    void downloading(qsizetype index);
    void finished(const cvxScriptUpdateRun::Outcome& outcome);

private:
    void next();
    void onDownloaded(bool ok, int httpStatus, int code);
    [[nodiscard]] Outcome install() const;

    cvxDownloadJob* m_job;
    QStringList m_files;
    cvxUpdateServer::Settings m_settings;
    QString m_scriptFolder;
    QString m_temporaryFolder;
    qsizetype m_index = 0;
};
