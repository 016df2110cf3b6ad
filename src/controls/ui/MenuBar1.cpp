/*
 * Builds the application's menu bar and routes its items to the window in front. The constructor
 * fills the menus through addTopMenu and addEntry, which record every action with its kind in
 * mKinds; windows then register handlers and an enabling rule in mServed. EnableMenuItems sets the
 * items from those registrations when a menu opens or a Ctrl shortcut is about to be looked up. A
 * chosen item arrives in choose, which applies edit commands to the focused text control and hands
 * the others to the front window's handler. Items are found by object name throughout, so a name
 * must be the same in every place that uses it.
 */
#include "MenuBar1.h"

#include "MPref2Texts.h"
#include "cvxEditMenu.h"
#include "cvxEditMenuRules.h"
#include "cvxTexts.h"
#include "lsCommuns.h"
#include "lsMenus.h"
#include "lsPrincipal.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// The QPointer turns null when the bar is destroyed, so instance() then builds a new one instead
// of returning a dangling pointer.
QPointer<MenuBar1>& theBar()
{
    static QPointer<MenuBar1> bar;
    return bar;
}

using Command = cvxEditMenuRules::Command;

// The names are those EditMenu gives its entries. None means that the item belongs to the windows'
// handlers, and choose and EnableMenuItems both rely on that split.
Command editCommandOf(const QString& item)
{
    if (item == u"EditCut")
        return Command::Cut;
    if (item == u"EditCopy")
        return Command::Copy;
    if (item == u"EditPaste")
        return Command::Paste;
    if (item == u"EditClear")
        return Command::Clear;
    if (item == u"EditSelectAll")
        return Command::SelectAll;
    return Command::None;
}

// The text control that Edit commands act on: the focused field, area or editable combo box.
QWidget* editTarget()
{
    // Null when nothing has the focus; the casts here and in the callers accept that.
    QWidget* focus = QApplication::focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
        return combo->lineEdit();
    return focus;
}

// The detail view's HTML page, or whatever widget of it holds the focus.
bool inHtmlView(const QWidget* widget)
{
    // The focus may be on a child of the view, so the parents are searched too. Testing the class
    // by name needs no web engine header.
    for (; widget; widget = widget->parentWidget())
        if (widget->inherits("QWebEngineView"))
            return true;
    return false;
}

// Clear is the Delete key. None gives a key without a binding, which editCommand recognises as an
// empty sequence.
QKeySequence::StandardKey standardKeyOf(Command command)
{
    switch (command) {
    case Command::Cut:
        return QKeySequence::Cut;
    case Command::Copy:
        return QKeySequence::Copy;
    case Command::Paste:
        return QKeySequence::Paste;
    case Command::Clear:
        return QKeySequence::Delete;
    case Command::SelectAll:
        return QKeySequence::SelectAll;
    case Command::None:
        break;
    }
    return QKeySequence::UnknownKey;
}

// Runs the front window's enabling before a shortcut is looked up. It is an object of its own: the
// menu bar drops its own application-wide filter after Alt-key navigation.
class ShortcutWatch : public QObject
{
public:
    // As a child of the bar, the watch is deleted with it, so mBar can't outlive its target.
    explicit ShortcutWatch(MenuBar1* bar)
        : QObject(bar)
        , mBar(bar)
    {
        qApp->installEventFilter(this);
    }

    // The override event comes before Qt looks for a matching shortcut, so the enabled states are
    // fresh when it decides.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every item's shortcut holds Ctrl: other keys never reach an item.
        if (event->type() == QEvent::ShortcutOverride &&
            (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier))
            mBar->EnableMenuItems();
        // The base class returns false: the event is only observed and goes on to its receiver.
        return QObject::eventFilter(watched, event);
    }

private:
    MenuBar1* mBar;
};

// While it lives, keys sent to a widget go to the widget. They are an item's own shortcut: the
// shortcut map would hand them back to the item, which would send them again, until the stack ran out.
class KeysToTheWidget : public QObject
{
public:
    // Qt calls the filter installed last first, so this one sees the override before ShortcutWatch
    // does.
    KeysToTheWidget() { qApp->installEventFilter(this); }
    ~KeysToTheWidget() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Key presses and releases pass through untouched; only the question whether a shortcut
        // may take the key is answered here.
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        // Accepted, the override says the widget takes the key itself.
        event->accept();
        // Ends the filtering, so no later filter or widget can change the answer.
        return true;
    }
};

} // namespace

