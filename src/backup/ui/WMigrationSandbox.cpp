/*
 * Walks the user through bringing external SQLite files into the databases folder, one profile per
 * row. The constructor builds the controls and calls Event_Open, which sorts the profiles by
 * cvxMigration::KindOf and gives a check box to the migratable ones alone. That box is the mark
 * MigrerBases goes by: it asks for the file of each checked row, lets MigrateProfile copy it and
 * repoint the profile, then removes the box. Once all rows are done, Finish records the run and
 * the button page changes from Cancel and Migrate to Close. The backup reminder's settings are
 * saved only by that last button.
 */
#include "WMigrationSandbox.h"

#include "CommunUI.h"
#include "FileTypes.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxAppearance.h"
#include "cvxDatabase.h"
#include "cvxMigration.h"
#include "cvxSystemLog.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Kept on column 0 and set for rows whose file is missing; other rows have no value there, which
// toInt reads as 0.
constexpr int kTagRole = Qt::UserRole + 1;
// Texts for the combo box that are also compared with the stored number; row 1, "7", stands in for
// a value not listed.
const QStringList kFrequencies = {QStringLiteral("1"),   QStringLiteral("7"),   QStringLiteral("14"),
                                  QStringLiteral("30"),  QStringLiteral("60"),  QStringLiteral("90"),
                                  QStringLiteral("120"), QStringLiteral("240"), QStringLiteral("360")};

// A separator under each cell, the selection filled in blue, a missing file's Comment in red.
class MigrationListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the background itself, then has the style draw only the cell's content on top. Saving
    // and restoring the painter keeps the pen and render hint from reaching that second step.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(r, QColor(0x33, 0x6E, 0xBD));
        else {
            painter->setPen(cvxAppearance::isDarkMode() ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE));
            // QRect::bottom() is the last row inside the cell: a cell at top 0 with height 20 has
            // its line at 19, so the next row does not cover it. A selected cell is filled and
            // gets no line.
            painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
        painter->restore();
        QStyleOptionViewItem opt(option);
        // Has to come before the changes below, since it fills the option from the model and would
        // overwrite the background brush.
        initStyleOption(&opt, index);
        // Without the selected state and the brush, the style does not lay its own highlight over
        // the blue already painted.
        opt.state &= ~QStyle::State_Selected;
        opt.backgroundBrush = Qt::NoBrush;
        QColor text = option.palette.color(QPalette::Text);
        // The tag is on column 0, so the Comment cell looks it up through its sibling. A selected
        // row keeps the normal text colour, as red would be hard to read on blue.
        if (!selected && index.column() == 4 && index.siblingAtColumn(0).data(kTagRole).toInt() == 2)
            text = QColor(0xFF, 0, 0);
        opt.palette.setColor(QPalette::Text, text);
        // The option may carry no widget; the application's style is used then.
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }
};

} // namespace

