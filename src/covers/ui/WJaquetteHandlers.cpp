/*
 * Drives the cover window from opening to closing: it reads the selected film, turns changes of
 * the controls into redraws, keeps the line counts within what the texts take, prints the sheet
 * and restores the default options. A handler that changes an option sets ModificationEnCours and
 * calls DessineJaquette(), while a change of format goes through ChoisitFormat(), which first
 * makes a new sheet. Two shared flags steer this: bLectureReglages turns drawing off while
 * controls are filled in bulk, and RafraichirFenetre keeps the preview from painting while an
 * image is being made.
 */
#include "WJaquette.h"

#include "CommunConversions.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "WJaquettePerso.h"
#include "cvxAnchors.h"
#include "cvxCanvas.h"
#include "cvxDatabase.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "cvxUpDownArrows.h"
#include "lsCommuns.h"
#include "lsImpression.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>

#include <algorithm>

namespace {

QPointer<WJaquette>& openWindow()
{
    // A QPointer becomes null by itself when its object is destroyed, so a closed and deleted
    // window can't be returned by mistake and the next call to instance() builds a new one.
    static QPointer<WJaquette> window;
    return window;
}

QStringList installedFonts()
{
    QStringList families = QFontDatabase::families();
    // Ignoring case keeps names in small letters among their neighbours. Plain character order
    // would put Zapf before abel, since capitals come before small letters.
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return families;
}

void selectTag(QComboBox* menu, const QString& tag)
{
    // The search looks at the data stored with each row, not at the visible text. A tag that isn't
    // in the menu gives -1 and leaves the present choice alone.
    const int row = menu->findData(tag);
    if (row >= 0)
        menu->setCurrentIndex(row);
}

QString jaquetteTropGrande()
{
    return cvxTexts::lookup("lsImpression.kJaquetteTropGrande",
                            "The cover is larger than the printable area of the page and will be cut. Print anyway?");
}

} // namespace

// Opening and closing -----------------------------------------------------------------------------

WJaquette* WJaquette::instance(cvxDatabase* db, QWidget* parent)
{
    // An open window is returned as it stands, on the film it shows; db and parent play no part in
    // that case.
    if (openWindow())
        return openWindow();
    // An empty selection has to stop here, because LireFilm(0) takes the first entry of selectedID
    // without testing that there is one.
    if (!db || db->selectedID.isEmpty())
        return nullptr;
    auto* w = new WJaquette(db);
    // The window never opens on a film it can't read.
    if (!w->LireFilm(0)) {
        // The window is neither registered nor attached to the parent yet, so nothing else would
        // free it.
        delete w;
        return nullptr;
    }
    openWindow() = w;
    if (parent) {
        // The flags are passed again on purpose: setParent() with the parent alone clears them,
        // and the dialog would become a plain child inside the parent instead of a window of its
        // own.
        w->setParent(parent, w->windowFlags());
        const QRect area = parent->window()->geometry();
        // Of this centring the vertical place lasts. Event_Open() next moves the window sideways
        // to the position computed for the screen and keeps y().
        w->move(area.center() - w->rect().center());
    }
    w->Event_Open();
    return w;
}