MenuBar1* MenuBar1::instance()
{
    QPointer<MenuBar1>& bar = theBar();
    if (!bar)
        bar = new MenuBar1;
    return bar;
}

MenuBar1::MenuBar1()
    : QMenuBar(nullptr)
{
    setObjectName(QStringLiteral("MenuBar1"));
    // Menus stand on the bar in the order of these calls.
    FileMenu();
    EditMenu();
    FilmsMenu();
    AideMenu();
    // Shortcuts are checked against the enabled items: the front window's rule runs first.
    new ShortcutWatch(this);
}

MenuBar1::~MenuBar1() = default;

// The menu's name lets addEntry find it as a parent; the same name on its action lets Item find
// it. Opening the menu refreshes the items first, so what the user sees matches the front window.
QMenu* MenuBar1::addTopMenu(const char* name, const QString& caption)
{
    QMenu* menu = addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    menu->menuAction()->setVisible(true);
    mKinds.insert(menu->menuAction(), Kind::Menu);
    connect(menu, &QMenu::aboutToShow, this, &MenuBar1::EnableMenuItems);
    return menu;
}

// The parent is looked up by object name, so it must have been added before its entries.
// Separators and submenus get neither a shortcut nor a connection to choose; every other kind gets
// both.
QAction* MenuBar1::addEntry(const char* parent, const char* name, const QString& caption, const char* shortcut,
                            Kind kind)
{
    QMenu* menu = findChild<QMenu*>(QLatin1String(parent));
    Q_ASSERT(menu);
    QAction* item = nullptr;
    if (kind == Kind::Submenu) {
        QMenu* sub = menu->addMenu(caption);
        sub->setObjectName(QLatin1String(name));
        connect(sub, &QMenu::aboutToShow, this, &MenuBar1::EnableMenuItems);
        item = sub->menuAction();
    } else if (kind == Kind::Separator) {
        item = menu->addSeparator();
    } else {
        item = menu->addAction(caption);
        // An empty text gives no shortcut. Portable text reads "Ctrl+P" the same way in every
        // interface language. A new shortcut must hold Ctrl, since ShortcutWatch refreshes the
        // items for no other key.
        item->setShortcut(QKeySequence(QLatin1String(shortcut), QKeySequence::PortableText));
        // On macOS the roles move Preferences, Quit and About to the application menu. NoRole
        // matters for the others: by default Qt guesses a role from the caption and could move an
        // ordinary item there.
        item->setMenuRole(kind == Kind::Preferences ? QAction::PreferencesRole
                          : kind == Kind::Quit      ? QAction::QuitRole
                          : kind == Kind::About     ? QAction::AboutRole
                                                    : QAction::NoRole);
        connect(item, &QAction::triggered, this, [this, item] { choose(item); });
    }
    item->setObjectName(QLatin1String(name));
    item->setVisible(true);
    // Item, ItemKind and EnableMenuItems only know the actions recorded here.
    mKinds.insert(item, kind);
    return item;
}

void MenuBar1::FileMenu()
{
    addTopMenu("FileMenu", lsMenus::kMenuFichier());
    addEntry("FileMenu", "FilePreferences", lsMenus::kMenuPreferences(), "", Kind::Preferences);
    addEntry("FileMenu", "FichierSauvegarder", lsMenus::kMenuSauvegarder(), "");
    addEntry("FileMenu", "FichierMigrerLesBases", lsPrincipal::kMigrerLesBases(), "");
    addEntry("FileMenu", "UntitledMenu5", {}, "", Kind::Separator);
    addEntry("FileMenu", "FichierImporter", lsMenus::kMenuImporter(), "");
    addEntry("FileMenu", "FichierExporter", lsMenus::kMenuExporter(), "");
    addEntry("FileMenu", "FichierPublier", lsMenus::kMenuPublier(), "");
    addEntry("FileMenu", "UntitledMenu4", {}, "", Kind::Separator);
    addEntry("FileMenu", "FichierImprimer", lsCommuns::kImprimer(), "Ctrl+P");
    addEntry("FileMenu", "UntitledMenu3", {}, "", Kind::Separator);
    // The Quit kind does more than set the role: choose closes all windows when the handler
    // returns false.
    addEntry("FileMenu", "FileQuit", lsMenus::kMenuQuitter(), "Ctrl+Q", Kind::Quit);
}

