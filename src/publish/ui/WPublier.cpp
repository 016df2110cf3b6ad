#include "WPublier.h"

#include "CommunGlobals.h"
#include "MPref2.h"
#include "WAssistantPublication.h"
#include "cvxLBProcessing.h"
#include "cvxProfileDatabase.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsPublication.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

bool profileFlag(const char* key)
{
    const QVariant v = MPref2::PreferencesGetProfilValue(QLatin1String(key));
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(u"true", Qt::CaseInsensitive) == 0 || v.toString() == u"1";
    return v.toBool();
}

} // namespace

WPublier::WPublier(QWidget* parent)
    : QDialog(parent)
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
    PBPublier = new QPushButton(cvxTexts::lookup("lsPublication.kPublier", "Publish"), this);
    PBPublier->setObjectName(QStringLiteral("PBPublier"));
    PBPublier->setEnabled(false);
    PBPublier->setDefault(true);

    TimerLancement = new QTimer(this);
    TimerLancement->setSingleShot(true);
    TimerLancement->setInterval(100);

    connect(PBModifierReglages, &QPushButton::clicked, this, &WPublier::PBModifierReglages_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WPublier::PBAnnuler_Action);
    connect(CBForcerMAJ, &QCheckBox::toggled, this, &WPublier::CBForcerMAJ_Action);
    connect(TimerLancement, &QTimer::timeout, this, &WPublier::TimerLancement_Action);
    placer();
}

WPublier::~WPublier() = default;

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
    LBProcess->AddLine(3, m_recherches.at(row).nom);
    remoteID = remoteIDmem;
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
    const QString url = MPref2::PreferencesGetProfilValue(QStringLiteral("publication/url_site_publication")).toString();
    STPubURLSite->setText(url);
    LBProcess->AddLine(3, lsPublication::kPretraitement());
    LBProcess->AddLine(0, lsPublication::kVerificationDesPreferences());
    if (url.isEmpty()) {
        LBProcess->AddLine(2, cvxTexts::lookup("lsPublication.kURLPublicationNonRenseignee",
                                               "The website URL for publishing has not been specified.")
                                  + u' ' + lsPublication::kModifierLesReglages() + u'.');
        PBModifierReglages->setEnabled(true);
        return;
    }
    PBTraitement->setRange(0, 0);
    PBTraitement->show();
    LBProcess->AddLine(0, cvxTexts::lookup("lsPublication.kVerificationAccesServeur", "Checking webserver access."));
    remoteID.clear();
    remoteIDmem.clear();
    etapeControle = 0;
}

void WPublier::ListeDuSite(const cvxRemoteFilms& films)
{
    remoteID = films;
    remoteIDmem = films;
    LBProcess->AddLine(0, lsPublication::kNbFilmsServeur().replace(QStringLiteral("%1"), QString::number(films.size())));
    LBProcess->AddLine(3, lsPublication::kFinDeLaPreparation());
    LBProcess->AddLine(0, lsPublication::kComparaisonsDesDonnees());
    compareDB();
    activerBoutons(true);
}

void WPublier::compareDB()
{
    process.clear();
    cvxDatabase db;
    db.SetTempFolder(MPref2::PreferencesGetTemporaryFolder());
    // A file that opens but wants repairs can still be searched; one that does not open cannot.
    const bool connected = cvxProfileDatabase::FromPreferences().Connect(db) != cvxDatabase::DBOpenError;
    const cvxDBSearch* search =
        indiceLibrairie < m_recherches.size() ? m_recherches.at(indiceLibrairie).search.get() : nullptr;
    cvxPublishComparison result;
    result.searchFailed = true;
    if (connected)
        result = cvxPublication::CompareDB(db, search, remoteID, CBForcerMAJ->isChecked());
    db.CloseDatabase();
    PBTraitement->hide();
    if (result.searchFailed) {
        // A search that fails must not make every published film look removed.
        LBProcess->AddLine(2, lsCommuns::kErreur() + QStringLiteral(" - ") + lsCommuns::kErreurSQL());
        remoteID = remoteIDmem;
        PBPublier->setEnabled(false);
        return;
    }
    for (const qint64 id : result.unreadable)
        LBProcess->AddLine(2, lsCommuns::kErreur() + QStringLiteral(" - ") + lsCommuns::kErreurSQL()
                                  + QStringLiteral(" (ID %1)").arg(id));
    process = result.queue;
    LBProcess->AddLine(0, lsPublication::kResultatAnalyse()
                              .replace(QStringLiteral("%1"), QString::number(result.add))
                              .replace(QStringLiteral("%2"), QString::number(result.update))
                              .replace(QStringLiteral("%3"), QString::number(result.remove))
                              .replace(QStringLiteral("%4"), QString::number(result.upToDate)));
    if (!process.isEmpty()) {
        LBProcess->AddLine(1, lsPublication::kPretAPublier());
        PBPublier->setEnabled(true);
    } else {
        LBProcess->AddLine(4, lsPublication::kAucunFilmAPublier());
        PBPublier->setEnabled(false);
    }
}

bool WPublier::prepareData(const QString& filmID, cvxPublishRequest& request, bool bDelete)
{
    if (!Commun::currentDB) {
        LBProcess->AddLine(2, lsPublication::kErreurSQLPublication().replace(QStringLiteral("%1"), filmID).replace(QStringLiteral("%2"), QStringLiteral("-1")));
        return false;
    }
    cvxPublication::PrepareOptions options;
    options.articlesALaFin = profileFlag("preferences_generales/articles_a_la_fin");
    options.articlesMode =
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/articles_a_la_fin_mode")).toLongLong();
    options.tailleAffiches =
        MPref2::PreferencesGetProfilValue(QStringLiteral("publication/taille_affiches")).toString().toLongLong();
    options.forceChmod = profileFlag("publication/force_chmod");
    QString error;
    if (!cvxPublication::prepareData(*Commun::currentDB, filmID, request, bDelete, options, &error)) {
        LBProcess->AddLine(2, error);
        return false;
    }
    return true;
}

void WPublier::activerBoutons(bool actif)
{
    CBForcerMAJ->setEnabled(actif);
    PBRecherche->setEnabled(actif);
}

void WPublier::CBForcerMAJ_Action()
{
    remoteID = remoteIDmem;
    compareDB();
    bForcerMAJ = CBForcerMAJ->isChecked();
}

void WPublier::PBAnnuler_Action()
{
    reject();
}

void WPublier::PBModifierReglages_Action()
{
    PBModifierReglages->setEnabled(false);
    QString modele = MPref2::PreferencesGetProfilValue(QStringLiteral("publication/modele_site")).toString();
    WAssistantPublication wizard(this);
    if (wizard.LancerAssistant(true, modele, QString(), this)) {
        LBProcess->AddLine(0, lsPublication::kAucunFichierGenere());
        PBModifierReglages->setEnabled(true);
        return;
    }
    STPubURLSite->setText(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/url_site_publication")).toString());
    PBModifierReglages->setEnabled(true);
}
