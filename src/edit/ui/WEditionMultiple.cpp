/*
 * Lets the user write the same values into all the selected films at once, from a modal dialog
 * where an apply box decides field by field what is written. Afficher builds the window, whose
 * constructor creates the controls and then fills the pick lists from the database. OK collects
 * the ticked fields, checks them, converts them to columns and starts a run that a single-shot
 * timer advances one film at a time, so the event loop can repaint and take a Stop between films.
 * The handlers share mRun, bStopper and indice while the run lasts. The last tick moves its
 * outcome into mFin before closing the window.
 */
#include "WEditionMultiple.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "PBSelectionZone.h"
#include "cvxComboBox.h"
#include "cvxDatabase.h"
#include "cvxDownArrow.h"
#include "cvxFicheFilm.h"
#include "cvxRunEnd.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "cvxUpDownArrows.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>

using namespace cvxEditionMultiple;

namespace {

// Read from the preferences at each call. PBOK_Action calls it once and uses the same text to
// check the entry date and to convert it, so both steps agree on the format.
QString formatDates()
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/format_dates")));
}

// Returns the control it was given, so creation, naming and assignment fit in one expression.
// Ownership stays with the Qt parent passed to the constructor.
template <typename T> T* nomme(T* controle, const char* nom)
{
    controle->setObjectName(QLatin1String(nom));
    return controle;
}

QLabel* etiquette(QWidget* parent, const char* nom, const QString& texte)
{
    auto* label = nomme(new QLabel(texte, parent), nom);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The user may type a value that no film has yet; NoInsert keeps such text out of the list. The
// default completer is removed here because Event_Open sets its own once the list is filled.
cvxComboBox* liste(QWidget* parent, const char* nom)
{
    auto* combo = nomme(new cvxComboBox(parent), nom);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    return combo;
}

// One row of a group: apply box, label, control.
void ligne(QGridLayout* grille, QCheckBox* coche, QLabel* label, QWidget* controle)
{
    // Taken before anything is added, since adding a widget makes rowCount grow. An empty
    // QGridLayout already counts one row, so the first line goes to row 1, the next to row 2, and
    // rowCount() - 1 is the row just added.
    const int rang = grille->rowCount();
    grille->addWidget(coche, rang, 0);
    if (label)
        grille->addWidget(label, rang, 1);
    // With a label the control sits in column 2 alone. Without one, as for CBFilmVu, it starts in
    // column 1 and spans two columns, so its right edge still lines up with the others.
    grille->addWidget(controle, rang, label ? 2 : 1, 1, label ? 1 : 2);
}

} // namespace