void MenuBar1::EditMenu()
{
    addTopMenu("EditMenu", lsMenus::kMenuEdition());
    addEntry("EditMenu", "EditCut", lsMenus::kMenuCouper(), "Ctrl+X");
    addEntry("EditMenu", "EditCopy", lsMenus::kMenuCopier(), "Ctrl+C");
    addEntry("EditMenu", "EditPaste", lsMenus::kMenuColler(), "Ctrl+V");
    addEntry("EditMenu", "EditClear", lsMenus::kMenuEffacer(), "");
    addEntry("EditMenu", "UntitledSeparator", {}, "", Kind::Separator);
    addEntry("EditMenu", "EditSelectAll", lsMenus::kMenuToutSelectionner(), "Ctrl+A");
}

void MenuBar1::FilmsMenu()
{
    addTopMenu("FilmsMenu", lsMenus::kMenuFilms());
    addEntry("FilmsMenu", "FilmsAjouter", lsMenus::kMenuAjouter(), "Ctrl+N");
    addEntry("FilmsMenu", "FilmsSortir", lsMenus::kMenuSortir(), "Ctrl+-");
    addEntry("FilmsMenu", "FilmsInternet", lsMenus::kMenuInternet(), "Ctrl+I");
    addEntry("FilmsMenu", "FilmsJaquette", lsMenus::kMenuJaquette(), "Ctrl+J");
    addEntry("FilmsMenu", "UntitledMenu1", {}, "", Kind::Separator);
    addEntry("FilmsMenu", "FilmsRechercher", lsMenus::kMenuRecherche(), "Ctrl+F");
    addEntry("FilmsMenu", "UntitledSeparator2", {}, "", Kind::Separator);
    addEntry("FilmsMenu", "FilmsEmprunts", lsMenus::kMenuEmprunts(), "Ctrl+E");
    addEntry("FilmsMenu", "FilmsRenommerEmprunteur", lsMenus::kMenuRenommerUnEmprunteur(), "");
    addEntry("FilmsMenu", "UntitledSeparator3", {}, "", Kind::Separator);
    addEntry("FilmsMenu", "FilmsMAJLiens", lsMenus::kMenuMAJLiens(), "Ctrl+L");
    addEntry("FilmsMenu", "UntitledMenu0", {}, "", Kind::Separator);
    addEntry("FilmsMenu", "FilmsStatistiques", lsMenus::kMenuStatistiques(), "");
    addEntry("FilmsMenu", "UntitledSeparator1", {}, "", Kind::Separator);
    addEntry("FilmsMenu", "FilmsVoirlefilm", lsMenus::kMenuVoirLeFilm(), "Ctrl+M");
    addEntry("FilmsMenu", "FilmsVoirlabandeannonce", lsMenus::kMenuVoirLaBA(), "Ctrl+T");
    addEntry("FilmsMenu", "UntitledSeparator0", {}, "", Kind::Separator);
    // Added before the four entries below, which name it as their parent.
    addEntry("FilmsMenu", "FilmsModeEdition", MPref2::kModeEdition(), "", Kind::Submenu);
    addEntry("FilmsModeEdition", "ModeEditionFilm", lsCommuns::kFilm(), "Ctrl+Shift+A");
    addEntry("FilmsModeEdition", "ModeEditionAffiche", lsCommuns::kAffiche(), "Ctrl+Shift+B");
    addEntry("FilmsModeEdition", "ModeEditionInformationSupport", lsPrincipal::kInformationsSupport(), "Ctrl+Shift+C");
    addEntry("FilmsModeEdition", "ModeEditionEntreeSortie", cvxTexts::lookup("lsImportExport.kEntreeSortie", "In/Out"),
             "Ctrl+Shift+D");
}