WJaquette* WJaquette::Afficher(QWidget* parent, cvxDatabase* db)
{
    WJaquette* w = instance(db, parent);
    if (!w)
        return nullptr;
    // With a parent the window blocks that window and leaves unrelated ones usable; without one it
    // blocks the whole application. A window that was already open takes this path too and comes
    // back to the front.
    w->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

bool WJaquette::LireFilm(qint64 indice)
{
    // indice must lie within selectedID, and the callers see to that: instance() refuses an empty
    // selection, and the two browsing handlers test the bounds before they call ChangeFilm().
    const cvxDBRecord& film = mDB->ReadID(mDB->selectedID.at(indice), true);
    if (mDB->errorCode() != 0) {
        // A failure the command met before was told then.
        if (!mDB->HeldAsBefore())
            MErreurs::AfficherErreurSQL(mDB->errorCode(), mDB->errorMessage());
        return false;
    }
    // Stored after the error test, so a failed read leaves the film on show in tempFilm and the
    // preview can still be drawn from it.
    tempFilm = film;
    return true;
}

void WJaquette::Event_Open()
{
    // The first film was read by the opener, which opens no window on a film it can't read.
    indiceSelection = 0;
    const qint64 n = mDB->selectedID.size();
    // With a single film there is nothing to browse, and the buttons and the counter stay as they
    // were built.
    if (n > 1) {
        PBJaquettePrecedente->setVisible(true);
        PBJaquetteSuivante->setVisible(true);
        STCompteur->setText(QStringLiteral("1/%1").arg(n));
        STCompteur->setVisible(true);
    }
    RemplirJaquette(tempFilm);
    CouleurFondRecto = CouleurFondTranche = CouleurFondVerso = QColor(0xFF, 0xFF, 0xFF);
    PersoDVDStandard();

    // The preview stays unpainted during the steps below, which change the window, the options and
    // the sheet one after the other.
    RafraichirFenetre = false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const cvxCoverLayout layout = cvxCoverLayout::ForScreen(screen ? screen->availableGeometry().width() : 0, x());
    // The height is the same on every screen, while the width, the left edge and the preview's
    // width come from the layout computed for the screen. A missing screen is passed to it as a
    // width of 0.
    setFixedSize(layout.largeur, 713);
    move(layout.gauche, y());
    cvxAnchors::setGeometry(GBApercu, QRect(GBApercu->pos(), QSize(layout.largeurApercu, GBApercu->height())));
    // Has to be known before a sheet is made, since InitialiseJaquette() sizes the preview with
    // it. Loading the options further down may already change the format and so make a sheet.
    EchelleApercu = layout.EchelleApercu;
    STAideApercu->setVisible(layout.aideVisible);

    InitMenuThemes();
    // The profile's template, when the folder still holds it; letter case is no matter, as for
    // any template name.
    const QString profil = MPref2::AsText(
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/modele_reglage_jaquette")));
    // An exact match wins, and the loop runs when there is none. With the templates Bleu and Rouge
    // and the profile value ROUGE, indexOf() gives -1 and the loop then stops at position 1.
    qsizetype indice = ListeThemes.indexOf(profil);
    for (qsizetype i = 0; indice < 0 && i < ListeThemes.size(); ++i)
        if (ListeThemes.at(i).compare(profil, Qt::CaseInsensitive) == 0)
            indice = i;
    if (indice >= 0) {
        NomModele = ListeThemes.at(indice);
        LireReglages(mFichiersThemes.at(indice));
    } else {
        NomModele = lsCommuns::kDefaut();
        InitDefaut();
    }

    PMThemes->setText(NomModele);
    // Has to be off before the drawing below, because DessineJaquette() returns at once while it
    // is set.
    bLectureReglages = false;
    RafraichirFenetre = false;
    InitialiseJaquette();
    // Writes the limit itself, so the synopsis starts at its full length and passes the field's
    // check.
    EFLongueurSynopsis->setText(QString::number(Hauteur_Synopsis));
    RafraichirFenetre = true;
    DessineJaquette();
    Canvas1->update();
    // Setting the controls runs handlers that mark the options as changed. Clearing the mark last
    // lets a window that was just opened close without a question.
    ModificationEnCours = false;
}

bool WJaquette::Event_CancelClose(bool)
{
    // A save that failed keeps the window open: closing would lose the changes the user wanted kept.
    if (ModificationEnCours && EnregistrementModification())
        return EnregistrerReglages(NomModele) == Enregistrement::Echec;
    // False lets the window close. The line above also gives false when the template was written
    // or the user gave up the save, so a failed write is the one outcome that holds the window
    // open.
    return false;
}

void WJaquette::closeEvent(QCloseEvent* event)
{
    // Every way out comes here; the dialog's own handling would go back through reject().
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    // The base class's reject() would have set this result; as it is bypassed, the value is stored
    // here for whoever reads result().
    setResult(QDialog::Rejected);
    event->accept();
}

void WJaquette::reject()
{
    // Escape presses Close.
    PBFermer->click();
}

void WJaquette::PBFermer_Action()
{
    // Goes through closeEvent(), so the button, Escape and the window's own close box meet the
    // same question about unsaved changes.
    close();
}

void WJaquette::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Event_Resized();
}

void WJaquette::Event_Resized()
{
    cvxTopTitle1->update();
}

// Films ------------------------------------------------------------------------------------------

void WJaquette::RemplirJaquette(const cvxDBRecord& film)
{
    EFTitre->setText(film.TitreVF);
    EFTitreVO->setText(film.TitreVO);
    // The comparison ignores case, so Divx and DIVX both select that logo. Another medium leaves
    // the logo as it is. Checking the button runs its handler, which sets ModificationEnCours; the
    // callers restore or clear it.
    if (tempFilm.Support.toUpper() == QLatin1String("DIVX"))
        RBGeneralLogoDivx->setChecked(true);
    setWindowTitle(film.TitreVF);
}

void WJaquette::ChangeFilm(qint64 indice)
{
    // A film that can't be read leaves the window on the one it shows.
    if (!LireFilm(indice))
        return;
    // The index moves once the film has been read, so the index, the counter and the buttons agree
    // with tempFilm.
    indiceSelection = indice;
    const qint64 n = mDB->selectedID.size();
    STCompteur->setText(QStringLiteral("%1/%2").arg(indice + 1).arg(n));
    // With three films, position 0 enables Next alone, position 1 enables both and position 2
    // enables Previous alone.
    PBJaquetteSuivante->setEnabled(indice < n - 1);
    PBJaquettePrecedente->setEnabled(indice > 0);
    // The title and logo handlers would each start a drawing of a half-filled cover. With this
    // flag set their calls return at once, and the single call at the end draws the whole film.
    bLectureReglages = true;
    // A logo chosen from the film's medium is no change of the options.
    const bool modifie = ModificationEnCours;
    RemplirJaquette(tempFilm);
    ModificationEnCours = modifie;
    // The present limits were measured on the previous film's texts. Lifting them before the
    // drawing lets a longer synopsis show in full.
    LignesAuMaximum();
    bLectureReglages = false;
    DessineJaquette();
}

void WJaquette::PBJaquetteSuivante_Action()
{
    // The bound is tested here as well as through the button's enabled state, because LireFilm()
    // doesn't check its position.
    if (indiceSelection + 1 < mDB->selectedID.size())
        ChangeFilm(indiceSelection + 1);
}

void WJaquette::PBJaquettePrecedente_Action()
{
    if (indiceSelection > 0)
        ChangeFilm(indiceSelection - 1);
}

// Geometry and drawing ---------------------------------------------------------------------------

cvxCoverOptions WJaquette::Options() const
{
    // A snapshot: it doesn't follow later changes of the controls, which is why drawing, sheet
    // making and printing each call this again.
    cvxCoverOptions o;
    // The first selected format in this order gives the sheet; none selected is the slim DVD.
    if (RBFormatDVD->isChecked())
        o.format_jaquette = cvxCoverFormat::DVD;
    else if (RBFormatVHS->isChecked())
        o.format_jaquette = cvxCoverFormat::VHS;
    else if (RBFormatCD->isChecked())
        o.format_jaquette = cvxCoverFormat::CD;
    else if (RBFormatCDEntier->isChecked())
        o.format_jaquette = cvxCoverFormat::CDStandard;
    else if (RBFormatCD1Face->isChecked())
        o.format_jaquette = cvxCoverFormat::CD1Face;
    else if (RBFormatCD1FaceBoitier->isChecked())
        o.format_jaquette = cvxCoverFormat::CD1FaceBoitier;
    else if (RBFormatPerso->isChecked())
        o.format_jaquette = cvxCoverFormat::Personnalise;
    else
        o.format_jaquette = cvxCoverFormat::DVDSlim;
    o.perso.PersoVersoLargeur = PersoVersoLargeur;
    o.perso.PersoVersoHauteur = PersoVersoHauteur;
    o.perso.PersoTrancheLargeur = PersoTrancheLargeur;
    o.perso.PersoTrancheHauteur = PersoTrancheHauteur;
    o.perso.PersoRectoLargeur = PersoRectoLargeur;
    o.perso.PersoRectoHauteur = PersoRectoHauteur;
    o.perso.PersoVersoAfficher = PersoVersoAfficher;
    o.perso.PersoTrancheAfficher = PersoTrancheAfficher;
    o.perso.PersoRectoAfficher = PersoRectoAfficher;
    o.perso.PersoHauteur = PersoHauteur;
    o.perso.PersoHauteurUnique = PersoHauteurUnique;

    o.general_police = PMGeneralFonte->currentText();
    // The row number is the value: 0 smaller, 1 normal, 2 larger, as PMGeneralTaillePolice_Open()
    // adds them. Reordering that menu would change what this option means.
    o.general_taille_police = PMGeneralTaillePolice->currentIndex();
    // The first checked button in this order wins, and the DVD logo is the answer when none of the
    // other three is checked.
    o.logo = RBGeneralLogoDivx->isChecked()   ? cvxCoverLogo::Divx
             : RBGeneralLogoNero->isChecked() ? cvxCoverLogo::Nero
             : RBGeneralLogoBR->isChecked()   ? cvxCoverLogo::BluRay
                                              : cvxCoverLogo::DVD;
    o.copie_couleurs = CBCopieCouleurs->isChecked();

    o.verso_couleur_texte = CouleurTexteVerso;
    o.verso_couleur_fond = CouleurFondVerso;
    o.verso_logo = CBVersoLogo->isChecked();
    o.verso_titrevo = CBVersoTitreOriginal->isChecked();
    o.verso_bonus = CBVersoBonus->isChecked();
    o.verso_commentaires = CBVersoCommentaires->isChecked();
    o.verso_reference = CBVersoReferenceCD->isChecked();

    o.tranche_couleur_texte = CouleurTexteTranche;
    o.tranche_couleur_fond = CouleurFondTranche;
    o.tranche_inverser_titre = CBTrancheInverserTitre->isChecked();
    // Row 0 and the separator follow the cover's font.
    o.tranche_police = PMTranchePolice->currentIndex() >= 2 ? PMTranchePolice->currentText() : QString();
    // A menu without a chosen row gives -1, which becomes 0 and so means the cover's size. The
    // rows after the separator give 2 smaller, 3 normal and 4 larger, one block above which the
    // general menu's numbers don't apply.
    o.tranche_taille_police = std::max(0, PMTrancheTaillePolice->currentIndex());
    o.tranche_gras = CBTrancheTitreGras->isChecked();
    o.tranche_italique = CBTrancheTitreItalique->isChecked();
    o.tranche_genre = CBTrancheAfficherGenre->isChecked();
    o.tranche_genre_haut = RBTrancheGenreHaut->isChecked();
    o.tranche_vignette = CBTrancheAfficherVignette->isChecked();
    o.tranche_vignette_haut = RBTrancheVignetteHaut->isChecked();
    o.tranche_reference = CBTrancheAfficherReference->isChecked();
    o.tranche_reference_haut = RBTrancheReferenceHaut->isChecked();
    o.tranche_logo = CBTrancheAfficherLogo->isChecked();
    o.tranche_logo_haut = RBTrancheLogoHaut->isChecked();
    o.tranche_logo_inverse = CBTrancheLogoInverser->isChecked();

    o.recto_couleur_texte = CouleurTexteRecto;
    o.recto_couleur_fond = CouleurFondRecto;
    o.recto_titrevf = CBRectoTitreVF->isChecked();
    o.recto_titrevo = CBRectoTitreVO->isChecked();
    o.recto_genre = CBRectoGenre->isChecked();
    o.recto_taille_affiche = SliderEchelle->value();

    o.titre = EFTitre->text();
    o.titreVO = EFTitreVO->text();
    o.saisieLibre = EFSaisieLibre->text();
    // Text that isn't a whole number, an empty field included, counts as 0 lines.
    o.longueurSynopsis = EFLongueurSynopsis->text().toLongLong();
    o.longueurBonus = EFLongueurBonus->text().toLongLong();
    o.longueurCommentaires = EFLongueurCommentaires->text().toLongLong();
    return o;
}

void WJaquette::InitialiseJaquette()
{
    // A custom cover may lack a spine or a front, and the panels follow those choices each time
    // the sheet is made. For the other formats ChoisitFormat() sets the same four controls.
    if (RBFormatPerso->isChecked()) {
        PTranche->setEnabled(PersoTrancheAfficher);
        RReglagesTranche->setEnabled(PersoTrancheAfficher);
        PRecto->setEnabled(PersoRectoAfficher);
        RReglagesRecto->setEnabled(PersoRectoAfficher);
    }
    mDessin.Echelle = Echelle;
    mDessin.options = Options();
    // Custom sizes are held within the custom-size dialog's ranges before the sheet is made; a
    // sheet that can't be made leaves the previous one.
    const bool fait = mDessin.InitialiseJaquette();
    // The sizes are read back from the engine and not from the options, because custom sizes may
    // have been brought within range on the way.
    const cvxCoverGeometry& g = mDessin.geometrie;
    verso_largeur = g.verso_largeur;
    verso_hauteur = g.verso_hauteur;
    tranche_largeur = g.tranche_largeur;
    tranche_hauteur = g.tranche_hauteur;
    recto_largeur = g.recto_largeur;
    recto_hauteur = g.recto_hauteur;
    jaquette_largeur = g.jaquette_largeur;
    jaquette_hauteur = g.jaquette_hauteur;

    // Converts the sheet from working scale to preview scale. If EchelleApercu were 4.8 with
    // Echelle at 2.4, the ratio would be 2 and a sheet 1000 pixels wide would get a canvas of 500;
    // in a group 600 wide its left edge would be at 50.
    const double ratio = EchelleApercu / Echelle;
    const int cw = int(jaquette_largeur / ratio);
    const int ch = int(jaquette_hauteur / ratio);
    // The canvas is a child of the preview group: its place is measured inside it.
    cvxAnchors::setGeometry(Canvas1, QRect((GBApercu->width() - cw) / 2, (GBApercu->height() - ch) / 2, cw, ch));
    // A lack of memory is told to the user. Another failure shows no message, and the sheet
    // already held stays in use.
    if (fait)
        jaquette = mDessin.jaquette;
    else if (mDessin.plusDeMemoire)
        QMessageBox::warning(this, QString(), lsCommuns::kPlusDeMemoire());
}

void WJaquette::AbaisseLignes(QLineEdit* field, qint64 limite)
{
    // With a limit of 12, a field at 40 comes down to 12 and a field at 5 keeps its value, so a
    // shorter choice by the user survives the drawing.
    if (field->text().toLongLong() > limite)
        field->setText(QString::number(limite));
}

void WJaquette::DessineJaquette()
{
    // This test is what lets code fill many controls in a row: their handlers still call here, but
    // no drawing is made until the flag is cleared.
    if (bLectureReglages || jaquette.isNull())
        return;
    RafraichirFenetre = false;
    mDessin.options = Options();
    // The engine receives the address of tempFilm, so it reads the film that the window holds at
    // the moment of drawing.
    mDessin.film = &tempFilm;
    mDessin.jaquette = jaquette;
    mDessin.DessineJaquette();
    jaquette = mDessin.jaquette;
    jaquette_prevue = mDessin.jaquette_prevue;
    // The back face measured its texts: no count stays above what its text takes.
    Hauteur_Synopsis = mDessin.Hauteur_Synopsis;
    Hauteur_Bonus = mDessin.Hauteur_Bonus;
    Hauteur_Commentaires = mDessin.Hauteur_Commentaires;
    // A lowered field equals its limit, which was updated just above, so VerifieLignes() accepts
    // the new text without a beep.
    AbaisseLignes(EFLongueurSynopsis, Hauteur_Synopsis);
    AbaisseLignes(EFLongueurBonus, Hauteur_Bonus);
    AbaisseLignes(EFLongueurCommentaires, Hauteur_Commentaires);
    // Set before the repaint is requested, since Canvas1_Paint() leaves at once while it is off.
    RafraichirFenetre = true;
    Canvas1->update();
    if (mDessin.plusDeMemoire)
        QMessageBox::warning(this, QString(), lsCommuns::kPlusDeMemoire());
}

void WJaquette::Canvas1_Paint(QPainter& g)
{
    if (!RafraichirFenetre)
        return;
    g.fillRect(Canvas1->rect(), Qt::white);
    if (jaquette_prevue.isNull() || Canvas1->width() <= 0 || Canvas1->height() <= 0)
        return;
    // The larger ratio makes the whole image fit. An image of 1000 by 500 in a canvas of 400 by
    // 300 has ratios of 2.5 and 1.67; dividing by 2.5 gives 400 by 200, while 1.67 would run past
    // the right edge.
    const double ratio = std::max(double(jaquette_prevue.width()) / Canvas1->width(),
                                  double(jaquette_prevue.height()) / Canvas1->height());
    const QSize size(int(jaquette_prevue.width() / ratio), int(jaquette_prevue.height() / ratio));
    const QImage scaled = jaquette_prevue.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) {
        QMessageBox::warning(this, QString(), lsCommuns::kPlusDeMemoire());
        return;
    }
    g.drawImage(QPoint(0, 0), scaled);
}