// Lays the window out at a fixed size, so plain geometry is enough and nothing has to follow a
// resize.
WMigrationSandbox::WMigrationSandbox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WMigrationSandbox"));
    setWindowTitle(lsPrincipal::kAssistantMigration());
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked for
    // again, so the user leaves through the buttons of the current page.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(806, 547);

    cvxTopTitle1 = new cvxTopTitle(this);
    cvxTopTitle1->setObjectName(QStringLiteral("cvxTopTitle1"));
    cvxTopTitle1->setCaption(lsPrincipal::kAssistantMigration());
    cvxTopTitle1->setTextColor(Qt::white);
    cvxTopTitle1->setGeometry(0, 0, 806, 45);

    STAide = new QLabel(lsPrincipal::kAideMigration(), this);
    STAide->setObjectName(QStringLiteral("STAide"));
    STAide->setWordWrap(true);
    STAide->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    STAide->setGeometry(20, 55, 766, 184);

    LBMigration = new QTreeWidget(this);
    LBMigration->setObjectName(QStringLiteral("LBMigration"));
    LBMigration->setRootIsDecorated(false);
    LBMigration->setSelectionMode(QAbstractItemView::SingleSelection);
    LBMigration->setHeaderLabels({lsCommuns::kMigrer(), lsCommuns::kProfil(), lsCommuns::kType(),
                                  lsCommuns::kEmplacement(), lsCommuns::kCommentaire()});
    LBMigration->header()->setSectionResizeMode(QHeaderView::Fixed);
    LBMigration->header()->setStretchLastSection(true);
    // The four fixed columns take 60 + 120 + 60 + 100 = 340 of 766 pixels; the stretched Comment
    // column gets the rest, less the scroll bar and frame.
    const int widths[] = {60, 120, 60, 100};
    for (int c = 0; c < 4; ++c)
        LBMigration->header()->resizeSection(c, widths[c]);
    LBMigration->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont small = LBMigration->font();
    small.setPixelSize(12);
    LBMigration->setFont(small);
    // Parented to the list because setItemDelegate does not take ownership.
    LBMigration->setItemDelegate(new MigrationListDelegate(LBMigration));
    LBMigration->setGeometry(20, 247, 766, 182);

    CBSauvegardeAuto = new QCheckBox(lsCommuns::kSauvegardeAutomatique(), this);
    CBSauvegardeAuto->setObjectName(QStringLiteral("CBSauvegardeAuto"));
    CBSauvegardeAuto->setGeometry(20, 440, 250, 22);
    Label3 = new QLabel(lsCommuns::kDeclencherSauvegarde(), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3->setGeometry(380, 440, 250, 22);
    PMFrequenceSauvegarde = new QComboBox(this);
    PMFrequenceSauvegarde->setObjectName(QStringLiteral("PMFrequenceSauvegarde"));
    PMFrequenceSauvegarde->addItems(kFrequencies);
    PMFrequenceSauvegarde->setCurrentIndex(1);
    PMFrequenceSauvegarde->setGeometry(638, 439, 80, 24);
    Label2 = new QLabel(lsCommuns::kJours(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(726, 440, 60, 22);

    Separator1 = new QFrame(this);
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(0, 493, 806, 2);

    PPBoutons = new QStackedWidget(this);
    PPBoutons->setObjectName(QStringLiteral("PPBoutons"));
    PPBoutons->setGeometry(0, 497, 806, 50);
    // Page 0 holds the choice before the run, page 1 what remains after it. PBFermer has the same
    // geometry as PBMigrer, so the main button stays in place when the page changes.
    auto* first = new QWidget(PPBoutons);
    auto* second = new QWidget(PPBoutons);
    PPBoutons->addWidget(first);
    PPBoutons->addWidget(second);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), first);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setGeometry(446, 15, 160, 20);
    PBMigrer = new QPushButton(lsPrincipal::kMigrerLesBases(), first);
    PBMigrer->setObjectName(QStringLiteral("PBMigrer"));
    PBMigrer->setGeometry(626, 15, 160, 20);
    PBFermer = new QPushButton(lsCommuns::kFermer(), second);
    PBFermer->setObjectName(QStringLiteral("PBFermer"));
    PBFermer->setGeometry(626, 15, 160, 20);

    connect(CBSauvegardeAuto, &QCheckBox::toggled, this, &WMigrationSandbox::CBSauvegardeAuto_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WMigrationSandbox::PBAnnuler_Action);
    connect(PBMigrer, &QPushButton::clicked, this, &WMigrationSandbox::PBMigrer_Action);
    connect(PBFermer, &QPushButton::clicked, this, &WMigrationSandbox::PBFermer_Action);

    // The prompt naming the expected file replaces the label of the file name field. An empty
    // result means that the dialog was dismissed, and MigrerBases then leaves the profile alone.
    chooseFile = [](QWidget* owner, const QString& folder, const QString& prompt) {
        QFileDialog dialog(owner, QStringLiteral("Sélection d'un fichier de données"), folder,
                           FileTypes::Data().nameFilter());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setLabelText(QFileDialog::FileName, prompt);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    alert = [](const QString& message, QWidget* owner) {
        Commun::AlertBox(message, owner);
    };

    // Comes last because it fills the controls created above and selects the page of PPBoutons.
    Event_Open();
}

// The dialog lives on the stack: exec returns when it closes, and its controls are destroyed on
// the way out.
void WMigrationSandbox::Afficher(QWidget* parent)
{
    WMigrationSandbox window(parent);
    window.exec();
}

// Can be called again: the list is emptied first and the first button page is brought back.
void WMigrationSandbox::Event_Open()
{
    const qsizetype row = kFrequencies.indexOf(
        QString::number(MPref2::AsInteger(MPref2::PreferencesGetGlobalValue(QStringLiteral("sauvegarde_frequence")))));
    PMFrequenceSauvegarde->setCurrentIndex(row < 0 ? 1 : int(row));
    {
        // The box is already connected at this point; blocking its signal keeps the load from
        // running CBSauvegardeAuto_Action.
        const QSignalBlocker quiet(CBSauvegardeAuto);
        CBSauvegardeAuto->setChecked(
            MPref2::AsBoolean(MPref2::PreferencesGetGlobalValue(QStringLiteral("sauvegarde_auto"))));
    }
    LBMigration->clear();
    for (const QString& profil : MPref2::PreferencesGetProfilList()) {
        auto* item = new QTreeWidgetItem(LBMigration);
        item->setText(1, profil);
        // Server, internal and missing rows get a reason in the Comment column and no box, so they
        // cannot be picked.
        switch (cvxMigration::KindOf(profil)) {
        case cvxMigration::Kind::Server:
            item->setText(2, QStringLiteral("MySQL"));
            item->setText(4, lsPrincipal::kBaseMySQLPasDeMigration());
            break;
        case cvxMigration::Kind::Internal:
            item->setText(2, QStringLiteral("SQLite"));
            item->setText(3, lsCommuns::kInterne());
            item->setText(4, lsPrincipal::kBaseInternePasDeMigration());
            break;
        case cvxMigration::Kind::Missing:
            item->setText(2, QStringLiteral("SQLite"));
            item->setText(3, lsCommuns::kExterne());
            item->setText(4, lsPrincipal::kErreurBackupBaseOriginaleIntrouvable());
            item->setData(0, kTagRole, kTagMissing);
            break;
        case cvxMigration::Kind::Migratable:
            item->setText(2, QStringLiteral("SQLite"));
            item->setText(3, lsCommuns::kExterne());
            // Checked from the start: the user unticks what should stay where it is. The check
            // state also makes this the only kind of row MigrerBases handles.
            item->setCheckState(0, Qt::Checked);
            break;
        }
        // Lets pending events through between rows. Clicks and keys wait, so no button can act on
        // a half-filled list.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    PBMigrer->setDefault(true);
    PBFermer->setDefault(false);
    PPBoutons->setCurrentIndex(0);
}

// Handles the rows in order, and a failure in one does not stop the others. A profile migrated
// before a later failure stays migrated.
void WMigrationSandbox::MigrerBases()
{
    for (int i = 0; i < LBMigration->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = LBMigration->topLevelItem(i);
        const QVariant box = item->data(0, Qt::CheckStateRole);
        // Validity is tested before the value: an unticked box is also 0, so toInt alone could not
        // tell it from a row without a box.
        if (!box.isValid())
            continue;
        if (box.toInt() != Qt::Checked) {
            item->setText(4, lsPrincipal::kAucuneAction());
        } else {
            const QString profil = item->text(1);
            // Supplies only the dialog's starting folder and the name in its prompt. With
            // "D:/films/base.db" it opens in "D:/films" and asks for "base.db"; the file copied is
            // the one the user picks.
            const QFileInfo current(cvxMigration::ProfileFile(profil));
            const QString chosen = chooseFile(this, current.absolutePath(),
                                              QStringLiteral("Sélectionnez le fichier ") + current.fileName());
            cvxError dbError;
            // A dismissed dialog is logged without an alert, and the row's Comment keeps its text.
            if (chosen.isEmpty()) {
                cvxSystemLog::error(QStringLiteral("Erreur lors de l'ouverture du fichier ") +
                                    MPref2::AsText(MPref2::PreferencesGetProfilValue(
                                        QLatin1String(MPref2::kDatabaseFilename), profil)));
            } else if (const QString newFile = cvxMigration::MigrateProfile(profil, chosen, dbError);
                       newFile.isEmpty()) {
                // An empty path means that the profile still points at its former file, so its
                // location is left as external.
                alert(dbError.message, this);
            } else {
                const QFileInfo made(newFile);
                // The new name is shown because the copy may be called something other than the
                // chosen file.
                item->setText(4, made.exists() ? lsPrincipal::kMigration() + QStringLiteral(" -> ") + made.fileName()
                                               : lsPrincipal::kMigration());
                item->setText(3, lsCommuns::kInterne());
            }
        }
        // Removed whether the row was migrated, declined or failed. An invalid value takes the box
        // away instead of unticking it, so another pass would skip the row.
        item->setData(0, Qt::CheckStateRole, QVariant());
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    cvxError error;
    // Reached even when rows were unticked or failed: the run counts as completed. Its write also
    // covers profile settings that MigrateProfile could not write to disk.
    if (!cvxMigration::Finish(&error))
        alert(error.message, this);
    PBMigrer->setDefault(false);
    PBFermer->setDefault(true);
    // Leaves Close as the only button, so the migration cannot be started twice in the same
    // window.
    PPBoutons->setCurrentIndex(1);
}

void WMigrationSandbox::CBSauvegardeAuto_Action(bool checked)
{
    PMFrequenceSauvegarde->setEnabled(checked);
}

// Offered only on the page shown before the run ends. Changes made to the reminder controls are
// dropped, and the run is not recorded as completed.
void WMigrationSandbox::PBAnnuler_Action()
{
    reject();
}

void WMigrationSandbox::PBMigrer_Action()
{
    MigrerBases();
}

// Stores the same two reminder settings that the backup window edits. If the write fails the user
// is told, and the window closes all the same.
void WMigrationSandbox::PBFermer_Action()
{
    MPref2::PreferencesSetGlobalValue(QStringLiteral("sauvegarde_auto"), CBSauvegardeAuto->isChecked());
    MPref2::PreferencesSetGlobalValue(QStringLiteral("sauvegarde_frequence"), PMFrequenceSauvegarde->currentText());
    cvxError error;
    if (!MPref2::PreferencesWrite(&error))
        alert(error.message, this);
    accept();
}