// The title bar is asked for without a close button, so the window is left through its own buttons
// or Escape. The size is fixed because the groups and the bottom strip are placed at absolute
// coordinates. CreateControls must come before Event_Open, which fills the lists it creates.
WEditionMultiple::WEditionMultiple(cvxDatabase& base, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mBase(base)
{
    setObjectName(QStringLiteral("WEditionMultiple"));
    setWindowTitle(lsPrincipal::kEditionMultiple());
    setModal(true);
    setFixedSize(767, 526);
    CreateControls();
    Event_Open();
}

// Returns nothing when no database is open or a pick list could not be read; in both cases the
// window is never shown. Otherwise it blocks until the window closes. The dialog code from exec is
// ignored, as the result alone tells what the run did.
std::optional<WEditionMultiple::Fin> WEditionMultiple::Afficher(QWidget* parent,
                                                                const std::function<QString(qint64)>& titreFilm)
{
    if (Commun::currentDB == nullptr)
        return std::nullopt;
    WEditionMultiple fenetre(*Commun::currentDB, parent);
    // Set before exec because both the run started by OK and the final failure report use it to
    // name films.
    fenetre.titreFilm = titreFilm;
    if (fenetre.LectureEchouee())
        return std::nullopt;
    fenetre.exec();
    return fenetre.Resultat();
}

// Registers the box in CBC under its field, which is how the change handlers and Saisie reach it.
// A field whose box is not created through here would have no entry there.
QCheckBox* WEditionMultiple::caseApplication(QWidget* parent, Champ champ, const char* nom)
{
    auto* coche = nomme(new QCheckBox(parent), nom);
    CBC[champ] = coche;
    return coche;
}

void WEditionMultiple::CreateControls()
{
    // Film information, on the right.
    GBInformationsFilm = nomme(new QGroupBox(lsPrincipal::kInformationsFilm(), this), "GBInformationsFilm");
    GBInformationsFilm->setGeometry(393, 80, 354, 385);
    auto* info = new QGridLayout(GBInformationsFilm);
    info->setColumnStretch(2, 1);
    CBCGenre = caseApplication(GBInformationsFilm, Genre, "CBCGenre");
    CBGenre = liste(GBInformationsFilm, "CBGenre");
    ligne(info, CBCGenre, etiquette(GBInformationsFilm, "STGenre", lsDB::kDBGenre()), CBGenre);
    CBCPays = caseApplication(GBInformationsFilm, Pays, "CBCPays");
    CBPays = liste(GBInformationsFilm, "CBPays");
    ligne(info, CBCPays, etiquette(GBInformationsFilm, "STPays", lsDB::kDBPays()), CBPays);
    CBCAnnee = caseApplication(GBInformationsFilm, Annee, "CBCAnnee");
    EFAnnee = nomme(new cvxTextField(GBInformationsFilm), "EFAnnee");
    EFAnnee->setMaxLength(4);
    EFAnnee->setFixedWidth(60);
    ligne(info, CBCAnnee, etiquette(GBInformationsFilm, "STAnnee", lsDB::kDBAnnee()), EFAnnee);
    CBCCommentaires = caseApplication(GBInformationsFilm, Commentaires, "CBCCommentaires");
    EFCommentaires = nomme(new QTextEdit(GBInformationsFilm), "EFCommentaires");
    EFCommentaires->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EFCommentaires->setAcceptRichText(false);
    ligne(info, CBCCommentaires, etiquette(GBInformationsFilm, "STCommentaires", lsDB::kDBCommentaires()),
          EFCommentaires);
    // The comments editor is much taller than a line of text, so its box and label are moved to
    // the top of the row. This has to follow its call to ligne directly, as it addresses the last
    // row of the grid.
    info->itemAtPosition(info->rowCount() - 1, 0)->setAlignment(Qt::AlignTop);
    info->itemAtPosition(info->rowCount() - 1, 1)->setAlignment(Qt::AlignRight | Qt::AlignTop);
    CBCNote = caseApplication(GBInformationsFilm, Note, "CBCNote");
    // A grid cell takes one widget, so the list and its "/10" are grouped in a container. The
    // media count with its arrows and the zone button are wrapped the same way.
    auto* note = new QWidget(GBInformationsFilm);
    auto* noteLigne = new QHBoxLayout(note);
    noteLigne->setContentsMargins(0, 0, 0, 0);
    PMNote = nomme(new QComboBox(note), "PMNote");
    // Eleven entries, 0 to 10, so an entry's index equals its note.
    for (int n = 0; n <= 10; ++n)
        PMNote->addItem(QString::number(n));
    PMNote->setCurrentIndex(0);
    noteLigne->addWidget(PMNote);
    noteLigne->addWidget(nomme(new QLabel(QStringLiteral("/10"), note), "STsur10"));
    noteLigne->addStretch();
    ligne(info, CBCNote, etiquette(GBInformationsFilm, "STNote", lsDB::kDBNote()), note);
    CBCFilmVu = caseApplication(GBInformationsFilm, FilmVu, "CBCFilmVu");
    CBFilmVu = nomme(new QCheckBox(lsPrincipal::kFilmVisionne(), GBInformationsFilm), "CBFilmVu");
    // The mixed state stands for a choice not made yet. Saisie passes it to ValeurFilmVu apart
    // from the ticked state.
    CBFilmVu->setTristate(true);
    CBFilmVu->setCheckState(Qt::PartiallyChecked);
    ligne(info, CBCFilmVu, nullptr, CBFilmVu);

    // Media, top left.
    GBSupport = nomme(new QGroupBox(lsDB::kDBSupport(), this), "GBSupport");
    GBSupport->setGeometry(20, 80, 353, 265);
    auto* media = new QGridLayout(GBSupport);
    media->setColumnStretch(2, 1);
    CBCReference = caseApplication(GBSupport, Reference, "CBCReference");
    EFReference = nomme(new cvxTextField(GBSupport), "EFReference");
    ligne(media, CBCReference, etiquette(GBSupport, "StaticText1", lsDB::kDBReference()), EFReference);
    CBCSupport = caseApplication(GBSupport, Support, "CBCSupport");
    CBSupport = liste(GBSupport, "CBSupport");
    ligne(media, CBCSupport, etiquette(GBSupport, "STSupport", lsDB::kDBSupport()), CBSupport);
    CBCEdition = caseApplication(GBSupport, Edition, "CBCEdition");
    CBEdition = liste(GBSupport, "CBEdition");
    ligne(media, CBCEdition, etiquette(GBSupport, "STEdition", lsDB::kDBEdition()), CBEdition);
    CBCNbSupports = caseApplication(GBSupport, NombreSupport, "CBCNbSupports");
    auto* nombre = new QWidget(GBSupport);
    auto* nombreLigne = new QHBoxLayout(nombre);
    nombreLigne->setContentsMargins(0, 0, 0, 0);
    nombreLigne->setSpacing(2);
    EFNbDVD = nomme(new cvxTextField(nombre), "EFNbDVD");
    EFNbDVD->setMaxLength(2);
    EFNbDVD->setFixedWidth(40);
    UpDownArrows1 = nomme(new cvxUpDownArrows(nombre), "UpDownArrows1");
    UpDownArrows1->setFixedSize(13, 23);
    nombreLigne->addWidget(EFNbDVD);
    nombreLigne->addWidget(UpDownArrows1);
    nombreLigne->addStretch();
    ligne(media, CBCNbSupports, etiquette(GBSupport, "StNbreSupport", lsDB::kDBNombreSupport()), nombre);
    CBCZone = caseApplication(GBSupport, Zone, "CBCZone");
    auto* zone = new QWidget(GBSupport);
    auto* zoneLigne = new QHBoxLayout(zone);
    zoneLigne->setContentsMargins(0, 0, 0, 0);
    PBZone = nomme(new PBSelectionZone(zone), "PBZone");
    PBZone->setFixedSize(53, 22);
    DownArrowZone = nomme(new cvxDownArrow(PBZone), "DownArrowZone");
    DownArrowZone->setGeometry(40, 9, 8, 4);
    zoneLigne->addWidget(PBZone);
    zoneLigne->addStretch();
    ligne(media, CBCZone, etiquette(GBSupport, "STZone", lsDB::kDBZone()), zone);
    CBCLangues = caseApplication(GBSupport, Langues, "CBCLangues");
    CBLangue = liste(GBSupport, "CBLangue");
    ligne(media, CBCLangues, etiquette(GBSupport, "STLangue", lsDB::kDBLangues()), CBLangue);
    CBCSousTitres = caseApplication(GBSupport, SousTitres, "CBCSousTitres");
    CBSousTitres = liste(GBSupport, "CBSousTitres");
    ligne(media, CBCSousTitres, etiquette(GBSupport, "STSousTitres", lsDB::kDBSousTitres()), CBSousTitres);
    CBCAudio = caseApplication(GBSupport, Audio, "CBCAudio");
    CBAudio = liste(GBSupport, "CBAudio");
    ligne(media, CBCAudio, etiquette(GBSupport, "STAudio", lsDB::kDBAudio()), CBAudio);

    // Entry, bottom left.
    GBEntree = nomme(new QGroupBox(lsPrincipal::kEntree(), this), "GBEntree");
    GBEntree->setGeometry(20, 350, 353, 115);
    auto* entree = new QGridLayout(GBEntree);
    entree->setColumnStretch(2, 1);
    CBCEntreeType = caseApplication(GBEntree, EntreeType, "CBCEntreeType");
    CBEntreeType = liste(GBEntree, "CBEntreeType");
    ligne(entree, CBCEntreeType, etiquette(GBEntree, "STEntreeType", lsCommuns::kType()), CBEntreeType);
    CBCEntreeSource = caseApplication(GBEntree, EntreeSource, "CBCEntreeSource");
    CBEntreeSource = liste(GBEntree, "CBEntreeSource");
    ligne(entree, CBCEntreeSource, etiquette(GBEntree, "STSource", lsPrincipal::kSource()), CBEntreeSource);
    CBCEntreeDate = caseApplication(GBEntree, EntreeDate, "CBCEntreeDate");
    EFDateAchat = nomme(new cvxTextField(GBEntree), "EFDateAchat");
    ligne(entree, CBCEntreeDate, etiquette(GBEntree, "STEntreeDate", lsCommuns::kDate()), EFDateAchat);

    // Header.
    cvxTopTitle1 = nomme(new cvxTopTitle(this), "cvxTopTitle1");
    cvxTopTitle1->setGeometry(0, 0, 767, 45);
    cvxTopTitle1->setCaption(lsPrincipal::kEditionMultiple());
    cvxTopTitle1->setTextColor(Qt::white);
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);
    STMessageEntete = nomme(new QLabel(this), "STMessageEntete");
    QFont gras = STMessageEntete->font();
    gras.setBold(true);
    STMessageEntete->setFont(gras);
    STMessageEntete->setGeometry(20, 52, 727, 22);

    // The bottom strip: warning and buttons, then progress and Stop.
    PPBarreEtat = nomme(new QStackedWidget(this), "PPBarreEtat");
    PPBarreEtat->setGeometry(0, 475, 767, 51);
    auto* page1 = new QWidget(PPBarreEtat);
    STAttention = nomme(new QLabel(lsPrincipal::kAttentionModificationMultiple(), page1), "STAttention");
    STAttention->setGeometry(20, 14, 480, 22);
    PBAnnuler = nomme(new QPushButton(lsCommuns::kAnnuler(), page1), "PBAnnuler");
    PBAnnuler->setGeometry(547, 12, 95, 28);
    PBOK = nomme(new QPushButton(lsCommuns::kOK(), page1), "PBOK");
    PBOK->setGeometry(652, 12, 95, 28);
    PBOK->setDefault(true);
    auto* page2 = new QWidget(PPBarreEtat);
    PBEtat = nomme(new QProgressBar(page2), "PBEtat");
    PBEtat->setGeometry(20, 16, 300, 20);
    PBEtat->setRange(0, 100);
    PBEtat->setValue(0);
    PBEtat->setTextVisible(false);
    STEtat = nomme(new QLabel(page2), "STEtat");
    STEtat->setFont(gras);
    STEtat->setGeometry(340, 14, 200, 22);
    PBArreter = nomme(new QPushButton(lsCommuns::kArreter(), page2), "PBArreter");
    PBArreter->setGeometry(652, 12, 95, 28);
    PPBarreEtat->addWidget(page1);
    PPBarreEtat->addWidget(page2);
    PPBarreEtat->setCurrentIndex(0);

    TimerMiseAJour = new QTimer(this);
    TimerMiseAJour->setObjectName(QStringLiteral("TimerMiseAJour"));
    // Single shot, so ticks can't pile up behind a slow save: TimerMiseAJour_Action restarts it
    // after its film, which leaves about 10 ms of event loop between two films.
    TimerMiseAJour->setSingleShot(true);
    TimerMiseAJour->setInterval(10);

    // Handlers last, so that the start values tick nothing.
    const auto cocher = [this](Champ champ) {
        // Builds the slot that ticks a field's apply box when its value changes. It never unticks:
        // emptying a field also counts as a change, and a box the user has cleared is ticked again
        // by the next edit.
        return [this, champ] {
            CBC[champ]->setChecked(true);
        };
    };
    const std::initializer_list<std::pair<cvxComboBox*, Champ>> listes = {{CBGenre, Genre},
                                                                          {CBPays, Pays},
                                                                          {CBSupport, Support},
                                                                          {CBEdition, Edition},
                                                                          {CBLangue, Langues},
                                                                          {CBSousTitres, SousTitres},
                                                                          {CBAudio, Audio},
                                                                          {CBEntreeType, EntreeType},
                                                                          {CBEntreeSource, EntreeSource}};
    // editTextChanged covers both typing and picking an entry, so one connection per list is
    // enough.
    for (const auto& [combo, champ] : listes)
        connect(combo, &QComboBox::editTextChanged, this, cocher(champ));
    const std::initializer_list<std::pair<cvxTextField*, Champ>> champs = {
        {EFAnnee, Annee}, {EFReference, Reference}, {EFNbDVD, NombreSupport}, {EFDateAchat, EntreeDate}};
    for (const auto& [champ, c] : champs)
        connect(champ, &QLineEdit::textChanged, this, cocher(c));
    connect(EFCommentaires, &QTextEdit::textChanged, this, cocher(Commentaires));
    // Choosing the note already shown emits nothing. To apply the initial 0, the user ticks the
    // apply box directly.
    connect(PMNote, &QComboBox::currentIndexChanged, this, cocher(Note));
    // Connected to clicked, which setCheckState from code doesn't emit. The first click has
    // already moved the box from mixed to ticked when this runs; the second then unticks it, and
    // the mixed state can't come back.
    connect(CBFilmVu, &QCheckBox::clicked, this, [this] {
        // The mixed state is only the start: once clicked, the box is ticked or not.
        CBFilmVu->setTristate(false);
        CBCFilmVu->setChecked(true);
    });
    connect(PBZone, &PBSelectionZone::ValueChanged, this, cocher(Zone));
    connect(UpDownArrows1, &cvxUpDownArrows::Up, this, &WEditionMultiple::UpDownArrows1_Up);
    connect(UpDownArrows1, &cvxUpDownArrows::Down, this, &WEditionMultiple::UpDownArrows1_Down);
    connect(PBOK, &QPushButton::clicked, this, &WEditionMultiple::PBOK_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WEditionMultiple::PBAnnuler_Action);
    connect(PBArreter, &QPushButton::clicked, this, &WEditionMultiple::PBArreter_Action);
    connect(TimerMiseAJour, &QTimer::timeout, this, &WEditionMultiple::TimerMiseAJour_Action);
}

