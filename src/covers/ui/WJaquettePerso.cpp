/*
 * Lets the user set the panel sizes of a custom cover, working in millimetres on sliders while
 * WJaquette holds pixels. The constructor builds the controls and then loads them from the Perso
 * fields of the parent window, in that order, because the load relies on the signals connected
 * during building. Sliders write their own labels, and the check boxes grey or hide the rows they
 * govern. Nothing reaches WJaquette until PBOK_Action converts the values back, adjusts the
 * parent's controls and has the cover redrawn.
 */
#include "WJaquettePerso.h"

#include "CommunConversions.h"
#include "MPref2.h"
#include "WJaquette.h"
#include "cvxAnchors.h"
#include "cvxCoverFormats.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsImpression.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// Form positions are the dialog's; a control inside a group is placed from the group's origin.
QSlider* slider(QWidget* parent, const char* name, int left, int top, int width, int minimum, int maximum, int value)
{
    // The group must already be in its place, since its position is read here. A slider given at
    // 75,124 in a group at 20,54 sits at 55,70 inside it. With the dialog itself as parent the
    // origin is 0,0.
    const QPoint origin = qobject_cast<QGroupBox*>(parent) ? parent->pos() : QPoint();
    auto* s = cvxAnchors::place(new QSlider(Qt::Horizontal, parent), name, origin, {left, top, width, 22});
    // The range comes before the value: a new QSlider stops at 99, so 127 set first would be cut
    // down.
    s->setRange(minimum, maximum);
    s->setSingleStep(1);
    // One step is a millimetre, so a page step moves 2 cm.
    s->setPageStep(20);
    s->setTracking(true);
    s->setTickPosition(QSlider::NoTicks);
    s->setValue(value);
    return s;
}

} // namespace

// The dialog belongs to the cover window and also keeps a typed pointer to it, used to read and
// write its fields directly.
WJaquettePerso::WJaquettePerso(WJaquette* jaquette)
    : QDialog(jaquette)
    , mJaquette(jaquette)
{
    // The dialog deletes itself once closed, so it must be created with new and not used by its
    // creator afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(lsImpression::kTitrePersonnalisation());
    // The title bar has no close button; the user leaves by OK, Annuler or the Escape key.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(754, 243);
    // Controls and connections first, then the values: Event_Open sets the widgets made here and
    // counts on their signals to bring the rows into the right state.
    CreateControls();
    Event_Open();
}

