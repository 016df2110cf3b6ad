/*
 * Builds the general page and moves stored preferences into its controls; nothing is written back
 * here, since the window reads the public controls itself on OK. Ouvrir must run before Charger:
 * it fills the language list in which Charger then looks up the stored code. The proxy and backup
 * boxes enable or disable their dependent fields through toggled, and Charger settles those states
 * once more because that signal is silent when a value does not change.
 */
#include "WPrefs3PageGenerale.h"

#include "CommunTextes.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "WPrefs3Forme.h"
#include "cvxPrefsRules.h"
#include "cvxTextField.h"
#include "lsCommuns.h"
#include "lsRechercheInternet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

QVariant global(const char* cle)
{
    return MPref2::PreferencesGetGlobalValue(QLatin1String(cle));
}

// Sets a label's text and returns the label, so creation and caption fit in one expression.
// Vertical centring is always added; callers choose only the horizontal side.
QLabel* legende(QLabel* label, const QString& text, Qt::Alignment alignement = Qt::AlignLeft)
{
    label->setText(text);
    label->setAlignment(alignement | Qt::AlignVCenter);
    return label;
}

void petitGris(QLabel* label)
{
    label->setStyleSheet(QStringLiteral("color: #888888;"));
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
}

} // namespace

WPrefs3PageGenerale::WPrefs3PageGenerale(WPrefs3Forme& f, QWidget* parent)
    : QWidget(parent)
{
    // A page of the page panel, which stands one pixel under the window's top.
    f.origine(this, QPoint(0, 1));
    // Positions are window coordinates, from which the form subtracts the container's origin. With
    // the page at (0, 1), this box at (20, 25) lands at (20, 24) inside the page.
    CBVerifierVersion = f.creer<QCheckBox>(this, "CBVerifierVersion", 20, 25, 398, 20);
    CBVerifierVersion->setText(MPref2::kVerifierVersionAuLancement());
    CBVerifierVersion->setChecked(true);

    GBProxy = f.creer<QGroupBox>(this, "GBProxy", 20, 193, 790, 66);
    GBProxy->setTitle(lsCommuns::kProxy());
    STProxyPort = legende(f.creer<QLabel>(GBProxy, "STProxyPort", 684, 225, 33, 20), MPref2::kPort(), Qt::AlignRight);
    // Inside the group box the same rule applies: the box's origin is (20, 193), so the field at
    // (260, 223) is placed at (240, 30) within it.
    EFProxyURL = f.creer<cvxTextField>(GBProxy, "EFProxyURL", 260, 223, 416, 22,
                                       cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight);
    STProxyURL = legende(f.creer<QLabel>(GBProxy, "STProxyURL", 210, 223, 33, 20), lsCommuns::kURL(), Qt::AlignRight);
    EFProxyPort = f.creer<cvxTextField>(GBProxy, "EFProxyPort", 734, 223, 49, 22);
    EFProxyPort->setMaxLength(5);
    // Lets through an empty field or up to five digits while typing. The text is passed to
    // cvxPrefsRules::Controles when OK is pressed in the full window.
    EFProxyPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), EFProxyPort));
    CBProxy = f.creer<QCheckBox>(GBProxy, "CBProxy", 42, 223, 145, 20);
    CBProxy->setText(MPref2::kUtiliserProxy());
    QWidget::setTabOrder(EFProxyURL, EFProxyPort);
    QWidget::setTabOrder(EFProxyPort, CBProxy);

    CBVerifierVersionScripts = f.creer<QCheckBox>(this, "CBVerifierVersionScripts", 20, 50, 398, 20);
    CBVerifierVersionScripts->setText(MPref2::kVerifierVersionScriptsAuLancement());
    CBVerifierVersionScripts->setChecked(true);

    GroupBox23 = f.creer<QGroupBox>(this, "GroupBox23", 412, 21, 398, 167);
    GroupBox23->setTitle(lsCommuns::kSauvegarder());
    Label4 = legende(f.creer<QLabel>(GroupBox23, "Label4", 542, 116, 100, 20), lsCommuns::kJours());
    PMFrequenceSauvegarde = f.creer<QComboBox>(GroupBox23, "PMFrequenceSauvegarde", 452, 116, 80, 20);
    // The rows come from cvxPrefsRules, and Charger picks one with FrequenceLigne from the same
    // place. The two must keep the same order, as only a row index passes between them.
    PMFrequenceSauvegarde->addItems(cvxPrefsRules::FrequenceLignes());
    PMFrequenceSauvegarde->setCurrentIndex(1);
    Label3 = legende(f.creer<QLabel>(GroupBox23, "Label3", 452, 84, 319, 20), lsCommuns::kDeclencherSauvegarde());
    CBSauvegardeAuto = f.creer<QCheckBox>(GroupBox23, "CBSauvegardeAuto", 437, 52, 247, 20);
    CBSauvegardeAuto->setText(lsCommuns::kSauvegardeAutomatique());
    Label5 = legende(f.creer<QLabel>(GroupBox23, "Label5", 437, 156, 147, 20), lsCommuns::kDerniereSauvegarde(),
                     Qt::AlignRight);
    petitGris(Label5);
    STSauvegardeDate =
        legende(f.creer<QLabel>(GroupBox23, "STSauvegardeDate", 592, 156, 189, 20), lsCommuns::kJamais());
    petitGris(STSauvegardeDate);
    QWidget::setTabOrder(CBSauvegardeAuto, PMFrequenceSauvegarde);

    GroupBox18 = f.creer<QGroupBox>(this, "GroupBox18", 20, 82, 369, 106);
    GroupBox18->setTitle(MPref2::kModeDAffichage());
    CBAfficherFenetreMaximisee = f.creer<QCheckBox>(GroupBox18, "CBAfficherFenetreMaximisee", 40, 118, 333, 20);
    CBAfficherFenetreMaximisee->setText(MPref2::kAfficherFenetreMaximisee());
    Label13 = legende(f.creer<QLabel>(GroupBox18, "Label13", 40, 148, 64, 20), lsRechercheInternet::kLangue());
    Label13->hide();
    PMLangueApp = f.creer<QComboBox>(GroupBox18, "PMLangueApp", 116, 148, 143, 20);
    PMLangueApp->hide();

    // toggled also fires when code changes the box, which clicked would not, so loading a stored
    // value updates the dependent fields as well.
    connect(CBProxy, &QCheckBox::toggled, this, &WPrefs3PageGenerale::CBProxy_Action);
    connect(CBSauvegardeAuto, &QCheckBox::toggled, this, &WPrefs3PageGenerale::CBSauvegardeAuto_Action);
    EFProxyURL->installEventFilter(this);
    EFProxyPort->installEventFilter(this);
}