void WJaquette::PBImprimer_Action()
{
    // The same printer goes through both dialogs, so the paper chosen in the first is still set in
    // the second and in the print itself. Cancelling either one skips the printing and goes on to
    // the layout at the end.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPageSetupDialog setup(&printer, this);
    if (setup.exec() == QDialog::Accepted) {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted) {
            RafraichirFenetre = false;
            mDessin.options = Options();
            mDessin.film = &tempFilm;
            const QImage feuille = mDessin.FeuilleImpression();
            RafraichirFenetre = true;
            // Read after the dialogs, which can change the printer's resolution and paper. The
            // printable area is taken in pixels at that same resolution, so it can be compared
            // with the sheet.
            const double resolution = printer.resolution();
            const QSizeF zone = printer.pageLayout().paintRectPixels(printer.resolution()).size();
            // The tests run in order: no sheet prints nothing, a sheet that fits prints without a
            // question, and a sheet that is too large prints if the user accepts the cut.
            if (feuille.isNull()) {
                QMessageBox::warning(this, QString(), lsCommuns::kPlusDeMemoire());
            } else if (!cvxCoverFormats::DepasseLaPage(feuille.size(), resolution, zone) ||
                       QMessageBox::warning(this, lsImpression::kImpressionDUneJaquette(), jaquetteTropGrande(),
                                            QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
                // Opening the painter on the printer begins the print job, and its destruction at
                // the end of this block finishes it. A refused print therefore never starts a job.
                QPainter page(&printer);
                cvxCoverDrawing::DessineSurLaPage(page, feuille, resolution);
            }
        }
    }
    // Printed or not, the cover is laid out again at the working scale, so redraws stay cheap.
    Echelle = 2.4;
    RafraichirFenetre = true;
    InitialiseJaquette();
    DessineJaquette();
}

