/*
 * Announces a newer version and shows its release notes. The window is built by Layout() and
 * CreateControls() and filled later by ShowVersion(), which hands the HTML to setNotes() with the
 * folder its relative references resolve against. The style sheets and pictures the document asks
 * for come through loadResource(), where insideFolder() decides whether a file is read at all. The
 * download button opens an address from the settings through cvxBrowser, and both buttons end in
 * close(), which also destroys the window.
 */
#include "WNouvelleVersion.h"

#include "cvxBrowser.h"
#include "lsVersion.h"

#include "CommunTextes.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxAnchors.h"
#include "cvxAppServices.h"
#include "cvxCanvas.h"
#include "cvxPictures.h"
#include "cvxPosterCodec.h"
#include "lsCommuns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

// Bigger files are not notes' pictures or style sheets.
constexpr qint64 kMaxResourceBytes = 16 * 1024 * 1024;

// The file's canonical path when it lies inside the folder, else empty.
QString insideFolder(const QUrl& url, const QString& folder)
{
    if (folder.isEmpty() || !url.isLocalFile())
        return {};
    // Canonical paths have links and ".." resolved, so the test compares real places; a file or
    // folder that does not exist gives an empty path.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // The added slash keeps siblings out: /tmp/notes would otherwise match /tmp/notes2/a.png.
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        return {};
    return path;
}

} // namespace

cvxNotesBrowser::cvxNotesBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// An empty value, not a null one: the document would fetch a local file itself for a null answer.
QVariant cvxNotesBrowser::loadResource(int type, const QUrl& name)
{
    const QUrl url = name.isRelative() ? document()->baseUrl().resolved(name) : name;
    const QString path = insideFolder(url, m_baseFolder);
    QByteArray bytes;
    if (!path.isEmpty()) {
        QFile file(path);
        // The size is tested before the file is opened, so a file over 16 MiB is never read; it
        // yields the same empty bytes as a refused path.
        if (file.size() <= kMaxResourceBytes && file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    if (type == QTextDocument::ImageResource)
        return QVariant::fromValue(cvxPosterCodec::Load(bytes));
    return QVariant::fromValue(bytes);
}

void cvxNotesBrowser::setNotes(const QString& html, const QString& baseFolder)
{
    // Set before setHtml(), since loadResource() checks against it.
    m_baseFolder = baseFolder;
    // Pictures the previous notes asked for are not kept.
    document()->clear();
    // The closing slash matters: resolving a.png against /x/cache gives /x/a.png, against
    // /x/cache/ it gives /x/cache/a.png.
    document()->setBaseUrl(baseFolder.isEmpty() ? QUrl() : QUrl::fromLocalFile(QDir(baseFolder).absolutePath() + u'/'));
    setHtml(html);
}

WNouvelleVersion* WNouvelleVersion::instance()
{
    // WA_DeleteOnClose destroys the window once closed and the QPointer turns null, so the next
    // call builds a fresh one.
    static QPointer<WNouvelleVersion> window;
    if (!window)
        window = new WNouvelleVersion;
    return window;
}

// It floats over the main window when there is one; none is made for this.
WNouvelleVersion::WNouvelleVersion()
    : QDialog(Services().MainWindow(),
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    Layout();
    CreateControls();
}

void WNouvelleVersion::Layout()
{
    setObjectName(QStringLiteral("WNouvelleVersion"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(lsVersion::kNouvelleVersionDispo());
    setSizeGripEnabled(true);
    resize(900, 650);
    setMinimumSize(500, 500);
    cvxAnchors::setDesignSize(this, QSize(900, 650));
    // Centred on the screen that shows the main window.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // In an available area of 1920 by 1040 at the origin, the centre is (959, 519) and the
        // window's corner lands at (510, 195).
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void WNouvelleVersion::CreateControls()
{
    using namespace cvxAnchors;
    HTMLViewer1 = new cvxNotesBrowser(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    place(HTMLViewer1, 104, 74, 776, 524, LockLeft | LockTop | LockRight | LockBottom);

    StaticText2 = new QLabel(lsVersion::kNouvelleVersionDispo(), this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    QFont bold = StaticText2->font();
    bold.setBold(true);
    bold.setPointSize(14);
    StaticText2->setFont(bold);
    place(StaticText2, 104, 8, 472, 20, LockLeft | LockTop);

    StaticText3 = new QLabel(QStringLiteral("-"), this);
    StaticText3->setObjectName(QStringLiteral("StaticText3"));
    StaticText3->setWordWrap(true);
    QFont small = StaticText3->font();
    small.setPointSize(12);
    StaticText3->setFont(small);
    place(StaticText3, 104, 38, 472, 16, LockLeft | LockTop);

    PBTelecharger = new QPushButton(lsVersion::kTelecharger(), this);
    PBTelecharger->setObjectName(QStringLiteral("PBTelecharger"));
    PBTelecharger->setDefault(true);
    place(PBTelecharger, 762, 610, 118, 20, LockRight | LockBottom);

    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    // Push buttons in a dialog are auto-default, so Enter would press this one whenever it has the
    // focus; without that, Enter stays with PBTelecharger.
    PBAnnuler->setAutoDefault(false);
    place(PBAnnuler, 632, 610, 118, 20, LockRight | LockBottom);

    Canvas1 = new cvxCanvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setBackdrop(cvxPictures::icon_64x64());
    place(Canvas1, 20, 11, 64, 64, LockLeft | LockTop);

    connect(PBTelecharger, &QPushButton::clicked, this, &WNouvelleVersion::PBTelecharger_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WNouvelleVersion::PBAnnuler_Action);
}

QString WNouvelleVersion::VersionLabel(const QString& versionDisponible)
{
    // Always three fields: a missing one shows empty, so 3.11 reads v3.11.
    QStringList fields = versionDisponible.split(QLatin1Char('.')).mid(0, 3);
    while (fields.size() < 3)
        fields.append(QString());
    return QStringLiteral("v") + fields.join(QLatin1Char('.'));
}

void WNouvelleVersion::ShowVersion(const QString& versionDisponible, const QString& informationsHTML)
{
    StaticText3->setText(
        Commun::LibelleDynamique(lsVersion::kCinovaxelVersionDisponible(), VersionLabel(versionDisponible)));
    HTMLViewer1->setNotes(informationsHTML, MPref2::PreferencesGetCacheFolder());
    // The notes are laid out at once: the view takes the focus as a loaded page gives it.
    HTMLViewer1->setFocus();
}

void WNouvelleVersion::PBTelecharger_Action()
{
    // Languages other than English get the French address.
    const bool english = Commun::kLangueInterface() == u"English";
    const QString address = MPref2::AsText(MPref2::PreferencesGetGlobalValue(
        QLatin1String(english ? MPref2::kUrlTelechargementEn : MPref2::kUrlTelechargementFr)));
    // Strict parsing refuses a malformed address instead of repairing it, and the scheme test lets
    // only web addresses through, so a file: address in the settings opens nothing. The window
    // closes in both cases.
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http"))
        cvxBrowser::openUrl(url);
    close();
}

void WNouvelleVersion::PBAnnuler_Action()
{
    close();
}
