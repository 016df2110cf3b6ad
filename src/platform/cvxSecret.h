#pragma once

#include <QString>

#include <optional>

// Protection of the secrets the program stores in its settings (passwords of databases and
// publishing accounts). Values are sealed with a random key kept in the user's own config
// folder, so that a copied or shared settings file does not give them away.
namespace cvxSecret {

// The stored form of a secret; an empty value stays empty. Empty result when no usable key
// could be had: the secret is never stored in clear instead.
[[nodiscard]] QString protect(const QString& plain);
[[nodiscard]] std::optional<QString> tryProtect(const QString& plain);

// The secret of a stored value. A value without the protected prefix is returned as it is,
// because older settings files hold plain values. A protected value that can't be opened
// (missing or other key, altered text) gives an empty text, or nothing from tryUnprotect.
[[nodiscard]] QString unprotect(const QString& stored);
[[nodiscard]] std::optional<QString> tryUnprotect(const QString& stored);

[[nodiscard]] bool isProtected(const QString& stored);

// Where the key lives: "Cinovaxel/secret.key" in the per-user config folder.
[[nodiscard]] QString keyFilePath();

} // namespace cvxSecret
