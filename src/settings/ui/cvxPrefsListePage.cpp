/*
 * Runs the list settings page: settings on the left, and on the right the fields, font, size,
 * orientation and check box of the setting in view. m_dernierReglageColonne names that setting,
 * and edits stay in the controls until EnregistrerReglageColonne() stores them under that name, as
 * happens before another setting takes its place or before a rename. OuvrirPage() sorts the fields
 * and fills the list, so it has to run first. While m_remplissage is set, the table's slots ignore
 * changes, which are then the code's own. Row 0 is a header, so settings start at row 1.
 */
#include "cvxPrefsListePage.h"

#include "Commun.h"
#include "MErreurs.h"
#include "MPref2Texts.h"
#include "MPrefsListe.h"
#include "cvxAnchors.h"
#include "cvxAppearance.h"
#include "lsCommuns.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

static void initialiserImages()
{
    // Q_INIT_RESOURCE can't be used inside a namespace, so this function stays outside the
    // anonymous one below.
    Q_INIT_RESOURCE(settings_ui);
}

namespace {

using namespace cvxAnchors;

const QString kTagEntete = QStringLiteral("REGLAGES");
// In the field list the same role on column 0 holds the field's key.
constexpr int kRoleTag = Qt::UserRole;     // the header row's tag
constexpr int kRoleNom = Qt::UserRole + 1; // the setting a row stands for
constexpr int kHauteurLigne = 20;
constexpr int kColonneCoche = 1;

// The settings list: white names on dark rows, the selected one blue, the header row grey.
class ReglagesDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const bool selection = option.state.testFlag(QStyle::State_Selected);
        painter->fillRect(option.rect, selection ? QColor(51, 110, 189) : QColor(51, 51, 51));
        if (index.column() == 0) {
            QFont police = option.font;
            // Names start 4 pixels in, the header 14 (4 + 10).
            QRect zone = option.rect.adjusted(kMarge, 0, 0, 0);
            QString texte = index.data().toString();
            if (index.data(kRoleTag).toString() == kTagEntete) {
                police.setPixelSize(14);
                police.setBold(true);
                painter->setPen(QColor(170, 170, 170));
                zone.adjust(10, 0, 0, 0);
            } else {
                police.setPixelSize(12);
                painter->setPen(Qt::white);
                // Measured on the whole list rather than the cell: a width of 200 pixels leaves
                // 170 for a name before it is cut with an ellipsis.
                const int largeur = option.widget ? option.widget->width() - 30 : zone.width();
                texte = QFontMetrics(police).elidedText(texte, Qt::ElideRight, largeur);
            }
            painter->setFont(police);
            painter->drawText(zone, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texte);
        }
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editeur = QStyledItemDelegate::createEditor(parent, option, index);
        QFont police = editeur->font();
        // The same 12 pixels as paint() uses, so the name keeps its size when editing begins.
        police.setPixelSize(12);
        editeur->setFont(police);
        return editeur;
    }

private:
    static constexpr int kMarge = 4;
};

// The field list: a line under each row, rows 20 pixels high and the tick box in the middle of
// its column.
class ChampsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != kColonneCoche) {
            QStyledItemDelegate::paint(painter, option, index);
        } else {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            // The style draws the cell without its check box, whose place it would choose itself;
            // the box is drawn apart, in the middle.
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            QStyleOptionViewItem coche = option;
            // editorEvent() tests clicks against the same rectangle, so the box seen and the box
            // that reacts stay the same.
            coche.rect = zoneCoche(option);
            coche.state =
                (coche.state & ~QStyle::State_HasFocus) |
                (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &coche, painter, opt.widget);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(cvxAppearance::isDarkMode() ? QColor(51, 51, 51) : QColor(238, 238, 238));
        // Drawn last, on the row's bottom pixels, so that the cell's own painting can't cover it.
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kHauteurLigne};
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (index.column() != kColonneCoche || !index.flags().testFlag(Qt::ItemIsUserCheckable))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        bool basculer = false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto* souris = static_cast<QMouseEvent*>(event);
            if (souris->button() != Qt::LeftButton || !zoneCoche(option).contains(souris->position().toPoint()))
                return false;
            // The press is consumed and the release toggles, so a double click, which has two
            // releases, leaves the tick as it was.
            basculer = event->type() == QEvent::MouseButtonRelease;
            break;
        }
        case QEvent::KeyPress: {
            const int touche = static_cast<QKeyEvent*>(event)->key();
            if (touche != Qt::Key_Space && touche != Qt::Key_Select)
                return false;
            basculer = true;
            break;
        }
        default:
            return false;
        }
        if (basculer) {
            const bool cochee = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            // Written through the model, so the tick is kept in the tree item's check state, which
            // is what valeursAffichees() reads.
            model->setData(index, cochee ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return true;
    }

private:
    static QRect zoneCoche(const QStyleOptionViewItem& option)
    {
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        const QSize taille(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                           style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
        return QStyle::alignedRect(option.direction, Qt::AlignCenter, taille, option.rect);
    }
};

// The bar under the settings list, holding the add and remove buttons.
class BarreReglages : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool sombre = cvxAppearance::isDarkMode();
        painter.fillRect(rect(), sombre ? palette().color(QPalette::Window) : QColor(208, 208, 208));
        painter.setPen(sombre ? QColor(85, 85, 85) : QColor(165, 164, 165));
        painter.drawLine(0, 0, width() - 1, 0);
    }
};

