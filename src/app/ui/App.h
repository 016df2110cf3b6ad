#pragma once

#include <QApplication>
#include <QPointer>

class QMainWindow;
class QSocketNotifier;

// The application object. It lives for the whole run; start-up is driven from here.
class App : public QApplication
{
    Q_OBJECT

public:
    App(int& argc, char** argv);
    ~App() override;

    [[nodiscard]] static App* instance();

    // Runs the start-up; false when the program must end at once.
    [[nodiscard]] bool start();

private:
    void watchTerminationSignals();

    QPointer<QMainWindow> m_mainWindow;
    QSocketNotifier* m_signalNotifier = nullptr;
};