void MenuBar1::AideMenu()
{
    addTopMenu("AideMenu", lsCommuns::kAide());
    addEntry("AideMenu", "AideAideenligne", lsMenus::kMenuSiteWeb(), "");
    addEntry("AideMenu", "AideFAQ", lsMenus::kMenuForum(), "");
    addEntry("AideMenu", "AideVerifierMisesAJour", lsMenus::kMenuVerifierMisesAJour(), "");
    addEntry("AideMenu", "AideFaireUnDon", lsMenus::kMenuFaireUnDon(), "");
    addEntry("AideMenu", "UntitledItem", {}, "", Kind::Separator);
    addEntry("AideMenu", "AppleAbout", lsMenus::kMenuAProposDe(), "", Kind::About);
}

// Items ---------------------------------------------------------------------------------------------

QAction* MenuBar1::Item(const QString& name) const
{
    // A search through all the actions, null for an unknown name. The map's keys are const
    // pointers, hence the cast.
    for (auto it = mKinds.cbegin(); it != mKinds.cend(); ++it)
        if (it.key()->objectName() == name)
            return const_cast<QAction*>(it.key());
    return nullptr;
}

MenuBar1::Kind MenuBar1::ItemKind(const QAction* item) const
{
    // An action that the bar didn't create counts as ordinary.
    return mKinds.value(item, Kind::Ordinary);
}

namespace {

// Creates the bar if there is none yet.
QAction* itemOfTheBar(const char* name)
{
    return MenuBar1::instance()->Item(QLatin1String(name));
}

} // namespace

QAction* MenuBar1::FilmsModeEdition()
{
    return itemOfTheBar("FilmsModeEdition");
}

QAction* MenuBar1::ModeEditionEntreeSortie()
{
    return itemOfTheBar("ModeEditionEntreeSortie");
}

QAction* MenuBar1::ModeEditionInformationSupport()
{
    return itemOfTheBar("ModeEditionInformationSupport");
}

QAction* MenuBar1::ModeEditionAffiche()
{
    return itemOfTheBar("ModeEditionAffiche");
}

QAction* MenuBar1::ModeEditionFilm()
{
    return itemOfTheBar("ModeEditionFilm");
}

QAction* MenuBar1::FilmsInternet()
{
    return itemOfTheBar("FilmsInternet");
}

// Windows that serve commands ------------------------------------------------------------------------

void MenuBar1::AddMenuHandler(QWidget* window, const QString& item, Handler handler)
{
    // Looked up first so that an unknown name registers nothing.
    QAction* action = Item(item);
    if (!window || !action)
        return;
    // Connected only at the window's first registration, by this method or by SetEnableMenuItems,
    // so each window has one clean-up. When destroyed is sent the widget part is already gone: the
    // pointer serves as a key and must not be used otherwise.
    if (!mServed.count(window))
        connect(window, &QObject::destroyed, this, [this](QObject* gone) { mServed.erase(gone); });
    mServed[window].handlers.insert(item, std::move(handler));
    // The bar's own window takes the shortcuts through the bar; another window through the item.
    if (window != this->window())
        window->addAction(action);
}

void MenuBar1::SetEnableMenuItems(QWidget* window, std::function<void()> rule)
{
    if (!window)
        return;
    if (!mServed.count(window))
        connect(window, &QObject::destroyed, this, [this](QObject* gone) { mServed.erase(gone); });
    // A later rule replaces the window's earlier one.
    mServed[window].rule = std::move(rule);
}

bool MenuBar1::Serves(const QWidget* window, const QString& item) const
{
    const auto it = mServed.find(window);
    return it != mServed.end() && it->second.handlers.contains(item);
}

QWidget* MenuBar1::FrontWindow() const
{
    // A modal dialog comes first: while it is open, the items answer to it and not to the window
    // behind.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // With no active window, the one holding the bar serves. A bar without a parent is its own
    // window, and then there is none: null.
    return window() != this ? window() : nullptr;
}

void MenuBar1::choose(QAction* item)
{
    const QString name = item->objectName();
    // Edit commands go to the focused control and never to a window's handler.
    if (editCommandOf(name) != Command::None) {
        editCommand(name);
        return;
    }
    QWidget* front = FrontWindow();
    // A null front window finds nothing here, since both registering methods refuse null.
    const auto it = mServed.find(front);
    if (it == mServed.end() || !it->second.handlers.contains(name))
        return;
    // A copy: the handler may close its window, which drops its registrations.
    const Handler handler = it->second.handlers.value(name);
    // A handler that returns true has dealt with the command. False changes nothing for an
    // ordinary item, but for Quit it lets the closing below go ahead.
    if (handler() || ItemKind(item) != Kind::Quit)
        return;
    // Each window still gets its close event and may refuse it.
    QApplication::closeAllWindows();
}

