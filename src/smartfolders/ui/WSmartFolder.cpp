/*
 * Runs the search editor as a window-modal dialog: five criterion rows are built at once and
 * hidden or shown as the search needs. The form is built at one-row height, then Recherche copies
 * the caller's search into MaRecherche, fills the rows and blocks in exec until the dialog closes.
 * OK rebuilds MaRecherche from the shown rows and may write it to a file; codeRetour carries the
 * outcome back to Recherche, which copies an accepted search out and drops the instance. A caller
 * that wants another folder must set dossierRecherches between instance and Recherche.
 */
#include "WSmartFolder.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "ContainerSmartFolder.h"
#include "MPref2.h"
#include "cvxAnchors.h"
#include "cvxSavedSearchFile.h"
#include "cvxSmartFolderRules.h"
#include "cvxSystemLog.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "cvxVersion.h"
#include "lsCommuns.h"
#include "lsMenus.h"
#include "lsPrincipal.h"
#include "lsSmartSearch.h"
#include "lscvxDB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

using namespace cvxAnchors;

namespace {

constexpr int kRowTops[5] = {131, 177, 223, 269, 315};

QFrame* separator(QWidget* parent, const char* name, int top, Locks locks)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return cvxAnchors::place(line, name, {}, {0, top, 700, 4}, locks);
}

} // namespace

WSmartFolder* WSmartFolder::instance()
{
    // The QPointer turns null when the dialog is destroyed, so a deleted editor is replaced rather
    // than returned.
    if (!sInstance)
        sInstance = new WSmartFolder;
    return sInstance;
}

WSmartFolder::WSmartFolder()
    : QDialog(nullptr, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WSmartFolder"));
    setWindowTitle(lsCommuns::kRechercheAvancee());
    setWindowModality(Qt::WindowModal);
    setFixedSize(720, 419);
    setDesignSize(this, QSize(720, 419));
    dossierRecherches = MPref2::PreferencesGetSearchFolder();
    // The controls must exist before the two open handlers touch them, and the form must have its
    // full height before Event_Open shrinks it.
    CreateControls();
    CBInclureFilmsSortis_Open();
    Event_Open();
}

