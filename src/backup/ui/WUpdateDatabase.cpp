#include "WUpdateDatabase.h"

#include "MPref2.h"
#include "cvxDatabase.h"
#include "lsCommuns.h"
#include "lscvxDB.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent>

namespace {

struct ConnectionSettings
{
    QString type, file, host, base, user, password, prefix;
    qint64 port = 0;
};

ConnectionSettings defaultProfile()
{
    auto text = [](const char* key) { return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(key))); };
    return {text("database/type"), text("database/filename"), text("database/host"),     text("database/base"),
            text("database/user"), text("database/password"), text("database/prefix"),
            MPref2::AsInteger(MPref2::PreferencesGetProfilValue(QStringLiteral("database/port")))};
}

// Runs in the worker: its own connection, made and dropped there. The lines end with the
// outcome.
QStringList repair(const ConnectionSettings& s)
{
    cvxDatabase db;
    const cvxDatabase::ErrorCodes answer =
        db.ConnectDatabase(s.type, s.file, s.host, s.port, s.base, s.user, s.password, s.prefix);
    QStringList lines;
    if (db.errorCode() == 0 && answer == cvxDatabase::DBIntegrityError)
        lines = db.UpdateDBIntegrity();
    lines.append(db.errorCode() == 0 ? lscvxDB::kLaBaseAEteMiseAJour()
                                     : lscvxDB::kErreurLorsDeLaMiseAJour() + QStringLiteral(" : ") + db.errorMessage());
    return lines;
}

} // namespace

WUpdateDatabase* WUpdateDatabase::instance()
{
    static QPointer<WUpdateDatabase> window;
    if (!window)
        window = new WUpdateDatabase;
    return window;
}

WUpdateDatabase::WUpdateDatabase()
{
    setObjectName(QStringLiteral("WUpdateDatabase"));
    setWindowTitle(lscvxDB::kMettreAJour());
    setModal(true);
    setFixedSize(520, 320);
    LBProcess = new QListWidget(this);
    LBProcess->setObjectName(QStringLiteral("LBProcess"));
    LBProcess->setGeometry(20, 20, 480, 240);
    PBFermer = new QPushButton(lsCommuns::kFermer(), this);
    PBFermer->setObjectName(QStringLiteral("PBFermer"));
    PBFermer->setGeometry(400, 278, 100, 28);
    connect(PBFermer, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_watcher, &QFutureWatcher<QStringList>::finished, this, &WUpdateDatabase::Termine);
}

void WUpdateDatabase::Lancer()
{
    LBProcess->clear();
    PBFermer->setEnabled(false);
    m_watcher.setFuture(QtConcurrent::run(repair, defaultProfile()));
}

void WUpdateDatabase::reject()
{
    if (!m_watcher.isRunning())
        QDialog::reject();
}

void WUpdateDatabase::Termine()
{
    LBProcess->addItems(m_watcher.result());
    PBFermer->setEnabled(true);
}