bool WPrefs3PageGenerale::eventFilter(QObject* watched, QEvent* event)
{
    // A proxy field that gets the focus has its whole text selected, so typing replaces it. Queued:
    // the field's own focus handling would clear a selection made now.
    if (event->type() == QEvent::FocusIn && (watched == EFProxyURL || watched == EFProxyPort)) {
        // The cast holds because watched has just been compared with the two fields, both of this
        // type.
        auto* field = static_cast<cvxTextField*>(watched);
        // The field is the timer's context, so the call is dropped if the field is destroyed
        // first. The focus is tested again because it may have moved on before the queued call
        // runs.
        QTimer::singleShot(0, field, [field] {
            if (field->hasFocus())
                field->selectAll();
        });
    }
    // The event is not consumed; the field must still do its own focus handling.
    return QWidget::eventFilter(watched, event);
}

void WPrefs3PageGenerale::Ouvrir()
{
    CBVerifierVersion_Open();
    CBVerifierVersionScripts_Open();
    PMLangueApp_Open();
}

void WPrefs3PageGenerale::CBVerifierVersion_Open()
{
    // Shows what the store holds before the window reads the file again; Charger sets the box a
    // second time from the fresh values.
    CBVerifierVersion->setChecked(MPref2::AsBoolean(global("verifier_version")));
}

