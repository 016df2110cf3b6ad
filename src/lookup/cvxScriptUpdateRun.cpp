/*
 * Downloads a list of scripts one after the other, checks each, and installs them once the whole
 * list has arrived. start() records the request and next() launches one download; its end comes
 * back to onDownloaded(), which calls next() again, or install() after the last file. A failed
 * download or check ends the run before anything is installed. The file list doubles as the
 * running flag: it is emptied when the run ends or is cancelled, and a result that finds it empty
 * is ignored.
 */
#include "cvxScriptUpdateRun.h"

#include "ScriptRecherche.h"
#include "cvxDownloadJob.h"
#include "cvxFichierDeTravail.h"
#include "cvxScriptCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>

cvxScriptUpdateRun::cvxScriptUpdateRun(QObject* parent)
    : QObject(parent)
    , m_job(new cvxDownloadJob(this))
{
    m_job->setKind(cvxHttpGuard::Kind::Script);
    connect(m_job, &cvxDownloadJob::finished, this, [this](const cvxDownloadJob::Result& result) {
        onDownloaded(result.ok, result.httpStatus, int(result.erreur.code));
    });
}

bool cvxScriptUpdateRun::IsPlainName(const QString& name)
{
    // Remove() puts the name into a path, so separators and dot names, which could lead out of the
    // script folders, are refused.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

qint64 cvxScriptUpdateRun::Remove(const QString& scriptFolder, const QStringList& names)
{
    qint64 removed = 0;
    for (const QString& name : names) {
        if (!IsPlainName(name))
            continue;
        const QString file = name + QStringLiteral(".XML");
        for (const char* sub : {cvxScriptCatalogue::kActifs, cvxScriptCatalogue::kInactifs}) {
            const QString path = scriptFolder + QLatin1Char('/') + QLatin1String(sub) + QLatin1Char('/') + file;
            if (QFileInfo(path).isFile()) {
                (void)QFile::remove(path);
                ++removed;
                // One copy per name is handled: when both folders hold the script, the one in
                // Actifs goes and the other stays.
                break;
            }
        }
    }
    return removed;
}

QUrl cvxScriptUpdateRun::ScriptUrl(const QString& address, const QString& fileName)
{
    QUrl url = cvxUpdateServer::FileUrl(address, QStringLiteral("logiciel/scripts/x"));
    if (!url.isValid())
        return url; // the sender tells it
    QString path = url.path(QUrl::FullyEncoded);
    // Drops the one-letter file name "x", which was there to obtain the folder's address, so that
    // the real name can be appended already encoded: "a b.XML" becomes "a%20b.XML". Tolerant mode
    // keeps that "%20" as it is, where decoded mode would encode the percent sign again.
    path.chop(1);
    url.setPath(path + QString::fromLatin1(QUrl::toPercentEncoding(fileName)), QUrl::TolerantMode);
    return url;
}

bool cvxScriptUpdateRun::IsSearchScript(const QString& file)
{
    ScriptRecherche script;
    script.LireScript(file);
    // A readable file is not enough: it needs a version and at least one source that isn't blank.
    if (script.Version.isEmpty() || !script.erreurLecture.isEmpty())
        return false;
    for (const QString& source : script.Script) {
        if (!source.trimmed().isEmpty())
            return true;
    }
    return false;
}

void cvxScriptUpdateRun::setTimeout(int milliseconds)
{
    m_job->setTimeout(milliseconds);
}

// The list needs at least one name, because next() reads entry 0 at once.
void cvxScriptUpdateRun::start(const QStringList& files, const cvxUpdateServer::Settings& settings,
                               const QString& scriptFolder, const QString& temporaryFolder)
{
    m_files = files;
    m_settings = settings;
    m_scriptFolder = scriptFolder;
    m_temporaryFolder = temporaryFolder;
    m_index = 0;
    next();
}

void cvxScriptUpdateRun::cancel()
{
    // Signals are blocked so that a finished signal sent during abort() doesn't reach
    // onDownloaded(). A cancelled run emits no finished signal of its own.
    m_job->blockSignals(true);
    m_job->abort();
    m_job->blockSignals(false);
    m_files.clear();
}

void cvxScriptUpdateRun::next()
{
    emit downloading(m_index);
    const QString& file = m_files.at(m_index);
    QNetworkRequest request(ScriptUrl(m_settings.address, file));
    m_job->start(request, cvxUpdateServer::Proxy(m_settings), m_temporaryFolder + QLatin1Char('/') + file);
}

void cvxScriptUpdateRun::onDownloaded(bool ok, int httpStatus, int code)
{
    if (m_files.isEmpty())
        return;
    Outcome outcome;
    // The index equals the number of files already accepted: a failure on the third file, index 2,
    // reports 2.
    outcome.downloaded = m_index;
    if (!ok) {
        if (httpStatus == 404)
            outcome.stop = Stop::NotFound;
        else if (code == int(QNetworkReply::HostNotFoundError))
            outcome.stop = Stop::UnresolvedHost;
        else
            outcome.stop = Stop::Error;
        outcome.code = code;
        // Cleared before the signal, so that a receiver which calls start() from its slot keeps
        // its new list.
        m_files.clear();
        emit finished(outcome);
        return;
    }
    const QString downloaded = m_temporaryFolder + QLatin1Char('/') + m_files.at(m_index);
    if (!IsSearchScript(downloaded)) {
        outcome.stop = Stop::Error;
        // Tells a file that arrived but failed the check from a network failure, as
        // QNetworkReply's error codes are not negative.
        outcome.code = -1;
        m_files.clear();
        emit finished(outcome);
        return;
    }
    ++m_index;
    if (m_index < m_files.size()) {
        next();
        return;
    }
    outcome = install();
    m_files.clear();
    emit finished(outcome);
}

// Copies the files in list order and stops at the first failure, naming that file; those already
// copied stay installed.
cvxScriptUpdateRun::Outcome cvxScriptUpdateRun::install() const
{
    Outcome outcome;
    outcome.downloaded = m_files.size();
    for (const QString& file : m_files) {
        const QString inactive = m_scriptFolder + QLatin1Char('/') + QLatin1String(cvxScriptCatalogue::kInactifs);
        const QString active = m_scriptFolder + QLatin1Char('/') + QLatin1String(cvxScriptCatalogue::kActifs);
        // A script the user has deactivated is updated where it is, not reactivated; new ones go
        // to Actifs.
        const QString folder = QFileInfo(inactive + QLatin1Char('/') + file).isFile() ? inactive : active;
        const QString source = m_temporaryFolder + QLatin1Char('/') + file;
        QDir().mkpath(folder);
        QFile in(source);
        // A result of Ecrire that tests true counts as a failure here.
        if (!in.open(QIODevice::ReadOnly) ||
            cvxFichierDeTravail::Ecrire(folder + QLatin1Char('/') + file, in.readAll())) {
            outcome.stop = Stop::NotInstalled;
            outcome.file = file;
            return outcome;
        }
        QFile::remove(source);
    }
    return outcome;
}