// Options ----------------------------------------------------------------------------------------

void WJaquette::Modifie()
{
    // Set even while drawing is held back. Code that fills the controls must deal with it
    // afterwards, as ChangeFilm() does by restoring it and InitDefaut() by clearing it.
    ModificationEnCours = true;
    DessineJaquette();
}

void WJaquette::CBRectoTitreVF_Action()
{
    Modifie();
}

void WJaquette::CBRectoTitreVO_Action()
{
    Modifie();
}

void WJaquette::CBRectoGenre_Action()
{
    Modifie();
}

void WJaquette::SliderEchelle_ValueChanged()
{
    ModificationEnCours = true;
    // The label is updated on its own, so it follows the slider even when the drawing below is
    // held back.
    STSlider->setText(QString::number(SliderEchelle->value()) + QLatin1String(" %"));
    DessineJaquette();
}

void WJaquette::PB70_Action()
{
    // Moving the slider is enough, as its handler updates the label and redraws. With the slider
    // already at 70 no change is signalled and nothing is redrawn.
    SliderEchelle->setValue(70);
}

void WJaquette::PB100_Action()
{
    SliderEchelle->setValue(100);
}

// A pair's handler acts for the button that turns on, so one change makes one drawing.
void WJaquette::RBTrancheGenreHaut_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::RBTrancheGenreBas_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::RBTrancheVignetteHaut_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::RBTrancheVignetteBas_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::RBTrancheLogoHaut_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::RBTrancheLogoBas_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::RBTrancheReferenceHaut_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::RBTrancheReferenceBas_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::CBTrancheInverserTitre_Action()
{
    Modifie();
}