// Gives each list the distinct values found in its film column, then leaves it empty, so that
// nothing is proposed as a default. A failed read doesn't end the loop; it sets mLectureEchouee,
// and Afficher then gives up the window.
void WEditionMultiple::Event_Open()
{
    const QString table = MPref2::PreferencesGetTable(QStringLiteral("films"));
    const std::initializer_list<std::pair<cvxComboBox*, Champ>> listes = {{CBSupport, Support},
                                                                          {CBEdition, Edition},
                                                                          {CBLangue, Langues},
                                                                          {CBSousTitres, SousTitres},
                                                                          {CBAudio, Audio},
                                                                          {CBGenre, Genre},
                                                                          {CBPays, Pays},
                                                                          {CBEntreeType, EntreeType},
                                                                          {CBEntreeSource, EntreeSource}};
    bool signale = false;
    for (const auto& [combo, champ] : listes) {
        // The handlers are already connected, and addItems on an empty list makes its first entry
        // current. Without the blocker, filling the lists would tick their apply boxes before the
        // user touched anything. It lasts for one pass of the loop.
        const QSignalBlocker silence(combo);
        // No value means the read failed. A column without values gives an empty list instead,
        // which is not an error.
        const std::optional<QStringList> valeurs = mBase.DistinctValues(Colonne(champ), table);
        if (valeurs) {
            combo->addItems(*valeurs);
        } else if (!signale && mBase.errorCode() != 0) {
            // Once for the window: the other lists fail alike, and a failure the command met
            // before was told then.
            if (!mBase.HeldAsBefore())
                MErreurs::AfficherErreurSQL(mBase.errorCode(), mBase.errorMessage());
            // Set even when the message was held back, so the remaining lists don't report the
            // failure either.
            signale = true;
        }
        // Accumulates: one failed list is enough, and a later success doesn't clear it.
        mLectureEchouee = mLectureEchouee || !valeurs;
        // Undoes the selection of the first entry made by addItems; the edit text is then emptied
        // as well.
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        // Completes from the list's own model, so the proposals are the values just read. Case is
        // ignored and the rest of the word appears in the field itself, without a popup.
        auto* completion = new QCompleter(combo->model(), combo);
        completion->setCaseSensitivity(Qt::CaseInsensitive);
        completion->setCompletionMode(QCompleter::InlineCompletion);
        combo->setCompleter(completion);
    }
    STMessageEntete->setText(
        Commun::LibelleDynamique(lsPrincipal::kPourLesFilmsSelectionnes(), QString::number(mBase.selectedID.size())));
}

