/*
 * Builds the about box and answers its clicks. The constructor lays out every widget at fixed
 * places, then runs the _Open methods, which fill in the texts and choose the first page.
 * EFNoms_Open also records where the two link words stand in the credits, and LinkAt later
 * compares mouse positions with those ranges. Moves reach the window through a hook in the credits
 * area, presses through eventFilter. Addresses come from the settings with a built-in default, and
 * a rejected one becomes an empty QUrl, which openAddress ignores.
 */
#include "WAPropos.h"

#include "CommunTextes.h"
#include "MPref2.h"
#include "cvxBrowser.h"
#include "cvxCanvas.h"
#include "cvxDonationPage.h"
#include "cvxPictures.h"
#include "lsAbout.h"
#include "lsCommuns.h"
#include "lsMenus.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>

namespace {

const QColor kLinkColour(15, 127, 254);
// Both are searched in the translated credits without regard to case, so "Bootstrap" is found too.
// Their lengths also set the width of the links.
const QLatin1String kBootstrapWord("bootstrap");
const QLatin1String kGlyphiconsWords("Glyphicons Halflings");

// Fixed names lines: the project's own groups, not persons.
const QLatin1String kNomsConception("The Cinovaxel design group, The Cinovaxel users' forum.");
const QLatin1String kNomsDeveloppement("The Cinovaxel developers.");
const QLatin1String kNomsBetaTests("The Cinovaxel beta-testers.");

// The box deletes itself on closing. QPointer then turns null, so instance() builds a new box
// instead of returning a dead one.
QPointer<WAPropos>& current()
{
    static QPointer<WAPropos> window;
    return window;
}

QString setting(const char* key, const char* fallback)
{
    // A missing value and an empty one both give the fallback, which must be UTF-8: the one in
    // RightsNotice holds a non-ASCII sign.
    const QString value = MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(key)));
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

