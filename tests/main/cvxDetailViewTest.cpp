#include "cvxDetailView.h"
#include "MPref2.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDetailAction.h"
#include "cvxPictureChecks.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>

namespace {

void startProfile()
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), cvxSettingsTable()));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
}

// The web view that draws the detail view's page; none before the view opens.
QWebEngineView* webOf(const cvxDetailView& view)
{
    return view.findChild<QWebEngineView*>();
}

// The detail view alone, in a window of its own, over a profile's settings.
// How long a page may take to be painted once loaded.
constexpr int kPaintMs = 60000;

class DetailViewAlone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startProfile());
        view.resize(700, 500);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.Open();
        web = webOf(view);
        ASSERT_NE(web, nullptr);
        QSignalSpy loaded(web, &QWebEngineView::loadFinished);
        ASSERT_TRUE(loaded.wait(20000));
    }

    // What the browser makes of the page: the value of a script of the test's own, run beside the
    // page's (which runs none).
    QVariant js(const QString& script)
    {
        QVariant result;
        bool done = false;
        web->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(cvxTest::waitFor([&] { return done; })) << script.toStdString();
        return result;
    }

    // Shows the film, and answers whether its page has loaded.
    bool showFilm(const cvxDBRecord& film)
    {
        QSignalSpy loaded(web, &QWebEngineView::loadFinished);
        (void)view.ShowFilm(film, cvxDBBorrowerList());
        return loaded.wait(20000);
    }

    // Shows a film of that title, and answers the address of its page once it has loaded.
    QUrl showFilm(qint64 id, const QString& title)
    {
        cvxDBRecord film;
        film.ID = id;
        film.TitreVF = title;
        EXPECT_TRUE(showFilm(film));
        return web->url();
    }

    // Whether the view has painted the page: a pane of one colour until then. Its software
    // painting can lag far behind on a loaded machine.
    bool painted()
    {
        return cvxTest::waitFor(
            [&] {
                const QImage shown = web->grab().toImage();
                return !shown.isNull() && cvxTest::pixelsOffGround(shown, cvxTest::groundColour(shown)) > 0;
            },
            kPaintMs);
    }

    // The module from the folder the build puts it in, passed in.
    cvxDetailView view{nullptr, {QStringLiteral(CVX_MODULE_DIR)}};
    QWebEngineView* web = nullptr;
};

} // namespace

TEST_F(DetailViewAlone, ShowsTheFilmsTitleFromThePageFileAndAnswersItsPoster)
{
    cvxDBRecord film;
    film.ID = 7;
    film.TitreVF = QStringLiteral("Le Mépris & <co>");
    film.Affiche = QImage(30, 40, QImage::Format_RGB32);
    film.Affiche.fill(Qt::red);
    QSignalSpy loaded(web, &QWebEngineView::loadFinished);
    const QImage poster = view.ShowFilm(film, cvxDBBorrowerList());
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(poster.size(), QSize(30, 40));
    EXPECT_EQ(js(QStringLiteral("document.querySelector('h3').textContent")).toString(),
              QStringLiteral("Le Mépris & <co>"));
    EXPECT_TRUE(web->url().isLocalFile());
    EXPECT_TRUE(QFileInfo(web->url().toLocalFile()).isFile());

    film.Affiche = QImage();
    EXPECT_TRUE(view.ShowFilm(film, cvxDBBorrowerList()).isNull()) << "a film without a poster answers none";
}

