#pragma once
// Helpers shared by the files of the database layer (not for callers).
#include "core/errore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <functional>

class Connessione;

namespace SqlInterno {

/// The error of a driver as the program's error, classified once (ClassificaErrore):
/// the native number when the driver gives one, the description without the
/// secrets. A connection that cannot be used any more is marked lost (the next
/// action reopens it); inside a transaction, the transaction may only roll back.
Errore DaSqlError(Connessione& conn, const QSqlError& e, const QString& sqlstate, const QString& contesto = {});
/// The SQLSTATE of a failed ODBC statement, "" elsewhere.
QString StatoIstruzione(Connessione& conn, QSqlQuery& q);
/// The same from a native number, SQLSTATE and text (the C APIs).
Errore ErroreDriver(Connessione& conn, int nativo, const QString& sqlstate, const QString& testo);
/// The same from the diagnostic of an ODBC statement handle.
Errore ErroreIstruzioneOdbc(Connessione& conn, void* hstmt);
/// A parameter as the drivers take it: a TestoColonna as its text.
QVariant ValoreSemplice(const QVariant& v);

/// Forward-only query prepared on `conn` with its parameters bound and the
/// command time-out applied; throws Errore.
void Prepara(Connessione& conn, QSqlQuery& q, const QString& sql, const QVariantList& parametri);
/// Runs a prepared query; throws Errore.
void Esegui(Connessione& conn, QSqlQuery& q);

/// Before a statement or a bulk read: a broken link is reopened (outside a
/// transaction), and an SQLite file removed or replaced since it was opened
/// breaks the link (throws Errore ConnessionePersa).
void PrimaDiLeggere(Connessione& conn);

/// Prepare + Esegui on a new query in `q`; a broken link is reopened and the
/// statement sent once more, outside a transaction. `primaDiEseguire` sees each
/// prepared query just before it runs, and null when that query failed and is
/// dropped. Throws Errore.
void Apri(Connessione& conn, QSqlQuery& q, const QString& sql, const QVariantList& parametri,
          const std::function<void(QSqlQuery*)>& primaDiEseguire = {});

/// The ODBC statement handle of a prepared QODBC query, else null.
void* HandleIstruzione(QSqlQuery& q);

/// Throws when the connection is not open.
void RichiediAperta(const Connessione& conn);

}   // namespace SqlInterno
