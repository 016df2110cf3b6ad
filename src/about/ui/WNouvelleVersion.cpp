#include "WNouvelleVersion.h"

#include "lsVersion.h"

#include "CommunTextes.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxCanvas.h"
#include "cvxPictures.h"
#include "lsCommuns.h"

#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>


cvxNotesBrowser::cvxNotesBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// An empty value, not a null one: the document would fetch a local file itself for a null answer.
QVariant cvxNotesBrowser::loadResource(int type, const QUrl&)
{
    if (type == QTextDocument::ImageResource)
        return QVariant::fromValue(QImage());
    return QVariant::fromValue(QByteArray());
}

WNouvelleVersion* WNouvelleVersion::instance()
{
    static QPointer<WNouvelleVersion> window;
    if (!window)
        window = new WNouvelleVersion;
    return window;
}

WNouvelleVersion::WNouvelleVersion()
{
    setObjectName(QStringLiteral("WNouvelleVersion"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(lsVersion::kNouvelleVersionDispo());
    setFixedSize(560, 400);
    Canvas1 = new cvxCanvas(this);
    Canvas1->setGeometry(20, 20, 64, 64);
    Canvas1->setBackdrop(cvxPictures::icon_64x64());
    STTitre = new QLabel(this);
    STTitre->setObjectName(QStringLiteral("STTitre"));
    STTitre->setGeometry(100, 20, 440, 64);
    QFont bold = STTitre->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    STTitre->setFont(bold);
    HTMLViewerNotes = new cvxNotesBrowser(this);
    HTMLViewerNotes->setObjectName(QStringLiteral("HTMLViewerNotes"));
    HTMLViewerNotes->setGeometry(20, 100, 520, 240);
    PBTelecharger = new QPushButton(lsVersion::kTelecharger(), this);
    PBTelecharger->setObjectName(QStringLiteral("PBTelecharger"));
    PBTelecharger->setGeometry(330, 355, 100, 28);
    PBTelecharger->setDefault(true);
    PBFermer = new QPushButton(lsCommuns::kFermer(), this);
    PBFermer->setObjectName(QStringLiteral("PBFermer"));
    PBFermer->setGeometry(440, 355, 100, 28);
    connect(PBTelecharger, &QPushButton::clicked, this, &WNouvelleVersion::PBTelecharger_Action);
    connect(PBFermer, &QPushButton::clicked, this, &QDialog::close);
}

QString WNouvelleVersion::VersionLabel(const QString& versionDisponible)
{
    // Always three fields: a missing one shows empty, so 3.11 reads v3.11.
    QStringList fields = versionDisponible.split(QLatin1Char('.')).mid(0, 3);
    while (fields.size() < 3)
        fields.append(QString());
    return QStringLiteral("v") + fields.join(QLatin1Char('.'));
}

void WNouvelleVersion::ShowVersion(const QString& versionDisponible, const QString& informationsHTML)
{
    STTitre->setText(
        Commun::LibelleDynamique(lsVersion::kCinovaxelVersionDisponible(), VersionLabel(versionDisponible)));
    HTMLViewerNotes->setHtml(informationsHTML);
}

void WNouvelleVersion::PBTelecharger_Action()
{
    const bool english = Commun::kLangueInterface() == u"English";
    const QString address = MPref2::AsText(MPref2::PreferencesGetGlobalValue(
        QLatin1String(english ? MPref2::kUrlTelechargementEn : MPref2::kUrlTelechargementFr)));
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http"))
        QDesktopServices::openUrl(url);
    close();
}