// Snapshots the form, keeping only the fields whose apply box is ticked. Values are taken as text
// and unchecked; Controler judges them afterwards. The return type is qualified because inside the
// class the plain name means this method.
cvxEditionMultiple::Saisie WEditionMultiple::Saisie() const
{
    cvxEditionMultiple::Saisie s;
    // The box alone decides. A ticked field with empty text is recorded with that empty text,
    // while a filled field whose box was cleared is left out.
    const auto prendre = [&s, this](Champ champ, const QString& valeur) {
        if (CBC[champ]->isChecked())
            s.Cocher(champ, valeur);
    };
    prendre(Reference, EFReference->text());
    prendre(Support, CBSupport->currentText());
    prendre(Edition, CBEdition->currentText());
    prendre(NombreSupport, EFNbDVD->text());
    prendre(Zone, PBZone->text());
    prendre(Langues, CBLangue->currentText());
    prendre(SousTitres, CBSousTitres->currentText());
    prendre(Audio, CBAudio->currentText());
    prendre(Genre, CBGenre->currentText());
    prendre(Pays, CBPays->currentText());
    prendre(Annee, EFAnnee->text());
    prendre(Commentaires, EFCommentaires->toPlainText());
    prendre(Note, PMNote->currentText());
    // An untouched box whose apply box was ticked by hand gives (false, true), a ticked one (true,
    // false) and an unticked one (false, false), so the three cases stay distinct.
    prendre(FilmVu,
            ValeurFilmVu(CBFilmVu->checkState() == Qt::Checked, CBFilmVu->checkState() == Qt::PartiallyChecked));
    prendre(EntreeType, CBEntreeType->currentText());
    prendre(EntreeSource, CBEntreeSource->currentText());
    prendre(EntreeDate, EFDateAchat->text());
    return s;
}

