#pragma once

#include "cvxImportReader.h"

#include <QFileInfo>

#include <memory>

class cvxDiskScanDatabase;

namespace cvxImport {

// Walks a folder tree for media files and reads each one into a film: its path, a title from the
// NFO file beside it or from its own name, the picture beside it, and a tick that is taken away
// when the profile already holds a film with that very media path.
class DiskScan
{
public:
    // Deeper folders are left out, as a walk whose stack ran short would leave them.
    static constexpr int kMaxDepth = 200;

    DiskScan(Data& data, Report& report, const ProfileSettings& settings, int maxDepth = kMaxDepth);
    ~DiskScan();

    // Scans the folder at a native path; a path that does not resolve reads no film.
    void Run(const QString& folderPath);

    void RecurseScanFolder(const QFileInfo& folder, int depth = 0);
    void ReadScannedFileDatas(const QFileInfo& file, const SideFiles& sides);

private:
    // The one connection of the walk, opened with the first media file.
    cvxDiskScanDatabase* database();

    Data& m_data;
    Report& m_report;
    ProfileSettings m_settings;
    int m_maxDepth;
    std::unique_ptr<cvxDiskScanDatabase> m_db;
    bool m_connected = false;
    bool m_stopped = false;
};

} // namespace cvxImport
