#pragma once

#include <QApplication>
#include <QPointer>

class QMainWindow;
class QSocketNotifier;

// The application object. It lives for the whole run; start-up is driven from here.
class cvxApplication : public QApplication
{
    Q_OBJECT

public:
    cvxApplication(int& argc, char** argv);
    ~cvxApplication() override;

    // What must be settled before the application object exists.
    static void prepare();

    [[nodiscard]] static cvxApplication* instance();

    // Runs the start-up; false when the program must end at once.
    [[nodiscard]] bool start();

private:
    void watchTerminationSignals();

    QPointer<QMainWindow> m_mainWindow;
    QSocketNotifier* m_signalNotifier = nullptr;
};