// Enabling ------------------------------------------------------------------------------------------

void MenuBar1::EnableMenuItems()
{
    // Taken once, so that all the items are judged against the same window.
    QWidget* front = FrontWindow();
    for (auto it = mKinds.cbegin(); it != mKinds.cend(); ++it) {
        QAction* item = const_cast<QAction*>(it.key());
        switch (it.value()) {
        case Kind::Menu:
        case Kind::Separator:
            break;
        case Kind::Submenu: {
            // A submenu is enabled as soon as the front window serves one of its entries: a
            // handler for ModeEditionFilm alone is enough for FilmsModeEdition.
            bool any = false;
            for (const QAction* child : item->menu()->actions())
                any = any || Serves(front, child->objectName());
            item->setEnabled(any);
            break;
        }
        default:
            // Edit items are skipped here because they depend on the focus and not on a
            // registration; enableEditItems sets them next.
            if (editCommandOf(item->objectName()) == Command::None)
                item->setEnabled(Serves(front, item->objectName()));
        }
    }
    enableEditItems();
    // The window's own rule comes last, so it can override any state set above, the edit items
    // included.
    const auto it = mServed.find(front);
    if (it != mServed.end() && it->second.rule)
        it->second.rule();
}

void MenuBar1::enableEditItems()
{
    QWidget* target = editTarget();
    // Everything starts disabled and stays so unless the focus is on a field, an area or the HTML
    // page.
    cvxEditMenuRules::Enabled enabled{false, false, false, false, false};
    cvxEditMenuRules::State state;
    state.clipboardHasText = cvxEditMenu::clipboardHasText();
    if (auto* field = qobject_cast<QLineEdit*>(target)) {
        state.selectionLength = int(field->selectedText().size());
        state.textLength = int(field->text().size());
        state.inactive = field->isReadOnly() || cvxEditMenu::isInactive(field);
        enabled = cvxEditMenuRules::enabling(state);
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(target)) {
        state.selectionLength = int(area->textCursor().selectedText().size());
        // The count includes the final paragraph mark that every document has: an empty area
        // counts 1 and gives 0, "abc" counts 4 and gives 3.
        state.textLength = int(area->document()->characterCount() - 1);
        state.inactive = area->isReadOnly() || cvxEditMenu::isInactive(area);
        enabled = cvxEditMenuRules::enabling(state);
    } else if (inHtmlView(target)) {
        // The page is read-only: it copies and selects.
        enabled.copy = enabled.selectAll = true;
    }
    const std::pair<const char*, bool> items[] = {{"EditCut", enabled.cut},
                                                  {"EditCopy", enabled.copy},
                                                  {"EditPaste", enabled.paste},
                                                  {"EditClear", enabled.clear},
                                                  {"EditSelectAll", enabled.selectAll}};
    for (const auto& [name, on] : items)
        if (QAction* item = Item(QLatin1String(name)))
            item->setEnabled(on);
}

// Looks up the focused control again when the command runs. With the focus anywhere else than on
// the three kinds below, nothing happens.
void MenuBar1::editCommand(const QString& item)
{
    const Command command = editCommandOf(item);
    QWidget* target = editTarget();
    if (auto* field = qobject_cast<QLineEdit*>(target)) {
        cvxEditMenu::apply(field, command);
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(target)) {
        cvxEditMenu::apply(area, command);
    } else if (target && inHtmlView(target)) {
        // The page acts on its own keys.
        const QKeySequence keys(standardKeyOf(command));
        // The platform may have no key for the command, and then there is nothing to send.
        if (keys.isEmpty())
            return;
        // Only the first key combination is sent, for example Ctrl and C for a copy.
        const QKeyCombination combination = keys[0];
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
        // Must be declared before the events are sent and live until both have been delivered;
        // leaving the block removes the filter.
        const KeysToTheWidget toThePage;
        // sendEvent returns only after delivery, so events on the stack are enough. The release
        // follows so that the page sees a complete keystroke.
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}