// Builds the form with fixed positions. Starting values are set before the connections at the end,
// so no handler runs while some widgets do not exist yet.
void WJaquettePerso::CreateControls()
{
    // A starting text that fits the sliders placed at 127; Event_Open rewrites the labels from the
    // real values.
    const QString cm = QStringLiteral("12,7 cm");
    PBOK = cvxAnchors::place(new QPushButton(lsCommuns::kOK(), this), "PBOK", {}, {654, 203, 80, 20});
    PBOK->setDefault(true);
    connect(PBOK, &QPushButton::clicked, this, &WJaquettePerso::PBOK_Action);
    PBAnnuler = cvxAnchors::place(new QPushButton(lsCommuns::kAnnuler(), this), "PBAnnuler", {}, {562, 203, 80, 20});
    PBAnnuler->setAutoDefault(false);
    connect(PBAnnuler, &QPushButton::clicked, this, &WJaquettePerso::PBAnnuler_Action);

    // Each group is placed before its children, because their positions are worked out from its
    // own.
    GroupBox1 = cvxAnchors::place(new QGroupBox(lsCommuns::kVerso(), this), "GroupBox1", {}, {20, 54, 230, 134});
    SVersoLargeur = slider(GroupBox1, "SVersoLargeur", 75, 124, 110, 100, 140, 127);
    SVersoHauteur = slider(GroupBox1, "SVersoHauteur", 75, 153, 110, 100, 200, 127);
    STVersoLibelleLargeur = cvxAnchors::place(new QLabel(lsImpression::kLargeur(), GroupBox1), "STVersoLibelleLargeur",
                                              GroupBox1->pos(), {29, 122, 50, 20});
    STVersoLibelleHauteur = cvxAnchors::place(new QLabel(lsImpression::kHauteur(), GroupBox1), "STVersoLibelleHauteur",
                                              GroupBox1->pos(), {29, 151, 50, 20});
    STVersoLargeur =
        cvxAnchors::place(new QLabel(cm, GroupBox1), "STVersoLargeur", GroupBox1->pos(), {190, 121, 57, 20});
    STVersoHauteur =
        cvxAnchors::place(new QLabel(cm, GroupBox1), "STVersoHauteur", GroupBox1->pos(), {190, 150, 57, 20});
    CBVersoAfficher = cvxAnchors::place(new QCheckBox(lsCommuns::kAfficher(), GroupBox1), "CBVersoAfficher",
                                        GroupBox1->pos(), {29, 85, 100, 20});
    CBVersoAfficher->setChecked(true);
    // The user cannot hide the verso: the box is disabled and has no handler. Event_Open still
    // sets it from the window, and PBOK_Action writes it back.
    CBVersoAfficher->setEnabled(false);

    GroupBox2 = cvxAnchors::place(new QGroupBox(lsCommuns::kTranche(), this), "GroupBox2", {}, {262, 54, 230, 134});
    CBTrancheAfficher = cvxAnchors::place(new QCheckBox(lsCommuns::kAfficher(), GroupBox2), "CBTrancheAfficher",
                                          GroupBox2->pos(), {272, 85, 100, 20});
    CBTrancheAfficher->setChecked(true);
    STTrancheLibelleLargeur = cvxAnchors::place(new QLabel(lsImpression::kLargeur(), GroupBox2),
                                                "STTrancheLibelleLargeur", GroupBox2->pos(), {272, 122, 50, 20});
    // The spine runs from 0.5 to 3 cm, against 10 to 14 cm for the width of the other two panels.
    STrancheLargeur = slider(GroupBox2, "STrancheLargeur", 318, 124, 110, 5, 30, 6);
    STTrancheLibelleHauteur = cvxAnchors::place(new QLabel(lsImpression::kHauteur(), GroupBox2),
                                                "STTrancheLibelleHauteur", GroupBox2->pos(), {272, 151, 50, 20});
    STrancheHauteur = slider(GroupBox2, "STrancheHauteur", 318, 153, 110, 100, 200, 127);
    STTrancheHauteur =
        cvxAnchors::place(new QLabel(cm, GroupBox2), "STTrancheHauteur", GroupBox2->pos(), {433, 150, 57, 20});
    STTrancheLargeur =
        cvxAnchors::place(new QLabel(cm, GroupBox2), "STTrancheLargeur", GroupBox2->pos(), {433, 121, 57, 20});

    GroupBox3 = cvxAnchors::place(new QGroupBox(lsCommuns::kRecto(), this), "GroupBox3", {}, {504, 54, 230, 134});
    CBRectoAfficher = cvxAnchors::place(new QCheckBox(lsCommuns::kAfficher(), GroupBox3), "CBRectoAfficher",
                                        GroupBox3->pos(), {512, 85, 100, 20});
    CBRectoAfficher->setChecked(true);
    SRectoHauteur = slider(GroupBox3, "SRectoHauteur", 558, 153, 110, 100, 200, 127);
    STRectoLibelleHauteur = cvxAnchors::place(new QLabel(lsImpression::kHauteur(), GroupBox3), "STRectoLibelleHauteur",
                                              GroupBox3->pos(), {512, 151, 50, 20});
    SRectoLargeur = slider(GroupBox3, "SRectoLargeur", 558, 124, 110, 100, 140, 127);
    STRectoLibelleLargeur = cvxAnchors::place(new QLabel(lsImpression::kLargeur(), GroupBox3), "STRectoLibelleLargeur",
                                              GroupBox3->pos(), {512, 122, 50, 20});
    STRectoLargeur =
        cvxAnchors::place(new QLabel(cm, GroupBox3), "STRectoLargeur", GroupBox3->pos(), {673, 121, 57, 20});
    STRectoHauteur =
        cvxAnchors::place(new QLabel(cm, GroupBox3), "STRectoHauteur", GroupBox3->pos(), {673, 150, 57, 20});

    CBHauteurUnique = cvxAnchors::place(new QCheckBox(lsImpression::kHauteurUnique(), this), "CBHauteurUnique", {},
                                        {20, 203, 113, 20});
    // Ticked before its handler is connected, so the matching visibility has to be set by hand
    // below.
    CBHauteurUnique->setChecked(true);
    SHauteur = slider(this, "SHauteur", 132, 205, 120, 100, 200, 127);
    STHauteur = cvxAnchors::place(new QLabel(cm, this), "STHauteur", {}, {260, 202, 57, 20});
    cvxTopTitle1 = cvxAnchors::place(new cvxTopTitle(this), "cvxTopTitle1", {}, {0, 0, 754, 45});
    cvxTopTitle1->setCaption(lsImpression::kTitrePersonnalisation());
    cvxTopTitle1->setTextColor(QColor(255, 255, 255));

    // Hides the separate height rows, which is the state for a single height. If the window also
    // holds a single height, loading it changes nothing and emits no signal, so this start state
    // must already be right.
    for (QWidget* w : {static_cast<QWidget*>(SVersoHauteur), static_cast<QWidget*>(STVersoLibelleHauteur),
                       static_cast<QWidget*>(STVersoHauteur), static_cast<QWidget*>(STTrancheLibelleHauteur),
                       static_cast<QWidget*>(STrancheHauteur), static_cast<QWidget*>(STTrancheHauteur),
                       static_cast<QWidget*>(SRectoHauteur), static_cast<QWidget*>(STRectoLibelleHauteur),
                       static_cast<QWidget*>(STRectoHauteur)})
        w->setVisible(false);

    // Each slider writes its own value label.
    const std::pair<QSlider*, QLabel*> rows[] = {
        {SVersoLargeur, STVersoLargeur},
        {SVersoHauteur, STVersoHauteur},
        {STrancheLargeur, STTrancheLargeur},
        {STrancheHauteur, STTrancheHauteur},
        {SRectoHauteur, STRectoHauteur},
        {SRectoLargeur, STRectoLargeur},
        {SHauteur, STHauteur},
    };
    // The pointers are copied into each lambda, since the table is gone when this method returns.
    // The widgets themselves live as long as the dialog.
    for (const auto& [s, l] : rows)
        connect(s, &QSlider::valueChanged, this, [this, s = s, l = l] { Libelle(s, l); });
    // toggled fires only on a real change of state, whether it comes from the user or from
    // Event_Open.
    connect(CBTrancheAfficher, &QCheckBox::toggled, this, &WJaquettePerso::CBTrancheAfficher_Action);
    connect(CBRectoAfficher, &QCheckBox::toggled, this, &WJaquettePerso::CBRectoAfficher_Action);
    connect(CBHauteurUnique, &QCheckBox::toggled, this, &WJaquettePerso::CBHauteurUnique_Action);
}

