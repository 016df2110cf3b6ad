/*
 * Runs a version check in a modal dialog and passes its result on through the application's
 * version news, not through the window. AideVerifierMisesAJour() blocks in exec(); the first
 * showEvent() calls Event_Open(), which lowers VersionAffiche and starts the check, and the
 * finished signal leads to VerificationVersion_Finished(). A newer version raises the flag and
 * closes the dialog, after which the waiting caller opens WNouvelleVersion. An up-to-date or
 * failed check turns to the result page, and an incorrect file is reported apart, with the page
 * left as it is.
 */
#include "WRechercheVersion.h"

#include "CommunTextes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "WNouvelleVersion.h"
#include "cvxAppServices.h"
#include "cvxCanvas.h"
#include "cvxPictures.h"
#include "lsCommuns.h"
#include "lsMenus.h"
#include "lsPrincipal.h"
#include "lsVersion.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace {

QPointer<WRechercheVersion>& current()
{
    static QPointer<WRechercheVersion> window;
    return window;
}

} // namespace

WRechercheVersion* WRechercheVersion::instance()
{
    // current() is null before the first check and again once a closed window is destroyed, so
    // m_opened and the pages then start afresh.
    if (!current())
        current() = new WRechercheVersion(Services().MainWindow());
    return current();
}

bool WRechercheVersion::AideVerifierMisesAJour()
{
    instance()->exec();
    // The dialog deletes itself on close, so the result is read from the services and not from its
    // members.
    const cvxAppServices::VersionNews news = Services().LastVersionNews();
    if (news.VersionAffiche) {
        // An open window keeps what it showed; only a new one reads the last check's values.
        WNouvelleVersion* window = WNouvelleVersion::instance();
        if (!window->isVisible())
            window->ShowVersion(news.VersionDisponible, news.VersionInfoHTML);
        window->show();
        window->raise();
        window->activateWindow();
    }
    return true;
}

WRechercheVersion::WRechercheVersion(QWidget* parent, const cvxBuildInfo& build)
    : QDialog(parent, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_build(build)
{
    setObjectName(QStringLiteral("WRechercheVersion"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(lsMenus::kMenuVerifierMisesAJour());
    setFixedSize(433, 113);

    Canvas1 = new cvxCanvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(14, 20, 64, 64);
    Canvas1->setBackdrop(cvxPictures::download64());

    VerificationVersion = new cvxVersionCheck(this);
    connect(VerificationVersion, &cvxVersionCheck::finished, this, &WRechercheVersion::VerificationVersion_Finished);

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->setGeometry(91, 0, 342, 112);
    auto* searching = new QWidget(PagePanel1);
    auto* result = new QWidget(PagePanel1);
    // The order sets the indexes the rest relies on: 0 is the search in progress, 1 the result.
    PagePanel1->addWidget(searching);
    PagePanel1->addWidget(result);

    StaticText1 = new QLabel(lsVersion::kMessageRecherche(), searching);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(0, 14, 320, 20);
    ProgressBar1 = new QProgressBar(searching);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 42, 283, 16);
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setTextVisible(false);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), searching);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setGeometry(242, 80, 80, 20);
    PBAnnuler->setDefault(true);
    connect(PBAnnuler, &QPushButton::clicked, this, &WRechercheVersion::PBAnnuler_Action);

    STMessage = new QLabel(lsVersion::kVersionAJour(), result);
    STMessage->setObjectName(QStringLiteral("STMessage"));
    STMessage->setGeometry(0, 14, 330, 40);
    STMessage->setWordWrap(true);
    PBFermer = new QPushButton(lsCommuns::kFermer(), result);
    PBFermer->setObjectName(QStringLiteral("PBFermer"));
    PBFermer->setGeometry(242, 80, 80, 20);
    connect(PBFermer, &QPushButton::clicked, this, &QWidget::close);
    // A page change moves the default and the focus to the button now visible, so Enter acts on it
    // and not on the hidden page's.
    connect(PagePanel1, &QStackedWidget::currentChanged, this, [this](int page) {
        (page == 0 ? PBAnnuler : PBFermer)->setDefault(true);
        (page == 0 ? PBAnnuler : PBFermer)->setFocus();
    });
    PagePanel1->setCurrentIndex(0);
}

void WRechercheVersion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown again, after being hidden for instance; the flag keeps that from
    // starting a second check.
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

// While the check runs, Escape does nothing; once its result shows, Escape closes the window as
// Close does, as in every other window.
void WRechercheVersion::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Escape with reject(), ending the window without the cancel() that
    // PBAnnuler_Action() makes.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (PagePanel1->currentIndex() == 1)
            PBFermer->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WRechercheVersion::Event_Open()
{
    // The news are a copy: one field is changed and the whole written back, which keeps the
    // version and notes of the last check. A flag left true would make a cancelled check open the
    // new-version window.
    cvxAppServices::VersionNews news = Services().LastVersionNews();
    news.VersionAffiche = false;
    Services().SetVersionNews(news);
    VerificationVersion->start(cvxUpdateServer::FromPreferences(m_build), MPref2::PreferencesGetTemporaryFolder());
}

void WRechercheVersion::VerificationVersion_Finished(cvxVersionCheck::Outcome outcome)
{
    cvxAppServices::VersionNews news = Services().LastVersionNews();
    switch (outcome) {
    case cvxVersionCheck::Outcome::Failed:
        VerificationVersion_Error(VerificationVersion->ErrorCode);
        return;
    case cvxVersionCheck::Outcome::Incorrect:
        // The window stays on its page; what the last check found stays.
        MErreurs::AfficherErreur(0, lsPrincipal::kFichierDeVerificationDeVersionIncorrect(),
                                 Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(),
                                                          VerificationVersion->localFile()) +
                                     lsCommuns::kFichierAbsentOuEndommage());
        return;
    // VersionAffiche is still false from Event_Open(), so UpToDate stores the version without
    // offering it.
    case cvxVersionCheck::Outcome::UpToDate:
    case cvxVersionCheck::Outcome::Newer:
        news.VersionDisponible = VerificationVersion->VersionDisponible;
        news.VersionInfoHTML = VerificationVersion->VersionInfoHTML;
        break;
    }
    if (outcome == cvxVersionCheck::Outcome::Newer)
        news.VersionAffiche = true;
    // Stored before close(), because closing ends exec() and the caller then reads the news.
    Services().SetVersionNews(news);
    if (outcome == cvxVersionCheck::Outcome::Newer) {
        close();
        return;
    }
    PagePanel1->setCurrentIndex(1);
}

void WRechercheVersion::VerificationVersion_Error(int code)
{
    cvxAppServices::VersionNews news = Services().LastVersionNews();
    news.VersionDisponible.clear();
    Services().SetVersionNews(news);
    // The reason, not the code alone: a number tells the user nothing.
    const QString raison = VerificationVersion->ErrorMessage;
    // With no message and code 7, the English text reads "Unable to check the version (7)".
    STMessage->setText(Commun::LibelleDynamique(lsVersion::kVerificationImpossible(),
                                                raison.isEmpty() ? QString::number(code) : raison));
    PagePanel1->setCurrentIndex(1);
}

void WRechercheVersion::PBAnnuler_Action()
{
    // Cancelled first: close() leads to the deletion of the dialog and of the check, its child.
    VerificationVersion->cancel();
    close();
}
