#include "WAffiche.h"
#include "cvxAfficheGeometrie.h"
#include "cvxChildProcess.h"
#include "cvxTestProcess.h"

#include "cvxTestEnvironment.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

QImage affiche(int largeur, int hauteur)
{
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    // A corner mark, to see which part the canvas shows.
    for (int y = 0; y < std::min(hauteur, 10); ++y)
        for (int x = 0; x < std::min(largeur, 10); ++x)
            image.setPixel(x, y, qRgb(250, 200, 0));
    return image;
}

// Runs the steps on the viewer once it shows, then closes it with Escape.
void pendant(const std::function<void(WAffiche&)>& etapes)
{
    QTimer::singleShot(0, [etapes] {
        auto* w = qobject_cast<WAffiche*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        etapes(*w);
        if (w->isVisible())
            QTest::keyClick(w, Qt::Key_Escape);
    });
}

} // namespace

// Window size, place and scroll room, worked out by hand from the sizing rule.
TEST(AfficheGeometrie, SizesThePictureWithinTheScreen)
{
    using namespace cvxAfficheGeometrie;
    struct Cas
    {
        QSize image;
        QSize ecran;
        QRect fenetre;
        QSize maximum;
        QSize defilement;
    } const cas[] = {
        {{300, 450}, {1920, 1080}, {802, 289, 316, 501}, {316, 501}, {0, 0}},
        {{2000, 3000}, {1920, 1080}, {50, 50, 1820, 980}, {1820, 980}, {196, 2071}},
        {{1804, 929}, {1920, 1080}, {50, 50, 1820, 980}, {1820, 980}, {0, 0}},
        {{1805, 930}, {1920, 1080}, {50, 50, 1820, 980}, {1820, 980}, {1, 1}},
        {{1000, 1500}, {1920, 1080}, {452, 50, 1016, 980}, {1016, 980}, {0, 571}},
        // Below the window's minimum size of 64 x 64: the rule's size, which the window then raises.
        {{40, 10}, {1920, 1080}, {932, 509, 56, 61}, {56, 61}, {0, 0}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.image.width()) + "x" + std::to_string(c.image.height()));
        const Placement p = Placer(c.image, c.ecran);
        EXPECT_EQ(p.fenetre, c.fenetre);
        EXPECT_EQ(p.maximum, c.maximum);
        EXPECT_EQ(MaximaDefilement(c.image, Toile(p.fenetre.size())), c.defilement);
    }
    EXPECT_EQ(Toile({1820, 980}), QSize(1804, 929));
}

TEST(Affiche, ShowsThePictureAtFullSizeAndScrollsTheRest)
{
    const QScreen* ecran = QGuiApplication::primaryScreen();
    ASSERT_NE(ecran, nullptr);
    const QSize taille = ecran->geometry().size();
    // Twice the screen: both bars scroll.
    const QImage image = affiche(taille.width() * 2, taille.height() * 2);
    bool vue = false;
    pendant([&](WAffiche& w) {
        vue = true;
        EXPECT_EQ(w.windowTitle(), u"Le Mépris");
        EXPECT_EQ(w.size(), taille - QSize(100, 100));
        EXPECT_EQ(w.ScrollBarH->maximum(), image.width() - (taille.width() - 116));
        EXPECT_EQ(w.ScrollBarV->maximum(), image.height() - (taille.height() - 151));
        EXPECT_EQ(w.image.cacheKey(), image.cacheKey()) << "shown, not copied";
        const QImage avant = cvxTest::grab(w.Canvas1);
        EXPECT_EQ(avant.pixelColor(2, 2), QColor(250, 200, 0));
        // The wheel turned down shows lower parts; past the end it stops there.
        QWheelEvent bas(QPointF(50, 80), w.mapToGlobal(QPointF(50, 80)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &bas);
        EXPECT_EQ(w.ScrollBarV->value(), 120);
        EXPECT_EQ(w.LastYScroll, 120);
        w.ScrollBarH->setValue(w.ScrollBarH->maximum() + 500);
        EXPECT_EQ(w.LastXScroll, w.ScrollBarH->maximum());
        EXPECT_NE(cvxTest::grab(w.Canvas1).pixelColor(2, 2), QColor(250, 200, 0));
        // Shrinking the window gives the bars more room.
        const int avantV = w.ScrollBarV->maximum();
        w.resize(w.width(), w.height() - 40);
        EXPECT_EQ(w.ScrollBarV->maximum(), avantV + 40);
        cvxTest::grabToPng(&w, QStringLiteral("WAffiche-scrolled"));
    });
    WAffiche::Afficher(image, QStringLiteral("Le Mépris"));
    EXPECT_TRUE(vue);
    EXPECT_EQ(WAffiche::instance(), nullptr);

    // A small picture: nothing to scroll, a press on the window closes it.
    const QImage petite = affiche(300, 450);
    pendant([&](WAffiche& w) {
        EXPECT_EQ(w.size(), QSize(316, 501));
        EXPECT_EQ(w.ScrollBarH->maximum(), 0);
        EXPECT_EQ(w.ScrollBarV->maximum(), 0);
        cvxTest::grabToPng(&w, QStringLiteral("WAffiche-small-light"));
        const QPalette clair = QApplication::palette();
        QPalette sombre(QColor(0x30, 0x30, 0x30), QColor(0x25, 0x25, 0x25));
        sombre.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
        QApplication::setPalette(sombre);
        w.setPalette(sombre);
        cvxTest::grabToPng(&w, QStringLiteral("WAffiche-small-dark"));
        QApplication::setPalette(clair);
        w.setPalette(clair);
        QTest::mouseClick(w.Canvas1, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_FALSE(w.isVisible());
    });
    WAffiche::Afficher(petite, QString());

    // Return presses Close.
    pendant([](WAffiche& w) {
        EXPECT_EQ(w.PushButton1->text(), u"Close");
        QTest::keyClick(&w, Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
    });
    WAffiche::Afficher(petite, QStringLiteral("x"));
}

// The viewer's place on a real X screen of 1920 x 1080; runs as the test below's child.
CVX_TEST_CHILD(AfficheXvfbChild)
{
    for (const QSize image : {QSize(300, 450), QSize(2000, 3000)}) {
        pendant([image](WAffiche& w) {
            if (!QTest::qWaitForWindowExposed(&w))
                printf("NOT EXPOSED\n");
            const QRect g = w.geometry();
            printf("PLACE %dx%d %d,%d %dx%d %d %d\n", image.width(), image.height(), g.x(), g.y(), g.width(),
                   g.height(), w.ScrollBarH->maximum(), w.ScrollBarV->maximum());
            fflush(stdout);
        });
        WAffiche::Afficher(affiche(image.width(), image.height()), QStringLiteral("xvfb"));
    }
}

TEST(AfficheXvfb, CentredOnTheMainScreen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    cvxTest::Process enfant;
    enfant.setProcessEnvironment(env);
    enfant.start(QStringLiteral("xvfb-run"),
                 {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1920x1080x24"),
                  QCoreApplication::applicationFilePath(), cvxTest::childArguments("AfficheXvfbChild").constFirst()});
    ASSERT_TRUE(enfant.waitForFinished(60000));
    const QString sortie = QString::fromUtf8(enfant.readAllStandardOutput());
    EXPECT_EQ(enfant.exitCode(), 0) << sortie.toStdString() << enfant.readAllStandardError().toStdString();
    EXPECT_TRUE(sortie.contains(u"PLACE 300x450 802,289 316x501 0 0")) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(u"PLACE 2000x3000 50,50 1820x980 196 2071")) << sortie.toStdString();
}
