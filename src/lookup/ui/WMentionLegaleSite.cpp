/*
 * Shows a legal notice with two clickable addresses and records that the user accepted it.
 * EFLicence_Open() builds the text once, from the constructor, and notes where each address begins
 * and ends. A mouse press reaches EFLicence_MouseDown() through the event filter, is turned into a
 * text position and compared with those ranges. The links are thus plain formatted text, and the
 * ranges hold only as long as the text isn't changed.
 */
#include "WMentionLegaleSite.h"

#include "CommunUI.h"
#include "MPref2.h"
#include "cvxAnchors.h"
#include "cvxBrowser.h"
#include "cvxError.h"
#include "cvxLookupSources.h"
#include "lsCommuns.h"
#include "lsRechercheInternet.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

namespace {

QPointer<WMentionLegaleSite> gNotice;

// Formats the characters from debut up to, but not including, fin: 0 and 5 cover the first five.
// Merging leaves the properties that the format doesn't set as they were.
void marquer(QTextEdit* zone, qint64 debut, qint64 fin, const QTextCharFormat& format)
{
    QTextCursor curseur(zone->document());
    curseur.setPosition(int(debut));
    curseur.setPosition(int(fin), QTextCursor::KeepAnchor);
    curseur.mergeCharFormat(format);
}

void ouvrir(const QString& adresse)
{
    // An address that the test refuses is ignored without a message.
    if (cvxLookupSources::AdresseNavigable(adresse))
        cvxBrowser::openUrl(QUrl(adresse));
}

} // namespace

WMentionLegaleSite* WMentionLegaleSite::instance(QWidget* parent)
{
    if (!gNotice)
        gNotice = new WMentionLegaleSite(parent);
    return gNotice;
}

// Serves both as the page to open and as the text to search for in the notice, so it must match
// the wording there character for character.
QString WMentionLegaleSite::AdresseInfosLegales()
{
    return QStringLiteral("https://www.dvdfr.com/pages/infos_legales.html");
}

QString WMentionLegaleSite::AdresseLicensing()
{
    return QStringLiteral("https://www.dvdfr.com/pages/licences_partenariats.html");
}

WMentionLegaleSite::WMentionLegaleSite(QWidget* parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WMentionLegaleSite"));
    setWindowTitle(lsRechercheInternet::kMentionLegale());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(640, 318);
    cvxAnchors::setDesignSize(this, QSize(640, 318));

    EFLicence = new QTextEdit(this);
    EFLicence->setObjectName(QStringLiteral("EFLicence"));
    EFLicence->setReadOnly(true);
    EFLicence->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EFLicence->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cvxAnchors::place(EFLicence, 20, 14, 600, 253,
                      cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight | cvxAnchors::LockBottom);
    // Mouse events of a text area arrive at its viewport, not at the QTextEdit itself.
    EFLicence->viewport()->installEventFilter(this);

    PBOK = new QPushButton(lsCommuns::kOK(), this);
    PBOK->setObjectName(QStringLiteral("PBOK"));
    PBOK->setDefault(true);
    cvxAnchors::place(PBOK, 540, 279, 80, 20, cvxAnchors::LockRight | cvxAnchors::LockBottom);
    connect(PBOK, &QPushButton::clicked, this, &WMentionLegaleSite::PBOK_Action);

    EFLicence_Open();
}

void WMentionLegaleSite::EFLicence_Open()
{
    const QString intro = lsRechercheInternet::kIntroMentionLegale();
    // One character per line break, so that text offsets and the area's positions agree.
    const QString texte = intro + QStringLiteral("\n\n") + lsRechercheInternet::kLicenceDVDfr();
    // Set before any formatting, since it replaces the whole content.
    EFLicence->setPlainText(texte);

    QTextCharFormat gras;
    gras.setFontWeight(QFont::Bold);
    marquer(EFLicence, 0, intro.size(), gras);

    QTextCharFormat lien;
    lien.setForeground(QColor(0, 0, 255));
    lien.setFontUnderline(true);
    beginLienInfosLegales = texte.indexOf(AdresseInfosLegales());
    // For a missing address the start is -1, and a length of 50 would give an end of 49, making
    // the beginning of the text clickable. The tests below therefore set both ends to -2, which no
    // position can equal.
    endLienInfosLegales = beginLienInfosLegales + AdresseInfosLegales().size();
    beginLienLicensing = texte.indexOf(AdresseLicensing());
    endLienLicensing = beginLienLicensing + AdresseLicensing().size();
    // A translation without an address gets no link for it.
    if (beginLienInfosLegales < 0)
        beginLienInfosLegales = endLienInfosLegales = -2;
    else
        marquer(EFLicence, beginLienInfosLegales, endLienInfosLegales, lien);
    if (beginLienLicensing < 0)
        beginLienLicensing = endLienLicensing = -2;
    else
        marquer(EFLicence, beginLienLicensing, endLienLicensing, lien);

    // Puts the cursor at the start, so that the notice opens at its first line.
    QTextCursor debut(EFLicence->document());
    debut.setPosition(0);
    EFLicence->setTextCursor(debut);
}

bool WMentionLegaleSite::eventFilter(QObject* watched, QEvent* event)
{
    if (EFLicence != nullptr && watched == EFLicence->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
        EFLicence_MouseDown(point.x(), point.y());
    }
    // The press is passed on even after a link was opened, so selecting text keeps working.
    return QDialog::eventFilter(watched, event);
}

bool WMentionLegaleSite::EFLicence_MouseDown(int x, int y)
{
    // The coordinates are those of the viewport. Positions lie between characters, so a press on
    // the right half of the last one gives the end offset; that is why both bounds are included.
    const qint64 position = EFLicence->cursorForPosition(QPoint(x, y)).position();
    if (beginLienInfosLegales <= position && position <= endLienInfosLegales)
        ouvrir(AdresseInfosLegales());
    else if (beginLienLicensing <= position && position <= endLienLicensing)
        ouvrir(AdresseLicensing());
    return false;
}

void WMentionLegaleSite::PBOK_Action()
{
    MPref2::PreferencesSetGlobalValue(QStringLiteral("licence_dvdfr_ok"), true);
    cvxError erreur;
    // A failed write is reported, but the dialog is accepted all the same.
    if (!MPref2::PreferencesWrite(&erreur))
        Commun::AlertBox(erreur.message, this);
    accept();
}
