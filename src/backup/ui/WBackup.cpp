/*
 * Runs the backup of all profiles in one dialog, from picking the folder to storing the new dates.
 * Open loads the settings and builds one list row and one entry per profile, in the same order,
 * because UpdateList pairs them by index. ProcessWillStart asks for the folder and hands the
 * worker a closure over copied settings plus the shared entries. The worker fills those entries
 * while ProcessUpdateUI redraws the rows from snapshots. ProcessDidEnd then writes the dates of
 * the profiles that succeeded, and the reminder settings are saved only when the window is closed
 * through ProcessCancelPushed.
 */
#include "WBackup.h"

#include "CommunConversions.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxAnchors.h"
#include "cvxAppearance.h"
#include "cvxListSeparatorDelegate.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Set by UpdateList on the Comment cell alone and read back by the delegate; a cell without it
// reads as false.
constexpr int kErrorRole = Qt::UserRole + 1;
// Kept as text because the entries fill the combo box and are also searched for the stored number.
// Row 1, "7", is the fallback.
const QStringList kFrequencies = {QStringLiteral("1"),   QStringLiteral("7"),   QStringLiteral("14"),
                                  QStringLiteral("30"),  QStringLiteral("60"),  QStringLiteral("90"),
                                  QStringLiteral("120"), QStringLiteral("240"), QStringLiteral("360")};

QVariant global(const char* key)
{
    return MPref2::PreferencesGetGlobalValue(QLatin1String(key));
}

QString dateFormat()
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/format_dates")));
}

// A stored date-time in the default profile's display form; empty when it holds no date.
QString shown(const QString& stored)
{
    return Commun::ConversionDateHeure(stored, QStringLiteral("SQL2LOC"), dateFormat());
}

// Rows keep a thin separator; the Comment of a failed profile is red while the list is enabled.
class BackupListDelegate : public cvxListSeparatorDelegate
{
public:
    using cvxListSeparatorDelegate::cvxListSeparatorDelegate;

    // Only column 2 of an enabled list is recoloured. While a run has the list disabled, an error
    // keeps the ordinary disabled look and turns red once ProcessDidEnd enables the list again.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        if (index.column() == 2 && (option.state & QStyle::State_Enabled)) {
            QColor color = option.palette.color(QPalette::Text);
            // Selection is tested before the error, so a selected failed row is white rather than
            // red on the highlight.
            if (option.state & QStyle::State_Selected)
                color = Qt::white;
            else if (index.data(kErrorRole).toBool())
                color = QColor(0xFF, 0, 0);
            // Both roles get the colour because styles draw selected text with HighlightedText and
            // other text with Text.
            opt.palette.setColor(QPalette::Text, color);
            opt.palette.setColor(QPalette::HighlightedText, color);
        }
        cvxListSeparatorDelegate::paint(painter, opt, index);
    }
};

// Returns the label it was given, so that a creation can be wrapped in the call. The style sheet
// sets the colour only, which leaves the font size to setFont.
QLabel* smallGrey(QLabel* label)
{
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #888888;"));
    return label;
}

} // namespace

