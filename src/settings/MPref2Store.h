#pragma once

#include "cvxSettingsTable.h"

#include <QMap>
#include <QReadWriteLock>
#include <QString>

#include <optional>

// The state behind the settings store, shared by its source files only. One lock covers both
// tables and the folders, so that each operation runs whole even when a worker thread stores
// a value while the interface thread reads.
namespace MPref2::detail {

struct Profil
{
    QString name;
    cvxSettingsTable table;
    // Stored secrets that could not be opened (key missing or replaced), by key: the table holds
    // an empty value for them, and the file keeps them as they were until a new value is set.
    QMap<QString, QString> sealedUnread;
};

struct Folders
{
    QString preference;
    QString temp;
    QString cache;
    QString mobile;
    QString script;
    QString jaquette;
    QString theme;
    QString recherche;
    QString database;
};

struct Store
{
    mutable QReadWriteLock lock;
    cvxSettingsTable general;
    QMap<QString, Profil> profils; // by folded name, so also in ascending order
    Folders folders;
    bool modeLocal = false;
    bool preferencesIncorrectes = false;
    // The settings file could not be read nor moved aside: no write may replace it.
    bool fichierIllisibleEnPlace = false;
};

Store& store();

// Where the profile of that name, or the default profile for the empty name, is held in
// Store::profils; nothing when there is no such profile. The caller holds the lock.
std::optional<QString> profilKey(const Store& s, const QString& name);

} // namespace MPref2::detail