void WSmartFolder::CreateControls()
{
    const Locks leftTop = LockLeft | LockTop;
    for (int k = 0; k < 5; ++k) {
        // The row fills its menus, titleIndex with them, as it is built.
        auto* row = new ContainerSmartFolder(this);
        const QByteArray name = "CCSelection" + QByteArray::number(k + 1);
        cvxAnchors::place(row, name.constData(), {}, {0, kRowTops[k], 640, 48}, leftTop);
        CCSelection[size_t(k)] = row;
    }
    CCSelection1 = CCSelection[0];
    CCSelection2 = CCSelection[1];
    CCSelection3 = CCSelection[2];
    CCSelection4 = CCSelection[3];
    CCSelection5 = CCSelection[4];

    PBOK = cvxAnchors::place(new QPushButton(lsCommuns::kOK(), this), "PBOK", {}, {620, 379, 80, 20},
                             LockRight | LockBottom);
    PBOK->setDefault(true);
    PBAnnuler = cvxAnchors::place(new QPushButton(lsCommuns::kAnnuler(), this), "PBAnnuler", {}, {528, 379, 80, 20},
                                  LockRight | LockBottom);
    // Push buttons in a dialog are auto-default and would take over Return when focused; switching
    // that off keeps Return on OK.
    PBAnnuler->setAutoDefault(false);
    CBInclureFilmsSortis = cvxAnchors::place(new QCheckBox(lsCommuns::kInclureFilmsSortis(), this),
                                             "CBInclureFilmsSortis", {}, {20, 379, 317, 20}, LockLeft | LockBottom);
    CBInclureFilmsSortis->setChecked(true);
    cvxTopTitle1 =
        cvxAnchors::place(new cvxTopTitle(this), "cvxTopTitle1", {}, {0, 0, 720, 45}, LockLeft | LockTop | LockRight);
    cvxTopTitle1->setCaption(lsCommuns::kRechercheAvancee());
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);
    CBMemoriser = cvxAnchors::place(new QCheckBox(lsCommuns::kEnregistrer(), this), "CBMemoriser", {},
                                    {445, 49, 195, 20}, leftTop);
    CBMemoriser->setChecked(true);
    EFNomRecherche = cvxAnchors::place(new cvxTextField(this), "EFNomRecherche", {}, {254, 49, 185, 22}, leftTop);
    EFNomRecherche->setText(lsMenus::kMenuRecherche());
    StaticText1 = cvxAnchors::place(new QLabel(lsSmartSearch::kNomDeLaRecherche(), this), "StaticText1", {},
                                    {20, 50, 222, 20}, leftTop);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Sep51 = separator(this, "Sep51", 127, leftTop);
    Sep511 = separator(this, "Sep511", 363, LockLeft | LockBottom);
    RBAND = cvxAnchors::place(new QRadioButton(lscvxDB::kTousLesCriteresSuivants(), this), "RBAND", {},
                              {172, 95, 220, 20}, leftTop);
    RBAND->setChecked(true);
    StaticText2 =
        cvxAnchors::place(new QLabel(lsMenus::kMenuRecherche(), this), "StaticText2", {}, {20, 95, 140, 20}, leftTop);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RBOR = cvxAnchors::place(new QRadioButton(lscvxDB::kUnDesCriteresSuivants(), this), "RBOR", {}, {422, 95, 220, 20},
                             leftTop);
    Sep5111 = separator(this, "Sep5111", 79, leftTop);
    for (int k = 0; k < 5; ++k) {
        const int top = kRowTops[k] + 14;
        const QByteArray n = QByteArray::number(k + 1);
        PBRemove[size_t(k)] =
            cvxAnchors::place(new QPushButton(QStringLiteral("-"), this), QByteArray("PBRemove" + n).constData(), {},
                              {670, top, 30, 20}, LockTop | LockRight);
        PBAdd[size_t(k)] =
            cvxAnchors::place(new QPushButton(QStringLiteral("+"), this), QByteArray("PBAdd" + n).constData(), {},
                              {640, top, 30, 20}, LockTop | LockRight);
        PBRemove[size_t(k)]->setAutoDefault(false);
        PBAdd[size_t(k)]->setAutoDefault(false);
    }
    // The first row is never removed and no sixth row can be asked for.
    PBRemove[0]->hide();
    PBAdd[4]->hide();

    // Keyboard order: name, save box, AND/OR, the rows with their buttons, the bottom line.
    QList<QWidget*> order{EFNomRecherche, CBMemoriser, RBAND, RBOR};
    for (int k = 0; k < 5; ++k)
        order << CCSelection[size_t(k)]->PMChamp << CCSelection[size_t(k)]->PPOperateur
              << CCSelection[size_t(k)]->PPValeurs << PBAdd[size_t(k)] << PBRemove[size_t(k)];
    order << CBInclureFilmsSortis << PBAnnuler << PBOK;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(PBOK, &QPushButton::clicked, this, &WSmartFolder::PBOK_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WSmartFolder::PBAnnuler_Action);
    connect(EFNomRecherche, &QLineEdit::textChanged, this, &WSmartFolder::EFNomRecherche_TextChange);
    // Here k is a row number while the arrays count from 0: the + of row k is PBAdd[k - 1]. The
    // lambda captures k by value, as the loop variable is gone by the time of a click.
    for (int k = 1; k <= 4; ++k)
        connect(PBAdd[size_t(k - 1)], &QPushButton::clicked, this, [this, k] { PBAdd_Action(k); });
    for (int k = 2; k <= 5; ++k)
        connect(PBRemove[size_t(k - 1)], &QPushButton::clicked, this, [this, k] { PBRemove_Action(k); });
}

// The fixed size keeps the user from resizing the dialog. The delta adds to the current height, so
// a row that grew the form when shown must shrink it by as much when hidden.
void WSmartFolder::ChangerHauteur(int delta)
{
    setFixedSize(width(), height() + delta);
}

QString WSmartFolder::FormatDates() const
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/format_dates")));
}

// Opening ---------------------------------------------------------------------------------------

