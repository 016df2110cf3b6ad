/*
 * Lets the user choose which links to change, an operator, a text to find and its replacement,
 * then hands the work to cvxUpdatePath::Run. The check boxes and the search field drive
 * regleBoutonDemarrer, which opens the start button once the input suffices. ProcessWillStart then
 * copies the input, locks the settings and returns the function that does the run. That function
 * speaks to the window only through the reporter, by three hooks for progress, messages and
 * cancellation.
 */
#include "WUpdatePath.h"

#include "LBProcess.h"
#include "cvxAnchors.h"
#include "cvxProfileDatabase.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxTopTitle.h"
#include "cvxUpdatePath.h"
#include "lsCommuns.h"
#include "lsMenus.h"
#include "lsPrincipal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

namespace {

QString kcontient()
{
    return cvxTexts::lookup("lsSmartSearch.kcontient", "contains");
}
QString kCommencePar()
{
    return cvxTexts::lookup("lsSmartSearch.kCommencePar", "begins with");
}
QString kSeTerminePar()
{
    return cvxTexts::lookup("lsSmartSearch.kSeTerminePar", "ends with");
}
// The print window's text; the print folder lies beyond this one.
QString kReglages()
{
    return cvxTexts::lookup("lsImpression.kReglages", "Settings");
}

// Top left corner of GBSettings in the window. The group is placed here and placeInGroup subtracts
// the same values, so changing them moves the frame while its controls keep their place in the
// window.
constexpr int kGroupLeft = 20;
constexpr int kGroupTop = 57;

// The group's controls are laid out in window pixels.
void placeInGroup(QWidget* control, int left, int top, int width, int height)
{
    // A child's position counts from its parent's corner, hence the subtraction: EFSearch, given
    // as 330, 145, lands at 310, 88 inside the group.
    cvxAnchors::place(control, left - kGroupLeft, top - kGroupTop, width, height,
                      cvxAnchors::LockLeft | cvxAnchors::LockTop);
}

} // namespace

WUpdatePath::WUpdatePath(QWidget* parent)
    : ProcessWindow(parent)
{
    setObjectName(QStringLiteral("WUpdatePath"));
    setWindowTitle(lsMenus::kMenuMAJLiens());
    // No close box is asked for, which leaves the process buttons as the visible way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(850, 452);
    cvxAnchors::setDesignSize(this, QSize(850, 452));
    const auto top = cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight;
    const auto bottom = cvxAnchors::LockLeft | cvxAnchors::LockBottom;

    CTopTitle = new cvxTopTitle(this);
    CTopTitle->setObjectName(QStringLiteral("CTopTitle"));
    CTopTitle->setCaption(lsMenus::kMenuMAJLiens());
    cvxAnchors::place(CTopTitle, 0, 0, 850, 45, top);

    RectangleButtons = new QFrame(this);
    RectangleButtons->setObjectName(QStringLiteral("RectangleButtons"));
    cvxAnchors::place(RectangleButtons, 0, 407, 850, 45, bottom);
    RectangleButtons->hide();

    LBMessages = new LBProcess(this);
    LBMessages->setObjectName(QStringLiteral("LBMessages"));
    LBMessages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LBMessages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LBMessages->setAttribute(Qt::WA_MacShowFocusRect, false);
    cvxAnchors::place(LBMessages, 20, 259, 810, 136, bottom);

    STMessages = new QLabel(lsCommuns::kMessages(), this);
    STMessages->setObjectName(QStringLiteral("STMessages"));
    cvxAnchors::place(STMessages, 20, 235, 286, 20, bottom);

    GBSettings = new QGroupBox(kReglages(), this);
    GBSettings->setObjectName(QStringLiteral("GBSettings"));
    cvxAnchors::place(GBSettings, kGroupLeft, kGroupTop, 810, 167, top);

    CBLinkToTrailer = new QCheckBox(lsPrincipal::kBandeAnnonce(), GBSettings);
    CBLinkToTrailer->setObjectName(QStringLiteral("CBLinkToTrailer"));
    placeInGroup(CBLinkToTrailer, 426, 93, 272, 20);
    CBLinkToMovie = new QCheckBox(lsPrincipal::kLienVersLeFilm(), GBSettings);
    CBLinkToMovie->setObjectName(QStringLiteral("CBLinkToMovie"));
    placeInGroup(CBLinkToMovie, 170, 93, 244, 20);
    EFSearch = new cvxTextField(GBSettings);
    EFSearch->setObjectName(QStringLiteral("EFSearch"));
    placeInGroup(EFSearch, 330, 145, 480, 22);
    PMOperator = new QComboBox(GBSettings);
    PMOperator->setObjectName(QStringLiteral("PMOperator"));
    placeInGroup(PMOperator, 170, 146, 148, 20);
    STSearch = new QLabel(lsMenus::kMenuRecherche(), GBSettings);
    STSearch->setObjectName(QStringLiteral("STSearch"));
    placeInGroup(STSearch, 58, 146, 100, 20);
    EFReplace = new cvxTextField(GBSettings);
    EFReplace->setObjectName(QStringLiteral("EFReplace"));
    placeInGroup(EFReplace, 170, 179, 640, 22);
    STReplace = new QLabel(lsCommuns::kRemplacer(), GBSettings);
    STReplace->setObjectName(QStringLiteral("STReplace"));
    placeInGroup(STReplace, 58, 180, 100, 20);
    Separator1 = new QFrame(GBSettings);
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    placeInGroup(Separator1, 40, 123, 770, 2);

    // Tab order within the group, as the form gives it.
    setTabOrder(CBLinkToTrailer, CBLinkToMovie);
    setTabOrder(CBLinkToMovie, EFSearch);
    setTabOrder(EFSearch, PMOperator);
    setTabOrder(PMOperator, EFReplace);

    // clicked comes from the user's clicks and not from setChecked, so code that ticks a box must
    // call regleBoutonDemarrer itself. textChanged, used for the search field, also follows
    // setText.
    connect(CBLinkToTrailer, &QCheckBox::clicked, this, &WUpdatePath::CBLinkToTrailer_Action);
    connect(CBLinkToMovie, &QCheckBox::clicked, this, &WUpdatePath::CBLinkToMovie_Action);
    connect(EFSearch, &QLineEdit::textChanged, this, &WUpdatePath::EFSearch_TextChange);
    PMOperator_Open();
}

