/*
 * Keeps counts in a local SQLite table until they are applied, plus a table of recently shown
 * products in which codes can be looked up. After Apri and ImpostaDatabase, Accoda stores a count
 * in state 0; InAttesa and DaVerificare read entries back through Leggi, and the Segna methods,
 * Sostituisci and Scarta update them by id through Esegui. m_database stamps new entries and
 * decides which ones the lists and counters show. On a closed journal reads give nothing, while
 * changes to counts throw.
 */
#include "dati/giornale.h"

#include "core/codici_errore.h"
#include "core/errore.h"
#include "core/tabelle.h"

#include <QAtomicInt>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

// The journal is the station's own SQLite file, read and written on the
// window's thread only.

namespace {

// Numbers the connection names. Qt keeps connections in one registry by name, and adding a name
// again replaces the earlier connection, so a second journal object needs a name of its own.
QAtomicInt g_giornali;

Errore ErroreGiornale(const QSqlError& e)
{
    return Errore(NumeroErrore::Generico,
                  QStringLiteral("Il giornale dei conteggi (%1) non si può scrivere: %2")
                      .arg(GiornaleConteggi::NomeFile(), e.text()));
}

QVariant Nullabile(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

/// Texts are never Null in the journal: an empty QString is bound as one.
QVariant T(const QString& s) { return s.isNull() ? QVariant(QLatin1String("")) : QVariant(s); }

}   // namespace

GiornaleConteggi::~GiornaleConteggi() { Chiudi(); }

void GiornaleConteggi::Chiudi()
{
    if (m_nome.isEmpty())
        return;
    m_db.close();
    // The handle has to go first: Qt warns that the connection is still in use if removeDatabase
    // runs while a copy of it is held.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_nome);
    m_nome.clear();
}

void GiornaleConteggi::Apri(const QString& cartella, const QString& databaseConfigurato)
{
    Chiudi();
    m_nome = QStringLiteral("contamerce_giornale_%1").arg(g_giornali.fetchAndAddRelaxed(1) + 1);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
    m_db.setDatabaseName(QDir(cartella).filePath(NomeFile()));
    // another window of the same station (a second program started by
    // mistake) waits for the file rather than failing at once
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        // Built before Chiudi, which drops the connection that holds the error text.
        const Errore e = ErroreGiornale(m_db.lastError());
        Chiudi();
        throw e;
    }
    // Every commit on the disk before the call returns: the window answers
    // the operator only after that.
    Esegui(QStringLiteral("PRAGMA journal_mode=WAL"));
    Esegui(QStringLiteral("PRAGMA synchronous=FULL"));
    // Stato holds the numbers of VoceGiornale::Stato, which the SQL below writes out as digits, so
    // renumbering the enum would change the meaning of stored rows. IF NOT EXISTS leaves an older
    // table as it is: a column added here also needs a step like AggiungiDatabase.
    Esegui(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Conteggi ("
        "Id INTEGER PRIMARY KEY AUTOINCREMENT, Stato INTEGER NOT NULL DEFAULT 0, Scritta TEXT NOT NULL, "
        "Descrizione TEXT NOT NULL, Barcode TEXT NOT NULL, CodInterno TEXT NOT NULL, "
        "PrezzoPubblico REAL NOT NULL, PrezzoAcquisto REAL NOT NULL, GiacenzaStatistica REAL NOT NULL, "
        "Data TEXT NOT NULL, IdTarvino INTEGER NOT NULL, IdEliminato INTEGER NOT NULL, "
        "Quantita REAL NOT NULL, CodiceLetto TEXT NOT NULL DEFAULT '', "
        "Inviata INTEGER NOT NULL DEFAULT 0, RigaPrima INTEGER NOT NULL DEFAULT 0, TotalePrima REAL, "
        "Motivo TEXT NOT NULL DEFAULT '', TotaleOra REAL, DatabaseVoce TEXT NOT NULL DEFAULT '')"));
    AggiungiDatabase(databaseConfigurato);
    Esegui(QStringLiteral("CREATE INDEX IF NOT EXISTS Conteggi_Stato ON Conteggi (Stato, Id)"));
    Esegui(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Prodotti (DaProdotti INTEGER NOT NULL, Id INTEGER NOT NULL, "
        "CodInterno TEXT NOT NULL, Descrizione TEXT NOT NULL, Barcode TEXT NOT NULL, "
        "PrezzoPubblico REAL NOT NULL, PrezzoAcquisto REAL NOT NULL, Giacenza REAL NOT NULL, "
        "Visto TEXT NOT NULL, PRIMARY KEY (DaProdotti, Id))"));
    Esegui(QStringLiteral("CREATE INDEX IF NOT EXISTS Prodotti_Barcode ON Prodotti (Barcode)"));
    Esegui(QStringLiteral("CREATE INDEX IF NOT EXISTS Prodotti_Codice ON Prodotti (CodInterno)"));
    Esegui(QStringLiteral("CREATE INDEX IF NOT EXISTS Prodotti_Visto ON Prodotti (Visto)"));
}