// The new count is worked out from the text in the field. When there is none to give, the text
// stays as it is and a beep answers. A changed text goes through textChanged, so the arrows tick
// the apply box just as typing does.
void WEditionMultiple::UpDownArrows1_Up()
{
    if (const auto texte = cvxFicheFilm::NombreSupportPlus(EFNbDVD->text()))
        EFNbDVD->setText(*texte);
    else
        QApplication::beep();
}

void WEditionMultiple::UpDownArrows1_Down()
{
    if (const auto texte = cvxFicheFilm::NombreSupportMoins(EFNbDVD->text()))
        EFNbDVD->setText(*texte);
    else
        QApplication::beep();
}

// Goes from input to run: collect, check, convert, switch page, start the timer. A refusal returns
// before anything has changed in the database, with the window still open for correction.
void WEditionMultiple::PBOK_Action()
{
    // Takes the focus away from another control being edited, so that what it does on losing focus
    // happens before its value is read.
    EFReference->setFocus();
    const cvxEditionMultiple::Saisie saisie = Saisie();
    // With nothing ticked there is nothing to write: the window closes without a run, and mFin is
    // not assigned.
    if (saisie.AucunCoche()) {
        accept();
        return;
    }
    const QString format = formatDates();
    if (const auto refus = Controler(saisie, format)) {
        MErreurs::AfficherErreur(refus->erreur);
        if (refus->champ == EntreeDate) {
            // The order matters: clearing a filled date emits textChanged, which ticks the apply
            // box, so the box has to be unticked afterwards. A second OK then leaves the date out
            // unless the user types a new one.
            EFDateAchat->clear();
            CBCEntreeDate->setChecked(false);
            EFDateAchat->setFocus();
        } else if (refus->champ == Annee) {
            EFAnnee->setFocus();
        } else {
            // A refusal on a field other than the date or the year puts the focus on the media
            // count.
            EFNbDVD->setFocus();
        }
        return;
    }
    // Kept in a member because the run's callback reads it on later timer ticks, long after this
    // method has returned.
    mColonnes = VersColonnes(saisie, format);
    PBEtat->setMaximum(int(mBase.selectedID.size()));
    PPBarreEtat->setCurrentIndex(1);
    bStopper = false;
    // The values were converted above, so an edit made now would not reach the films. Disabling
    // the groups keeps the form showing what is being written.
    for (QGroupBox* groupe : {GBInformationsFilm, GBSupport, GBEntree})
        groupe->setEnabled(false);
    indice = 0;
    // The callback handles one film per call. A film the database no longer finds is skipped
    // rather than failed; for another failure, the run itself decides the outcome from the
    // database's error state.
    mRun = std::make_unique<cvxFilmRun>(
        mBase.selectedID,
        [this](qint64 id, cvxFilmRun& run) {
            cvxError erreur;
            if (AppliquerFilm(mBase, id, mColonnes, erreur))
                return cvxFilmRun::Outcome::Done;
            if (mBase.errorCode() == cvxDatabase::kCodeFilmNotFound)
                return cvxFilmRun::Outcome::Skipped;
            return run.Failed(mBase);
        },
        cvxFilmRun::Telling{{}, titreFilm});
    // Receives the Stop handler and a way to ask whether Stop was already requested. It lives from
    // here until the last tick.
    mGarde = std::make_unique<cvxRunGuard>(
        this, [this] { PBArreter_Action(); }, [this] { return bStopper; });
    // No film is written in this call: the first one waits for the timer, which lets the progress
    // page appear first.
    TimerMiseAJour->start();
}