TEST_F(DetailViewAlone, PageCommandsComeOutAndTheViewKeepsItsPage)
{
    using Command = cvxDetailAction::Command;
    const struct
    {
        const char* href;
        Command command;
        const char* nom;
    } cases[] = {
        {"http://actionbutton/?imprimer=oui", Command::Imprimer, ""},
        {"http://actionbutton/?marquervu=oui", Command::MarquerVu, ""},
        {"http://voir_acteur/?nom=Ann%20Lee", Command::VoirActeur, "Ann Lee"},
        {"http://voir_realisateur/?nom=Ren%C3%A9e", Command::VoirRealisateur, "Renée"},
    };
    const QUrl shown = showFilm(3, QStringLiteral("Alien"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        QSignalSpy asked(&view, &cvxDetailView::commandRequested);
        ASSERT_TRUE(js(QStringLiteral("(function(){var a=document.createElement('a'); a.href='%1';"
                                      "document.body.appendChild(a); a.click(); return true;})()")
                           .arg(QLatin1String(c.href)))
                        .toBool());
        // The click's script may still be running when the command comes out.
        ASSERT_TRUE(cvxTest::waitFor([&] { return !asked.isEmpty(); }));
        ASSERT_EQ(asked.count(), 1);
        const auto action = asked.first().first().value<cvxDetailAction>();
        EXPECT_EQ(action.command, c.command);
        EXPECT_EQ(action.nom, QString::fromUtf8(c.nom));
        EXPECT_EQ(web->url(), shown);
    }
}

// A word longer than its block's width wraps inside the block, in the main column and in the side
// box alike: it never runs under the side box nor out of the pane.
TEST_F(DetailViewAlone, ALongWordWrapsInsideItsBlock)
{
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/afficher_infos_support"), true);
    const QString word = QString(160, u'W');
    cvxDBRecord film;
    film.ID = 9;
    film.TitreVF = QStringLiteral("Long");
    film.SetValue(QStringLiteral("Synopsis"), QString(QStringLiteral("Before ") + word + QStringLiteral(" after")));
    film.SetValue(QStringLiteral("Support"), word);
    ASSERT_TRUE(showFilm(film));
    // The right edge of each text, of its block and of the side box, as the browser laid them out.
    const QString edges =
        js(QStringLiteral("(function(){"
                          "function right(node){var r=document.createRange(); r.selectNodeContents(node);"
                          " var m=0; var rs=r.getClientRects(); for (var i=0;i<rs.length;i++)"
                          " m=Math.max(m, rs[i].right); return Math.round(m);}"
                          "var synopsis=Array.from(document.querySelectorAll('.text-desc'))"
                          ".filter(function(e){return e.textContent.indexOf('Before')>=0;})[0];"
                          "var support=document.querySelector('.alert-warning');"
                          "var main=document.querySelector('.span8').getBoundingClientRect();"
                          "var side=document.querySelector('.span4').getBoundingClientRect();"
                          "return [right(synopsis), Math.round(main.right), Math.round(side.left),"
                          " right(support), Math.round(side.right), document.documentElement.clientWidth,"
                          " document.documentElement.scrollWidth].join(' ');})()"))
            .toString();
    const QStringList e = edges.split(u' ');
    ASSERT_EQ(e.size(), 7) << edges.toStdString();
    const auto at = [&e](int i) {
        return e.at(i).toInt();
    };
    EXPECT_LE(at(0), at(1)) << "the synopsis runs out of its column: " << edges.toStdString();
    EXPECT_LE(at(1), at(2)) << edges.toStdString();
    EXPECT_LE(at(3), at(4)) << "the side box's text runs out of it: " << edges.toStdString();
    EXPECT_LE(at(4), at(5)) << edges.toStdString();
    EXPECT_LE(at(6), at(5)) << "the page is wider than the pane: " << edges.toStdString();
    // The page's text is there before the view has painted it.
    EXPECT_TRUE(painted());
    cvxTest::grabToPng(&view, QStringLiteral("detail-long-word"));
}

// The words the browser broke over two lines or more, as it laid the page out.
constexpr const char* kSplitWords =
    "(function(){var split=[]; var walk=document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
    "for (var n=walk.nextNode(); n; n=walk.nextNode()){var re=/\\S+/g; var m;"
    " while ((m=re.exec(n.data))){var r=document.createRange(); r.setStart(n, m.index);"
    "  r.setEnd(n, m.index + m[0].length); var lines={}; var rs=r.getClientRects();"
    "  for (var i=0;i<rs.length;i++) if (rs[i].width>0) lines[Math.round(rs[i].top)]=1;"
    "  if (Object.keys(lines).length>1) split.push(m[0]);}}"
    "return split.join('|');})()";

// Every box of the side column shown, over a film of ordinary words and over one with a word far
// wider than any box, in panes from narrow (the main window's) to wide: a word that fits its line
// is never broken, only the one that can't fit is, and the page stays within the pane.
TEST_F(DetailViewAlone, BreaksOnlyAWordWiderThanItsBlock)
{
    for (const char* key :
         {"afficher_infos_support", "afficher_langues", "afficher_sous_titres", "afficher_audio", "afficher_entree"})
        MPref2::PreferencesSetProfilValue(QLatin1String("preferences_generales/") + QLatin1String(key), true);
    const QString word = QString(300, u'W');
    const struct
    {
        const char* name;
        QString support;
        QString split;
    } films[] = {{"short", QStringLiteral("DVD"), QString()}, {"long-word", word, word}};
    QImage previous = web->grab().toImage();
    for (const int width : {300, 400, 700})
        for (const auto& f : films) {
            const QString name = QLatin1String(f.name) + u'-' + QString::number(width);
            SCOPED_TRACE(name.toStdString());
            view.resize(width, 500);
            ASSERT_TRUE(
                cvxTest::waitFor([&] { return js(QStringLiteral("window.innerWidth")).toInt() == web->width(); }));
            cvxDBRecord film;
            film.ID = 11;
            film.TitreVF = QStringLiteral("Les Parapluies de Cherbourg");
            film.Synopsis = QStringLiteral("Geneviève works in her mother's umbrella shop; Guy is called up.");
            film.Reference = QStringLiteral("A12");
            film.Support = f.support;
            film.Langues = QStringLiteral("Français\rEnglish");
            film.SousTitres = QStringLiteral("English");
            film.Audio = QStringLiteral("Mono");
            film.EntreeType = QStringLiteral("Purchase");
            QSignalSpy loaded(web, &QWebEngineView::loadFinished);
            (void)view.ShowFilm(film, cvxDBBorrowerList());
            ASSERT_TRUE(loaded.wait(20000));
            EXPECT_EQ(js(QLatin1String(kSplitWords)).toString(), f.split);
            EXPECT_LE(js(QStringLiteral("document.documentElement.scrollWidth")).toInt(),
                      js(QStringLiteral("document.documentElement.clientWidth")).toInt())
                << "the page is wider than the pane";
            // The grab once the view has painted this page: another picture than the last, and not one
            // of one colour, which the view shows first, for a while on a loaded machine.
            EXPECT_TRUE(cvxTest::waitFor(
                [&] {
                    const QImage shown = web->grab().toImage();
                    if (shown == previous || cvxTest::pixelsOffGround(shown, cvxTest::groundColour(shown)) == 0)
                        return false;
                    previous = shown;
                    return true;
                },
                kPaintMs));
            cvxTest::grabToPng(&view, QStringLiteral("detail-words-") + name);
        }
}

// A title of one word wider than the pane, beside the poster, breaks inside its block as the other
// blocks' words do: it is cut at neither edge and the page stays within the pane.
TEST_F(DetailViewAlone, ALongWordInTheTitleBreaksInsideThePane)
{
    const QString word = QStringLiteral("Supercalifragilisticexpialidocious");
    ASSERT_EQ(word.size(), 34);
    for (const int width : {300, 400, 700}) {
        SCOPED_TRACE(width);
        view.resize(width, 500);
        ASSERT_TRUE(cvxTest::waitFor([&] { return js(QStringLiteral("window.innerWidth")).toInt() == web->width(); }));
        cvxDBRecord film;
        film.ID = 12;
        film.TitreVF = word;
        film.TitreVO = word;
        film.Affiche = QImage(100, 150, QImage::Format_RGB32);
        film.Affiche.fill(Qt::darkBlue);
        ASSERT_TRUE(showFilm(film));
        // The title's left and right edges as laid out, the pane's width and the page's.
        const QString edges =
            js(QStringLiteral("(function(){var r=document.createRange();"
                              " r.selectNodeContents(document.querySelector('h3'));"
                              " var rs=r.getClientRects(); var l=1e9, m=-1e9;"
                              " for (var i=0;i<rs.length;i++){l=Math.min(l, rs[i].left); m=Math.max(m, rs[i].right);}"
                              " return [Math.round(l), Math.round(m), document.documentElement.clientWidth,"
                              " document.documentElement.scrollWidth].join(' ');})()"))
                .toString();
        const QStringList e = edges.split(u' ');
        ASSERT_EQ(e.size(), 4) << edges.toStdString();
        EXPECT_GE(e.at(0).toInt(), 0) << "the title is cut at its left: " << edges.toStdString();
        EXPECT_LE(e.at(1).toInt(), e.at(2).toInt()) << "the title is cut at its right: " << edges.toStdString();
        EXPECT_LE(e.at(3).toInt(), e.at(2).toInt()) << "the page is wider than the pane: " << edges.toStdString();
        if (width == 300) {
            // The grab once the view has painted this page: the pane is of one colour before.
            EXPECT_TRUE(painted());
            cvxTest::grabToPng(&view, QStringLiteral("detail-long-title"));
        }
    }
}

// The web engine starts with the view's first page, which takes a while: what the view is asked to
// show before it opens waits for it, and only the last of it shows.
TEST(DetailViewOpening, ShowsWhatWasAskedBeforeItOpenedWithoutAPageUntilThen)
{
    ASSERT_NO_FATAL_FAILURE(startProfile());
    cvxDetailView view;
    view.resize(700, 500);
    cvxDBRecord film;
    film.ID = 5;
    film.TitreVF = QStringLiteral("Stalker");
    view.ShowMessage(1);
    (void)view.ShowFilm(film, cvxDBBorrowerList());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(webOf(view), nullptr) << "no web view before the view opens";
    EXPECT_EQ(view.findChild<QWebEnginePage*>(), nullptr) << "no page before the view opens";

    view.Open();
    QWebEngineView* web = webOf(view);
    ASSERT_NE(web, nullptr);
    QSignalSpy loaded(web, &QWebEngineView::loadFinished);
    ASSERT_TRUE(loaded.wait(20000));
    ASSERT_NE(view.findChild<QWebEnginePage*>(), nullptr);
    QString title;
    bool done = false;
    web->page()->runJavaScript(QStringLiteral("document.querySelector('h3').textContent"),
                               QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
                                   title = v.toString();
                                   done = true;
                               });
    ASSERT_TRUE(cvxTest::waitFor([&] { return done; }));
    EXPECT_EQ(title, QStringLiteral("Stalker"));
    EXPECT_TRUE(web->url().isLocalFile()) << "the film's page comes from the page file";
}