// A control of the page at its place, named as the page's code knows it.
template <typename Control, typename... Args>
Control* controle(QWidget* parent, const char* nom, QRect zone, Locks locks, Args&&... args)
{
    // The parent goes last because that's where Qt's widget constructors expect it, after the text
    // or the row and column counts.
    auto* c = new Control(std::forward<Args>(args)..., parent);
    c->setObjectName(QString::fromLatin1(nom));
    place(c, zone.x(), zone.y(), zone.width(), zone.height(), locks);
    return c;
}

QLabel* libelle(QWidget* parent, const char* nom, QRect zone, const QString& texte)
{
    auto* label = controle<QLabel>(parent, nom, zone, LockLeft | LockTop, texte);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

cvxPrefsListePage::cvxPrefsListePage(MPrefsListePage::Libelle libelle, QWidget* parent)
    : QWidget(parent)
    , m_libelle(std::move(libelle))
{
    initialiserImages();
    setObjectName(QStringLiteral("PPPrefs_ReglagesListe"));
    resize(kLargeur, kHauteur);
    setDesignSize(this, QSize(kLargeur, kHauteur));
    // Needs the resources registered above, since the orientation icons are loaded from them.
    creerControles();
}

void cvxPrefsListePage::creerControles()
{
    LBListeReglages =
        controle<QTableWidget>(this, "LBListeReglages", {0, 2, 200, 457}, LockLeft | LockTop | LockBottom, 0, 2);
    LBListeReglages->horizontalHeader()->hide();
    LBListeReglages->verticalHeader()->hide();
    LBListeReglages->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LBListeReglages->verticalHeader()->setDefaultSectionSize(kHauteurLigne);
    LBListeReglages->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    LBListeReglages->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    LBListeReglages->horizontalHeader()->resizeSection(1, 10);
    LBListeReglages->setFrameShape(QFrame::NoFrame);
    LBListeReglages->setShowGrid(false);
    LBListeReglages->setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    LBListeReglages->setSelectionMode(QAbstractItemView::SingleSelection);
    LBListeReglages->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts from editerLigne() alone, which lets the page choose when a name may be
    // changed and keeps the header out of it.
    LBListeReglages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LBListeReglages->setItemDelegate(new ReglagesDelegate(LBListeReglages));
    // The space under the last row looks like the rows.
    QPalette fond = LBListeReglages->palette();
    fond.setColor(QPalette::Base, QColor(51, 51, 51));
    LBListeReglages->setPalette(fond);
    LBListeReglages->installEventFilter(this);
    // Key presses arrive at the table, but mouse events at its viewport, so both need the filter.
    LBListeReglages->viewport()->installEventFilter(this);

    CReglagesListe = controle<BarreReglages>(this, "CReglagesListe", {0, 458, 200, 22}, LockLeft | LockBottom);
    PBAddReglage = new QPushButton(QStringLiteral("+"), CReglagesListe);
    PBAddReglage->setObjectName(QStringLiteral("PBAddReglage"));
    PBAddReglage->setGeometry(0, 0, 30, 20);
    PBRemoveReglage = new QPushButton(QStringLiteral("-"), CReglagesListe);
    PBRemoveReglage->setObjectName(QStringLiteral("PBRemoveReglage"));
    PBRemoveReglage->setGeometry(30, 0, 30, 20);

    LBListeChamps = controle<QTreeWidget>(this, "LBListeChamps", {199, 2, 631, 405}, LockLeft | LockTop);
    // LBListeChamps_Open
    LBListeChamps->setColumnCount(3);
    LBListeChamps->setHeaderLabels({QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("Champs")});
    LBListeChamps->header()->setSectionsMovable(false);
    LBListeChamps->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    LBListeChamps->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    LBListeChamps->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    LBListeChamps->header()->resizeSection(0, 30);
    LBListeChamps->header()->resizeSection(1, 30);
    LBListeChamps->headerItem()->setTextAlignment(kColonneCoche, Qt::AlignCenter);
    LBListeChamps->setRootIsDecorated(false);
    LBListeChamps->setItemsExpandable(false);
    LBListeChamps->setIndentation(0);
    LBListeChamps->setUniformRowHeights(true);
    LBListeChamps->setIconSize(QSize(16, 16));
    LBListeChamps->setItemDelegate(new ChampsDelegate(LBListeChamps));
    LBListeChamps->setSelectionMode(QAbstractItemView::SingleSelection);
    // The user orders the columns by dragging rows; the order of the items is what
    // valeursAffichees() saves.
    LBListeChamps->setDragDropMode(QAbstractItemView::InternalMove);
    LBListeChamps->setDefaultDropAction(Qt::MoveAction);
    LBListeChamps->setDropIndicatorShown(true);
    LBListeChamps->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LBListeChamps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    StaticText42 = libelle(this, "StaticText42", {210, 419, 60, 20}, lsCommuns::kPolice());
    PMPoliceListe = controle<QComboBox>(this, "PMPoliceListe", {290, 419, 126, 20}, LockLeft | LockTop);
    // PMPoliceListe_Open
    for (const QString& police : {QStringLiteral("Arial"), QStringLiteral("Geneva"), QStringLiteral("Helvetica"),
                                  QStringLiteral("Verdana"), MPrefsListe::kPoliceSysteme})
        PMPoliceListe->addItem(police, police);

    StaticText43 = libelle(this, "StaticText43", {210, 448, 60, 20}, lsCommuns::kTaille());
    PMTailleListe = controle<QComboBox>(this, "PMTailleListe", {290, 447, 69, 20}, LockLeft | LockTop);
    // Entry 0 is size 9, so an entry plus kTailleMin gives the size: entry 3 is 12. The load and
    // the save both count on this order without gaps.
    for (int taille = MPrefsListePage::kTailleMin; taille <= MPrefsListePage::kTailleMax; ++taille)
        PMTailleListe->addItem(QString::number(taille));
    PMTailleListe->setCurrentIndex(0);

    Label11 = libelle(this, "Label11", {467, 419, 229, 20}, MPref2::kOrientationParDefaut());
    SCOrientation = controle<QWidget>(this, "SCOrientation", {708, 417, 104, 24}, LockLeft | LockTop);
    segmentsOrientation = new QButtonGroup(SCOrientation);
    segmentsOrientation->setExclusive(true);
    const QString images[] = {QStringLiteral(":/settings/pictures/M_HorizontalSplitter.svg"),
                              QStringLiteral(":/settings/pictures/M_VerticalSplitter.svg")};
    for (int segment = 0; segment < 2; ++segment) {
        auto* bouton = new QToolButton(SCOrientation);
        bouton->setObjectName(QStringLiteral("SCOrientation_%1").arg(segment));
        bouton->setCheckable(true);
        bouton->setIcon(QIcon(images[segment]));
        bouton->setIconSize(QSize(24, 18));
        bouton->setGeometry(segment * 52, 0, 52, 24);
        // The id is the meaning of the segment: 0 is horizontal and 1 vertical, as
        // ActiverReglageColonne() and valeursAffichees() read it.
        segmentsOrientation->addButton(bouton, segment);
    }
    segmentsOrientation->button(1)->setChecked(true);

    CBNoteGraphique =
        controle<QCheckBox>(this, "CBNoteGraphique", {551, 447, 270, 20}, LockLeft | LockTop, MPref2::kNoteGraphique());

    // Connected after the controls are set up, so the calls above can't reach the slots.
    connect(LBListeReglages, &QTableWidget::itemSelectionChanged, this, &cvxPrefsListePage::LBListeReglages_Change);
    connect(LBListeReglages, &QTableWidget::itemChanged, this, &cvxPrefsListePage::LBListeReglages_CellAction);
    connect(PBAddReglage, &QPushButton::clicked, this, &cvxPrefsListePage::PBAddReglage_Action);
    connect(PBRemoveReglage, &QPushButton::clicked, this, &cvxPrefsListePage::PBRemoveReglage_Action);
}

void cvxPrefsListePage::OuvrirPage()
{
    // Comes first because ActiverReglageColonne() takes the unticked rows from m_listeColonnes.
    InitialiserListeColonnes();
    // Cleared so that a page opened again doesn't keep the name of a setting that may be gone.
    m_dernierReglageColonne.clear();
    m_remplissage = true;
    LBListeReglages->setRowCount(0);
    auto* entete = new QTableWidgetItem(MPref2::kReglagesColonne());
    entete->setData(kRoleTag, kTagEntete);
    entete->setFlags(Qt::NoItemFlags); // never selected, never edited
    LBListeReglages->insertRow(0);
    LBListeReglages->setItem(0, 0, entete);
    auto* marge = new QTableWidgetItem;
    marge->setFlags(Qt::NoItemFlags);
    LBListeReglages->setItem(0, 1, marge);
    for (const QString& nom : MPrefsListe::PrefsListeGetSettingList())
        ajouterLigneReglage(nom);
    m_remplissage = false;

    const QString defaut = MPrefsListe::PrefsListeGetDefautSettingName();
    // A default that isn't in the list gives -1, and the page then opens without a selected
    // setting.
    if (const int ligne = ligneDe(defaut); ligne > 0) {
        m_dernierReglageColonne = defaut;
        // Loaded without saving, so what the controls held before the opening is not stored. The
        // selection below then finds the name already current, and its slot does nothing more.
        ActiverReglageColonne(defaut, false);
        selectionnerLigne(ligne);
    }
    activerBoutonRetirer();
}

void cvxPrefsListePage::InitialiserListeColonnes()
{
    m_listeColonnes = MPrefsListePage::ColonnesParLibelle(m_libelle);
}

void cvxPrefsListePage::ActiverReglageColonne(const QString& nom, bool enregistrer)
{
    // The controls still show the previous setting at this point, so it has to be stored before
    // they are filled again. The same name means a reload, with nothing to save first.
    if (enregistrer && nom != m_dernierReglageColonne)
        EnregistrerReglageColonne(m_dernierReglageColonne);
    const auto valeurs = MPrefsListePage::LireReglage(nom);
    // The page and m_dernierReglageColonne are left as they were, so the name and the controls
    // still belong together.
    if (!valeurs) {
        MErreurs::AfficherErreur(0, MPref2::kPrefsFichierIncorrect(), MPrefsListe::kErreurLorsActivationReglage());
        return;
    }

    LBListeChamps->clear();
    const QIcon poignee(QStringLiteral(":/settings/pictures/picto_deplacer.svg"));
    for (const MPrefsListePage::Ligne& ligne : MPrefsListePage::LignesChamps(valeurs->colonnes, m_listeColonnes)) {
        auto* item = new QTreeWidgetItem(LBListeChamps);
        // Items don't accept drops on themselves, so a dragged row can land between rows but not
        // inside another.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable |
                       Qt::ItemNeverHasChildren);
        item->setIcon(0, poignee);
        item->setCheckState(kColonneCoche, ligne.cochee ? Qt::Checked : Qt::Unchecked);
        item->setText(2, m_libelle(ligne.cle));
        // The key travels with the row, so saving doesn't depend on the label shown.
        item->setData(0, kRoleTag, ligne.cle);
    }

    if (const int police = PMPoliceListe->findData(valeurs->police); police >= 0)
        PMPoliceListe->setCurrentIndex(police);
    // LireReglage() has already brought the size into 9 to 14, so the entry is between 0 and 5.
    PMTailleListe->setCurrentIndex(valeurs->taille - MPrefsListePage::kTailleMin);
    CBNoteGraphique->setChecked(valeurs->noteGraphique);
    // Changed only once the read has worked; from here on, the controls are stored under this
    // name.
    m_dernierReglageColonne = nom;
    LBListeChamps->scrollToTop();
    segmentsOrientation->button(valeurs->horizontal ? 0 : 1)->setChecked(true);
}

