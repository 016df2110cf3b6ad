/*
 * Runs one version check: start() has m_job download the version file to m_localFile, and
 * onDownloaded() either reports the failure or hands over to read(). readFile() enters at the same
 * read() with a file already on disk, and returns the outcome instead of emitting it. Both ways in
 * set m_localFile and m_shortVersion and reset the error first, because read() takes its input
 * from those members.
 */
#include "cvxVersionCheck.h"

#include "CommunTextes.h"
#include "cvxVersionCompare.h"
#include "cvxXML.h"

cvxVersionCheck::cvxVersionCheck(QObject* parent)
    : QObject(parent)
    , m_job(new cvxDownloadJob(this))
{
    connect(m_job, &cvxDownloadJob::finished, this, &cvxVersionCheck::onDownloaded);
}

QString cvxVersionCheck::RemoteFileName(bool developmentBuild)
{
    return QLatin1String(developmentBuild ? cvxUpdateServer::kVersionDistantDeveloppement
                                          : cvxUpdateServer::kVersionDistant);
}

void cvxVersionCheck::start(const cvxUpdateServer::Settings& settings, const QString& temporaryFolder)
{
    m_shortVersion = settings.shortVersion.isEmpty() ? cvxUpdateServer::ProgramShortVersion() : settings.shortVersion;
    ErrorCode = 0;
    ErrorMessage.clear();
    m_localFile = temporaryFolder + QLatin1Char('/') + QLatin1String(cvxUpdateServer::kVersionLocal);
    m_job->start(cvxUpdateServer::Request(settings, RemoteFileName(settings.developmentBuild)),
                 cvxUpdateServer::Proxy(settings), m_localFile);
}

void cvxVersionCheck::cancel()
{
    // The slot is detached before abort(), so a finished() emitted by the abort isn't taken for a
    // failed check; it is attached again for the next start().
    m_job->disconnect(this);
    m_job->abort();
    connect(m_job, &cvxDownloadJob::finished, this, &cvxVersionCheck::onDownloaded);
}

bool cvxVersionCheck::isRunning() const
{
    return m_job->isRunning();
}

void cvxVersionCheck::onDownloaded(const cvxDownloadJob::Result& result)
{
    if (!result.ok) {
        VersionDisponible.clear();
        ErrorCode = int(result.erreur.code);
        ErrorMessage = result.erreur.message;
        emit finished(Outcome::Failed);
        return;
    }
    emit finished(read());
}

cvxVersionCheck::Outcome cvxVersionCheck::readFile(const QString& file, const QString& shortVersion)
{
    m_localFile = file;
    m_shortVersion = shortVersion;
    ErrorCode = 0;
    ErrorMessage.clear();
    return read();
}

cvxVersionCheck::Outcome cvxVersionCheck::read()
{
    cvxXML xml;
    if (!xml.OpenXML(m_localFile)) {
        ErrorCode = -1;
        ErrorMessage = xml.lastOpenError().message;
        return Outcome::Failed;
    }
    const QString available = xml.GetNodeStringValue(QStringLiteral("version2"), {});
    const bool english = Commun::kLangueInterface() == u"English";
    const QString information = xml.GetNodeStringValue(
        english ? QStringLiteral("informations_html_en") : QStringLiteral("informations_html_fr"), {});
    // Tested before the members are assigned: an Incorrect outcome leaves the values of the
    // previous check.
    if (xml.readError())
        return Outcome::Incorrect;
    VersionDisponible = available;
    VersionInfoHTML = information;
    // An empty version text compares as 0.0.0 and so is never newer.
    VersionAffiche = cvxVersionCompare::IsNewer(VersionDisponible, m_shortVersion);
    return VersionAffiche ? Outcome::Newer : Outcome::UpToDate;
}
