#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class cvxRunGuard;

// The wait window of long list operations: a message and a progress bar over the main window.
// The caller's loop keeps the main thread, so it paints itself at once; a run over films offers
// Stop and shows whatever its count. While it shows, the run owns the program (cvxRunGuard): it is
// application-modal, no input reaches another window, and a wait for a file another program holds
// lets it paint and take Stop, which ends that wait. Escape and its close box are its Stop.
// Only a window that offers Stop takes the keyboard; a plain wait leaves it with the window under it.
class WWaitUpdate : public QDialog
{
    Q_OBJECT

public:
    // The window of the current run, made hidden on first use over `over` (the main window when
    // none is given); after Release a new one.
    [[nodiscard]] static WWaitUpdate* instance(QWidget* over = nullptr);

    // Shows the window when the minimum is below the maximum; an empty message reads the title,
    // or "Updating list" without one. The title names the run; without one the window is titled
    // with its message. The
    // minimum is always kept, the maximum only when the window shows.
    void Init(qint64 maximum, const QString& message, qint64 minimum, const QString& title = {});
    // Moves the bar to the step while the window is in use and the step is a multiple of the
    // period (or the period is 0).
    void Display(qint64 step, qint64 period);
    // Closes the window; the next instance() starts a new one.
    void Release();
    // From now on, on the GUI thread, a wait for a held file or row or for a server's answer
    // outside a run that lasts shows a wait window of its own with Stop over that window (alone
    // once it is gone), not the caller's.
    static void ShowLongWaits(QWidget* over);
    // Offers Stop beside the bar and shows the window, whatever the count; the run reads Arrete()
    // after each film.
    void ProposerArret();
    [[nodiscard]] bool Arrete() const { return mArrete; }

    QLabel* STMessage = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* PBArreter = nullptr;

    qint64 max_cpt = 0;

    // While the run goes, whatever would end the window (Escape, the close box, an end asked of
    // every window) is its Stop when it offers one, and nothing otherwise.
    void done(int result) override;

private:
    explicit WWaitUpdate(QWidget* parent);
    ~WWaitUpdate() override;

    // The last Init's run into the window, shown.
    void appliquer();
    void montrer();
    void arreter();

    struct Attente
    {
        qint64 maximum = 0;
        QString message;
        QString title;
    };
    Attente mAttente;

    qint64 progressWindowMinCount = 0;
    bool mArrete = false;
    std::unique_ptr<cvxRunGuard> mGuard;
};