// A web address from the settings opens only as http or https.
QUrl webAddress(const char* key, const char* fallback)
{
    // Strict parsing makes a malformed address invalid instead of repairing it, so it is refused
    // below.
    const QUrl url(setting(key, fallback), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

void openAddress(const QUrl& url)
{
    if (url.isValid())
        cvxBrowser::openLink(url);
}

// Any interface language other than exactly "English" gets the French licence.
bool interfaceInEnglish()
{
    return Commun::kLangueInterface() == u"English";
}

// What the text areas show: each line break one character, as in the built text.
QString forDisplay(QString text)
{
    // One character replaces one character, so an offset found in the built text is also the
    // position in the document.
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QLabel* label(QWidget* parent, const char* name, const QRect& place)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    return l;
}

QFrame* frame(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(25, 0, 589, 324);
    // The id selector limits the style to this one frame.
    f->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid black; }").arg(QLatin1String(name)));
    return f;
}

void styleRange(QTextEdit* area, qint64 begin, qint64 length, const QTextCharFormat& format)
{
    // A separate cursor on the document leaves the caret and selection of the area alone. Merging
    // changes only the properties set in the format and keeps the others.
    QTextCursor cursor(area->document());
    cursor.setPosition(int(begin));
    cursor.setPosition(int(begin + length), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

// The credits area tells its window of a move after handling it, so the cursor the window sets stays.
class CreditsArea : public QTextEdit
{
public:
    using QTextEdit::QTextEdit;
    std::function<void(const QPoint&)> moved;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QTextEdit::mouseMoveEvent(event);
        if (moved)
            moved(event->position().toPoint());
    }
};

} // namespace

WAPropos* WAPropos::instance()
{
    // The pointer holds only until the box closes, so callers should ask again rather than keep
    // it. Showing the box is left to them.
    if (!current())
        current() = new WAPropos();
    return current();
}

QString WAPropos::AfficheVersionCinovaxel(const cvxBuildInfo& version)
{
    QString text = QStringLiteral("v ") + version.versionCourte;
    // With a short version of 1.2.3 and build number 45, a development build reads "v 1.2.3 ß45",
    // with no space before the number.
    if (version.Developpement())
        text += QStringLiteral(" \u00df") + QString::number(version.numeroNonRelease);
    return text;
}

QString WAPropos::AfficheVersionCinovaxel() const
{
    return AfficheVersionCinovaxel(m_version);
}

QString WAPropos::CreditsText()
{
    // Empty entries become blank lines. EFNoms_Open looks for the five headings by their text, so
    // a heading added or replaced here must be changed in its list as well.
    const QChar cr(13);
    const QStringList lines{lsAbout::kConceptionDesign(),
                            kNomsConception,
                            {},
                            lsAbout::kDeveloppement(),
                            kNomsDeveloppement,
                            {},
                            lsAbout::kBetaTests(),
                            kNomsBetaTests,
                            {},
                            lsAbout::kLogoEtIcone(),
                            kNomsDeveloppement,
                            {},
                            lsAbout::kLogicielsSousLicence(),
                            lsCommuns::kLicenceTMDb(),
                            lsAbout::kCreditBootstrap()};
    QString text;
    for (const QString& line : lines)
        text += line + cr;
    return text;
}

QString WAPropos::LicenceText(bool english)
{
    static const char* const kEnglish =
        "ENGLISH\r\r"
        "CINOVAXEL SOFTWARE LICENSE AGREEMENT\r\r"
        "By using this software you accept the terms of this agreement.\r\r"
        "1. Cinovaxel is free of charge.\r\r"
        "2. You use Cinovaxel at your own risk.\r\r"
        "3. Cinovaxel is provided as is, with its defects and without any warranty of any kind.\r\r"
        "4. The developer shall not be liable for any incidental, consequential or other indirect damage "
        "arising from the use of Cinovaxel.\r\r"
        "5. Cinovaxel comes without data. You alone answer for the data you enter into it or publish with it, "
        "including data taken from web sites, which may be under intellectual-property rights or use "
        "restrictions.\r";
    static const char* const kFrench =
        "FRAN\u00c7AIS\r\r"
        "CONTRAT DE LICENCE DU LOGICIEL CINOVAXEL\r\r"
        "En utilisant ce logiciel, vous acceptez les termes de ce contrat.\r\r"
        "1. Cinovaxel est gratuit.\r\r"
        "2. Vous utilisez Cinovaxel \u00e0 vos propres risques.\r\r"
        "3. Cinovaxel est fourni tel quel, avec ses d\u00e9fauts et sans garantie d'aucune sorte.\r\r"
        "4. Le d\u00e9veloppeur ne saurait \u00eatre tenu responsable des dommages accessoires, cons\u00e9cutifs "
        "ou indirects r\u00e9sultant de l'utilisation de Cinovaxel.\r\r"
        "5. Cinovaxel est fourni sans donn\u00e9es. Vous seul r\u00e9pondez des donn\u00e9es que vous y saisissez "
        "ou publiez avec lui, y compris celles issues de sites web, qui peuvent \u00eatre soumises \u00e0 des "
        "droits de propri\u00e9t\u00e9 intellectuelle ou \u00e0 des restrictions d'usage.\r";
    return QString::fromUtf8(english ? kEnglish : kFrench);
}

QUrl WAPropos::BootstrapAddress()
{
    return webAddress("a_propos/url_bootstrap", "https://twitter.github.io/bootstrap/index.html");
}

QUrl WAPropos::GlyphiconsAddress()
{
    return webAddress("a_propos/url_glyphicons", "https://glyphicons.com/");
}

QUrl WAPropos::MailAddress()
{
    const QString address = setting("a_propos/adresse_mail", "contact@cinovaxel.com");
    // One plain address: anything that would add headers or recipients is refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+$"));
    // A "?" or a comma, for instance, is outside the allowed characters, so the match fails and a
    // click on the notice opens nothing.
    if (!plain.match(address).hasMatch())
        return {};
    return QUrl(QStringLiteral("mailto:") + address);
}

QString WAPropos::RightsNotice()
{
    return setting("a_propos/mention_droits", "\u00a9 2013-2026 Cinovaxel");
}

// Asking for the title hint alone gives a title bar without a close button; PushButton1 closes the
// box.
WAPropos::WAPropos(const cvxBuildInfo& build)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_version(build)
{
    setObjectName(QStringLiteral("WAPropos"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(lsMenus::kMenuAProposDe());
    setFixedSize(639, 569);

    CLogo = new cvxCanvas(this);
    CLogo->setObjectName(QStringLiteral("CLogo"));
    CLogo->setGeometry(84, 8, 470, 130);
    CLogo->setBackdrop(cvxPictures::logo_cinovaxel_2013());

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->setGeometry(0, 170, 639, 329);
    auto* licencePage = new QWidget(PagePanel1);
    auto* creditsPage = new QWidget(PagePanel1);
    // The order fixes the page numbers, 0 for the licence and 1 for the credits, which Event_Open
    // and BBLicence_Action use.
    PagePanel1->addWidget(licencePage);
    PagePanel1->addWidget(creditsPage);

    // Created before the text areas, so these are stacked above the frames.
    Rectangle1 = frame(creditsPage, "Rectangle1");
    Rectangle2 = frame(licencePage, "Rectangle2");

    EFLicence = new QPlainTextEdit(licencePage);
    EFLicence->setObjectName(QStringLiteral("EFLicence"));
    auto* credits = new CreditsArea(creditsPage);
    // The hook is set through the local pointer because EFNoms is a plain QTextEdit pointer,
    // without this field. Capturing this holds because the area belongs to the box and is
    // destroyed with it.
    credits->moved = [this](const QPoint& point) {
        EFNoms_MouseMove(point);
    };
    EFNoms = credits;
    EFNoms->setObjectName(QStringLiteral("EFNoms"));
    // The casts give the list a single element type: the two editors share only this scroll area
    // base.
    for (QAbstractScrollArea* area :
         {static_cast<QAbstractScrollArea*>(EFLicence), static_cast<QAbstractScrollArea*>(EFNoms)}) {
        // One pixel inside the frame on each side: 587 by 322 at (26, 1) within 589 by 324 at (25,
        // 0), so the black border stays visible.
        area->setGeometry(26, 1, 587, 322);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Fixed black on white matches the white frames, whatever colours the system theme has.
        QPalette palette = area->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        area->setPalette(palette);
    }
    EFLicence->setReadOnly(true);
    // Set after setReadOnly, which chooses interaction flags of its own and would replace these.
    EFLicence->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    EFNoms->setReadOnly(true);
    EFNoms->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    EFNoms->setLineWrapMode(QTextEdit::WidgetWidth);
    // Without tracking, moves arrive only while a button is held, and the pointer would not change
    // over a link.
    EFNoms->viewport()->setMouseTracking(true);
    // In a scroll area the mouse events go to the viewport, so a filter on EFNoms itself would not
    // see the presses.
    EFNoms->viewport()->installEventFilter(this);

    PushButton1 = new QPushButton(lsCommuns::kOK(), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(545, 539, 69, 20);
    PushButton1->setDefault(true);
    PushButton1->setAutoDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, &QWidget::close);

    StaticText3 = label(this, "StaticText3", QRect(25, 540, 200, 19));
    StaticText3->setText(RightsNotice());
    StaticText3->setStyleSheet(QStringLiteral("color: #0f7ffe; text-decoration: underline;"));
    StaticText3->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so presses are caught in eventFilter.
    StaticText3->installEventFilter(this);

    StaticText4 = label(this, "StaticText4", QRect(25, 145, 235, 20));
    StaticText4->setText(lsCommuns::kLogicielDeGestionDeFilms());
    STVersionCinovaxel = label(this, "STVersionCinovaxel", QRect(425, 145, 189, 20));
    STVersionCinovaxel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    STVersionCinovaxel->installEventFilter(this);

    // Covers the right end of the logo, from x = 511 to 554, and lies on top because it is created
    // later.
    CDev1 = new cvxCanvas(this);
    CDev1->setObjectName(QStringLiteral("CDev1"));
    CDev1->setGeometry(511, 0, 128, 128);
    CDev1->setBackdrop(cvxPictures::Version_Beta());
    CDev1->hide();

    BBFaireUnDon = new QPushButton(lsMenus::kMenuFaireUnDon(), this);
    BBFaireUnDon->setObjectName(QStringLiteral("BBFaireUnDon"));
    BBFaireUnDon->setGeometry(25, 505, 150, 20);
    // Buttons in a dialog are auto-default unless told otherwise. Turning it off here and for
    // BBLicence leaves Enter to PushButton1.
    BBFaireUnDon->setAutoDefault(false);
    connect(BBFaireUnDon, &QPushButton::clicked, this, &WAPropos::BBFaireUnDon_Action);
    BBLicence = new QPushButton(lsAbout::kLicence(), this);
    BBLicence->setObjectName(QStringLiteral("BBLicence"));
    BBLicence->setGeometry(464, 505, 150, 20);
    BBLicence->setAutoDefault(false);
    connect(BBLicence, &QPushButton::clicked, this, &WAPropos::BBLicence_Action);

    // These come last because they use the widgets made above.
    EFLicence_Open();
    EFNoms_Open();
    STVersionCinovaxel_Open();
    CDev1_Open();
    Event_Open();
}

void WAPropos::EFLicence_Open()
{
    EFLicence->setPlainText(forDisplay(LicenceText(interfaceInEnglish())));
}

void WAPropos::EFNoms_Open()
{
    // Offsets are searched in this text but applied to the displayed one, which works only while
    // forDisplay keeps the length.
    const QString text = CreditsText();
    EFNoms->setPlainText(forDisplay(text));

    QTextCharFormat heading;
    heading.setForeground(kLinkColour);
    heading.setFontWeight(QFont::Bold);
    for (const QString& title : {lsAbout::kConceptionDesign(), lsAbout::kDeveloppement(), lsAbout::kBetaTests(),
                                 lsAbout::kLogoEtIcone(), lsAbout::kLogicielsSousLicence()}) {
        // Only the first occurrence is styled, so a heading's words must not appear earlier in the
        // credits.
        const qsizetype at = text.indexOf(title, 0, Qt::CaseInsensitive);
        if (at >= 0)
            styleRange(EFNoms, at, title.size(), heading);
    }

    QTextCharFormat link;
    link.setForeground(kLinkColour);
    link.setFontUnderline(true);
    // A translation without the words leaves its link out: an empty range hits nothing.
    if (const qsizetype at = text.indexOf(kBootstrapWord, 0, Qt::CaseInsensitive); at >= 0) {
        beginURLBootstrap = at;
        // The end is the position just after the word: if it starts at 300, its 9 letters give 300
        // and 309.
        endURLBootstrap = at + kBootstrapWord.size();
        styleRange(EFNoms, at, kBootstrapWord.size(), link);
    }
    if (const qsizetype at = text.indexOf(kGlyphiconsWords, 0, Qt::CaseInsensitive); at >= 0) {
        beginURLGlyphish = at;
        endURLGlyphish = at + kGlyphiconsWords.size();
        styleRange(EFNoms, at, kGlyphiconsWords.size(), link);
    }
    // Puts the caret at the top so that the credits are shown from their first line.
    QTextCursor start(EFNoms->document());
    start.setPosition(0);
    EFNoms->setTextCursor(start);
}

void WAPropos::STVersionCinovaxel_Open()
{
    // Also called by STVersionCinovaxel_MouseDown to bring this text back after the Qt version.
    STVersionCinovaxel->setText(AfficheVersionCinovaxel() + QStringLiteral(" (64-bit)"));
}

void WAPropos::CDev1_Open()
{
    CDev1->setVisible(m_version.Developpement());
}

void WAPropos::Event_Open()
{
    PagePanel1->setCurrentIndex(1);
    EFNoms->setFocus();
}

QUrl WAPropos::LinkAt(qint64 position) const
{
    // An end of 0 means the word was not found; without this test the unset range 0 to 0 would
    // match position 0. Both ends count, so a word at 300 to 309 answers for position 309 too. The
    // result is still empty when the setting's address is refused.
    if (endURLBootstrap > 0 && beginURLBootstrap <= position && position <= endURLBootstrap)
        return BootstrapAddress();
    if (endURLGlyphish > 0 && beginURLGlyphish <= position && position <= endURLGlyphish)
        return GlyphiconsAddress();
    return {};
}

qint64 WAPropos::CharacterAt(const QPoint& point) const
{
    // The cursor nearest the point sits after the character when the point is on its right half.
    const QTextCursor cursor = EFNoms->cursorForPosition(point);
    const int position = cursor.position();
    // Between characters 4 and 5 the cursor is at 5. A point left of it lies on character 4, so 4
    // is returned; a point right of it lies on character 5. The test on zero prevents -1 before
    // the first character.
    if (position > 0 && point.x() < EFNoms->cursorRect(cursor).x())
        return position - 1;
    return position;
}

void WAPropos::EFNoms_MouseMove(const QPoint& point)
{
    const bool onLink = !LinkAt(CharacterAt(point)).isEmpty();
    // Set on the viewport, the widget actually under the mouse. The arrow replaces the text cursor
    // that an editor normally shows.
    EFNoms->viewport()->setCursor(onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void WAPropos::EFNoms_MouseDown(const QPoint& point)
{
    // Uses the same lookup as the move, so a press opens a link exactly where the hand pointer
    // shows.
    openAddress(LinkAt(CharacterAt(point)));
}

void WAPropos::STVersionCinovaxel_MouseDown()
{
    // AffichageRB tells which text is showing and must change together with it. QT_VERSION_STR is
    // the Qt version the program was built with, not the one loaded at run time.
    if (!AffichageRB) {
        STVersionCinovaxel->setText(QStringLiteral("Qt version ") + QLatin1String(QT_VERSION_STR));
        AffichageRB = true;
    } else {
        STVersionCinovaxel_Open();
        AffichageRB = false;
    }
}

void WAPropos::BBLicence_Action()
{
    // The button's text serves as the state: it names the page that the next click opens. From the
    // credits it reads kLicence, so the click shows page 0 and changes it to kInformations. The
    // two labels must differ in every language, or the licence could never be reached.
    if (BBLicence->text() != lsCommuns::kInformations()) {
        PagePanel1->setCurrentIndex(0);
        BBLicence->setText(lsCommuns::kInformations());
        EFLicence->setFocus();
    } else {
        PagePanel1->setCurrentIndex(1);
        BBLicence->setText(lsAbout::kLicence());
        EFNoms->setFocus();
    }
}

void WAPropos::BBFaireUnDon_Action()
{
    // The language is read at the click, not when the box was built.
    cvxBrowser::openUrl(cvxDonationPage::ForLanguage(Commun::kLangueInterface()));
}

void WAPropos::StaticText3_MouseDown()
{
    openAddress(MailAddress());
}

bool WAPropos::eventFilter(QObject* watched, QEvent* event)
{
    // EFNoms is used without a null test, so no filter may be installed on a widget before EFNoms
    // is created. The mouse button is not checked: any of them counts as a press.
    const auto type = event->type();
    if (watched == EFNoms->viewport()) {
        // The press goes on to the text area: the caret follows it.
        if (type == QEvent::MouseButtonPress)
            EFNoms_MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == StaticText3 && type == QEvent::MouseButtonPress) {
        StaticText3_MouseDown();
    } else if (watched == STVersionCinovaxel && type == QEvent::MouseButtonPress) {
        STVersionCinovaxel_MouseDown();
        // Stops the press here, while those on the credits and on StaticText3 go on to their
        // widgets.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