namespace {

// The lines the detail view writes to its log.
QStringList& detailLog()
{
    static QStringList lines;
    return lines;
}

void collectDetailLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("cvx.main.detail"))
        detailLog() << text;
}

} // namespace

// The messages of the detail view's log for as long as it lives.
struct CollectedDetailLog
{
    QtMessageHandler previous = qInstallMessageHandler(collectDetailLog);
    CollectedDetailLog() { detailLog().clear(); }
    ~CollectedDetailLog() { qInstallMessageHandler(previous); }
};

// A film's markup is text; a page in the view runs no script and reaches no other local file, even
// one loaded from a file as the film's page is.
TEST_F(DetailViewAlone, ShowsMarkupAsTextAndRunsNoScriptReadsNoOtherFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("picture.png"))));
    const QString picturePath = QUrl::fromLocalFile(folder.filePath(QStringLiteral("picture.png"))).toString();

    cvxDBRecord film;
    film.ID = 9;
    film.TitreVF = QStringLiteral("<b>Big</b><img src=\"%1\" width=200><font size=7 color=red>Red</font>"
                                  "<script>document.title='ran'</script>")
                       .arg(picturePath);
    film.Synopsis = QStringLiteral("<iframe src=\"%1\"></iframe>").arg(picturePath);
    QSignalSpy loaded(web, &QWebEngineView::loadFinished);
    (void)view.ShowFilm(film, cvxDBBorrowerList());
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(js(QStringLiteral("document.querySelector('h3').textContent")).toString(), film.TitreVF);
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('b, font, script, iframe').length")).toInt(), 0);
    EXPECT_TRUE(js(QStringLiteral("Array.from(document.images).every(i => i.src.startsWith('data:'))")).toBool());

    // A page of the view's own kind, from a file beside the picture, with a script and the picture.
    QFile page(folder.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>page</title></head><body>"
               "<script>document.title = 'ran'</script><img id=\"p\" src=\"picture.png\"></body></html>");
    page.close();
    web->load(QUrl::fromLocalFile(page.fileName()));
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(web->url(), QUrl::fromLocalFile(page.fileName()));
    EXPECT_EQ(js(QStringLiteral("document.title")).toString(), QStringLiteral("page")) << "no script ran";
    EXPECT_EQ(js(QStringLiteral("document.getElementById('p').naturalWidth")).toInt(), 0) << "no local file read";
}

