#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The wait window of long list operations: a message and a progress bar over the main window.
class WWaitUpdate : public QDialog
{
    Q_OBJECT

public:
    // The one window, made on first use.
    [[nodiscard]] static WWaitUpdate* instance();

    // Shows the window when the minimum is below the maximum; an empty message reads "Updating
    // list". Remembers both for Display.
    void Init(qint64 maximum, const QString& message, qint64 minimum);
    // Moves the bar to the step when the step is a multiple of the period (or the period is 0).
    void Display(qint64 step, qint64 period);
    void Release();

    QLabel* StaticText = nullptr;
    QProgressBar* ProgressBar = nullptr;

private:
    explicit WWaitUpdate(QWidget* parent);

    qint64 mMinimum = 0;
    qint64 mMaximum = 0;
};
