/*
 * Builds one criterion row and keeps its three parts in step: the field menu, a stack of operator
 * menus and a stack of value pages. A field change runs PMChamp_Change, which resets the operator
 * menus and picks both pages; a text or numeric operator change may then pick another value page.
 * The controls themselves hold the row's state, and Ligne copies them out for the rules. The menus
 * must be filled and connected before the first field is chosen, since that choice sets up the
 * pages.
 */
#include "ContainerSmartFolder.h"

#include "cvxAnchors.h"
#include "cvxTextField.h"
#include "lsCommuns.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>

using namespace cvxSmartFolderRules;

namespace {

// The stack numbers its pages in the order they are added, so the calls must follow the order of
// the OperatorPage and ValuePage values.
QWidget* page(QStackedWidget* panel)
{
    auto* w = new QWidget(panel);
    panel->addWidget(w);
    return w;
}

} // namespace

ContainerSmartFolder::ContainerSmartFolder(QWidget* parent)
    : QWidget(parent)
{
    resize(640, 48);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    CreateControls();
}

void ContainerSmartFolder::CreateControls()
{
    // The form gives every position in the row's coordinates, also for controls on a page.
    PPOperateur = cvxAnchors::place(new QStackedWidget(this), "PPOperateur", {}, {180, 0, 200, 48});
    QWidget* operateurs[3] = {page(PPOperateur), page(PPOperateur), page(PPOperateur)};
    // The pair is the page's origin in the row: 192 - 180 puts the menu 12 pixels into its page.
    PMFullText = cvxAnchors::place(new QComboBox(operateurs[0]), "PMFullText", {180, 0}, {192, 14, 176, 20});
    PMNumeric = cvxAnchors::place(new QComboBox(operateurs[1]), "PMNumeric", {180, 0}, {192, 14, 176, 20});
    PMBoolean = cvxAnchors::place(new QComboBox(operateurs[2]), "PMBoolean", {180, 0}, {192, 14, 176, 20});

    PPValeurs = cvxAnchors::place(new QStackedWidget(this), "PPValeurs", {}, {380, 0, 260, 48});
    QWidget* valeurs[4] = {page(PPValeurs), page(PPValeurs), page(PPValeurs), page(PPValeurs)};
    EFFullText = cvxAnchors::place(new cvxTextField(valeurs[0]), "EFFullText", {380, 0}, {392, 14, 236, 20});
    EFDebut = cvxAnchors::place(new cvxTextField(valeurs[1]), "EFDebut", {380, 0}, {392, 14, 80, 20});
    EFFin = cvxAnchors::place(new cvxTextField(valeurs[1]), "EFFin", {380, 0}, {510, 14, 80, 20});
    StaticText1 =
        cvxAnchors::place(new QLabel(lsCommuns::kAnd(), valeurs[1]), "StaticText1", {380, 0}, {478, 13, 26, 20});
    StaticText1->setAlignment(Qt::AlignCenter);
    EFValeur = cvxAnchors::place(new cvxTextField(valeurs[2]), "EFValeur", {380, 0}, {392, 14, 80, 20});

    PMChamp = cvxAnchors::place(new QComboBox(this), "PMChamp", {}, {20, 14, 148, 20});
    setTabOrder(PMChamp, PMFullText);

    // The operator menus are filled before the field menu: choosing the title resets them.
    PMFullText_Open();
    PMNumeric_Open();
    PMBoolean_Open();
    PPValeurs_Open();
    // PMBoolean is left unconnected: its choice moves no page, so the value page set by
    // PMChamp_Change stays.
    connect(PMFullText, &QComboBox::currentIndexChanged, this, &ContainerSmartFolder::PMFullText_Change);
    connect(PMNumeric, &QComboBox::currentIndexChanged, this, &ContainerSmartFolder::PMNumeric_Change);
    connect(PMChamp, &QComboBox::currentIndexChanged, this, &ContainerSmartFolder::PMChamp_Change);
    PMChamp_Open();
}