void cvxPrefsListePage::EnregistrerReglageColonne(const QString& nom)
{
    if (!MPrefsListe::PrefsListeSettingExists(nom))
        return;
    MPrefsListePage::EnregistrerReglage(nom, valeursAffichees());
}

MPrefsListePage::Valeurs cvxPrefsListePage::valeursAffichees() const
{
    MPrefsListePage::Valeurs valeurs;
    // Going from top to bottom turns the rows' order into the columns' order: rows Genre ticked,
    // ID unticked, Note ticked give {Genre, Note}.
    for (int i = 0; i < LBListeChamps->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = LBListeChamps->topLevelItem(i);
        if (item->checkState(kColonneCoche) == Qt::Checked)
            valeurs.colonnes.append(item->data(0, kRoleTag).toString());
    }
    valeurs.police = PMPoliceListe->currentData().toString();
    valeurs.taille = MPrefsListePage::kTailleMin + PMTailleListe->currentIndex();
    valeurs.noteGraphique = CBNoteGraphique->isChecked();
    valeurs.horizontal = segmentsOrientation->checkedId() == 0;
    return valeurs;
}

void cvxPrefsListePage::LBListeReglages_Change()
{
    if (m_remplissage)
        return;
    const QModelIndexList lignes = LBListeReglages->selectionModel()->selectedRows();
    // ligneDe() may give -1 here, which selectionnerLigne() ignores. Selecting the row calls this
    // slot again, and it ends because the name is the current one.
    if (lignes.isEmpty() || lignes.first().row() == 0) {
        // One row stays selected: the current setting's.
        selectionnerLigne(ligneDe(m_dernierReglageColonne));
        return;
    }
    const QString nom = LBListeReglages->item(lignes.first().row(), 0)->data(kRoleNom).toString();
    // Guards against loading twice when code selects a row whose setting is already shown; a
    // reload would drop unsaved edits.
    if (nom != m_dernierReglageColonne)
        ActiverReglageColonne(nom, true);
}