void GiornaleConteggi::AggiungiDatabase(const QString& databaseConfigurato)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(Conteggi)")))
        throw ErroreGiornale(q.lastError());
    // Column 1 of table_info is the column's name. Once DatabaseVoce is there the method ends, so
    // a file goes through the change only once.
    while (q.next())
        if (q.value(1).toString().compare(QLatin1String("DatabaseVoce"), Qt::CaseInsensitive) == 0)
            return;
    q.finish();
    // A journal of the previous version: its counts were taken on the
    // database the station is configured for (it applied them to that one
    // at the start). Not known: none goes to a database on a guess.
    if (!m_db.transaction())
        throw ErroreGiornale(m_db.lastError());
    // The new column and its values are committed together. If the column alone were saved, the
    // next Apri would find it, return early and leave the old counts without a database.
    try {
        Esegui(QStringLiteral("ALTER TABLE Conteggi ADD COLUMN DatabaseVoce TEXT NOT NULL DEFAULT ''"));
        // States 0 and 2 still need a database; applied and discarded entries keep the empty
        // default. In the other branch only state 0 changes, so entries already in state 2 keep
        // their own reason.
        if (!databaseConfigurato.isEmpty())
            Esegui(QStringLiteral("UPDATE Conteggi SET DatabaseVoce = ? WHERE Stato IN (0, 2)"), {databaseConfigurato});
        else
            Esegui(QStringLiteral("UPDATE Conteggi SET Stato = 2, Motivo = ? WHERE Stato = 0"),
                   {QStringLiteral("Conteggio di una versione precedente del programma: non si sa a quale "
                                   "database appartiene.")});
    } catch (const Errore&) {
        m_db.rollback();
        throw;
    }
    if (!m_db.commit())
        throw ErroreGiornale(m_db.lastError());
}

// Runs one statement whose rows, if any, are not read. Values are bound by position, so parametri
// must follow the order of the ? marks. Outside a transaction the change is committed by the time
// this returns. An UPDATE that matches no row is not an error.
void GiornaleConteggi::Esegui(const QString& sql, const QVariantList& parametri)
{
    if (!Aperto())
        throw Errore(NumeroErrore::Generico, QStringLiteral("Il giornale dei conteggi non è aperto."));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw ErroreGiornale(q.lastError());
    for (const QVariant& v : parametri)
        q.addBindValue(v);
    if (!q.exec())
        throw ErroreGiornale(q.lastError());
}

