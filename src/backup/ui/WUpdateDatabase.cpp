#include "WUpdateDatabase.h"

#include "cvxFlagRepair.h"
#include "cvxProfileDatabase.h"
#include "lsCommuns.h"
#include "lscvxDB.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent>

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
    m_watcher.setFuture(QtConcurrent::run(cvxFlagRepair::Run, cvxProfileDatabase::FromPreferences()));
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
