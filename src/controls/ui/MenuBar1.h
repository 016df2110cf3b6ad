#pragma once

#include <QHash>
#include <QMenuBar>
#include <QPointer>

#include <functional>
#include <map>

class QAction;

// The program's one menu bar: File, Edit, Movies and Help. The main window shows it; any window
// reaches its items by name. A window that serves commands registers one handler per item name;
// the window in front serves the chosen item or shortcut, and before a menu opens or a shortcut is
// taken, the items are enabled for that window: the items it serves on, the others off, the Edit
// items after the focused text control, then the window's own enabling event.
class MenuBar1 : public QMenuBar
{
    Q_OBJECT

public:
    enum class Kind
    {
        Menu,
        Submenu,
        Separator,
        Ordinary,
        Preferences,
        Quit,
        About,
    };

    // A handler answers true when the command is done; false lets the item's own action run,
    // which only the quit item has.
    using Handler = std::function<bool()>;

    // The bar, built on the first call. Its window owns it; when that window is gone, the next
    // call builds a new one.
    [[nodiscard]] static MenuBar1* instance();
    ~MenuBar1() override;

    // An item anywhere in the bar's tree by its name (a menu by its own name); none when no item
    // has that name.
    [[nodiscard]] QAction* Item(const QString& name) const;
    [[nodiscard]] Kind ItemKind(const QAction* item) const;

    // The edit window's items, looked up by name in the bar.
    [[nodiscard]] static QAction* FilmsModeEdition();
    [[nodiscard]] static QAction* ModeEditionEntreeSortie();
    [[nodiscard]] static QAction* ModeEditionInformationSupport();
    [[nodiscard]] static QAction* ModeEditionAffiche();
    [[nodiscard]] static QAction* ModeEditionFilm();
    [[nodiscard]] static QAction* FilmsInternet();

    // The window serves the item while it is in front. A window other than the bar's own also takes
    // the item's shortcut while it is active.
    void AddMenuHandler(QWidget* window, const QString& item, Handler handler);
    // The window's enabling event, run after the automatic enabling.
    void SetEnableMenuItems(QWidget* window, std::function<void()> rule);
    [[nodiscard]] bool Serves(const QWidget* window, const QString& item) const;

    // The window whose commands the bar serves now: a modal window in front, else the active
    // window, else the bar's own window.
    [[nodiscard]] QWidget* FrontWindow() const;
    // Sets every item's enabled state for the front window.
    void EnableMenuItems();

private:
    MenuBar1();

    void FileMenu();
    void EditMenu();
    void FilmsMenu();
    void AideMenu();

    QMenu* addTopMenu(const char* name, const QString& caption);
    QAction* addEntry(const char* parent, const char* name, const QString& caption, const char* shortcut,
                      Kind kind = Kind::Ordinary);
    void choose(QAction* item);
    void editCommand(const QString& item);
    void enableEditItems();

    struct Served
    {
        QHash<QString, Handler> handlers;
        std::function<void()> rule;
    };
    std::map<const QObject*, Served> mServed;
    QHash<const QAction*, Kind> mKinds;
};
