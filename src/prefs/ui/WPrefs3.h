#pragma once

#include "WPrefs3Controles.h"

#include <QDialog>
#include <QStringList>

#include "PBRechercheLibrairie.h"
#include "PBSelectionZone.h"
#include "TBPrefs.h"
#include "cvxDownArrow.h"
#include "cvxRoundedMessage.h"
#include "cvxTextField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

class QAction;
class WPrefs3PageGenerale;
class WPrefs3PageModeles;
class WPrefs3PageProfils;
class WPrefs3PageScripts;
class cvxPrefsListePage;

// The preferences window: a toolbar over six pages (profiles, general, list settings, Internet
// scripts, cover templates, site themes) and a footer with OK. Opened on the profiles page it is
// the whole window and OK stores everything; opened on another page only that page is usable and
// OK stores what it holds. Each page is a class of its own; the window switches, loads and saves.
class WPrefs3 : public QDialog
{
    Q_OBJECT

public:
    enum Page
    {
        PageProfils = 0,
        PageGenerale = 1,
        PageReglagesListe = 2,
        PageScripts = 3,
        PageJaquettes = 4,
        PageSites = 5,
    };

    // Builds the form on the page and sets the height for it; the opening (the controls' own,
    // then the loading) runs just before the window first shows.
    explicit WPrefs3(qint64 page, QWidget* parent = nullptr);
    ~WPrefs3() override;

    // The program's shared window, built on the profiles page when there is none.
    [[nodiscard]] static WPrefs3* instance(QWidget* parent = nullptr);
    // Shows a window modally on a page: the shared one for page 0, a window of its own otherwise.
    static void Afficher(QWidget* parent, int page);

#define CVX_WPREFS3_ACCESSEUR(Classe, Nom)                                                                             \
    [[nodiscard]] Classe* Nom() const                                                                                  \
    {                                                                                                                  \
        return controle<Classe>(#Nom);                                                                                 \
    }
    CVX_WPREFS3_CONTROLES(CVX_WPREFS3_ACCESSEUR)
#undef CVX_WPREFS3_ACCESSEUR

    // The height of the pages' area: 535, 320 or 390 by page (the toolbar comes on top).
    [[nodiscard]] int hauteurPage() const;

    [[nodiscard]] QString dernierProfil() const;
    [[nodiscard]] QString dernierReglageColonne() const;
    [[nodiscard]] const QStringList& ListeThemes() const;

    void ActiverProfil(const QString& nom, bool enregistrer);
    void InitMenuThemes();

    // The page buttons, made when the toolbar opens.
    QAction* TBProfil = nullptr;
    QAction* TBGeneral = nullptr;
    QAction* TBScriptsInternet = nullptr;
    QAction* TBJaquette = nullptr;
    QAction* TBSite = nullptr;
    QAction* TBReglageListe = nullptr;

    void TBPrefs1_Open();
    void TBPrefs1_Action(QAction* bouton);
    void Event_Open();
    void PBOK_Action();
    void PBAnnuler_Action();

    void setVisible(bool visible) override;
    void reject() override;

private:
    template <class T> [[nodiscard]] T* controle(const char* nom) const
    {
        return qobject_cast<T*>(findChild<QWidget*>(QLatin1String(nom)));
    }

    void Constructor(qint64 page);
    void setHauteur(int hauteur);
    void SelectionneFocus();
    [[nodiscard]] QString Controles() const;
    // The login try before a MySQL profile is stored; the server's message, empty when it passes.
    [[nodiscard]] QString ControleConnexion() const;
    void enregistrementComplet();
    void enregistrementListe();
    void enregistrementSources();
    void copierApparenceListe();
    void fermer(int resultat);

    QWidget* m_contenu = nullptr;
    WPrefs3PageProfils* m_profils = nullptr;
    WPrefs3PageGenerale* m_generale = nullptr;
    cvxPrefsListePage* m_reglages = nullptr;
    WPrefs3PageScripts* m_scripts = nullptr;
    WPrefs3PageModeles* m_jaquettes = nullptr;
    WPrefs3PageModeles* m_sites = nullptr;
    bool m_ouvert = false;
};