void cvxPrefsListePage::LBListeReglages_DoubleClick()
{
    const QModelIndexList lignes = LBListeReglages->selectionModel()->selectedRows();
    if (!lignes.isEmpty() && lignes.first().row() > 0)
        editerLigne(lignes.first().row());
}

bool cvxPrefsListePage::LBListeReglages_KeyDown(int key)
{
    if (key != Qt::Key_Up)
        return false;
    const QModelIndexList lignes = LBListeReglages->selectionModel()->selectedRows();
    // True swallows the key: Up from row 1 would go to the header, while from row 2 it may go on
    // to row 1.
    return lignes.isEmpty() || lignes.first().row() < 2;
}

void cvxPrefsListePage::LBListeReglages_CellAction(QTableWidgetItem* item)
{
    if (m_remplissage || item->column() != 0 || item->row() == 0)
        return;
    // The role still has the old name while the text has the new one, so a change that left the
    // name alone ends here.
    const QString ancien = item->data(kRoleNom).toString();
    const QString nouveau = item->text();
    if (nouveau == ancien)
        return;
    // setText() emits itemChanged, so without the flag putting the old name back would call this
    // slot again.
    const auto retablir = [&] {
        m_remplissage = true;
        item->setText(ancien);
        m_remplissage = false;
    };
    // The empty name stands for the default setting in the store: no setting may bear it.
    if (nouveau.trimmed().isEmpty()) {
        retablir();
        return;
    }
    // The list settings file could not give such a name back.
    if (!Commun::NomSansControle(nouveau)) {
        retablir();
        MErreurs::AfficherErreur(0, Commun::LibelleDynamique(lsCommuns::kNomReglageInterdit(), nouveau), QString());
        return;
    }
    if (MPrefsListe::PrefsListeSettingExists(nouveau)) {
        retablir();
        MErreurs::AfficherErreur(0, MPref2::kCeNomDeProfilEstDejaUtilise(),
                                 Commun::LibelleDynamique(MPref2::kProfilDejaUtilise(), nouveau));
        return;
    }
    // Stored under the old name while the store still has it, so the edits go along with the
    // renamed setting.
    const bool courant = ancien == m_dernierReglageColonne;
    if (courant)
        EnregistrerReglageColonne(ancien);
    if (!MPrefsListe::PrefsListeRenameSetting(ancien, nouveau)) {
        retablir();
        return;
    }
    m_remplissage = true;
    // This role links the row to the store and is used to find it, so it changes only after the
    // store has accepted the new name.
    item->setData(kRoleNom, nouveau);
    m_remplissage = false;
    if (courant)
        m_dernierReglageColonne = nouveau;
    // Called after m_dernierReglageColonne has its new value, because that is the name the default
    // may move to.
    suivreDefaut(ancien);
}

