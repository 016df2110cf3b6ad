#pragma once

#include "cvxBuildInfo.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;
class QFrame;
class QPlainTextEdit;
class QTextEdit;
class cvxCanvas;

// The about box: logo, version (a click shows the framework's), credits and licence pages, the
// donation button and the rights notice, which mails the author.
class WAPropos : public QDialog
{
    Q_OBJECT

public:
    // The open box, or a new one.
    [[nodiscard]] static WAPropos* instance();
    // An about box of a build; instance() makes the running program's.
    explicit WAPropos(const cvxBuildInfo& build = {});

    // "v 1.2.3", and " ß" with the build number in a beta build.
    [[nodiscard]] static QString AfficheVersionCinovaxel(const cvxBuildInfo& version);
    [[nodiscard]] QString AfficheVersionCinovaxel() const;

    // The credits, each line ended by a carriage return.
    [[nodiscard]] static QString CreditsText();
    [[nodiscard]] static QString LicenceText(bool english);

    // The addresses of the settings, each with its default; web ones only as http or https.
    [[nodiscard]] static QUrl BootstrapAddress();
    [[nodiscard]] static QUrl GlyphiconsAddress();
    [[nodiscard]] static QUrl MailAddress();
    [[nodiscard]] static QString RightsNotice();

    bool AffichageRB = false;
    qint64 beginURLBootstrap = 0;
    qint64 endURLBootstrap = 0;
    qint64 beginURLGlyphish = 0;
    qint64 endURLGlyphish = 0;

    cvxCanvas* CLogo = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QFrame* Rectangle1 = nullptr;
    QFrame* Rectangle2 = nullptr;
    QPlainTextEdit* EFLicence = nullptr;
    QTextEdit* EFNoms = nullptr;
    QPushButton* PushButton1 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* STVersionCinovaxel = nullptr;
    cvxCanvas* CDev1 = nullptr;
    QPushButton* BBFaireUnDon = nullptr;
    QPushButton* BBLicence = nullptr;

    // The link under a character position of the credits, if any.
    [[nodiscard]] QUrl LinkAt(qint64 position) const;
    // The character under a point of the credits' viewport.
    [[nodiscard]] qint64 CharacterAt(const QPoint& point) const;

    void EFNoms_MouseMove(const QPoint& point);
    void EFNoms_MouseDown(const QPoint& point);
    void STVersionCinovaxel_MouseDown();
    void BBLicence_Action();
    void BBFaireUnDon_Action();
    void StaticText3_MouseDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EFLicence_Open();
    void EFNoms_Open();
    void STVersionCinovaxel_Open();
    void CDev1_Open();
    void Event_Open();

    cvxBuildInfo m_version;
};