// Shows a slider's millimetres as centimetres with one decimal, using the decimal separator from
// the preferences. That setting is read at each call.
void WJaquettePerso::Libelle(QSlider* s, QLabel* label)
{
    const QString sep =
        MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/separateur_decimal")));
    // Dividing by 10.0 keeps the decimal: 127 gives "12.7", always with a point, which is why the
    // separator is converted afterwards.
    const QString nombre = QString::number(s->value() / 10.0, 'f', 1);
    label->setText(Commun::ConversionDecimale(nombre, QStringLiteral("SQL2LOC"), sep) + QLatin1String(" cm"));
}

// Fills the form from the window, which is only read here. Boxes whose state differs from the
// form's fire their handlers, and these grey or show the rows.
void WJaquettePerso::Event_Open()
{
    using cvxCoverFormats::PixelsVersMillimetres;
    const WJaquette* j = mJaquette;
    // The slider holds the value within its range: 150 mm for a width that ends at 140 shows as
    // 140.
    auto load = [](QSlider* s, qint64 px) {
        s->setValue(PixelsVersMillimetres(px));
    };
    CBHauteurUnique->setChecked(j->PersoHauteurUnique);
    load(SHauteur, j->PersoHauteur);
    CBVersoAfficher->setChecked(j->PersoVersoAfficher);
    load(SVersoLargeur, j->PersoVersoLargeur);
    load(SVersoHauteur, j->PersoVersoHauteur);
    CBTrancheAfficher->setChecked(j->PersoTrancheAfficher);
    load(STrancheLargeur, j->PersoTrancheLargeur);
    load(STrancheHauteur, j->PersoTrancheHauteur);
    CBRectoAfficher->setChecked(j->PersoRectoAfficher);
    load(SRectoLargeur, j->PersoRectoLargeur);
    load(SRectoHauteur, j->PersoRectoHauteur);
    // Every label shows its slider, also one the opening left at its form value.
    Libelle(SVersoLargeur, STVersoLargeur);
    Libelle(SVersoHauteur, STVersoHauteur);
    // A spine of 6 mm equals the form's value, so valueChanged stays silent, and without this call
    // the label would go on reading 12,7 cm.
    Libelle(STrancheLargeur, STTrancheLargeur);
    Libelle(STrancheHauteur, STTrancheHauteur);
    Libelle(SRectoHauteur, STRectoHauteur);
    Libelle(SRectoLargeur, STRectoLargeur);
    Libelle(SHauteur, STHauteur);
}

