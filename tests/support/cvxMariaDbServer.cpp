#include "cvxMariaDbServer.h"

#include "cvxTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

#include <cstdio>

namespace cvxTest {
namespace {

struct Server
{
    bool ok = false;
    QString error;
    QHash<QString, QString> info;
};

// A test program run by hand has no fixture: it gets a server of its own, stopped when it ends
// (and by the script itself if the program dies first).
void startOwnServer(Server& s)
{
    const QString state =
        QDir::tempPath() + QStringLiteral("/cvx-mariadb-state-%1").arg(QCoreApplication::applicationPid());
    std::fprintf(stderr, "No ctest MariaDB fixture: starting a server for this run\n");
    const ProgramRun run = mariaDbFixture({QStringLiteral("start"), state});
    atProgramEnd([state] {
        (void)mariaDbFixture({QStringLiteral("stop"), state});
        QDir(state).removeRecursively();
    });
    if (run.exitCode != 0) {
        s.error = QStringLiteral("%1 start %2 failed: %3")
                      .arg(QStringLiteral(CVX_MARIADB_FIXTURE_SCRIPT), state, QString::fromUtf8(run.errors));
        return;
    }
    s.info = readMariaDbInfo(state + QStringLiteral("/info"));
}

Server load()
{
    Server s;
    const QByteArray infoPath = qgetenv("CVX_MARIADB_INFO");
    if (!infoPath.isEmpty()) {
        s.info = readMariaDbInfo(QFile::decodeName(infoPath));
        if (s.info.isEmpty())
            s.error = QStringLiteral("No MariaDB server: %1 is missing, the fixture test that starts the "
                                     "server failed (see its output)")
                          .arg(QFile::decodeName(infoPath));
    } else if (qEnvironmentVariableIsSet("CVX_CTEST")) {
        s.error = QStringLiteral("This test uses MariaDB: add FIXTURES mariadb to its cvx_add_folder_tests() "
                                 "or cvx_add_test() in CMakeLists.txt");
    } else {
        startOwnServer(s);
    }
    if (!s.info.isEmpty() && s.error.isEmpty()) {
        const ProgramRun ping =
            execute(QStringLiteral("mariadb"),
                    {QStringLiteral("--defaults-file=%1/cvx.cnf").arg(s.info.value(QStringLiteral("dir"))),
                     QStringLiteral("--execute=SELECT 1")});
        s.ok = ping.exitCode == 0;
        if (!s.ok)
            s.error = QStringLiteral("The MariaDB server does not answer: %1").arg(QString::fromUtf8(ping.errors));
    }
    return s;
}

const Server& server()
{
    static const Server s = load();
    return s;
}

QString value(const char* key)
{
    return server().info.value(QString::fromLatin1(key));
}

QString unescapeField(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar next = field.at(++i);
        switch (next.unicode()) {
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case '0':
            out += QChar(0);
            break;
        default:
            out += next;
            break;
        }
    }
    return out;
}

} // namespace

bool MariaDb::available()
{
    return server().ok;
}
QString MariaDb::error()
{
    return server().error;
}
QString MariaDb::host()
{
    return value("host");
}
int MariaDb::port()
{
    return value("port").toInt();
}
QString MariaDb::user()
{
    return value("user");
}
QString MariaDb::password()
{
    return value("password");
}
QString MariaDb::socketPath()
{
    return value("socket");
}
double MariaDb::startSeconds()
{
    return value("seconds").toDouble();
}

QList<QStringList> MariaDb::Result::rows() const
{
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        QStringList fields = line.split(QLatin1Char('\t'));
        for (QString& f : fields)
            f = unescapeField(f);
        rows.append(fields);
    }
    return rows;
}

MariaDb::Result MariaDb::sql(const QString& statements, const QString& database, Login login)
{
    if (!available())
        return {false, {}, error().toUtf8()};
    const QString options = login == Login::Root ? QStringLiteral("root.cnf") : QStringLiteral("cvx.cnf");
    QStringList args{QStringLiteral("--defaults-file=%1/%2").arg(value("dir"), options), QStringLiteral("--batch"),
                     QStringLiteral("--skip-column-names"), QStringLiteral("--default-character-set=utf8mb4")};
    if (!database.isEmpty())
        args << QStringLiteral("--database=%1").arg(database);
    const ProgramRun run = execute(QStringLiteral("mariadb"), args, statements.toUtf8());
    return {run.exitCode == 0, run.output, run.errors};
}

QString MariaDb::createDatabase(const QString& prefixHint)
{
    static int counter = 0;
    QString hint = prefixHint.toLower();
    hint.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    const QString name =
        QStringLiteral("%1_%2_%3").arg(hint.left(32)).arg(QCoreApplication::applicationPid()).arg(++counter);
    const Result created = sql(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name));
    if (!created.ok) {
        std::fprintf(stderr, "CREATE DATABASE %s failed: %s\n", qPrintable(name), created.errors.constData());
        return {};
    }
    atTestEnd([name] {
        // A connection the test left in a transaction must not hold the clean-up for long.
        (void)sql(QStringLiteral("SET SESSION lock_wait_timeout = 5; DROP DATABASE IF EXISTS `%1`").arg(name));
    });
    return name;
}

QSqlDatabase MariaDb::connect(const QString& database, const QString& connectionName)
{
    static int counter = 0;
    const QString name =
        connectionName.isEmpty() ? QStringLiteral("cvxtest-mariadb-%1").arg(++counter) : connectionName;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(host());
    db.setPort(port());
    db.setUserName(user());
    db.setPassword(password());
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    if (available())
        db.open();
    atTestEnd([name] {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    });
    return db;
}

ProgramRun mariaDbFixture(const QStringList& arguments)
{
    // CTest names it for every test (cmake/CvxOptions.cmake); a test program run by hand is given
    // the same.
    if (!qEnvironmentVariableIsSet("CVX_MARIADB_TEMPLATE"))
        qputenv("CVX_MARIADB_TEMPLATE", CVX_MARIADB_TEMPLATE_DIR);
    return execute(QStringLiteral(CVX_MARIADB_FIXTURE_SCRIPT), arguments);
}

QHash<QString, QString> readMariaDbInfo(const QString& path)
{
    QHash<QString, QString> info;
    const QList<QByteArray> lines = readFile(path).split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            info.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return info;
}

} // namespace cvxTest
