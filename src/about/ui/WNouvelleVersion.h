#pragma once

#include <QDialog>
#include <QTextBrowser>

class QLabel;
class QPushButton;
class cvxCanvas;

// Shows release notes that came from the network: it follows no link and loads nothing, neither
// remote nor local, and runs no script.
class cvxNotesBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit cvxNotesBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

// Tells that a newer version exists, with its release notes and the way to the download page.
class WNouvelleVersion : public QDialog
{
    Q_OBJECT

public:
    [[nodiscard]] static WNouvelleVersion* instance();

    cvxCanvas* Canvas1 = nullptr;
    QLabel* STTitre = nullptr;
    cvxNotesBrowser* HTMLViewerNotes = nullptr;
    QPushButton* PBTelecharger = nullptr;
    QPushButton* PBFermer = nullptr;

    // "Cinovaxel v1.2.3 is avalaible." over the notes.
    void ShowVersion(const QString& versionDisponible, const QString& informationsHTML);

    // "v" and the first three fields of the version.
    [[nodiscard]] static QString VersionLabel(const QString& versionDisponible);

public slots:
    void PBTelecharger_Action();

private:
    WNouvelleVersion();
};