void WJaquette::CBTrancheLogoInverser_Action()
{
    Modifie();
}

void WJaquette::CBTrancheTitreGras_Action()
{
    Modifie();
}

void WJaquette::CBTrancheTitreItalique_Action()
{
    Modifie();
}

void WJaquette::PMTranchePolice_Open()
{
    PMTranchePolice->clear();
    PMTranchePolice->addItem(lsImpression::kIdemJaquette());
    // The separator takes row 1 and pushes the first font to row 2, the row from which Options()
    // starts reading a font name.
    PMTranchePolice->insertSeparator(1);
    for (const QString& family : installedFonts())
        PMTranchePolice->addItem(family, family);
    PMTranchePolice->setCurrentIndex(0);
}

void WJaquette::PMTranchePolice_Change()
{
    Modifie();
}

void WJaquette::PMTrancheTaillePolice_Open()
{
    PMTrancheTaillePolice->clear();
    PMTrancheTaillePolice->addItem(lsImpression::kIdemJaquette(), QStringLiteral("(Idem jaquette)"));
    PMTrancheTaillePolice->insertSeparator(1);
    PMTrancheTaillePolice->addItem(lsCommuns::kPlusPetite(), QStringLiteral("Plus petite"));
    PMTrancheTaillePolice->addItem(lsCommuns::kNormale(), QStringLiteral("Normale"));
    PMTrancheTaillePolice->addItem(lsCommuns::kPlusGrande(), QStringLiteral("Plus grande"));
    // Leaves the menu without a chosen row, which Options() reads like row 0. InitDefaut() then
    // selects row 0 explicitly.
    PMTrancheTaillePolice->setCurrentIndex(-1);
}

void WJaquette::PMTrancheTaillePolice_Change()
{
    Modifie();
}

void WJaquette::CBTrancheAfficherGenre_Action()
{
    ModificationEnCours = true;
    // Disabling the pair keeps its checked button, so the genre returns to the same place when it
    // is shown again.
    RBTrancheGenreHaut->setEnabled(CBTrancheAfficherGenre->isChecked());
    RBTrancheGenreBas->setEnabled(CBTrancheAfficherGenre->isChecked());
    DessineJaquette();
}

void WJaquette::CBTrancheAfficherReference_Action()
{
    ModificationEnCours = true;
    RBTrancheReferenceHaut->setEnabled(CBTrancheAfficherReference->isChecked());
    RBTrancheReferenceBas->setEnabled(CBTrancheAfficherReference->isChecked());
    DessineJaquette();
}

void WJaquette::CBTrancheAfficherVignette_Action()
{
    ModificationEnCours = true;
    RBTrancheVignetteHaut->setEnabled(CBTrancheAfficherVignette->isChecked());
    RBTrancheVignetteBas->setEnabled(CBTrancheAfficherVignette->isChecked());
    DessineJaquette();
}

void WJaquette::CBTrancheAfficherLogo_Action()
{
    ModificationEnCours = true;
    RBTrancheLogoHaut->setEnabled(CBTrancheAfficherLogo->isChecked());
    RBTrancheLogoBas->setEnabled(CBTrancheAfficherLogo->isChecked());
    // Inverting the logo depends on the logo being shown, so this box follows it together with the
    // two position buttons.
    CBTrancheLogoInverser->setEnabled(CBTrancheAfficherLogo->isChecked());
    DessineJaquette();
}

void WJaquette::CBVersoLogo_Action()
{
    Modifie();
}

void WJaquette::CBVersoTitreOriginal_Action()
{
    Modifie();
}

void WJaquette::CBVersoReferenceCD_Action()
{
    Modifie();
}

void WJaquette::CBVersoBonus_Action()
{
    ModificationEnCours = true;
    // The label, the field and the arrows go together. The line count stays in the disabled field
    // and is used again when the bonus text is turned back on.
    const bool on = CBVersoBonus->isChecked();
    STLignesBonus->setEnabled(on);
    EFLongueurBonus->setEnabled(on);
    UDBonus->setEnabled(on);
    DessineJaquette();
}

void WJaquette::CBVersoCommentaires_Action()
{
    ModificationEnCours = true;
    const bool on = CBVersoCommentaires->isChecked();
    EFLongueurCommentaires->setEnabled(on);
    STLignesCommentaires->setEnabled(on);
    UDCommentaires->setEnabled(on);
    DessineJaquette();
}

// Line counts ------------------------------------------------------------------------------------

void WJaquette::VerifieLignes(QLineEdit* field, qint64 limite)
{
    const qint64 value = field->text().toLongLong();
    // With a limit of 12, both 20 and -1 are replaced by 12. An empty field reads as 0 and is left
    // alone, so the user can clear it before typing.
    if (value < 0 || value > limite) {
        QApplication::beep();
        field->setText(QString::number(limite));
    }
}

