/*
 * Shows the publish window and takes a publishing run from settings to upload through
 * cvxPublishClient. On first show a timer opens the wizard if no address is set, otherwise
 * lancePublication() asks the client for the remote list. When that list arrives, compareDB() sets
 * it against the local database and fills the client's process queue, which the Publish button
 * then sends. A change of search or of the force option repeats the comparison from remoteIDmem.
 * After a stopped run m_relancer makes Publish start again from the beginning.
 */
#include "WPublier.h"

#include "CommunGlobals.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "WAssistantPublication.h"
#include "cvxAnchors.h"
#include "cvxBrowser.h"
#include "cvxDownArrow.h"
#include "cvxHttpGuard.h"
#include "cvxLBProcessing.h"
#include "cvxProfileDatabase.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsMenus.h"
#include "lsPublication.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

WPublier::WPublier(QWidget* parent, int timeoutMs)
    : QDialog(parent)
    , m_client(new cvxPublishClient(timeoutMs, this))
{
    using namespace cvxAnchors;
    setObjectName(QStringLiteral("WPublier"));
    setWindowTitle(lsMenus::kMenuPublier());
    setMinimumSize(978, 450);
    setMaximumSize(978, 32000);
    resize(978, 572);
    setDesignSize(this, QSize(978, 572));

    const auto named = [](QWidget* control, const char* name) {
        control->setObjectName(QLatin1String(name));
        return control;
    };
    LBProcess = new cvxLBProcessing(this);
    place(named(LBProcess, "LBProcess"), 20, 187, 938, 324, LockLeft | LockTop | LockRight | LockBottom);
    PBPublier = new QPushButton(lsMenus::kMenuPublier(), this);
    place(named(PBPublier, "PBPublier"), 878, 532, 80, 20, LockRight | LockBottom);
    PBPublier->setEnabled(false);
    PBPublier->setDefault(true);
    cvxTopTitle1 = new cvxTopTitle(this);
    place(named(cvxTopTitle1, "cvxTopTitle1"), 0, 0, 978, 45, LockLeft | LockTop | LockRight);
    cvxTopTitle1->setCaption(lsMenus::kMenuPublier());
    cvxTopTitle1->setTextColor(Qt::white);
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);

    // The options group; its controls are placed inside it, 20 and 57 pixels in.
    GBOptions = new QGroupBox(lsPublication::kOptionsDePublication(), this);
    place(named(GBOptions, "GBOptions"), 20, 57, 938, 109, LockLeft | LockTop | LockRight);
    const auto inGroup = [](QWidget* control, int left, int top, int width, int height) {
        // Turns window coordinates into coordinates inside the group: the address label at 230,
        // 125 is placed at 210, 68.
        place(control, left - 20, top - 57, width, height, LockLeft | LockTop);
    };
    STPublier = new QLabel(lsMenus::kMenuPublier(), GBOptions);
    inGroup(named(STPublier, "STPublier"), 118, 92, 100, 20);
    STPublier->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    STPublier->setEnabled(false);
    STSitePublication = new QLabel(MPref2::kURLSiteDePublication(), GBOptions);
    inGroup(named(STSitePublication, "STSitePublication"), 30, 125, 188, 20);
    STSitePublication->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    STSitePublication->setEnabled(false);
    STPubURLSite = new QLabel(GBOptions);
    inGroup(named(STPubURLSite, "STPubURLSite"), 230, 125, 330, 20);
    STPubURLSite->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    STPubURLSite->setTextFormat(Qt::PlainText);
    STPubURLSite->setStyleSheet(QStringLiteral("color: #0F7FFE;"));
    // A link: the pointing hand over it, the site in the browser on a click.
    STPubURLSite->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so presses on it are caught in eventFilter(), which passes
    // them to STPubURLSite_MouseDown().
    STPubURLSite->installEventFilter(this);
    CBForcerMAJ = new QCheckBox(lsPublication::kForcerLaMiseAJour(), GBOptions);
    inGroup(named(CBForcerMAJ, "CBForcerMAJ"), 572, 92, 228, 20);
    CBForcerMAJ->setEnabled(false);
    STAideAdresseServeur = new QLabel(lsPublication::kAideForcerMAJ(), GBOptions);
    inGroup(named(STAideAdresseServeur, "STAideAdresseServeur"), 572, 115, 366, 40);
    STAideAdresseServeur->setWordWrap(true);
    STAideAdresseServeur->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    STAideAdresseServeur->setStyleSheet(QStringLiteral("color: #8B8B8B;"));
    PBRecherche = new QPushButton(GBOptions);
    inGroup(named(PBRecherche, "PBRecherche"), 230, 92, 181, 20);
    PBRecherche->setEnabled(false);
    m_menu = new QMenu(PBRecherche);
    PBRecherche->setMenu(m_menu);
    // The button's own menu mark gives way to the program's arrow, laid over the button.
    PBRecherche->setStyleSheet(QStringLiteral("QPushButton::menu-indicator { image: none; width: 0; }"));
    DownArrowLibrairie = cvxDownArrow::over(PBRecherche, "DownArrowLibrairie");

    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    place(named(PBAnnuler, "PBAnnuler"), 776, 532, 90, 20, LockRight | LockBottom);
    PBModifierReglages = new QPushButton(lsPublication::kModifierLesReglages(), this);
    place(named(PBModifierReglages, "PBModifierReglages"), 20, 532, 287, 20, LockLeft | LockBottom);
    PBModifierReglages->setEnabled(false);
    PBTraitement = new QProgressBar(this);
    place(named(PBTraitement, "PBTraitement"), 430, 532, 252, 20, LockLeft | LockBottom);
    PBTraitement->setTextVisible(false);
    // A range of 0 to 0 makes Qt show a busy bar without a percentage, which suits preparation,
    // whose length is unknown. PBPublier_Action() sets a real range.
    PBTraitement->setRange(0, 0);
    PBTraitement->hide();

    setTabOrder(LBProcess, PBPublier);
    setTabOrder(PBPublier, CBForcerMAJ);
    setTabOrder(CBForcerMAJ, PBRecherche);
    setTabOrder(PBRecherche, PBAnnuler);
    setTabOrder(PBAnnuler, PBModifierReglages);

    // Started by the first showEvent(). The 100 ms delay lets the window appear before the work or
    // the wizard begins.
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
    // However the run ended, Publish and the options come back: no need to open the window again.
    connect(m_client, &cvxPublishClient::arret, this, [this] {
        PBTraitement->hide();
        // What was received or queued is no longer to be used: with this flag Publish starts a
        // whole new run, and changes to the options do not trigger a comparison.
        m_relancer = true;
        PBPublier->setEnabled(true);
        activerBoutons(true);
    });
    connect(m_client, &cvxPublishClient::listeRecue, this, [this] {
        compareDB();
        activerBoutons(true);
    });
    connect(m_client, &cvxPublishClient::erreurJSON, this,
            [](const cvxError& error) { Commun::AlertBox(error.text()); });
    connect(m_client, &cvxPublishClient::termine, this, [this] {
        // The label doubles as state: PBPublier_Action() compares it with kFermer() to know that a
        // click should close the window, so both must use the same text.
        PBPublier->setText(lsCommuns::kFermer());
        PBPublier->setEnabled(true);
    });
}

