#include "WPublier.h"

#include "CommunGlobals.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "WAssistantPublication.h"
#include "cvxLBProcessing.h"
#include "cvxProfileDatabase.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsMenus.h"
#include "lsPublication.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

WPublier::WPublier(QWidget* parent, int timeoutMs)
    : QDialog(parent)
    , m_client(new cvxPublishClient(timeoutMs, this))
{
    setObjectName(QStringLiteral("WPublier"));
    setWindowTitle(cvxTexts::lookup("lsPublication.kPublication", "Publishing"));
    setMinimumSize(978, 450);
    setMaximumSize(978, 32000);
    resize(978, 572);

    cvxTopTitle1 = new cvxTopTitle(this);
    cvxTopTitle1->setObjectName(QStringLiteral("cvxTopTitle1"));
    cvxTopTitle1->setGeometry(0, 0, 978, 45);
    cvxTopTitle1->setCaption(cvxTexts::lookup("lsPublication.kPublication", "Publishing"));
    cvxTopTitle1->setTextColor(Qt::white);

    STPubURLSite = new QLabel(this);
    STPubURLSite->setObjectName(QStringLiteral("STPubURLSite"));
    STPubURLSite->setStyleSheet(QStringLiteral("color: #0F7FFE;"));
    STPubURLSite->setGeometry(20, 55, 600, 20);

    PBRecherche = new QPushButton(this);
    PBRecherche->setObjectName(QStringLiteral("PBRecherche"));
    PBRecherche->setGeometry(640, 52, 318, 24);
    m_menu = new QMenu(PBRecherche);
    PBRecherche->setMenu(m_menu);

    LBProcess = new cvxLBProcessing(this);
    LBProcess->setObjectName(QStringLiteral("LBProcess"));

    CBForcerMAJ = new QCheckBox(lsPublication::kForcerLaMiseAJour(), this);
    CBForcerMAJ->setObjectName(QStringLiteral("CBForcerMAJ"));
    CBForcerMAJ->setToolTip(lsPublication::kAideForcerMAJ());
    CBForcerMAJ->setEnabled(false);

    PBTraitement = new QProgressBar(this);
    PBTraitement->setObjectName(QStringLiteral("PBTraitement"));
    PBTraitement->setTextVisible(false);
    PBTraitement->hide();

    PBModifierReglages = new QPushButton(lsPublication::kModifierLesReglages(), this);
    PBModifierReglages->setObjectName(QStringLiteral("PBModifierReglages"));
    PBModifierReglages->setEnabled(false);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBPublier = new QPushButton(lsMenus::kMenuPublier(), this);
    PBPublier->setObjectName(QStringLiteral("PBPublier"));
    PBPublier->setEnabled(false);
    PBPublier->setDefault(true);

    TimerLancement = new QTimer(this);
    TimerLancement->setSingleShot(true);
    TimerLancement->setInterval(100);

    connect(PBPublier, &QPushButton::clicked, this, &WPublier::PBPublier_Action);
    connect(PBModifierReglages, &QPushButton::clicked, this, &WPublier::PBModifierReglages_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WPublier::PBAnnuler_Action);
    connect(CBForcerMAJ, &QCheckBox::toggled, this, &WPublier::CBForcerMAJ_Action);
    connect(TimerLancement, &QTimer::timeout, this, &WPublier::TimerLancement_Action);

    connect(m_client, &cvxPublishClient::ligne, LBProcess, &cvxLBProcessing::AddLine);
    connect(m_client, &cvxPublishClient::progression, PBTraitement, &QWidget::setVisible);
    connect(m_client, &cvxPublishClient::progressionValeur, PBTraitement,
            [this](qint64 valeur) { PBTraitement->setValue(int(valeur)); });
    connect(m_client, &cvxPublishClient::arret, this, [this] {
        PBTraitement->hide();
        PBModifierReglages->setEnabled(true);
    });
    connect(m_client, &cvxPublishClient::listeRecue, this, [this] {
        compareDB();
        activerBoutons(true);
    });
    connect(m_client, &cvxPublishClient::erreurJSON, this, [](const QString& message) { Commun::AlertBox(message); });
    connect(m_client, &cvxPublishClient::termine, this, [this] {
        PBPublier->setText(lsCommuns::kFermer());
        PBPublier->setEnabled(true);
    });
    placer();
}

WPublier::~WPublier() = default;

WPublier* WPublier::instance(QWidget* parent)
{
    static QPointer<WPublier> current;
    if (!current) {
        current = new WPublier(parent);
        current->setAttribute(Qt::WA_DeleteOnClose);
    }
    return current;
}

void WPublier::done(int result)
{
    // Closing drops the request under way: no answer is handled after the window.
    m_client->Disconnect();
    QDialog::done(result);
}

void WPublier::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placer();
}

void WPublier::placer()
{
    // The controls follow the window's height.
    const int h = height();
    LBProcess->setGeometry(20, 86, 938, h - 86 - 90);
    CBForcerMAJ->setGeometry(20, h - 80, 400, 20);
    PBTraitement->setGeometry(440, h - 80, 518, 16);
    PBModifierReglages->setGeometry(20, h - 40, 180, 24);
    PBAnnuler->setGeometry(678, h - 40, 130, 24);
    PBPublier->setGeometry(828, h - 40, 130, 24);
}

void WPublier::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        TimerLancement->start();
    }
}