void WJaquette::Monte(QLineEdit* field, qint64 limite)
{
    const qint64 value = field->text().toLongLong();
    // At the limit the arrow beeps and changes nothing: with a limit of 12, 11 goes to 12 and 12
    // stays.
    if (value >= limite) {
        QApplication::beep();
        return;
    }
    field->setText(QString::number(value + 1));
    // While the preview is held back the new count is stored in the field alone, and the next
    // drawing picks it up.
    if (RafraichirFenetre)
        DessineJaquette();
}

void WJaquette::Descend(QLineEdit* field)
{
    const qint64 value = field->text().toLongLong();
    if (value <= 0) {
        QApplication::beep();
        return;
    }
    field->setText(QString::number(value - 1));
    if (RafraichirFenetre)
        DessineJaquette();
}

void WJaquette::LignesAuMaximum()
{
    // Each limit is raised before its field is written, so the field's check lets it through.
    Hauteur_Synopsis = kNonMesure;
    // The field and its limit hold this value until DessineJaquette() measures the text and lowers
    // both to the real count.
    EFLongueurSynopsis->setText(QString::number(kNonMesure));
    Hauteur_Bonus = kNonMesure;
    EFLongueurBonus->setText(QString::number(kNonMesure));
    Hauteur_Commentaires = kNonMesure;
    EFLongueurCommentaires->setText(QString::number(kNonMesure));
}

void WJaquette::EFLongueurSynopsis_TextChange()
{
    // Checks the entry but starts no drawing. DessineJaquette() itself writes this field when it
    // lowers the count, so drawing from here could call it again from within.
    VerifieLignes(EFLongueurSynopsis, Hauteur_Synopsis);
}

void WJaquette::EFLongueurBonus_TextChange()
{
    VerifieLignes(EFLongueurBonus, Hauteur_Bonus);
}

void WJaquette::EFLongueurCommentaires_TextChange()
{
    VerifieLignes(EFLongueurCommentaires, Hauteur_Commentaires);
}

void WJaquette::UpDownArrows2_Down()
{
    Descend(EFLongueurSynopsis);
}

void WJaquette::UpDownArrows2_Up()
{
    Monte(EFLongueurSynopsis, Hauteur_Synopsis);
}

void WJaquette::UDBonus_Down()
{
    Descend(EFLongueurBonus);
}

void WJaquette::UDBonus_Up()
{
    Monte(EFLongueurBonus, Hauteur_Bonus);
}

void WJaquette::UDCommentaires_Down()
{
    Descend(EFLongueurCommentaires);
}

void WJaquette::UDCommentaires_Up()
{
    Monte(EFLongueurCommentaires, Hauteur_Commentaires);
}

void WJaquette::EFSaisieLibre_TextChange()
{
    // The free text and the two titles redraw without setting ModificationEnCours, unlike the
    // options. Editing them alone raises no question about saving the template on closing.
    DessineJaquette();
}

void WJaquette::EFTitre_TextChange()
{
    DessineJaquette();
}

void WJaquette::EFTitreVO_TextChange()
{
    DessineJaquette();
}

// Colours ----------------------------------------------------------------------------------------

bool WJaquette::ChoisitCouleur(QColor cvxCoverState::*own, QColor cvxCoverState::*a, QColor cvxCoverState::*b,
                               cvxCanvas* swatch, cvxCanvas* swatchA, cvxCanvas* swatchB)
{
    // The dialog starts on the face's present colour. Cancelling returns an invalid colour, and
    // then no state, swatch or mark is touched.
    const QColor chosen = QColorDialog::getColor(this->*own, this, lsCommuns::kSelectionCouleur());
    if (!chosen.isValid())
        return false;
    this->*own = chosen;
    // repaint() paints at once instead of waiting for the event loop, so the colour has to be
    // stored first.
    swatch->repaint();
    ModificationEnCours = true;
    // own is the face that was clicked, a and b the same kind of colour on the other two. The
    // state and the swatches must be passed in matching order, or a swatch would be refreshed for
    // the wrong face.
    if (CBCopieCouleurs->isChecked()) {
        this->*a = chosen;
        this->*b = chosen;
        swatchA->repaint();
        swatchB->repaint();
    }
    DessineJaquette();
    return false;
}

bool WJaquette::CCouleurFondVerso_MouseDown()
{
    // Background goes with backgrounds here, and the text handlers pass text colours alone. Mixing
    // the two kinds could copy one colour to both and make the text vanish on its face.
    return ChoisitCouleur(&cvxCoverState::CouleurFondVerso, &cvxCoverState::CouleurFondRecto,
                          &cvxCoverState::CouleurFondTranche, CCouleurFondVerso, CCouleurFondRecto,
                          CCouleurFondTranche);
}

bool WJaquette::CCouleurTexteVerso_MouseDown()
{
    return ChoisitCouleur(&cvxCoverState::CouleurTexteVerso, &cvxCoverState::CouleurTexteRecto,
                          &cvxCoverState::CouleurTexteTranche, CCouleurTexteVerso, CCouleurTexteRecto,
                          CCouleurTexteTranche);
}

bool WJaquette::CCouleurFondTranche_MouseDown()
{
    return ChoisitCouleur(&cvxCoverState::CouleurFondTranche, &cvxCoverState::CouleurFondRecto,
                          &cvxCoverState::CouleurFondVerso, CCouleurFondTranche, CCouleurFondRecto, CCouleurFondVerso);
}

bool WJaquette::CCouleurTexteTranche_MouseDown()
{
    return ChoisitCouleur(&cvxCoverState::CouleurTexteTranche, &cvxCoverState::CouleurTexteRecto,
                          &cvxCoverState::CouleurTexteVerso, CCouleurTexteTranche, CCouleurTexteRecto,
                          CCouleurTexteVerso);
}

bool WJaquette::CCouleurFondRecto_MouseDown()
{
    return ChoisitCouleur(&cvxCoverState::CouleurFondRecto, &cvxCoverState::CouleurFondTranche,
                          &cvxCoverState::CouleurFondVerso, CCouleurFondRecto, CCouleurFondTranche, CCouleurFondVerso);
}

