#pragma once

#include <QDialog>
#include <QTextBrowser>

class QLabel;
class QPushButton;
class cvxCanvas;

// Shows release notes that came from the network: it follows no link, fetches nothing remote and
// runs no script. Relative references resolve against the base folder, and only files inside that
// folder are read.
class cvxNotesBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit cvxNotesBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

    // Shows the notes with relative references resolved against the folder.
    void setNotes(const QString& html, const QString& baseFolder);

private:
    QString m_baseFolder;
};

// Tells that a newer version exists, with its release notes and the way to the download page.
// A floating window: it stays in front of the program's windows without blocking them.
class WNouvelleVersion : public QDialog
{
    Q_OBJECT

public:
    // The open window, or a new one (built, not shown).
    [[nodiscard]] static WNouvelleVersion* instance();

    cvxNotesBrowser* HTMLViewer1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QPushButton* PBTelecharger = nullptr;
    QPushButton* PBAnnuler = nullptr;
    cvxCanvas* Canvas1 = nullptr;

    // Fills the version line and loads the notes, with the download-cache folder as their base.
    void ShowVersion(const QString& versionDisponible, const QString& informationsHTML);

    // "v" and the first three fields of the version.
    [[nodiscard]] static QString VersionLabel(const QString& versionDisponible);

public slots:
    void PBTelecharger_Action();
    void PBAnnuler_Action();

private:
    WNouvelleVersion();
    void Layout();
    void CreateControls();
};