qint64 GiornaleConteggi::Accoda(const Conteggio& c, const QDateTime& quando, const QString& codiceLetto,
                                const LetturaPrima* prima)
{
    if (!Aperto())
        throw Errore(NumeroErrore::Generico, QStringLiteral("Il giornale dei conteggi non è aperto."));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // What the save read is stored only if its commit was sent; otherwise prima is ignored and
    // TotalePrima stays NULL.
    const bool inviata = prima && prima->commitInviato;
    if (!q.prepare(QStringLiteral(
            "INSERT INTO Conteggi (Scritta, Descrizione, Barcode, CodInterno, PrezzoPubblico, PrezzoAcquisto, "
            "GiacenzaStatistica, Data, IdTarvino, IdEliminato, Quantita, CodiceLetto, Inviata, RigaPrima, "
            "TotalePrima, DatabaseVoce) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        throw ErroreGiornale(q.lastError());
    // The 16 values follow the column list above. Stato is left out and takes its default 0. The
    // last value ties the count to the database set at this moment, so ImpostaDatabase must come
    // before.
    for (const QVariant& v : QVariantList{quando.toString(Qt::ISODateWithMs), T(c.descrizione), T(c.barcode),
                                          T(c.codInterno), c.prezzoPubblico, c.prezzoAcquisto,
                                          c.giacenzaStatistica, c.data.toString(Qt::ISODate), c.idTarvino,
                                          c.idEliminato, c.quantita, T(codiceLetto), inviata ? 1 : 0,
                                          inviata && prima->riga ? 1 : 0,
                                          inviata ? QVariant(prima->totale) : QVariant(), T(m_database)})
        q.addBindValue(v);
    if (!q.exec())
        throw ErroreGiornale(q.lastError());
    return q.lastInsertId().toLongLong();
}

// condizione is joined into the SQL as text: callers pass fixed conditions and send values through
// parametri. Fields are read by position, so the SELECT list and the indexes below have to change
// together.
QList<VoceGiornale> GiornaleConteggi::Leggi(const QString& condizione, const QVariantList& parametri)
{
    if (!Aperto())
        return {};
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
                       "SELECT Id, Stato, Scritta, Descrizione, Barcode, CodInterno, PrezzoPubblico, PrezzoAcquisto, "
                       "GiacenzaStatistica, Data, IdTarvino, IdEliminato, Quantita, CodiceLetto, Inviata, RigaPrima, "
                       "TotalePrima, Motivo, TotaleOra, DatabaseVoce FROM Conteggi WHERE ")
                   + condizione + QStringLiteral(" ORDER BY Id")))
        throw ErroreGiornale(q.lastError());
    for (const QVariant& v : parametri)
        q.addBindValue(v);
    if (!q.exec())
        throw ErroreGiornale(q.lastError());
    QList<VoceGiornale> voci;
    while (q.next()) {
        VoceGiornale v;
        v.id = q.value(0).toLongLong();
        v.stato = VoceGiornale::Stato(q.value(1).toInt());
        v.scritta = QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs);
        Conteggio& c = v.conteggio;
        c.descrizione = q.value(3).toString();
        c.barcode = q.value(4).toString();
        c.codInterno = q.value(5).toString();
        c.prezzoPubblico = q.value(6).toDouble();
        c.prezzoAcquisto = q.value(7).toDouble();
        c.giacenzaStatistica = q.value(8).toDouble();
        c.data = QDate::fromString(q.value(9).toString(), Qt::ISODate);
        c.idTarvino = q.value(10).toLongLong();
        c.idEliminato = q.value(11).toLongLong();
        c.quantita = q.value(12).toDouble();
        v.codiceLetto = q.value(13).toString();
        v.inviata = q.value(14).toInt() != 0;
        v.prima.letta = v.inviata;
        v.prima.commitInviato = v.inviata;
        v.prima.riga = q.value(15).toInt() != 0;
        v.prima.totale = q.value(16).toDouble();
        v.motivo = q.value(17).toString();
        if (!q.value(18).isNull())
            v.totaleOra = q.value(18).toDouble();
        v.database = q.value(19).toString();
        voci << v;
    }
    return voci;
}

QList<VoceGiornale> GiornaleConteggi::InAttesa()
{
    // T matters here: a null QString would be bound as NULL, and a comparison with NULL matches no
    // row in SQL.
    return Leggi(QStringLiteral("Stato = 0 AND DatabaseVoce = ?"), {T(m_database)});
}

QList<VoceGiornale> GiornaleConteggi::DaVerificare()
{
    // one whose database is not known is the operator's on any
    return Leggi(QStringLiteral("Stato = 2 AND (DatabaseVoce = ? OR DatabaseVoce = '')"), {T(m_database)});
}

std::optional<VoceGiornale> GiornaleConteggi::Voce(qint64 id)
{
    const QList<VoceGiornale> v = Leggi(QStringLiteral("Id = ?"), {id});
    if (v.isEmpty())
        return std::nullopt;
    return v.first();
}