void cvxPrefsListePage::PBAddReglage_Action()
{
    const QString nom = MPrefsListePage::NomNouveauReglage(lsCommuns::kDefaut());
    // The setting has to exist before ActiverReglageColonne() reads it.
    MPrefsListe::PrefsListeCreateSetting(nom);
    ajouterLigneReglage(nom);
    // The edits of the setting shown are kept before the new one replaces it on the page.
    ActiverReglageColonne(nom, true);
    const int ligne = LBListeReglages->rowCount() - 1;
    selectionnerLigne(ligne);
    editerLigne(ligne);
    activerBoutonRetirer();
}

void cvxPrefsListePage::PBRemoveReglage_Action()
{
    const QModelIndexList lignes = LBListeReglages->selectionModel()->selectedRows();
    // More than two rows means the header and at least two settings, so one is left after the
    // removal.
    if (LBListeReglages->rowCount() > 2 && !lignes.isEmpty() && lignes.first().row() > 0) {
        const int i = lignes.first().row();
        const QString nom = LBListeReglages->item(i, 0)->data(kRoleNom).toString();
        // Moving away first lets the slot store the edits and load the neighbour while the old
        // setting still exists: row 2 when row 1 goes, else row 1.
        selectionnerLigne(i == 1 ? 2 : 1);
        // Removing a row can change the selection, which must not load or store a setting now.
        m_remplissage = true;
        LBListeReglages->removeRow(i);
        m_remplissage = false;
        MPrefsListe::PrefsListeDeleteSetting(nom);
        // The save made on leaving may have set the removed setting as the default, so the default
        // has to move to the one shown.
        suivreDefaut(nom);
    }
    activerBoutonRetirer();
}