WPublier::~WPublier() = default;

WPublier* WPublier::instance(QWidget* parent)
{
    // With WA_DeleteOnClose the window deletes itself when closed and the QPointer turns null, so
    // the next call builds a new one. While a window exists, the parent argument is ignored.
    static QPointer<WPublier> current;
    if (!current) {
        current = new WPublier(parent);
        current->setAttribute(Qt::WA_DeleteOnClose);
    }
    return current;
}

// accept() and reject() both end up here, which makes it the common place to stop the client. On
// Cancel, PBAnnuler_Action() has already disconnected once.
void WPublier::done(int result)
{
    // Closing drops the request under way: no answer is handled after the window.
    m_client->Disconnect();
    QDialog::done(result);
}

bool WPublier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == STPubURLSite && event->type() == QEvent::MouseButtonPress) {
        STPubURLSite_MouseDown();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Works from m_adresse, not from the label, whose text has been through Printable(). An empty or
// malformed address opens nothing.
void WPublier::STPubURLSite_MouseDown()
{
    // The login stays with the publishing requests: the browser asks for its own.
    const QUrl adresse = QUrl(m_adresse.trimmed()).adjusted(QUrl::RemoveUserInfo);
    if (adresse.isValid())
        cvxBrowser::openUrl(adresse);
}

void WPublier::montrerAdresse(const QString& adresse)
{
    m_adresse = adresse;
    STPubURLSite->setText(cvxHttpGuard::Printable(adresse));
}

void WPublier::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the window again after hiding it must not start a second run.
    if (!m_started) {
        m_started = true;
        TimerLancement->start();
    }
}

void WPublier::setRecherches(const QList<Recherche>& recherches, int defaut, const QString& caption)
{
    m_recherches = recherches;
    m_menu->clear();
    for (int i = 0; i < recherches.size(); ++i) {
        QAction* action = m_menu->addAction(recherches.at(i).nom);
        connect(action, &QAction::triggered, this, [this, i] { choisirRecherche(i); });
    }
    // Keeps the index inside the list: with three searches 7 becomes 2 and -1 becomes 0. An empty
    // list is handled apart, because qBound() would get an upper limit of -1, below its lower one.
    indiceLibrairie = recherches.isEmpty() ? 0 : qBound(0, defaut, int(recherches.size()) - 1);
    if (!caption.isEmpty())
        PBRecherche->setText(caption);
    else
        PBRecherche->setText(recherches.isEmpty() ? lsCommuns::kTousMesFilms() : recherches.at(indiceLibrairie).nom);
}

