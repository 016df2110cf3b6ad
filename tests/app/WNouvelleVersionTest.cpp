#include "WNouvelleVersion.h"
#include "cvxTestEnvironment.h"
#include "cvxWidgetGrab.h"

#include <QImage>
#include <QLabel>
#include <QUrl>

#include <gtest/gtest.h>

TEST(NewVersionWindow, NotesFromTheNetworkLoadNoPictureAndFollowNoLink)
{
    const QString picture = cvxTest::tempPath(QStringLiteral("secret.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    const QUrl local = QUrl::fromLocalFile(picture);

    WNouvelleVersion* window = WNouvelleVersion::instance();
    window->ShowVersion(QStringLiteral("2.10.3.7"),
                        QStringLiteral("<p>New <a href=\"%1\">look</a><img src=\"%1\"></p>").arg(local.toString()));
    window->show();
    (void)cvxTest::grab(window->HTMLViewerNotes);

    EXPECT_EQ(window->STTitre->text(), QStringLiteral("Cinovaxel v2.10.3 is avalaible."));
    EXPECT_TRUE(window->HTMLViewerNotes->toPlainText().startsWith(QStringLiteral("New look")));
    const QVariant loaded = window->HTMLViewerNotes->document()->resource(QTextDocument::ImageResource, local);
    EXPECT_TRUE(loaded.value<QImage>().isNull());
    EXPECT_TRUE(loaded.toByteArray().isEmpty());
    EXPECT_FALSE(window->HTMLViewerNotes->openLinks());
    window->close();
}
