#pragma once

// What the import fuzz targets share: a report that keeps nothing and never cancels, and the
// fuzzer's bytes written to a file for the readers, which take paths.
#include "cvxImportReader.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

namespace cvxFuzz {

class NoReport : public cvxImport::Report
{
public:
    void AddMessage(const QString&, qint64) override {}
    void SetProgression(qint64, qint64, const QString&) override {}
    [[nodiscard]] bool Cancelled() const override { return false; }
};

inline bool writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

} // namespace cvxFuzz