// A command is the user's click on the page: the program's own load of a command's address, a
// frame or a refresh naming one leave the page as it is and take no command.
TEST_F(DetailViewAlone, TakesACommandOnlyFromAClickOnThePage)
{
    const QUrl shown = showFilm(4, QStringLiteral("Alien"));
    const QString command = QStringLiteral("http://actionbutton/?imprimer=oui");
    const struct
    {
        const char* what;
        std::function<void()> navigate;
    } cases[] = {
        {"a load from the program",
         [&] {
             web->load(QUrl(command));
         }},
        {"a frame",
         [&] {
             js(QStringLiteral("(function(){var f=document.createElement('iframe'); f.src='%1';"
                               "document.body.appendChild(f); return true;})()")
                    .arg(command));
         }},
        {"a refresh",
         [&] {
             js(QStringLiteral("(function(){var m=document.createElement('meta'); m.httpEquiv='refresh';"
                               "m.content='0;url=%1'; document.head.appendChild(m); return true;})()")
                    .arg(command));
         }},
    };
    const CollectedDetailLog log;
    QSignalSpy asked(&view, &cvxDetailView::commandRequested);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        detailLog().clear();
        c.navigate();
        ASSERT_TRUE(cvxTest::waitFor([&] { return !detailLog().isEmpty() || !asked.isEmpty(); }));
        EXPECT_TRUE(asked.isEmpty());
        asked.clear();
        EXPECT_EQ(web->url(), shown);
    }

    // The page's own Print button, clicked with the mouse.
    const QStringList place =
        js(QStringLiteral("(function(){var r=document.querySelector('button[name=imprimer]')"
                          ".getBoundingClientRect(); return Math.round(r.left + r.width / 2) + ' ' +"
                          "Math.round(r.top + r.height / 2);})()"))
            .toString()
            .split(u' ');
    ASSERT_EQ(place.size(), 2);
    QWidget* surface = web->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(place[0].toInt(), place[1].toInt()));
    ASSERT_TRUE(cvxTest::waitFor([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.first().first().value<cvxDetailAction>().command, cvxDetailAction::Command::Imprimer);
    EXPECT_EQ(web->url(), shown);
}

// What the pane shows as text.
QString paneText(const QLabel* label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Without a web view of this build the pane says, in the interface's words, what is missing, and
// the log says why once; what the view is asked afterwards changes nothing and opens no dialog.
TEST(DetailViewOpening, SaysWhatIsMissingWhenItHasNoModuleOfItsBuild)
{
    ASSERT_NO_FATAL_FAILURE(startProfile());
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QString otherBuilds = QStringLiteral(CVX_OTHER_BUILDS_DIR);
    const QString anotherVersion = QStringLiteral(
        "The file that shows the movie details, %1/libcvx_detailweb.so, comes from another version of Cinovaxel. "
        "Reinstall Cinovaxel.");
    const struct
    {
        const char* what;
        QStringList folders;
        QString says;
        const char* logs;
    } cases[] = {
        {"no module",
         {empty.path()},
         QStringLiteral("Cinovaxel can't find the file that shows the movie details, libcvx_detailweb.so, in %1. "
                        "Reinstall Cinovaxel.")
             .arg(empty.path()),
         "libcvx_detailweb.so in none of"},
        {"a module of another build",
         {otherBuilds + u"/otherbuild-stamped"},
         anotherVersion.arg(otherBuilds + u"/otherbuild-stamped"),
         "-another-build, this program's build"},
        {"a module from before the stamp",
         {otherBuilds + u"/otherbuild-unstamped"},
         anotherVersion.arg(otherBuilds + u"/otherbuild-unstamped"),
         "build unknown, this program's build"},
    };
    const QtMessageHandler previous = qInstallMessageHandler(collectDetailLog);
    struct Restore
    {
        QtMessageHandler handler;
        ~Restore() { qInstallMessageHandler(handler); }
    } restore{previous};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        detailLog().clear();
        cvxDetailView view(nullptr, c.folders);
        view.resize(700, 500);
        cvxDBRecord film;
        film.ID = 5;
        film.TitreVF = QStringLiteral("Stalker");
        (void)view.ShowFilm(film, cvxDBBorrowerList());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.Open();
        view.Open();
        (void)view.ShowFilm(film, cvxDBBorrowerList());
        view.ShowMessage(1);
        view.ShowEmpty();
        // A print dialog that came would be closed from its own loop, to tell.
        bool dialog = false;
        QTimer::singleShot(0, &view, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialog = true;
                modal->close();
            }
        });
        view.Print();
        EXPECT_FALSE(dialog) << "nothing to print, no print dialog";

        EXPECT_EQ(webOf(view), nullptr);
        const QList<QLabel*> labels = view.findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        const QLabel* pane = labels.first();
        EXPECT_TRUE(cvxTest::waitFor([&] { return pane->isVisible() && pane->height() > 0; }));
        EXPECT_EQ(paneText(pane), u"No details to display\n" + c.says);
        ASSERT_EQ(detailLog().size(), 1) << detailLog().join(u'\n').toStdString();
        EXPECT_TRUE(detailLog().first().contains(QLatin1String(c.logs))) << detailLog().first().toStdString();
        cvxTest::grabToPng(&view, QStringLiteral("detail-no-web-view-%1").arg(&c - cases));
    }
}

// A module of another build earlier in the list does not hide this build's own.
TEST(DetailViewOpening, ShowsThePageFromItsBuildsModuleAfterAnotherBuilds)
{
    ASSERT_NO_FATAL_FAILURE(startProfile());
    cvxDetailView view(nullptr,
                       {QStringLiteral(CVX_OTHER_BUILDS_DIR "/otherbuild-stamped"),
                        QStringLiteral(CVX_OTHER_BUILDS_DIR "/otherbuild-unstamped"), QStringLiteral(CVX_MODULE_DIR)});
    view.resize(700, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.Open();
    QWebEngineView* web = webOf(view);
    ASSERT_NE(web, nullptr);
    QSignalSpy loaded(web, &QWebEngineView::loadFinished);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(view.findChildren<QLabel*>().isEmpty());
}