int GiornaleConteggi::Conta(VoceGiornale::Stato stato)
{
    if (!Aperto())
        return 0;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Both statements take the same two values, so the binds below serve either. Their conditions
    // must match those of InAttesa and DaVerificare, or the numbers would not agree with the
    // lists.
    if (!q.prepare(stato == VoceGiornale::Stato::DaVerificare
                       ? QStringLiteral("SELECT COUNT(*) FROM Conteggi WHERE Stato = ? AND (DatabaseVoce = ? OR DatabaseVoce = '')")
                       : QStringLiteral("SELECT COUNT(*) FROM Conteggi WHERE Stato = ? AND DatabaseVoce = ?")))
        throw ErroreGiornale(q.lastError());
    q.addBindValue(int(stato));
    q.addBindValue(T(m_database));
    if (!q.exec() || !q.next())
        throw ErroreGiornale(q.lastError());
    return q.value(0).toInt();
}

int GiornaleConteggi::ContaAltroDatabase()
{
    if (!Aperto())
        return 0;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Entries with an empty DatabaseVoce are left out: DaVerificare shows those in state 2
    // whichever database is set.
    if (!q.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM Conteggi WHERE Stato IN (0, 2) AND DatabaseVoce <> ? AND DatabaseVoce <> ''")))
        throw ErroreGiornale(q.lastError());
    q.addBindValue(T(m_database));
    if (!q.exec() || !q.next())
        throw ErroreGiornale(q.lastError());
    return q.value(0).toInt();
}

void GiornaleConteggi::SegnaInviata(qint64 id, const LetturaPrima& prima)
{
    // Has to return before the commit goes to the database. If the station stops in between, the
    // next Leggi finds Inviata at 1 with the row and total read earlier, which can then be
    // compared with what the database holds.
    Esegui(QStringLiteral("UPDATE Conteggi SET Inviata = 1, RigaPrima = ?, TotalePrima = ? WHERE Id = ?"),
           {prima.riga ? 1 : 0, prima.totale, id});
}

void GiornaleConteggi::SegnaNonInviata(qint64 id)
{
    // Clears the earlier reading too, so that an old total is not compared later. Stato is left
    // alone.
    Esegui(QStringLiteral("UPDATE Conteggi SET Inviata = 0, RigaPrima = 0, TotalePrima = NULL WHERE Id = ?"), {id});
}

void GiornaleConteggi::SegnaApplicata(qint64 id)
{
    Esegui(QStringLiteral("UPDATE Conteggi SET Stato = 1 WHERE Id = ?"), {id});
}

void GiornaleConteggi::SegnaDaVerificare(qint64 id, const QString& motivo, std::optional<double> totaleOra)
{
    // Inviata and the earlier reading stay with the entry. Without totaleOra the column is set to
    // NULL, which also erases a total from an earlier call.
    Esegui(QStringLiteral("UPDATE Conteggi SET Stato = 2, Motivo = ?, TotaleOra = ? WHERE Id = ?"),
           {T(motivo), Nullabile(totaleOra), id});
}

// Quantita, Data and Scritta are not touched: only the product changes, not what was counted or
// when. With the send marks and the reason cleared, InAttesa returns the entry like a new one,
// under the database now set.
void GiornaleConteggi::Sostituisci(qint64 id, const Conteggio& c)
{
    // a count that could not be told stays one: it waits again only on another product
    Esegui(QStringLiteral("UPDATE Conteggi SET Stato = 0, Descrizione = ?, Barcode = ?, CodInterno = ?, "
                          "PrezzoPubblico = ?, PrezzoAcquisto = ?, GiacenzaStatistica = ?, IdTarvino = ?, "
                          "IdEliminato = ?, CodiceLetto = '', Inviata = 0, RigaPrima = 0, TotalePrima = NULL, "
                          "Motivo = '', TotaleOra = NULL, DatabaseVoce = ? WHERE Id = ?"),
           {T(c.descrizione), T(c.barcode), T(c.codInterno), c.prezzoPubblico, c.prezzoAcquisto, c.giacenzaStatistica,
            c.idTarvino, c.idEliminato, T(m_database), id});
}

void GiornaleConteggi::Scarta(qint64 id, const QString& motivo)
{
    // Discarding is only a state, like being applied: the row stays in Conteggi.
    Esegui(QStringLiteral("UPDATE Conteggi SET Stato = 3, Motivo = ? WHERE Id = ?"), {T(motivo), id});
}

void GiornaleConteggi::Ricorda(const ProdottoCaricato& p, const QDateTime& quando)
{
    if (!Aperto())
        return;
    // a copy for later, not a count: no wait for the disk at every scan
    Esegui(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // The setting belongs to the connection, so it must be back at FULL on both ways out, or later
    // counts would be saved under NORMAL.
    try {
        Esegui(QStringLiteral("INSERT OR REPLACE INTO Prodotti (DaProdotti, Id, CodInterno, Descrizione, Barcode, "
                              "PrezzoPubblico, PrezzoAcquisto, Giacenza, Visto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {p.tabella == Tabella::Prodotti ? 1 : 0, p.id, T(p.codInterno), T(p.descrizione), T(p.barcode), p.prezzoPubblico,
                p.prezzoAcquisto, p.giacenza, quando.toString(Qt::ISODateWithMs)});
        // a small copy: the oldest go now and then
        if (++m_ricordati >= 100) {
            // Within a run, 5000 kept products can grow to 5100 before the next cut. Visto is ISO
            // text, which sorts by time as long as callers use one time zone. The DELETE needs the
            // implicit rowid, so the table cannot become WITHOUT ROWID.
            m_ricordati = 0;
            Esegui(QStringLiteral("DELETE FROM Prodotti WHERE rowid NOT IN "
                                  "(SELECT rowid FROM Prodotti ORDER BY Visto DESC LIMIT ?)"),
                   {MassimoProdotti});
        }
    } catch (const Errore&) {
        Esegui(QStringLiteral("PRAGMA synchronous=FULL"));
        throw;
    }
    // every count from here on the disk before the call returns again
    Esegui(QStringLiteral("PRAGMA synchronous=FULL"));
}

std::optional<ProdottoCaricato> GiornaleConteggi::CercaProdotto(const QString& codice)
{
    // A blank code would match products stored with an empty Barcode or CodInterno.
    if (!Aperto() || codice.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // the barcode first, as the code search's exact pass; the latest seen when two share it
    if (!q.prepare(QStringLiteral("SELECT DaProdotti, Id, CodInterno, Descrizione, Barcode, PrezzoPubblico, "
                                  "PrezzoAcquisto, Giacenza FROM Prodotti WHERE Barcode = ? OR CodInterno = ? "
                                  "ORDER BY Barcode = ? DESC, Visto DESC LIMIT 1")))
        throw ErroreGiornale(q.lastError());
    // Bound three times: for the two comparisons and for the sort, where Barcode = ? is 1 or 0. A
    // product with Barcode 123 thus comes before one with CodInterno 123, even if the second was
    // seen later.
    const QString c = codice.trimmed();
    q.addBindValue(c);
    q.addBindValue(c);
    q.addBindValue(c);
    if (!q.exec())
        throw ErroreGiornale(q.lastError());
    if (!q.next())
        return std::nullopt;
    ProdottoCaricato p;
    p.tabella = q.value(0).toInt() != 0 ? Tabella::Prodotti : Tabella::ProdottiC;
    p.id = q.value(1).toLongLong();
    p.codInterno = q.value(2).toString();
    p.descrizione = q.value(3).toString();
    p.barcode = q.value(4).toString();
    p.prezzoPubblico = q.value(5).toDouble();
    p.prezzoAcquisto = q.value(6).toDouble();
    p.giacenza = q.value(7).toDouble();
    return p;
}

// Copies the values as they were loaded, the stock included, without reading the database again.
// One of the two ids is 0: product 42 from Prodotti gives idTarvino 42 and idEliminato 0, and from
// the other table 0 and 42.
Conteggio ConteggioDi(const ProdottoCaricato& p, double quantita, const QDate& data)
{
    Conteggio c;
    c.descrizione = p.descrizione;
    c.barcode = p.barcode;
    c.prezzoPubblico = p.prezzoPubblico;
    c.prezzoAcquisto = p.prezzoAcquisto;
    c.codInterno = p.codInterno;
    c.giacenzaStatistica = p.giacenza;
    c.data = data;
    // the table the product was loaded from, whatever a search since has listed
    c.idTarvino = p.tabella == Tabella::Prodotti ? p.id : 0;
    c.idEliminato = p.tabella == Tabella::Prodotti ? 0 : p.id;
    c.quantita = quantita;
    return c;
}
