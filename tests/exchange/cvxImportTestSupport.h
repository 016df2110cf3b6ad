#pragma once

#include "cvxImportData.h"

#include <QStringList>

#include <functional>

// A report that keeps what a reader said, and answers the stop request as the test wants.
struct RecordingReport : cvxImport::Report
{
    QStringList messages; // "<icon>:<text>"
    QStringList progress;
    std::function<bool()> cancel = [] {
        return false;
    };

    void AddMessage(const QString& text, qint64 icon) override { messages << QString::number(icon) + u':' + text; }
    void SetProgression(qint64 value, qint64 max, const QString& text) override
    {
        progress << QStringLiteral("%1/%2 %3").arg(value).arg(max).arg(text);
    }
    [[nodiscard]] bool Cancelled() const override { return cancel(); }
};