void WSmartFolder::Event_Open()
{
    PBAdd[0]->setEnabled(true);
    for (int k = 1; k < 5; ++k) {
        CCSelection[size_t(k)]->hide();
        PBAdd[size_t(k)]->hide();
        PBRemove[size_t(k)]->hide();
    }
    // Four hidden rows of 48 come off the full 419, leaving 227 for a single row.
    ChangerHauteur(-4 * CCSelection1->height());
    EFNomRecherche->setFocus();
}

void WSmartFolder::CBInclureFilmsSortis_Open()
{
    CBInclureFilmsSortis->setChecked(
        MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/afficher_sorties"))));
}

qint64 WSmartFolder::Recherche(QWidget* parent, cvxDBSearch& search, const QStringList& sidePanelNames, int ownRow)
{
    // setParent without flags would turn the dialog into a plain child widget, so the window flags
    // are passed along.
    if (parent && parentWidget() != parent)
        setParent(parent, windowFlags());
    MaRecherche = search;
    mNomsPanneau = sidePanelNames;
    mLigneEditee = ownRow;
    ancienNomRecherche.clear();
    // An unnamed search keeps the form's default name on screen and an empty ancienNomRecherche,
    // which tells the save that there is no earlier name.
    if (!search.name.isEmpty()) {
        EFNomRecherche->setText(search.name);
        ancienNomRecherche = search.name;
    }
    const qint64 n = search.numberOfItem;
    // The form already shows one row, so n criteria need n - 1 more: n = 3 grows it by 96, from
    // 227 to 323. Any other count leaves just the first row showing.
    if (n >= 2 && n <= 5) {
        const int step = CCSelection1->height();
        ChangerHauteur(int(n - 1) * step);
        for (int k = 1; k < n; ++k) {
            CCSelection[size_t(k)]->show();
            PBRemove[size_t(k)]->show();
            if (k < 4)
                PBAdd[size_t(k)]->show();
        }
        // Only the last shown row keeps live buttons, so rows are added and removed at the bottom
        // alone. With n = 3, the buttons of rows 1 and 2 are disabled.
        for (int k = 0; k < n - 1; ++k) {
            PBAdd[size_t(k)]->setEnabled(false);
            PBRemove[size_t(k)]->setEnabled(false);
        }
    }
    for (int k = 0; k < 5; ++k)
        InitialiseContainer(CCSelection[size_t(k)], k);
    CBInclureFilmsSortis->setChecked(search.includeOut);
    // Filling a row puts the focus in its value field: the name takes it back, wholly selected, so
    // that typing replaces it.
    EFNomRecherche->setFocus();
    EFNomRecherche->selectAll();
    if (search.logicalOperator.compare(cvxSearchKeys::kOr, Qt::CaseInsensitive) == 0)
        RBOR->setChecked(true);

    exec();
    // The caller's search changes only when the user accepted: a refused save then Cancel
    // leaves it as it was handed in.
    const qint64 code = codeRetour;
    if (code == 1 || code == 2)
        search = MaRecherche;
    // The opening ends with the window: the next one starts from the form again.
    deleteLater();
    // The deletion waits for an event loop, so the pointer is cleared by hand: instance called
    // before then must build a new editor.
    sInstance = nullptr;
    return code;
}

// Rows ------------------------------------------------------------------------------------------

void WSmartFolder::PBAdd_Action(int k)
{
    if (k < 1 || k > 4)
        return;
    // Index k is row k + 1, the row to open: with k = 2, row 3 appears, the buttons of row 2 go
    // dead and those of row 3 go live.
    ContainerSmartFolder* next = CCSelection[size_t(k)];
    ChangerHauteur(CCSelection1->height());
    next->show();
    next->PMChamp->setCurrentIndex(int(next->titleIndex));
    PBAdd[size_t(k - 1)]->setEnabled(false);
    PBRemove[size_t(k - 1)]->setEnabled(false);
    PBAdd[size_t(k)]->setEnabled(k + 1 < 5);
    PBRemove[size_t(k)]->setEnabled(true);
    if (k + 1 < 5)
        PBAdd[size_t(k)]->show();
    PBRemove[size_t(k)]->show();
    next->EFFullText->setFocus();
}

void WSmartFolder::PBRemove_Action(int k)
{
    if (k < 2 || k > 5)
        return;
    ContainerSmartFolder* row = CCSelection[size_t(k - 1)];
    ContainerSmartFolder* above = CCSelection[size_t(k - 2)];
    PBAdd[size_t(k - 1)]->hide();
    PBRemove[size_t(k - 1)]->hide();
    PBAdd[size_t(k - 2)]->setEnabled(true);
    // Row 1 must not get a live minus button: for k = 2 the test is 1 > 1, so it stays disabled.
    PBRemove[size_t(k - 2)]->setEnabled(k - 1 > 1);
    PBAdd[size_t(k - 1)]->setEnabled(false);
    PBRemove[size_t(k - 1)]->setEnabled(false);
    row->hide();
    ChangerHauteur(-above->height());
    switch (above->PPValeurs->currentIndex()) {
    case cvxSmartFolderRules::kValeurTexte:
        above->EFFullText->setFocus();
        break;
    case cvxSmartFolderRules::kValeurIntervalle:
        above->EFDebut->setFocus();
        break;
    case cvxSmartFolderRules::kValeurUnique:
        above->EFValeur->setFocus();
        break;
    default:
        break;
    }
    // The row is only hidden, so its texts would otherwise come back when it is shown again. Its
    // field is reset by PBAdd_Action.
    row->EFFullText->clear();
    row->EFDebut->clear();
    row->EFFin->clear();
    row->EFValeur->clear();
}

void WSmartFolder::AjouterCritere(ContainerSmartFolder* row, cvxDBSearch& search)
{
    const auto c = cvxSmartFolderRules::FromRow(row->Ligne(), FormatDates());
    if (!search.AddCriteria(c.type, c.column, c.op, c.value1, c.value2))
        Commun::AlertBox(cvxDBSearch::MaxCriteriaMessage(), this);
}

void WSmartFolder::InitialiseContainer(ContainerSmartFolder* row, qint64 index)
{
    const auto fill = cvxSmartFolderRules::ToRow(MaRecherche, index, FormatDates());
    // The field comes first: its change resets the operator menus and both pages, which would undo
    // an operator chosen earlier.
    ContainerSmartFolder::ChoisirCle(row->PMChamp, fill.column);
    row->PPOperateur->setCurrentIndex(fill.operatorPage);
    QComboBox* menu = fill.operatorPage == cvxSmartFolderRules::kPageTexte       ? row->PMFullText
                      : fill.operatorPage == cvxSmartFolderRules::kPageNumerique ? row->PMNumeric
                                                                                 : row->PMBoolean;
    // For a text or numeric key other than the current one, this runs the menu's change handler,
    // which may pick another value page; a default operator keeps the page the field brought.
    ContainerSmartFolder::ChoisirCle(menu, fill.op);
    if (fill.setFullText)
        row->EFFullText->setText(fill.fullText);
    // One stored value goes into both fields, since either the single-value page or the range page
    // may show it.
    if (fill.setValeurDebut) {
        row->EFValeur->setText(fill.valeur);
        row->EFDebut->setText(fill.valeur);
    }
    if (fill.setFin)
        row->EFFin->setText(fill.fin);
}

// Name, OK and Cancel ---------------------------------------------------------------------------

void WSmartFolder::EFNomRecherche_TextChange()
{
    // The name is required even when the search is not to be saved. Spaces alone count as text
    // here.
    PBOK->setEnabled(!EFNomRecherche->text().isEmpty());
}

void WSmartFolder::PBOK_Action()
{
    // Starting afresh makes OK repeatable: after a refused save, the next click rebuilds the
    // criteria rather than adding them twice.
    MaRecherche.Clear();
    AjouterCritere(CCSelection1, MaRecherche);
    // isVisibleTo asks whether the row itself is hidden within the dialog, without depending on
    // the dialog being on screen. PBRemove_Action only hides rows, so this test is what leaves
    // removed ones out.
    for (int k = 1; k < 5; ++k)
        if (CCSelection[size_t(k)]->isVisibleTo(this))
            AjouterCritere(CCSelection[size_t(k)], MaRecherche);
    MaRecherche.SetIncludeOut(CBInclureFilmsSortis->isChecked());
    MaRecherche.SetName(EFNomRecherche->text());
    if (RBOR->isChecked())
        MaRecherche.SetLogicalOperator(cvxSearchKeys::kOr);
    if (CBMemoriser->isChecked()) {
        if (!EnregistrerRecherche())
            return;
        codeRetour = 2;
    } else {
        codeRetour = 1;
    }
    // Closing ends the exec in Recherche, which then reads codeRetour, so the code must be set
    // first.
    done(int(codeRetour));
}

void WSmartFolder::PBAnnuler_Action()
{
    codeRetour = 0;
    done(0);
}

// QDialog also calls this when its window is closed. It goes through done, not the base reject, so
// codeRetour is set on this path too.
void WSmartFolder::reject()
{
    PBAnnuler_Action();
}

// Saving ----------------------------------------------------------------------------------------

bool WSmartFolder::EnregistrerRecherche()
{
    using cvxSavedSearchFile::NameCheck;
    const QString nom = EFNomRecherche->text();
    QStringList enUsage = mNomsPanneau;
    // An edited search may keep its own name: with names A, B, C and own row 1, only A and C are
    // checked against. The range test protects removeAt, and the default -1 of a new search skips
    // it.
    if (!ancienNomRecherche.isEmpty() && mLigneEditee >= 0 && mLigneEditee < enUsage.size())
        enUsage.removeAt(mLigneEditee);
    switch (cvxSavedSearchFile::CheckName(nom, enUsage)) {
    case NameCheck::Empty:
        Commun::AlertBox(lsSmartSearch::kLeNomDuModeleNePeutEtreVide(), this);
        return false;
    case NameCheck::Forbidden:
        Commun::AlertBox(Commun::LibelleDynamique(lsCommuns::kNomModeleInterdit(), nom), this);
        return false;
    case NameCheck::InUse:
        Commun::AlertBox(lsCommuns::kCeNomExisteDeja(), this);
        return false;
    case NameCheck::Ok:
        break;
    }

    const QString fichier = cvxSavedSearchFile::FilePath(dossierRecherches, nom);
    // An edited search that keeps its name can find its own file here, so the question comes up
    // then too.
    if (QFileInfo::exists(fichier)) {
        QMessageBox question(QMessageBox::Warning, windowTitle(),
                             Commun::LibelleDynamique(lsPrincipal::kFichierExisteDeja(), nom + QLatin1String(".XML")),
                             QMessageBox::NoButton, this);
        question.setObjectName(QStringLiteral("RemplacerRecherche"));
        // The name is typed by the user; plain text shows it literally instead of letting Qt
        // detect markup in it.
        question.setTextFormat(Qt::PlainText);
        QPushButton* remplacer = question.addButton(lsCommuns::kRemplacer(), QMessageBox::AcceptRole);
        QPushButton* annuler = question.addButton(lsCommuns::kAnnuler(), QMessageBox::RejectRole);
        question.setDefaultButton(remplacer);
        question.setEscapeButton(annuler);
        question.setWindowModality(Qt::WindowModal);
        question.exec();
        // Anything but the replace button counts as a refusal, Escape included.
        if (question.clickedButton() != remplacer)
            return false;
    }

    if (const cvxError erreur = cvxSavedSearchFile::Write(fichier, MaRecherche, cvxVersion::ProgramVersionText())) {
        cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de ") + nom + QStringLiteral(".XML(") +
                            QString::number(erreur.code) + QLatin1Char(')'));
        // The previous file is intact: the user is told and the editor stays open.
        Commun::AlertBox(lsCommuns::kErreurEcritureFichier() + QLatin1String("\n") + fichier + QLatin1String("\n") +
                             erreur.text(),
                         this);
        return false;
    }
    // Runs only after the new file is written, so a failed write cannot cost the file of the
    // former name. Both names are equal when the search was not renamed, and the former one is
    // empty when the search came in unnamed.
    cvxSavedSearchFile::RemovePrevious(dossierRecherches, ancienNomRecherche, nom);
    return true;
}