void WPrefs3PageGenerale::CBVerifierVersionScripts_Open()
{
    CBVerifierVersionScripts->setChecked(MPref2::AsBoolean(global("verifier_version_scripts")));
}

void WPrefs3PageGenerale::PMLangueApp_Open()
{
    // Cleared first, so a second opening does not double the rows. Each row carries its language
    // code as item data, which is what gets stored and searched for; the visible text may change
    // freely.
    PMLangueApp->clear();
    for (const cvxPrefsRules::Langue& langue : cvxPrefsRules::LanguesInterface(Commun::kLangueInterface()))
        PMLangueApp->addItem(langue.texte, langue.code);
}

void WPrefs3PageGenerale::CBProxy_Action()
{
    const bool on = CBProxy->isChecked();
    STProxyURL->setEnabled(on);
    EFProxyURL->setEnabled(on);
    STProxyPort->setEnabled(on);
    EFProxyPort->setEnabled(on);
    if (on) {
        // Ticking the box leads straight to typing the address, with any old text selected for
        // replacement. Because this moves the focus, Charger sets the enabled states itself
        // instead of calling this method.
        EFProxyURL->setFocus(Qt::OtherFocusReason);
        EFProxyURL->selectAll();
    } else {
        EFProxyURL->deselect();
        EFProxyPort->deselect();
    }
}

void WPrefs3PageGenerale::CBSauvegardeAuto_Action()
{
    PMFrequenceSauvegarde->setEnabled(CBSauvegardeAuto->isChecked());
}

void WPrefs3PageGenerale::Charger(const QString& formatDates)
{
    CBVerifierVersion->setChecked(MPref2::AsBoolean(global("verifier_version")));
    CBVerifierVersionScripts->setChecked(MPref2::AsBoolean(global("verifier_version_scripts")));
    // If this changes the box, CBProxy_Action runs at once, before the address and port below are
    // loaded.
    CBProxy->setChecked(MPref2::AsBoolean(global("proxy/utiliser_proxy")));
    EFProxyURL->setText(MPref2::AsText(global("proxy/URL")));
    EFProxyPort->setText(QString::number(MPref2::AsInteger(global("proxy/port"))));
    CBAfficherFenetreMaximisee->setChecked(MPref2::AsBoolean(global("ouvrir_maximize")));
    CBSauvegardeAuto->setChecked(MPref2::AsBoolean(global("sauvegarde_auto")));
    // The boxes' actions ran only where the value changed: settle the enabled states either way,
    // without moving the focus.
    for (QWidget* w : {static_cast<QWidget*>(STProxyURL), static_cast<QWidget*>(EFProxyURL),
                       static_cast<QWidget*>(STProxyPort), static_cast<QWidget*>(EFProxyPort)})
        w->setEnabled(CBProxy->isChecked());
    // Called directly for the case where the stored value equals the box's current state and
    // toggled stays silent. It only sets an enabled state, so running it twice does no harm.
    CBSauvegardeAuto_Action();
    // The date goes through the rules with the caller's display format and replaces the "never"
    // text set at construction.
    STSauvegardeDate->setText(
        cvxPrefsRules::TexteDerniereSauvegarde(MPref2::AsText(global("derniere_sauvegarde")), formatDates));
    PMFrequenceSauvegarde->setCurrentIndex(
        cvxPrefsRules::FrequenceLigne(MPref2::AsInteger(global("sauvegarde_frequence"))));
    const QString langue = MPref2::AsText(global("langue_app"));
    // findData compares the codes, not the visible names, and returns -1 when none matches. The
    // box then shows no selection, rather than a language the user did not choose.
    const int ligne = PMLangueApp->findData(langue);
    if (ligne >= 0)
        PMLangueApp->setCurrentIndex(ligne);
    else
        PMLangueApp->setCurrentIndex(-1);
}