void WPublier::choisirRecherche(int row)
{
    indiceLibrairie = row;
    PBRecherche->setText(m_recherches.at(row).nom);
    LBProcess->AddLine(3, lsMenus::kMenuPublier() + u' ' + m_recherches.at(row).nom);
    // After a stopped run there is nothing to compare. The new choice is kept in indiceLibrairie
    // and used by the comparison of the next run.
    if (m_relancer)
        return;
    // Puts back the list kept in remoteIDmem, so that the new comparison does not start from
    // whatever the previous one left in remoteID.
    m_client->remoteID = m_client->remoteIDmem;
    compareDB();
}

void WPublier::TimerLancement_Action()
{
    // Without an address there is nowhere to publish, so the wizard comes first. It calls
    // lancePublication() itself once the user confirms, hence the return.
    if (MPref2::PreferencesGetProfilValue(QStringLiteral("publication/url_site_publication")).toString().isEmpty()) {
        PBModifierReglages_Action();
        return;
    }
    lancePublication();
}

// Reads the preferences afresh on each call, so settings just stored by the wizard are used. The
// options stay disabled until the list arrives or the run stops.
void WPublier::lancePublication()
{
    const cvxPublishSettings settings = cvxPublishSettings::FromPreferences();
    montrerAdresse(settings.urlSite);
    m_relancer = false;
    // Nothing is published from an earlier comparison while the new run prepares.
    PBPublier->setEnabled(false);
    CBForcerMAJ->setEnabled(false);
    PBRecherche->setEnabled(false);
    PBTraitement->setRange(0, 0);
    // If the run cannot start, the settings button alone is enabled again here, giving the user a
    // way to correct them.
    if (!m_client->lancePublication(settings))
        PBModifierReglages->setEnabled(true);
}

// The click has three meanings, tested in this order: close the window when the run is finished,
// start over after a stopped run, or send the prepared queue. In the last case the bar counts
// queue entries, so 12 entries give a range of 0 to 12.
void WPublier::PBPublier_Action()
{
    if (PBPublier->text() == lsCommuns::kFermer()) {
        accept();
        return;
    }
    if (m_relancer) {
        lancePublication();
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
    // Emptied first, so a comparison that fails below leaves no entries from the earlier one to
    // publish.
    m_client->process.clear();
    cvxDatabase db;
    db.SetTempFolder(MPref2::PreferencesGetTemporaryFolder());
    // A file that opens but wants repairs can still be searched; one that does not open cannot.
    const bool connected = cvxProfileDatabase::FromPreferences().Connect(db) != cvxDatabase::DBOpenError;
    // An empty list of searches gives a null pointer, which goes with the kTousMesFilms() caption
    // chosen in setRecherches().
    const cvxDBSearch* search =
        indiceLibrairie < m_recherches.size() ? m_recherches.at(indiceLibrairie).search.get() : nullptr;
    cvxPublishComparison result;
    // Assumes failure until CompareDB() says otherwise, so a database that does not open takes the
    // same path as a failed search.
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
        LBProcess->AddLine(2, lsCommuns::kErreur() + QStringLiteral(" - ") + lsCommuns::kErreurSQL() +
                                  QStringLiteral(" (ID %1)").arg(id));
    m_client->process = result.queue;
    // The markers can be replaced one after the other because the inserted values are plain
    // numbers and cannot contain a marker themselves.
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

// Leaves PBPublier alone, since its state depends on the queue and is decided by compareDB() or by
// the handlers of the client's signals.
void WPublier::activerBoutons(bool actif)
{
    STPublier->setEnabled(actif);
    CBForcerMAJ->setEnabled(actif);
    PBRecherche->setEnabled(actif);
    PBModifierReglages->setEnabled(actif);
}

// The comparison reads the box itself, so it can run before bForcerMAJ is updated. After a stopped
// run just the flag changes, and the next comparison takes the box into account.
void WPublier::CBForcerMAJ_Action()
{
    if (!m_relancer) {
        m_client->remoteID = m_client->remoteIDmem;
        compareDB();
    }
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
    // True means cancelled. Otherwise the files have been written and, if the user confirmed,
    // LancerAssistant() has already called lancePublication() on this window before returning. The
    // address is shown again below because the wizard may have changed it without starting a run.
    if (wizard.LancerAssistant(true, modele, QString(), this)) {
        LBProcess->AddLine(4, lsPublication::kAucunFichierGenere());
        PBModifierReglages->setEnabled(true);
        return;
    }
    montrerAdresse(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/url_site_publication")).toString());
    PBModifierReglages->setEnabled(true);
}