// Builds the controls without reading any setting; Open fills them in. Positions refer to the 850
// x 426 design size, and the anchors say which edges follow a resize.
WBackup::WBackup(QWidget* parent)
    : ProcessWindow(parent)
{
    setObjectName(QStringLiteral("WBackup"));
    setWindowTitle(lsCommuns::kSauvegardeAutomatique());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setModal(true);
    resize(850, 426);
    cvxAnchors::setDesignSize(this, QSize(850, 426));
    const auto stretch = cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight;
    const auto fixed = cvxAnchors::LockLeft | cvxAnchors::LockTop;

    CTopTitle = new cvxTopTitle(this);
    CTopTitle->setObjectName(QStringLiteral("CTopTitle"));
    CTopTitle->setCaption(lsCommuns::kSauvegardeAutomatique());
    cvxAnchors::place(CTopTitle, 0, 0, 850, 45, stretch);

    LBBackup = new QTreeWidget(this);
    LBBackup->setObjectName(QStringLiteral("LBBackup"));
    LBBackup->setRootIsDecorated(false);
    LBBackup->setSortingEnabled(false);
    LBBackup->setSelectionMode(QAbstractItemView::SingleSelection);
    LBBackup->setHeaderLabels({lsCommuns::kProfil(), lsCommuns::kDerniereSauvegarde(), lsCommuns::kCommentaire()});
    LBBackup->header()->setSectionsClickable(false);
    LBBackup->header()->setSectionResizeMode(QHeaderView::Fixed);
    // The Comment column takes what the fixed ones leave: 810 - 150 - 160 = 500 pixels, less the
    // scroll bar and frame.
    LBBackup->header()->setStretchLastSection(true);
    LBBackup->header()->resizeSection(0, 150);
    LBBackup->header()->resizeSection(1, 160);
    LBBackup->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted along with it.
    LBBackup->setItemDelegate(new BackupListDelegate(LBBackup));
    cvxAnchors::place(LBBackup, 20, 55, 810, 250, fixed);

    CBSauvegardeAuto = new QCheckBox(lsCommuns::kSauvegardeAutomatique(), this);
    CBSauvegardeAuto->setObjectName(QStringLiteral("CBSauvegardeAuto"));
    cvxAnchors::place(CBSauvegardeAuto, 20, 315, 250, 22, fixed);
    STLancer = new QLabel(lsCommuns::kDeclencherSauvegarde(), this);
    STLancer->setObjectName(QStringLiteral("STLancer"));
    STLancer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cvxAnchors::place(STLancer, 440, 315, 220, 22, fixed);
    PMFrequenceSauvegarde = new QComboBox(this);
    PMFrequenceSauvegarde->setObjectName(QStringLiteral("PMFrequenceSauvegarde"));
    PMFrequenceSauvegarde->addItems(kFrequencies);
    PMFrequenceSauvegarde->setCurrentIndex(1);
    cvxAnchors::place(PMFrequenceSauvegarde, 668, 315, 80, 24, fixed);
    STJours = new QLabel(lsCommuns::kJours(), this);
    STJours->setObjectName(QStringLiteral("STJours"));
    cvxAnchors::place(STJours, 756, 315, 74, 22, fixed);

    STSauvegardeDate = smallGrey(new QLabel(lsCommuns::kJamais(), this));
    STSauvegardeDate->setObjectName(QStringLiteral("STSauvegardeDate"));
    cvxAnchors::place(STSauvegardeDate, 668, 345, 162, 18, fixed);
    STDernier = smallGrey(new QLabel(lsCommuns::kDerniereSauvegarde(), this));
    STDernier->setObjectName(QStringLiteral("STDernier"));
    STDernier->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cvxAnchors::place(STDernier, 440, 345, 220, 18, fixed);

    SeparatorMessages = new QFrame(this);
    SeparatorMessages->setObjectName(QStringLiteral("SeparatorMessages"));
    SeparatorMessages->setFrameShape(QFrame::HLine);
    SeparatorMessages->setFrameShadow(QFrame::Sunken);
    cvxAnchors::place(SeparatorMessages, 0, 374, 850, 2,
                      cvxAnchors::LockLeft | cvxAnchors::LockRight | cvxAnchors::LockBottom);

    connect(CBSauvegardeAuto, &QCheckBox::toggled, this, &WBackup::CBSauvegardeAuto_Action);

    // Default folder dialog. A dismissed dialog gives an empty string, which ProcessWillStart
    // keeps in backupFolder and ProcessDidEnd takes as "store nothing". The list is tested for
    // emptiness first because constFirst needs an element.
    chooseFolder = [](QWidget* owner, const QString& start) {
        QFileDialog dialog(owner, lsCommuns::kSauvegarder());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, lsCommuns::kSauvegarder());
        dialog.setLabelText(QFileDialog::LookIn, lsPrincipal::kSelectionnezLeRepertoireDeSauvegarde());
        dialog.setDirectory(start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
}

void WBackup::Afficher(QWidget* parent)
{
    WBackup window(parent);
    window.exec();
}

// An interval that is not in the list falls back to row 1. A stored 30 selects row 3; a stored 10
// is not found, gives -1 and shows "7".
void WBackup::Open()
{
    const QString frequency = QString::number(MPref2::AsInteger(global("sauvegarde_frequence")));
    const qsizetype row = kFrequencies.indexOf(frequency);
    PMFrequenceSauvegarde->setCurrentIndex(row < 0 ? 1 : int(row));
    const QString last = shown(MPref2::AsText(global("derniere_sauvegarde")));
    STSauvegardeDate->setText(last.isEmpty() ? lsCommuns::kJamais() : last);
    {
        // Loading the stored value must not count as a user's click, so CBSauvegardeAuto_Action is
        // not run for it.
        const QSignalBlocker quiet(CBSauvegardeAuto);
        CBSauvegardeAuto->setChecked(MPref2::AsBoolean(global("sauvegarde_auto")));
    }

    std::vector<cvxBackupEntry> entries;
    LBBackup->clear();
    for (const QString& profil : MPref2::PreferencesGetProfilList()) {
        // The item adds itself to the list, which then owns it. Only the profile name is set here;
        // the other two columns come from the entries through UpdateList.
        new QTreeWidgetItem(LBBackup, {profil});
        const QString date = shown(
            MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(MPref2::kDatabaseLastBackup), profil)));
        entries.push_back(cvxBackupEntry{profil, date.isEmpty() ? lsCommuns::kJamais() : date, {}, false, false});
    }
    // A new object replaces the old one instead of being refilled, so whoever still holds the
    // former entries is unaffected.
    mEntries = std::make_shared<cvxBackupEntries>(std::move(entries));
    UpdateList();

    SetProcessButtonDefaultLabel(lsCommuns::kSauvegarder());
    ProcessButtonCloseLabel = lsCommuns::kFermer();
    ProcessButtonCancelLabel = lsCommuns::kAnnuler();
    ProcessCloseButtonOnFinish = true;
    ProcessCloseButtonOnCancel = true;
}