bool WJaquette::CCouleurTexteRecto_MouseDown()
{
    return ChoisitCouleur(&cvxCoverState::CouleurTexteRecto, &cvxCoverState::CouleurTexteTranche,
                          &cvxCoverState::CouleurTexteVerso, CCouleurTexteRecto, CCouleurTexteTranche,
                          CCouleurTexteVerso);
}

// General panel ----------------------------------------------------------------------------------

void WJaquette::PMGeneralFonte_Open()
{
    PMGeneralFonte->clear();
    for (const QString& family : installedFonts())
        PMGeneralFonte->addItem(family, family);
    // Where Arial isn't installed, the menu stays on the first font of the sorted list, the row it
    // took when it was filled.
    selectTag(PMGeneralFonte, QStringLiteral("Arial"));
}

void WJaquette::PMGeneralFonte_Change()
{
    Modifie();
}

void WJaquette::PMGeneralTaillePolice_Open()
{
    PMGeneralTaillePolice->clear();
    // The shown text comes from a function, while the tag beside it is a fixed word. The order of
    // the rows matters too, since Options() passes on the row number.
    PMGeneralTaillePolice->addItem(lsCommuns::kPlusPetite(), QStringLiteral("Plus petite"));
    PMGeneralTaillePolice->addItem(lsCommuns::kNormale(), QStringLiteral("Normale"));
    PMGeneralTaillePolice->addItem(lsCommuns::kPlusGrande(), QStringLiteral("Plus grande"));
    PMGeneralTaillePolice->setCurrentIndex(1);
}

void WJaquette::PMGeneralTaillePolice_Change()
{
    Modifie();
}

void WJaquette::RBGeneralLogoDVD_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::RBGeneralLogoDivx_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::RBGeneralLogoNero_Action(bool checked)
{
    if (checked)
        Modifie();
}

void WJaquette::RBGeneralLogoBR_Action(bool checked)
{
    if (checked)
        Modifie();
}

// Formats ----------------------------------------------------------------------------------------

void WJaquette::ChoisitFormat()
{
    ModificationEnCours = true;
    // The earlier value is kept and put back at the end. InitDefaut() checks a format button while
    // the flag is already on, and clearing it here would let its remaining changes draw one by
    // one.
    const bool lecture = bLectureReglages;
    bLectureReglages = true;
    RafraichirFenetre = false;
    // The new sheet comes first: for a custom cover this call also sets the spine and front
    // panels, which is why the block below skips that format.
    InitialiseJaquette();

    const bool perso = RBFormatPerso->isChecked();
    const bool vhs = RBFormatVHS->isChecked();
    // The three CD formats listed here have no spine, and the two single-face ones have no front
    // either.
    const bool sansTranche =
        RBFormatCD->isChecked() || RBFormatCD1Face->isChecked() || RBFormatCD1FaceBoitier->isChecked();
    const bool sansRecto = RBFormatCD1Face->isChecked() || RBFormatCD1FaceBoitier->isChecked();
    if (!perso) {
        PTranche->setEnabled(!sansTranche);
        RReglagesTranche->setEnabled(!sansTranche);
        PRecto->setEnabled(!sansRecto);
        RReglagesRecto->setEnabled(!sansRecto);
    }
    // The spine carries the logo only where it is wide enough (13 mm and less is not).
    const bool logoTranche =
        perso ? PersoTrancheLargeur >= 153.4 : !(RBFormatDVDSlim->isChecked() || vhs || RBFormatCDEntier->isChecked());
    // 118 pixels make a centimetre, so the custom limit of 153.4 is 13 mm: a spine of 153 pixels
    // loses its logo and one of 154 may carry it. Going back to a wider spine enables the box
    // again but doesn't check it.
    if (!logoTranche)
        CBTrancheAfficherLogo->setChecked(false);
    CBTrancheAfficherLogo->setEnabled(logoTranche);
    // The casts give the list a single element type, since a label and radio buttons can't be
    // deduced as one.
    for (QWidget* w : {static_cast<QWidget*>(STGeneralLogo), static_cast<QWidget*>(RBGeneralLogoDVD),
                       static_cast<QWidget*>(RBGeneralLogoDivx), static_cast<QWidget*>(RBGeneralLogoNero),
                       static_cast<QWidget*>(RBGeneralLogoBR)})
        w->setEnabled(!vhs);
    // A video cassette cover carries no logo, so the box is cleared and disabled. A custom cover
    // turns the logo on each time it is chosen, and the other formats keep the box as it is.
    if (vhs)
        CBVersoLogo->setChecked(false);
    else if (perso)
        CBVersoLogo->setChecked(true);
    CBVersoLogo->setEnabled(!vhs);
    if (!perso) {
        PBModifierPerso->setEnabled(false);
        STValeursPerso->setEnabled(false);
    }
    // The line limits belong to the previous sheet, where the texts wrapped to another width. They
    // are lifted while drawing is still held back, then measured once on the new sheet.
    LignesAuMaximum();
    // Restored before the final call. When the caller had set the flag, that call returns at once
    // and the caller draws later.
    bLectureReglages = lecture;
    RafraichirFenetre = true;
    DessineJaquette();
    if (perso) {
        PBModifierPerso->setEnabled(true);
        STValeursPerso->setEnabled(true);
    }
}

void WJaquette::RBFormatDVDSlim_Action(bool checked)
{
    if (checked)
        ChoisitFormat();
}

void WJaquette::RBFormatCDEntier_Action(bool checked)
{
    if (checked)
        ChoisitFormat();
}

void WJaquette::RBFormatCD_Action(bool checked)
{
    if (checked)
        ChoisitFormat();
}

void WJaquette::RBFormatCD1FaceBoitier_Action(bool checked)
{
    if (checked)
        ChoisitFormat();
}

void WJaquette::RBFormatCD1Face_Action(bool checked)
{
    if (checked)
        ChoisitFormat();
}

void WJaquette::RBFormatVHS_Action(bool checked)
{
    if (checked)
        ChoisitFormat();
}

