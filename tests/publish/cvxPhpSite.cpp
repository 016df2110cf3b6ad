/*
 * Provides what the publishing tests share: a configured site generator, a PHP server process and
 * HTTP requests made with the curl program. A test generates files into a folder, serves that
 * folder with PhpServer, and sends requests through curl() or api(), which return an Answer
 * holding status, headers and body. The server object owns its process group and ends it on
 * destruction.
 */
#include "cvxPhpSite.h"
#include "cvxPorts.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QDir>
#include <QJsonDocument>

#include <csignal>

#include <unistd.h>

namespace cvxPublishTest {

// Stands in for real pictures: the colour comes from the low 24 bits of the name's hash, so the
// same name gives the same picture within a run.
QImage testPicture(const QString& name)
{
    QImage image(12, 8, QImage::Format_ARGB32);
    image.fill(QColor::fromRgb(qHash(name) & 0xffffff));
    return image;
}

// Returns a generator that needs no user: pictures come from testPicture, and the question about
// overwriting files is answered with "replace all".
std::unique_ptr<cvxSiteGenerator> generator(const QString& folder, const cvxPublishFields& fields)
{
    auto g = std::make_unique<cvxSiteGenerator>();
    g->dossierSite = folder;
    g->fields = fields;
    g->picture = testPicture;
    g->ConfirmationEcrasement = [](const QString&) {
        return int(cvxSiteGenerator::ReplaceAll);
    };
    QDir().mkpath(folder);
    return g;
}

// The access code must equal the one tests send as "code" in their requests. The address has no
// port because the server's port is known only once it runs.
cvxPublishFields sqliteFields()
{
    cvxPublishFields f;
    f.urlSite = QStringLiteral("http://127.0.0.1");
    f.codeAcces = QStringLiteral("s3cret");
    f.repertoireAffiches = QStringLiteral("posters");
    f.mysql = false;
    f.dbDatabase = QStringLiteral("films");
    f.dbTableFilms = QStringLiteral("movies");
    f.inclureSiteWeb = true;
    return f;
}

// Error output is appended to normal output, so a PHP warning becomes part of the result that
// callers read. The exit code pointer may be null.
QByteArray php(const QString& script, int* exitCode, const QStringList& options)
{
    const auto run = cvxTest::execute(QStringLiteral("php"), options + QStringList{QStringLiteral("-r"), script});
    if (exitCode)
        *exitCode = run.exitCode;
    return run.output + run.errors;
}

// Asks the generated configuration for the database name instead of assuming it, so the site's
// files must have been generated first.
QString sqliteFile(const QString& root)
{
    const QString config = QDir(root).filePath(QStringLiteral("include/config.inc.php"));
    const QByteArray name = php(QStringLiteral("include '%1'; $c = new CONFIG; echo $c->DB_NAME;").arg(config));
    return QDir(root).filePath(QStringLiteral("include/") + QString::fromUtf8(name) + QStringLiteral(".sqlite3"));
}

PhpServer::PhpServer(const QString& root, const QStringList& options, int workers)
{
    m_process = std::make_unique<cvxTest::Process>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // PHP reads the worker count from its environment, so it has to be set before the process
    // starts.
    if (workers > 1) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PHP_CLI_SERVER_WORKERS"), QString::number(workers));
        m_process->setProcessEnvironment(environment);
    }
    // It leads a group of its own (cvxTest::Process): the workers outlive a server that is only
    // asked to end, so the group is ended below.
    m_process->start(QStringLiteral("php"), options + QStringList{QStringLiteral("-S"), QStringLiteral("127.0.0.1:0"),
                                                                  QStringLiteral("-t"), root});
    if (m_process->waitForStarted(5000))
        m_port = cvxTest::listeningPort(*m_process);
}

PhpServer::~PhpServer()
{
    if (m_process) {
        // The id is read first because processId() returns 0 once the process has ended. The check
        // for a positive id matters too: kill() with 0 would signal the test's own group.
        const qint64 group = m_process->processId();
        if (group > 0)
            ::kill(pid_t(-group), SIGTERM);
        // The server gets three seconds to end by itself before it is killed. The last signal to
        // the group then ends workers that are still alive.
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        m_process->waitForFinished(3000);
        if (group > 0)
            ::kill(pid_t(-group), SIGKILL);
    }
}

QString PhpServer::url(const QString& path) const
{
    // The path goes in last, so percent escapes in it such as %20 are not taken for arg() markers.
    // It is given without a leading slash.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
}

QByteArray PhpServer::errors()
{
    // Returns what has arrived since the previous call, as reading empties the buffer.
    return m_process ? m_process->readAllStandardError() : QByteArray();
}

QJsonObject Answer::json() const
{
    // A body that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

QByteArray Answer::header(const QByteArray& name) const
{
    // Takes the first match, ignoring case. Splitting at the first colon keeps later ones, as in a
    // Location address, and trimming drops the carriage return. A missing header and an empty one
    // both give an empty result.
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

Answer curl(const QString& method, const QString& url, const QByteArray& body, const QString& contentType)
{
    const QString headers = cvxTest::tempPath(QStringLiteral("curl/headers.txt"));
    // Headers go to a file and the body to standard output, so the two never need to be separated.
    QStringList args = {
        QStringLiteral("-s"),         QStringLiteral("-o"), QStringLiteral("-"),  QStringLiteral("-D"),       headers,
        QStringLiteral("--max-time"), QStringLiteral("60"), QStringLiteral("-A"), QStringLiteral("CINOVAXEL")};
    // With -X HEAD curl would wait for a body that never comes; -I makes it stop after the
    // headers.
    if (method == u"HEAD")
        args << QStringLiteral("-I");
    else
        args << QStringLiteral("-X") << method;
    QString bodyFile;
    if (!body.isEmpty()) {
        // The body is passed by file and as binary, so line breaks and other bytes reach the
        // server unchanged.
        bodyFile = cvxTest::tempPath(QStringLiteral("curl/body.bin"));
        cvxTest::writeFile(bodyFile, body);
        args << QStringLiteral("-H") << QStringLiteral("Content-Type: ") + contentType
             << QStringLiteral("--data-binary") << u'@' + bodyFile;
    }
    args << url;
    const auto run = cvxTest::execute(QStringLiteral("curl"), args);
    Answer answer;
    const QByteArray head = cvxTest::readFile(headers);
    answer.head = head;
    answer.statusLine = head.left(head.indexOf("\r\n"));
    // "HTTP/1.1 200 OK" gives 200. Without a status line the missing second part converts to 0,
    // which callers see as a failed request.
    answer.status = answer.statusLine.split(' ').value(1).toInt();
    // With -I curl prints the headers as output, so that text must not be taken for a body.
    answer.body = method == u"HEAD" ? QByteArray() : run.output;
    QFile::remove(headers);
    return answer;
}

Answer api(const PhpServer& server, const QString& service, const QJsonObject& body)
{
    // The service name is added to the query unencoded, so it must be plain text that is valid in
    // a URL.
    return curl(QStringLiteral("POST"), server.url(QStringLiteral("rest/api.php?rquest=") + service),
                QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace cvxPublishTest
