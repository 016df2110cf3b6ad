/*
 * Builds the strip's widgets at fixed design places and turns each button press into one signal.
 * The status text and the bar start hidden and the two extra buttons have no caption, so the owner
 * fills in and shows these parts through the getters.
 */
#include "CCProcess.h"

#include "cvxAnchors.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using cvxAnchors::LockBottom;
using cvxAnchors::LockLeft;
using cvxAnchors::LockRight;

CCProcess::CCProcess(QWidget* parent)
    : QWidget(parent)
{
    resize(kDesignWidth, kDesignHeight);
    cvxAnchors::setDesignSize(this, QSize(kDesignWidth, kDesignHeight));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);

    mSTProcess = new QLabel(this);
    mSTProcess->setObjectName(QStringLiteral("STProcess"));
    mSTProcess->setTextInteractionFlags(Qt::NoTextInteraction);
    mSTProcess->setWordWrap(false);
    mSTProcess->hide();
    // Ends at 213 + 165 = 378, 12 before the leftmost button at 390.
    cvxAnchors::place(mSTProcess, 213, 5, 165, 20, LockLeft | LockRight);

    mPBProcess = new QProgressBar(this);
    mPBProcess->setObjectName(QStringLiteral("PBProcess"));
    mPBProcess->setTextVisible(false);
    mPBProcess->hide();
    cvxAnchors::place(mPBProcess, 20, 5, 181, 20, LockLeft);

    // Only the left edge differs between the buttons: 390, 502, 614 and 726 leave gaps of 12
    // between widths of 100, and the last ends at 826 of the 846 design width.
    const auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        cvxAnchors::place(b, left, 5, 100, 20, LockRight);
        return b;
    };
    mPBOk = button("PBOk", QStringLiteral("OK"), 726);
    // In a dialog, Return presses this button unless another auto-default button has the focus.
    mPBOk->setDefault(true);
    mPBCancel = button("PBCancel", QStringLiteral("Cancel"), 614);
    mPBButton3 = button("PBButton3", QString(), 502);
    mPBButton4 = button("PBButton4", QString(), 390);

    // Tab goes from right to left across the strip, starting at OK.
    setTabOrder(mPBOk, mPBCancel);
    setTabOrder(mPBCancel, mPBButton3);
    setTabOrder(mPBButton3, mPBButton4);

    connect(mPBOk, &QPushButton::clicked, this, &CCProcess::PBOk_Action);
    connect(mPBCancel, &QPushButton::clicked, this, &CCProcess::PBCancel_Action);
    connect(mPBButton3, &QPushButton::clicked, this, &CCProcess::PBButton3_Action);
    connect(mPBButton4, &QPushButton::clicked, this, &CCProcess::PBButton4_Action);
}

void CCProcess::PBOk_Action()
{
    emit Start();
}

void CCProcess::PBCancel_Action()
{
    emit Cancel();
}

void CCProcess::PBButton3_Action()
{
    emit Button3Action();
}

void CCProcess::PBButton4_Action()
{
    emit Button4Action();
}