void WJaquette::RBFormatDVD_Action(bool checked)
{
    if (checked)
        ChoisitFormat();
}

void WJaquette::RBFormatPerso_Action(bool checked)
{
    if (checked)
        ChoisitFormat();
}

void WJaquette::PBModifierPerso_Action()
{
    // open() returns at once and leaves the dialog on screen, so the dialog is created on the
    // heap; a local one would be destroyed as this method ends.
    auto* dialog = new WJaquettePerso(this);
    dialog->open();
}

void WJaquette::Canvas15_Action()
{
    // Checks the matching button and leaves the rest to its handler. Clicking the picture of the
    // format in use changes nothing, because the button is already checked and signals no change.
    RBFormatDVDSlim->setChecked(true);
}

void WJaquette::Canvas16_Action()
{
    RBFormatCDEntier->setChecked(true);
}

void WJaquette::Canvas17_Action()
{
    RBFormatCD->setChecked(true);
}

void WJaquette::Canvas18_Action()
{
    RBFormatCD1FaceBoitier->setChecked(true);
}

void WJaquette::Canvas19_Action()
{
    RBFormatCD1Face->setChecked(true);
}

void WJaquette::Canvas20_Action()
{
    RBFormatVHS->setChecked(true);
}

void WJaquette::cvxSelectPict1_Action()
{
    RBFormatDVD->setChecked(true);
}

void WJaquette::AfficheValeursPerso()
{
    const QString sep =
        MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/separateur_decimal")));
    auto cm = [&sep](qint64 px) -> QString {
        // The sizes are in pixels at 118 to the centimetre, so 1180 pixels are shown as 10 cm,
        // with the decimal sign of the user's profile.
        return Commun::DecimaleAffichee(double(px) / 118.0, sep);
    };
    auto line = [&cm](const QString& face, qint64 w, qint64 h) -> QString {
        return face + QLatin1Char(' ') + lsImpression::kLxH() + QLatin1String(" : ") + cm(w) + QLatin1String(" cm x ") +
               cm(h) + QLatin1String(" cm");
    };
    QStringList lines;
    lines << line(lsCommuns::kVerso(), PersoVersoLargeur, PersoVersoHauteur);
    // A face that is turned off gets a sentence in place of its measures, so the label keeps three
    // lines whatever the choices.
    lines << (PersoTrancheAfficher ? line(lsCommuns::kTranche(), PersoTrancheLargeur, PersoTrancheHauteur)
                                   : lsImpression::kPasDeTranche());
    lines << (PersoRectoAfficher ? line(lsCommuns::kRecto(), PersoRectoLargeur, PersoRectoHauteur)
                                 : lsImpression::kPasDeRecto());
    STValeursPerso->setText(lines.join(QLatin1Char('\n')));
}

// Templates --------------------------------------------------------------------------------------

void WJaquette::InitDefaut()
{
    // Holds back the drawings that the handlers below ask for, which leaves one drawing for the
    // whole set of defaults.
    bLectureReglages = true;
    Canvas1->setVisible(false);
    ProgressWheel1->setVisible(true);
    // The format goes first, because its handler can clear or enable the logo boxes. Coming from a
    // cassette cover, it makes CBVersoLogo usable again before that box is checked further down.
    RBFormatDVD->setChecked(true);
    selectTag(PMGeneralFonte, QStringLiteral("Arial"));
    PMGeneralTaillePolice->setCurrentIndex(1);
    RBGeneralLogoDVD->setChecked(true);
    CouleurFondRecto = CouleurFondTranche = CouleurFondVerso = QColor(0xFF, 0xFF, 0xFF);
    CouleurTexteRecto = CouleurTexteTranche = CouleurTexteVerso = QColor(0, 0, 0);
    CBCopieCouleurs->setChecked(true);
    PCouleurs->update();
    // The colours were assigned directly, without the picker that normally repaints the swatches,
    // so they are refreshed here.
    for (cvxCanvas* c : {CCouleurFondVerso, CCouleurTexteVerso, CCouleurFondTranche, CCouleurTexteTranche,
                         CCouleurFondRecto, CCouleurTexteRecto})
        c->update();
    CBVersoLogo->setChecked(true);
    CBVersoTitreOriginal->setChecked(true);
    CBVersoBonus->setChecked(false);
    CBVersoCommentaires->setChecked(false);
    CBVersoReferenceCD->setChecked(false);
    PMTranchePolice->setCurrentIndex(0);
    PMTrancheTaillePolice->setCurrentIndex(0);
    CBTrancheInverserTitre->setChecked(false);
    CBTrancheTitreGras->setChecked(false);
    CBTrancheTitreItalique->setChecked(false);
    CBTrancheAfficherGenre->setChecked(true);
    RBTrancheGenreBas->setChecked(true);
    CBTrancheAfficherVignette->setChecked(true);
    RBTrancheVignetteHaut->setChecked(true);
    CBTrancheAfficherLogo->setChecked(true);
    RBTrancheLogoBas->setChecked(true);
    CBTrancheLogoInverser->setChecked(false);
    CBTrancheAfficherReference->setChecked(false);
    // The position is set although the reference is hidden, so it appears at the bottom when the
    // user first shows it.
    RBTrancheReferenceBas->setChecked(true);
    CBRectoTitreVF->setChecked(true);
    CBRectoTitreVO->setChecked(true);
    CBRectoGenre->setChecked(true);
    SliderEchelle->setValue(70);
    // Cleared before the drawing below, which would otherwise return without doing anything.
    bLectureReglages = false;
    // The handlers run by the lines above have marked the options as changed. The defaults count
    // as unchanged, so the mark is removed after the last control is set.
    ModificationEnCours = false;
    ProgressWheel1->setVisible(false);
    DessineJaquette();
    Canvas1->setVisible(true);
    PersoDVDStandard();
    // Follows PersoDVDStandard(), because the label is written from the custom sizes held at the
    // time of the call.
    AfficheValeursPerso();
}
