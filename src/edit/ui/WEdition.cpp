#include "WEdition.h"

WEdition::WEdition(QWidget* parent)
    : QDialog(parent)
{
}

void WEdition::EditerFilm(const QString& mode, const QString& id, QWidget* parent)
{
    Q_UNUSED(mode);
    Q_UNUSED(id);
    Q_UNUSED(parent);
}