void WBackup::UpdateList()
{
    // Works on a copy, since the worker may be changing the entries at the same moment. The
    // profile name is not rewritten, as it does not change during a run.
    const std::vector<cvxBackupEntry> entries = mEntries->Snapshot();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QTreeWidgetItem* item = LBBackup->topLevelItem(int(i));
        if (!item)
            break;
        item->setText(1, entries[i].date);
        item->setText(2, entries[i].comment);
        item->setData(2, kErrorRole, entries[i].error);
    }
}

void WBackup::CBSauvegardeAuto_Action(bool checked)
{
    PMFrequenceSauvegarde->setEnabled(checked);
}

// Runs on the main thread before the work starts. The controls are locked first, so they stay
// unchanged while the folder dialog is open and during the run.
ProcessWindow::ProcessThreadAction WBackup::ProcessWillStart()
{
    LBBackup->clearSelection();
    LBBackup->setEnabled(false);
    CBSauvegardeAuto->setEnabled(false);
    PMFrequenceSauvegarde->setEnabled(false);

    const QString stored = QDir::fromNativeSeparators(MPref2::AsText(global("repertoire_sauvegarde")));
    // The last folder used is proposed only if it still exists, for instance not when it was on a
    // drive since unplugged; otherwise the dialog starts in the documents folder.
    const QString start = !stored.isEmpty() && QFileInfo(stored).isDir()
                              ? stored
                              : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    backupFolder = chooseFolder(this, start);
    // Taken once, after the dialog has closed. The worker and the stored dates share this one
    // instant, however long the run lasts.
    backupDate = QDateTime::currentDateTime();

    // The worker gets copies only: the settings are read here, on the main thread.
    std::vector<cvxBackupSource> sources;
    for (const cvxBackupEntry& entry : mEntries->Snapshot())
        sources.push_back(cvxBackupSource::FromPreferences(entry.profil));
    // The captures are evaluated here, dateFormat() included, and the window itself is not
    // captured. Sharing mEntries keeps the entries alive for the worker and makes its results
    // visible to UpdateList.
    return [folder = backupFolder, date = backupDate, format = dateFormat(), sources = std::move(sources),
            entries = mEntries](const cvxProcessReporter& reporter) {
        // Each hook holds its own copy of the reporter, not a reference to the parameter.
        const cvxBackupHooks hooks{[reporter](qint64 value, qint64 max, const QString& text) {
                                       reporter.ProcessSetProgression(value, max, text);
                                   },
                                   [reporter] {
                                       return reporter.ProcessCancelled();
                                   }};
        cvxBackupRun::Run(folder, date, format, sources, *entries, hooks);
    };
}

void WBackup::ProcessUpdateUI()
{
    UpdateList();
}

// Unlocks the controls and shows the final results whatever the outcome, then stores what the run
// achieved.
void WBackup::ProcessDidEnd()
{
    LBBackup->setEnabled(true);
    CBSauvegardeAuto->setEnabled(true);
    PMFrequenceSauvegarde->setEnabled(true);
    UpdateList();
    // No folder was chosen, so the earlier dates and the earlier folder stay as they are.
    if (backupFolder.isEmpty())
        return;
    // Fixed form that shown() can convert back for display: 5 March 2024 at 14:07 gives
    // "2024-03-05 14:07:00". Upper-case MM is the month, lower-case mm the minutes.
    const QString sqlDate = backupDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    bool anyBackedUp = false;
    for (const cvxBackupEntry& entry : mEntries->Snapshot()) {
        // With three profiles of which one failed, two get the new date and the third keeps its
        // previous one.
        if (!entry.backedUp)
            continue;
        anyBackedUp = true;
        MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseLastBackup), sqlDate, entry.profil);
    }
    // A run that backed nothing up is no backup: the reminder stays due.
    if (anyBackedUp) {
        STSauvegardeDate->setText(shown(sqlDate));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("derniere_sauvegarde"), sqlDate);
    }
    // Remembered even when no profile was backed up, so the next run proposes the same folder.
    MPref2::PreferencesSetGlobalValue(QStringLiteral("repertoire_sauvegarde"), QDir::toNativeSeparators(backupFolder));
    cvxError error;
    if (!MPref2::PreferencesWrite(&error))
        Commun::AlertBox(error.message, this);
}

// Saves the reminder settings and closes. A failed write is reported but does not keep the window
// open. The interval is stored as the combo's text and read back as an integer by Open.
void WBackup::ProcessCancelPushed()
{
    MPref2::PreferencesSetGlobalValue(QStringLiteral("sauvegarde_auto"), CBSauvegardeAuto->isChecked());
    MPref2::PreferencesSetGlobalValue(QStringLiteral("sauvegarde_frequence"), PMFrequenceSauvegarde->currentText());
    cvxError error;
    if (!MPref2::PreferencesWrite(&error))
        Commun::AlertBox(error.message, this);
    accept();
}

// Closing after a run saves the reminder settings too, exactly as leaving without one does.
void WBackup::ProcessClosePushed()
{
    ProcessCancelPushed();
}
