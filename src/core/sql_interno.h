#pragma once
// Helpers shared by the files of the database layer (not for callers).
#include "core/errore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

class Connessione;

namespace SqlInterno {

/// The error of a driver as the program's error: the native number when the
/// driver gives one, the description without the secrets.
Errore DaSqlError(const QSqlError& e, const QStringList& segreti, const QString& contesto = {});

/// Forward-only query prepared on `conn` with its parameters bound and the
/// command time-out applied; throws Errore.
void Prepara(Connessione& conn, QSqlQuery& q, const QString& sql, const QVariantList& parametri);
/// Runs a prepared query; throws Errore.
void Esegui(Connessione& conn, QSqlQuery& q);

/// Prepare + Esegui on a new query in `q`; a broken link is reopened and the
/// statement sent once more, outside a transaction. Throws Errore.
void Apri(Connessione& conn, QSqlQuery& q, const QString& sql, const QVariantList& parametri);

/// Throws when the connection is not open.
void RichiediAperta(const Connessione& conn);

} // namespace SqlInterno