bool cvxPrefsListePage::eventFilter(QObject* watched, QEvent* event)
{
    // True stops the key here, false lets the table handle it.
    if (watched == LBListeReglages && event->type() == QEvent::KeyPress)
        return LBListeReglages_KeyDown(static_cast<QKeyEvent*>(event)->key());
    if (watched == LBListeReglages->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        LBListeReglages_DoubleClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void cvxPrefsListePage::ajouterLigneReglage(const QString& nom)
{
    // OuvrirPage() calls this with the flag already set; restoring it, rather than clearing it,
    // keeps the signals ignored for the rows still to come.
    const bool remplissage = m_remplissage;
    m_remplissage = true;
    const int ligne = LBListeReglages->rowCount();
    LBListeReglages->insertRow(ligne);
    auto* item = new QTableWidgetItem(nom);
    item->setData(kRoleNom, nom);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    LBListeReglages->setItem(ligne, 0, item);
    auto* marge = new QTableWidgetItem;
    marge->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    LBListeReglages->setItem(ligne, 1, marge);
    m_remplissage = remplissage;
}

void cvxPrefsListePage::selectionnerLigne(int row)
{
    // Refuses the header and the -1 of ligneDe(), so callers needn't test the row.
    if (row > 0 && row < LBListeReglages->rowCount())
        LBListeReglages->selectRow(row);
}

void cvxPrefsListePage::editerLigne(int row)
{
    QTableWidgetItem* item = LBListeReglages->item(row, 0);
    LBListeReglages->setCurrentItem(item);
    // editItem() opens the editor although the edit triggers are off.
    LBListeReglages->editItem(item);
    // The name is selected whole so that typing replaces it; the cast gives null when no line edit
    // was opened.
    if (auto* edition = qobject_cast<QLineEdit*>(LBListeReglages->indexWidget(LBListeReglages->indexFromItem(item))))
        edition->selectAll();
}

int cvxPrefsListePage::ligneDe(const QString& nom) const
{
    for (int ligne = 1; ligne < LBListeReglages->rowCount(); ++ligne) {
        // The role is compared rather than the text, which already differs during a rename.
        if (LBListeReglages->item(ligne, 0)->data(kRoleNom).toString() == nom)
            return ligne;
    }
    return -1;
}

void cvxPrefsListePage::activerBoutonRetirer()
{
    // Two rows are the header and the last setting, which has to stay.
    PBRemoveReglage->setEnabled(LBListeReglages->rowCount() != 2);
}

void cvxPrefsListePage::suivreDefaut(const QString& ancien)
{
    // The default moves only when it still bears the old name and that setting is gone, and when
    // the shown setting exists to take its place. If the store already gave the default another
    // name, the first test fails and nothing changes.
    if (MPrefsListe::PrefsListeGetDefautSettingName() == ancien && !MPrefsListe::PrefsListeSettingExists(ancien) &&
        MPrefsListe::PrefsListeSettingExists(m_dernierReglageColonne))
        MPrefsListe::PrefsListeSetDefautSettingName(m_dernierReglageColonne);
}