void WEditionMultiple::PBAnnuler_Action()
{
    reject();
}

// Only raises the flag. The timer handler acts on it after a film, so a save is not cut off
// halfway and films already written stay written.
void WEditionMultiple::PBArreter_Action()
{
    bStopper = true;
}

// One tick handles at most one film, then either restarts the timer or finishes: final count,
// result, failure report, close.
void WEditionMultiple::TimerMiseAJour_Action()
{
    if (mRun && !mRun->Over()) {
        // Shown before the film is handled, so it counts the films behind it. With three films the
        // steps show 0, 1 and 2, and the closing line shows 3.
        PBEtat->setValue(int(indice));
        STEtat->setText(LigneEtat(indice, PBEtat->maximum()));
        (void)mRun->Next();
        // Counts films handled whatever their outcome, so skipped and failed ones move the bar
        // too. The number modified comes from the run's DoneCount.
        ++indice;
    }
    // Tested after the step: a Stop pressed between two ticks lets this tick's film through, then
    // cancels the rest. The run is over at that point, so the same tick goes on to the end.
    if (mRun && bStopper)
        mRun->Cancel();
    if (mRun && !mRun->Over()) {
        TimerMiseAJour->start();
        return;
    }
    // The line ends on the films handled, the count the end tells.
    STEtat->setText(LigneEtat(indice, PBEtat->maximum()));
    PBEtat->hide();
    if (mRun) {
        // Both figures are copied out before the reset below destroys the run that holds them.
        mFin = Fin{mRun->Tally(), mRun->DoneCount()};
        mRun.reset();
        // The films not written are told once, with the first failure, before the window goes.
        if (!mFin->bilan.AllDone()) {
            // Works on a copy, so the title lookup set for the report is not attached to the tally
            // handed back through mFin.
            cvxRunTally bilan = mFin->bilan;
            bilan.SetTitleOf(titreFilm);
            cvxRunEnd::Afficher(bilan,
                                Commun::LibelleDynamique(lsCommuns::kFilmsMisAJour(), QString::number(mFin->modifies)),
                                lsCommuns::kFilmsNonMisAJour(), this);
        }
    }
    // The guard's callbacks point into this window, so it is dropped before the window closes, but
    // after the failure report.
    mGarde.reset();
    // A stopped run also ends with accept; the tally in mFin, not the dialog code, tells how far
    // it went.
    accept();
}

void WEditionMultiple::keyPressEvent(QKeyEvent* event)
{
    // During the run the guard takes Escape as Stop.
    if (event->key() == Qt::Key_Escape) {
        // Escape stops here on both pages. Passed on during a run, it would make QDialog reject
        // and close the window with films still waiting.
        if (PPBarreEtat->currentIndex() == 0)
            PBAnnuler_Action();
        return;
    }
    QDialog::keyPressEvent(event);
}