void ContainerSmartFolder::RemplirOperateurs(QComboBox* menu, OperatorPage operatorPage)
{
    // An empty combo box selects its first row as it gets it; blocking the signals keeps the
    // change handlers from running during the fill.
    const QSignalBlocker quiet(menu);
    for (const Operator& op : Operators(operatorPage))
        menu->addItem(op.label, op.key);
    menu->setCurrentIndex(0);
}

void ContainerSmartFolder::PMFullText_Open()
{
    RemplirOperateurs(PMFullText, kPageTexte);
}

void ContainerSmartFolder::PMNumeric_Open()
{
    RemplirOperateurs(PMNumeric, kPageNumerique);
}

void ContainerSmartFolder::PMBoolean_Open()
{
    RemplirOperateurs(PMBoolean, kPageBooleen);
}

void ContainerSmartFolder::PPValeurs_Open()
{
    PPValeurs->setCurrentIndex(kValeurTexte);
}

void ContainerSmartFolder::PMChamp_Open()
{
    const QList<Field> fields = Fields();
    {
        const QSignalBlocker quiet(PMChamp);
        for (const Field& field : fields)
            PMChamp->addItem(field.label, field.column);
        // Adding rows has already selected row 0. Without this step back to -1, a title sitting in
        // row 0 would cause no index change below, and PMChamp_Change would not run.
        PMChamp->setCurrentIndex(-1);
    }
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].column == QLatin1String("TitreVF"))
            titleIndex = i;
    PMChamp->setCurrentIndex(int(titleIndex));
}

// The resets may run the operator handlers, which move the value page and the focus, so the
// field's own pages are set after them.
void ContainerSmartFolder::PMChamp_Change()
{
    PMFullText->setCurrentIndex(0);
    PMNumeric->setCurrentIndex(0);
    PMBoolean->setCurrentIndex(0);
    const auto operatorPage = OperatorPageOf(PMChamp->currentData().toString());
    PPOperateur->setCurrentIndex(operatorPage);
    PPValeurs->setCurrentIndex(ValuePageOf(operatorPage));
    if (operatorPage == kPageTexte)
        EFFullText->setFocus();
    else if (operatorPage == kPageNumerique)
        EFValeur->setFocus();
}

void ContainerSmartFolder::PMFullText_Change()
{
    const int valuePage = ValuePageOf(kPageTexte, PMFullText->currentData().toString());
    if (valuePage < 0)
        return;
    PPValeurs->setCurrentIndex(valuePage);
    if (valuePage == kValeurTexte)
        EFFullText->setFocus();
}

void ContainerSmartFolder::PMNumeric_Change()
{
    const int valuePage = ValuePageOf(kPageNumerique, PMNumeric->currentData().toString());
    if (valuePage < 0)
        return;
    PPValeurs->setCurrentIndex(valuePage);
    (valuePage == kValeurIntervalle ? EFDebut : EFValeur)->setFocus();
}

// Texts on hidden pages are copied as well; the two page indexes tell which pages were showing.
Row ContainerSmartFolder::Ligne() const
{
    Row row;
    row.column = PMChamp->currentData().toString();
    row.operatorPage = PPOperateur->currentIndex();
    row.textOperator = PMFullText->currentData().toString();
    row.numericOperator = PMNumeric->currentData().toString();
    row.booleanOperator = PMBoolean->currentData().toString();
    row.valuePage = PPValeurs->currentIndex();
    row.fullText = EFFullText->text();
    row.debut = EFDebut->text();
    row.fin = EFFin->text();
    row.valeur = EFValeur->text();
    return row;
}

bool ContainerSmartFolder::ChoisirCle(QComboBox* menu, const QString& key)
{
    int chosen = -1;
    for (int i = 0; i < menu->count(); ++i)
        if (menu->itemData(i).toString().compare(key, Qt::CaseInsensitive) == 0)
            chosen = i;
    if (chosen < 0)
        return false;
    // Choosing the row already current emits no signal, so no change handler runs then and the
    // pages stay as they are.
    menu->setCurrentIndex(chosen);
    return true;
}