// Greys the spine's sliders and labels but not the box itself, so it can be ticked again. The
// sliders keep their values while greyed.
void WJaquettePerso::CBTrancheAfficher_Action()
{
    const bool v = CBTrancheAfficher->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(STTrancheHauteur), static_cast<QWidget*>(STTrancheLargeur),
                       static_cast<QWidget*>(STTrancheLibelleHauteur), static_cast<QWidget*>(STTrancheLibelleLargeur),
                       static_cast<QWidget*>(STrancheHauteur), static_cast<QWidget*>(STrancheLargeur)})
        w->setEnabled(v);
}

// The same rule as for the spine, applied to the front panel.
void WJaquettePerso::CBRectoAfficher_Action()
{
    const bool v = CBRectoAfficher->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(STRectoHauteur), static_cast<QWidget*>(STRectoLargeur),
                       static_cast<QWidget*>(STRectoLibelleHauteur), static_cast<QWidget*>(STRectoLibelleLargeur),
                       static_cast<QWidget*>(SRectoHauteur), static_cast<QWidget*>(SRectoLargeur)})
        w->setEnabled(v);
}

// Swaps the three separate height rows with the single one. Only visibility changes here, so the
// rows of an unticked panel reappear still greyed.
void WJaquettePerso::CBHauteurUnique_Action()
{
    const bool v = CBHauteurUnique->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(STVersoHauteur), static_cast<QWidget*>(SVersoHauteur),
                       static_cast<QWidget*>(STVersoLibelleHauteur), static_cast<QWidget*>(STTrancheHauteur),
                       static_cast<QWidget*>(STrancheHauteur), static_cast<QWidget*>(STTrancheLibelleHauteur),
                       static_cast<QWidget*>(STRectoHauteur), static_cast<QWidget*>(SRectoHauteur),
                       static_cast<QWidget*>(STRectoLibelleHauteur)})
        w->setVisible(!v);
    // Opposite to the rows above, so either the single height shows or the separate ones do.
    SHauteur->setVisible(v);
    STHauteur->setVisible(v);
}