void WPublier::setRecherches(const QList<Recherche>& recherches, int defaut)
{
    m_recherches = recherches;
    m_menu->clear();
    for (int i = 0; i < recherches.size(); ++i) {
        QAction* action = m_menu->addAction(recherches.at(i).nom);
        connect(action, &QAction::triggered, this, [this, i] { choisirRecherche(i); });
    }
    indiceLibrairie = recherches.isEmpty() ? 0 : qBound(0, defaut, int(recherches.size()) - 1);
    PBRecherche->setText(recherches.isEmpty() ? QString() : recherches.at(indiceLibrairie).nom);
}

void WPublier::choisirRecherche(int row)
{
    indiceLibrairie = row;
    PBRecherche->setText(m_recherches.at(row).nom);
    LBProcess->AddLine(3, lsMenus::kMenuPublier() + u' ' + m_recherches.at(row).nom);
    m_client->remoteID = m_client->remoteIDmem;
    compareDB();
}

void WPublier::TimerLancement_Action()
{
    if (MPref2::PreferencesGetProfilValue(QStringLiteral("publication/url_site_publication")).toString().isEmpty()) {
        PBModifierReglages_Action();
        return;
    }
    lancePublication();
}

void WPublier::lancePublication()
{
    const cvxPublishSettings settings = cvxPublishSettings::FromPreferences();
    STPubURLSite->setText(settings.urlSite);
    // Nothing is published from an earlier comparison while the new run prepares.
    PBPublier->setEnabled(false);
    CBForcerMAJ->setEnabled(false);
    PBRecherche->setEnabled(false);
    PBTraitement->setRange(0, 0);
    if (!m_client->lancePublication(settings))
        PBModifierReglages->setEnabled(true);
}

void WPublier::PBPublier_Action()
{
    if (PBPublier->text() == lsCommuns::kFermer()) {
        accept();
        return;
    }
    LBProcess->AddLine(3, lsPublication::kDebutDePublication());
    PBTraitement->setRange(0, int(m_client->process.size()));
    PBTraitement->setValue(0);
    PBPublier->setEnabled(false);
    activerBoutons(false);
    m_client->setSettings(cvxPublishSettings::FromPreferences());
    m_client->setDatabase(Commun::currentDB);
    m_client->publier();
}

void WPublier::compareDB()
{
    m_client->process.clear();
    cvxDatabase db;
    db.SetTempFolder(MPref2::PreferencesGetTemporaryFolder());
    // A file that opens but wants repairs can still be searched; one that does not open cannot.
    const bool connected = cvxProfileDatabase::FromPreferences().Connect(db) != cvxDatabase::DBOpenError;
    const cvxDBSearch* search =
        indiceLibrairie < m_recherches.size() ? m_recherches.at(indiceLibrairie).search.get() : nullptr;
    cvxPublishComparison result;
    result.searchFailed = true;
    if (connected)
        result = cvxPublication::CompareDB(db, search, m_client->remoteID, CBForcerMAJ->isChecked());
    db.CloseDatabase();
    PBTraitement->hide();
    if (result.searchFailed) {
        // A search that fails must not make every published film look removed.
        LBProcess->AddLine(2, lsCommuns::kErreur() + QStringLiteral(" - ") + lsCommuns::kErreurSQL());
        m_client->remoteID = m_client->remoteIDmem;
        PBPublier->setEnabled(false);
        return;
    }
    for (const qint64 id : result.unreadable)
        LBProcess->AddLine(2, lsCommuns::kErreur() + QStringLiteral(" - ") + lsCommuns::kErreurSQL()
                                  + QStringLiteral(" (ID %1)").arg(id));
    m_client->process = result.queue;
    LBProcess->AddLine(0, lsPublication::kResultatAnalyse()
                              .replace(QStringLiteral("%1"), QString::number(result.add))
                              .replace(QStringLiteral("%2"), QString::number(result.update))
                              .replace(QStringLiteral("%3"), QString::number(result.remove))
                              .replace(QStringLiteral("%4"), QString::number(result.upToDate)));
    if (!m_client->process.isEmpty()) {
        LBProcess->AddLine(1, lsPublication::kPretAPublier());
        PBPublier->setEnabled(true);
    } else {
        LBProcess->AddLine(4, lsPublication::kAucunFilmAPublier());
        PBPublier->setEnabled(false);
    }
}

void WPublier::activerBoutons(bool actif)
{
    CBForcerMAJ->setEnabled(actif);
    PBRecherche->setEnabled(actif);
    PBModifierReglages->setEnabled(actif);
}

void WPublier::CBForcerMAJ_Action()
{
    m_client->remoteID = m_client->remoteIDmem;
    compareDB();
    m_client->bForcerMAJ = CBForcerMAJ->isChecked();
}

void WPublier::PBAnnuler_Action()
{
    m_client->Disconnect();
    reject();
}

void WPublier::PBModifierReglages_Action()
{
    PBModifierReglages->setEnabled(false);
    QString modele = MPref2::PreferencesGetProfilValue(QStringLiteral("publication/modele_site")).toString();
    WAssistantPublication wizard(this);
    if (wizard.LancerAssistant(true, modele, QString(), this)) {
        LBProcess->AddLine(4, lsPublication::kAucunFichierGenere());
        PBModifierReglages->setEnabled(true);
        return;
    }
    STPubURLSite->setText(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/url_site_publication")).toString());
    PBModifierReglages->setEnabled(true);
}
