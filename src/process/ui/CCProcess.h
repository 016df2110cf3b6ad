#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The strip along the bottom of a process window: a status text, a progress bar and four
// buttons. It keeps no state: each press becomes one signal and the owner sets everything else.
class CCProcess : public QWidget
{
    Q_OBJECT

public:
    explicit CCProcess(QWidget* parent = nullptr);

    [[nodiscard]] QLabel* STProcess() const { return mSTProcess; }
    [[nodiscard]] QProgressBar* PBProcess() const { return mPBProcess; }
    [[nodiscard]] QPushButton* PBOk() const { return mPBOk; }
    [[nodiscard]] QPushButton* PBCancel() const { return mPBCancel; }
    [[nodiscard]] QPushButton* PBButton3() const { return mPBButton3; }
    [[nodiscard]] QPushButton* PBButton4() const { return mPBButton4; }

    static constexpr int kDesignWidth = 846;
    static constexpr int kDesignHeight = 45;

signals:
    void Button3Action();
    void Button4Action();
    void Cancel();
    void Start();

public slots:
    void PBOk_Action();
    void PBCancel_Action();
    void PBButton3_Action();
    void PBButton4_Action();

private:
    QLabel* mSTProcess = nullptr;
    QProgressBar* mPBProcess = nullptr;
    QPushButton* mPBOk = nullptr;
    QPushButton* mPBCancel = nullptr;
    QPushButton* mPBButton3 = nullptr;
    QPushButton* mPBButton4 = nullptr;
};