// Copies the form into the window, then brings the window's own controls into line before one
// redraw. The fields come first because the calls further down work from the new sizes.
void WJaquettePerso::PBOK_Action()
{
    // A slider whose millimetres did not change keeps the pixels it was given: no drift.
    using cvxCoverFormats::PixelsApresDialogue;
    WJaquette* j = mJaquette;
    j->PersoHauteurUnique = CBHauteurUnique->isChecked();
    // Stored even when the heights are separate, so the single slider finds its value again at the
    // next opening.
    j->PersoHauteur = PixelsApresDialogue(j->PersoHauteur, SHauteur->value());
    j->PersoRectoAfficher = CBRectoAfficher->isChecked();
    j->PersoTrancheAfficher = CBTrancheAfficher->isChecked();
    j->PersoVersoAfficher = CBVersoAfficher->isChecked();
    // With a single height the hidden sliders are ignored: 150 on SHauteur gives all three panels
    // 150 mm. Each panel is still converted against its own former pixels.
    if (CBHauteurUnique->isChecked()) {
        j->PersoRectoHauteur = PixelsApresDialogue(j->PersoRectoHauteur, SHauteur->value());
        j->PersoTrancheHauteur = PixelsApresDialogue(j->PersoTrancheHauteur, SHauteur->value());
        j->PersoVersoHauteur = PixelsApresDialogue(j->PersoVersoHauteur, SHauteur->value());
    } else {
        j->PersoRectoHauteur = PixelsApresDialogue(j->PersoRectoHauteur, SRectoHauteur->value());
        j->PersoTrancheHauteur = PixelsApresDialogue(j->PersoTrancheHauteur, STrancheHauteur->value());
        j->PersoVersoHauteur = PixelsApresDialogue(j->PersoVersoHauteur, SVersoHauteur->value());
    }
    // Widths are stored for hidden panels too, so a panel shown again later has its size.
    j->PersoRectoLargeur = PixelsApresDialogue(j->PersoRectoLargeur, SRectoLargeur->value());
    j->PersoTrancheLargeur = PixelsApresDialogue(j->PersoTrancheLargeur, STrancheLargeur->value());
    j->PersoVersoLargeur = PixelsApresDialogue(j->PersoVersoLargeur, SVersoLargeur->value());
    j->AfficheValeursPerso();
    // Holds back refreshing while several controls change below; it must be true again before the
    // final drawing.
    j->RafraichirFenetre = false;
    j->InitialiseJaquette();
    // Judged on the spine width just stored. The logo is unticked as well as disabled, because a
    // disabled box can stay ticked. A wider spine only makes the box available again; the user has
    // to tick it.
    if (!cvxCoverFormats::LogoTranchePermis(j->PersoTrancheLargeur)) {
        j->CBTrancheAfficherLogo->setChecked(false);
        j->CBTrancheAfficherLogo->setEnabled(false);
    } else {
        j->CBTrancheAfficherLogo->setEnabled(true);
    }
    // The settings of a panel that is not shown are closed off in the cover window as well.
    j->PTranche->setEnabled(CBTrancheAfficher->isChecked());
    j->RReglagesTranche->setEnabled(CBTrancheAfficher->isChecked());
    j->PRecto->setEnabled(CBRectoAfficher->isChecked());
    j->RReglagesRecto->setEnabled(CBRectoAfficher->isChecked());
    j->RafraichirFenetre = true;
    j->DessineJaquette();
    // Deletion on close is left to the event loop, so the dialog still exists for the call that
    // follows. The work on the window is finished by now.
    accept();
    close();
}

// Nothing to undo: the window's fields are written only by PBOK_Action.
void WJaquettePerso::PBAnnuler_Action()
{
    reject();
    close();
}
