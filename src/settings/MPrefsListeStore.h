#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

// The state behind the list settings store, shared by its source files only. The store is used
// from the interface thread alone.
namespace MPrefsListe::detail {

struct Store
{
    QMap<QString, QVariantMap> reglages; // by name
    QString nomDefaut;
};

Store& store();

} // namespace MPrefsListe::detail