// The window lives on the stack: exec() blocks until it closes, then it is destroyed with its
// fields. Each opening therefore starts from empty settings.
void WUpdatePath::Afficher(QWidget* parent)
{
    WUpdatePath window(parent);
    window.exec();
}

// Called once, by the constructor. A second call would append the three entries again.
void WUpdatePath::PMOperator_Open()
{
    // Each entry shows a translated label and carries the operator's constant as its data, which
    // is what the run receives.
    PMOperator->addItem(kcontient(), cvxUpdatePath::kContient);
    PMOperator->addItem(kCommencePar(), cvxUpdatePath::kCommencePar);
    PMOperator->addItem(kSeTerminePar(), cvxUpdatePath::kFiniPar);
    // Preselects "begins with", the second entry; the index follows the order of the addItem calls
    // above.
    PMOperator->setCurrentIndex(1);
}

void WUpdatePath::Open()
{
    SetProcessButtonDefaultLabel(lsCommuns::kOK());
    ProcessButtonCloseLabel = lsCommuns::kFermer();
    ProcessButtonCancelLabel = lsCommuns::kAnnuler();
    // No box is ticked and the search field is empty at this point, so this agrees with what
    // regleBoutonDemarrer would decide.
    SetProcessStartButtonEnabled(false);
    ProcessCloseButtonOnFinish = true;
    ProcessCloseButtonOnCancel = true;
    SetProcessListBox(LBMessages);
    ProcessAddMessage(lsPrincipal::kAttentionModificationMultiple(), Process::Alert);
}

// Starting needs at least one kind of link and a search text. The text is not trimmed, so a single
// space is enough, and an empty replacement does not hold the button back.
void WUpdatePath::regleBoutonDemarrer()
{
    const bool lien = CBLinkToMovie->isChecked() || CBLinkToTrailer->isChecked();
    SetProcessStartButtonEnabled(lien && !EFSearch->text().isEmpty());
}

void WUpdatePath::CBLinkToTrailer_Action()
{
    regleBoutonDemarrer();
}

void WUpdatePath::CBLinkToMovie_Action()
{
    regleBoutonDemarrer();
}

// Runs at every change of the text, so emptying the field disables the button again at once.
void WUpdatePath::EFSearch_TextChange()
{
    regleBoutonDemarrer();
}

// The fields are filled from the widgets first, then copied into the parameters that the returned
// function owns.
ProcessWindow::ProcessThreadAction WUpdatePath::ProcessWillStart()
{
    searchString = EFSearch->text();
    replaceString = EFReplace->text();
    // The data and not the displayed text, since the label changes with the language.
    searchOperator = PMOperator->currentData().toString();
    searchMedia = CBLinkToMovie->isChecked();
    searchTrailer = CBLinkToTrailer->isChecked();
    // The run works on copies, so later edits would have no effect on it; nothing here enables the
    // group again, in keeping with one run per opening.
    GBSettings->setEnabled(false);

    // The worker gets copies only, the profile's settings read here on the main thread.
    const cvxUpdatePath::Parametres p{searchString, searchOperator, replaceString, searchMedia, searchTrailer};
    // The profil capture is evaluated as the function is created, not when the worker calls it.
    // Neither this nor a widget is captured; adding one would bring the window's state into the
    // worker.
    return [p, profil = cvxProfileDatabase::FromPreferences()](const cvxProcessReporter& reporter) {
        cvxUpdatePath::Hooks hooks;
        // Each hook holds its own copy of the reporter, so none depends on the lifetime of the
        // reference passed in.
        hooks.progression = [reporter](qint64 value, qint64 max, const QString& text) {
            reporter.ProcessSetProgression(value, max, text);
        };
        hooks.message = [reporter](const QString& text, qint64 icon) {
            reporter.ProcessAddMessage(text, icon);
        };
        // Cancelling is cooperative: the hook merely answers when Run asks, and interrupts nothing
        // by itself.
        hooks.cancelled = [reporter] {
            return reporter.ProcessCancelled();
        };
        (void)cvxUpdatePath::Run(profil, p, hooks);
    };
}

// Closes with the same result as ProcessClosePushed. Afficher ignores what exec() returns, so its
// caller cannot tell a cancelled run from a finished one.
void WUpdatePath::ProcessCancelPushed()
{
    accept();
}

void WUpdatePath::ProcessClosePushed()
{
    accept();
}
