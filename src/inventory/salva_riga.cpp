#include "inventory/salva_riga.h"

#include "core/connessione.h"
#include "core/modulo.h"
#include "core/numeri.h"
#include "core/recordset.h"
#include "inventory/frm_inventario.h"
#include "inventory/lista_inventario.h"
#include "inventory/lista_modello.h"
#include "inventory/suoni.h"


#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTreeView>

#include <cmath>

// Saving a counted row.

namespace {

// Appended to the description as it is: the blank keeps the two apart.
const QString Etichetta = QStringLiteral(" (frmInventarioReale - SalvaRiga)");

Errore NonNumero(const QString& testo)
{
    return Errore(NumeroErrore::Conversione,
                  QStringLiteral("Tipo non corrispondente: \"%1\" non è un numero").arg(testo));
}

double GiacenzaLetta(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        throw Errore(NumeroErrore::UsoNonValido, QStringLiteral("Utilizzo non valido di Null"));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw NonNumero(v.toString());
    return d;
}

// Ids travel as whole numbers: the fields hold plain digits.
qint64 Id(double v) { return qint64(std::llround(v)); }

} // namespace

GuastoTransitorio TipoGuasto(const Errore& e)
{
    const double n = e.Numero();
    const QString d = e.Descrizione();
    if (n == NumeroErrore::TempoScaduto)
        return GuastoTransitorio::Occupato;
    if (n == NumeroErrore::ConnessionePersa)
        return GuastoTransitorio::Perso;
    // SQLite: SQLITE_BUSY, SQLITE_LOCKED and their extended codes
    if (n >= 1 && n < 65536 && n == std::floor(n)) {
        const int primario = int(n) & 0xFF;
        if (primario == 5 || primario == 6)
            return GuastoTransitorio::Occupato;
    }
    // SQL Server: lock request time-out, deadlock victim; FreeTDS: time-out
    if (n == 1222 || n == 1205 || n == 20003 || d.contains(QLatin1String("HYT00"))
        || d.contains(QLatin1String("timeout"), Qt::CaseInsensitive)
        || d.contains(QLatin1String("time-out"), Qt::CaseInsensitive)
        || d.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
        return GuastoTransitorio::Occupato;
    // the connection cannot be used, the link dropped, the server is gone
    if (n == NumeroErrore::Connessione || n == 10053 || n == 10054 || n == 233 || n == 20004
        || n == 20006 || n == 20047 || d.contains(QLatin1String("08S01"))
        || d.contains(QLatin1String("Communication link failure"), Qt::CaseInsensitive)
        || d.contains(QLatin1String("connection is closed"), Qt::CaseInsensitive)
        || d.contains(QLatin1String("connessione è chiusa"), Qt::CaseInsensitive))
        return GuastoTransitorio::Perso;
    return GuastoTransitorio::Nessuno;
}

QString MessaggioGuasto(GuastoTransitorio g, const QString& azione)
{
    return g == GuastoTransitorio::Perso
        ? QStringLiteral("Il collegamento con il database si è interrotto: %1.").arg(azione)
        : QStringLiteral("Il database è occupato da un'altra postazione: %1.").arg(azione);
}

double LeggiPrezzo(const QString& testo)
{
    QString t = testo;
    if (t.endsWith(QChar(0x20AC)))
        t.chop(1);
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('.'));
    const std::optional<double> v = LeggiNumero(t);
    if (!v)
        throw NonNumero(testo);
    return *v;
}

EsitoConteggio RegistraConteggio(Connessione& conn, const Conteggio& c)
{
    const Dialetto& d = conn.dialetto();
    EsitoConteggio esito;
    // The write lock is taken before the lookup (BEGIN IMMEDIATE on SQLite,
    // UPDLOCK + HOLDLOCK on SQL Server, which also bars an insert of the same
    // product meanwhile): the lookup's answer holds until the commit.
    Transazione tr(conn);
    const bool perTarvino = c.idTarvino != 0;
    // Not every server honours the locking read below (one that takes the
    // hints and ignores them lets two stations insert the same product): a
    // lock of the product's own, which every station asks for first, does.
    tr.Blocca(QStringLiteral("Contamerce.InventarioReale.%1%2")
                  .arg(perTarvino ? QLatin1Char('T') : QLatin1Char('E'))
                  .arg(perTarvino ? c.idTarvino : c.idEliminato));
    const RecordSet rs(conn,
                       QStringLiteral("SELECT IDInventarioReale, GiacenzaReale FROM InventarioReale")
                           + d.BloccoLettura()
                           + (perTarvino ? QStringLiteral(" WHERE IDProdottoTarvino = ?")
                                         : QStringLiteral(" WHERE IDProdottoEliminato = ?")),
                       {perTarvino ? c.idTarvino : c.idEliminato});
    if (rs.Bof() || rs.Eof()) {
        // The product's texts are copied: a shop's Prodotti may hold wider ones
        // than the columns of the count, which take what fits.
        const auto Taglia = [&conn](const QString& testo, const char* colonna) {
            const int n = conn.LarghezzaColonna(QStringLiteral("InventarioReale"), QLatin1String(colonna));
            return n > 0 && testo.size() > n ? testo.left(n) : testo;
        };
        const QString chiave = QStringLiteral("IDInventarioReale");
        const QVariant k = conn.ExecuteScalare(
            QStringLiteral("INSERT INTO InventarioReale (DescProdotto, Barcode, PrezzoPubblico, "
                           "PrezzoAcquisto, IVA, IDCategoria, Categoria, UM, Modifica, Modificato, "
                           "GiacenzaReale, GiacenzaStatistica, DataModifica, IDProdottoTarvino, "
                           "IDProdottoEliminato, CodInterno)")
                + d.OutputChiave(chiave)
                + QStringLiteral(" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                + d.CodaChiave(chiave),
            {Taglia(c.descrizione, "DescProdotto"), Taglia(c.barcode, "Barcode"), c.prezzoPubblico,
             c.prezzoAcquisto, 0, 1000, QStringLiteral("Generico"), QStringLiteral("N°"), 0, 0, c.quantita,
             c.giacenzaStatistica, c.data, c.idTarvino, c.idEliminato, Taglia(c.codInterno, "CodInterno")});
        bool ok = false;
        esito.chiave = k.toLongLong(&ok);
        if (!ok)
            throw Errore(NumeroErrore::Generico,
                         QStringLiteral("Il database non ha restituito la chiave della riga inserita."));
        esito.nuovaRiga = true;
    } else {
        esito.chiave = rs.Campo(QStringLiteral("IDInventarioReale")).toLongLong();
        GiacenzaLetta(rs.Campo(QStringLiteral("GiacenzaReale")));   // a Null total takes no count
        // Added by the database, not written back from what we read.
        conn.Execute(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + ? "
                                    "WHERE IDInventarioReale = ?"),
                     {c.quantita, esito.chiave});
    }
    // Read back whole, in the same transaction: the list shows it as stored.
    bool letta = false;
    QStringList nomi;
    ListaInventario::Colonne colonne;
    LeggiRighe(
        conn, QStringLiteral("SELECT * FROM InventarioReale WHERE IDInventarioReale = ?"), {esito.chiave},
        [&](const RigaLetta& r) {
            if (letta)
                return;
            letta = true;
            int g = -1;
            for (int k = 0; k < nomi.size() && g < 0; ++k)
                if (nomi[k].compare(QLatin1String("GiacenzaReale"), Qt::CaseInsensitive) == 0)
                    g = k;
            esito.totale = GiacenzaLetta(g >= 0 ? r.Valore(g) : QVariant());
            try {
                colonne = ListaInventario::TrovaColonne(nomi, ListaInventario::ColonneLette());
                ListaInventario::AggiungiRiga(r, colonne, esito.riga);
            } catch (const Errore&) {
                // a row the list cannot show (a Null in it): the reload reports it
                esito.riga.clear();
            }
        },
        &nomi);
    if (!letta)
        throw Errore(NumeroErrore::Generico, QStringLiteral("La riga salvata non si trova più."));
    tr.Commit();
    return esito;
}

void FrmInventario::cmdSalva_Click()
{
    // A scanner sends its Enter quickly: a second confirmation while this
    // one is still at work (its message box, the reload) is ignored; keys
    // wait for the window (Lavoro).
    if (m_salvataggioInCorso)
        return;
    const QScopedValueRollback inCorso(m_salvataggioInCorso, true);
    Lavoro lavoro(*this);

    const QString t = TxtCopieReali->text();
    const std::optional<double> q = t.isEmpty() ? std::nullopt : LeggiNumero(t);
    if (q && *q > 1000) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Contamerce"),
                        QStringLiteral("La quantità è superiore a 1000!!"), QMessageBox::Ok, this);
        box.exec();
    }
    if (!q || *q > 1000) {
        m_suoni->Suona(Suoni::Suono::Rifiutato);
        // whatever it was (a code scanned in the wrong field), it waits in
        // the code field for an Enter there
        txtCodice->setText(t);
        TxtCopieReali->setText(QStringLiteral("1"));
        txtCodice->setFocus();
        return;
    }
    if (!SalvaRiga()) {
        // not stored: the product and the quantity stay for Enter to retry
        TxtCopieReali->setFocus();
        EvidenziaCampo(TxtCopieReali);
        return;
    }
    ClearForm(QString());
    SvuotaRisultati();
    TxtCopieReali->setText(QStringLiteral("1"));
    txtCodice->clear();
    txtCodice->setFocus();
}

void FrmInventario::TxtCopieReali_KeyUp(int tasto)
{
    const bool invio = tasto == 13 || tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
    if (invio && !TxtIdProdotto->text().isEmpty())
        cmdSalva_Click();
}

void FrmInventario::AvvisoGuasto(GuastoTransitorio g, const QString& azione)
{
    // the keys typed while it waited are not for the window as it is now
    ScartaTastiInAttesa();
    QApplication::beep();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"), MessaggioGuasto(g, azione),
                    QMessageBox::Ok, this);
    box.exec();
}

bool FrmInventario::SalvaRiga()
{
    short linea = 1;
    try {
        // A product is loaded when the detail holds its id; its description
        // may well be empty.
        if (TxtIdProdotto->text().isEmpty())
            return true;
        Conteggio c;
        c.descrizione = txtDescrizione1->text();
        linea = 2;
        c.barcode = TxtBarcode->text();
        c.prezzoPubblico = LeggiPrezzo(txtPrVe1->text());
        c.prezzoAcquisto = LeggiPrezzo(txtPrezAcquisto->text());
        c.codInterno = TxtDetCodiceLoro->text();
        if (!txtQta->text().isEmpty()) {
            const std::optional<double> g = LeggiNumero(txtQta->text());
            if (!g)
                throw NonNumero(txtQta->text());
            c.giacenzaStatistica = *g;
        }
        c.data = m_modulo.piattaforma().Adesso().date();
        if (m_modulo.ProdottoDaProdotti) {
            m_modulo.IdTarvinoScelto = NumeroIniziale(TxtIdProdotto->text());
            m_modulo.IdEliminatoScelto = 0;
        } else {
            m_modulo.IdTarvinoScelto = 0;
            m_modulo.IdEliminatoScelto = NumeroIniziale(txtProdeliminto->text());
        }
        c.idTarvino = Id(m_modulo.IdTarvinoScelto);
        c.idEliminato = Id(m_modulo.IdEliminatoScelto);
        // cmdSalva_Click has read it strictly already
        c.quantita = LeggiNumero(TxtCopieReali->text()).value_or(0);

        linea = 3;
        if (!m_modulo.ConnessioneAperta(this))
            return false;

        linea = 4;
        EsitoConteggio e;
        try {
            const auto attesa = PuntatoreOccupato();
            e = RegistraConteggio(m_modulo.ConnPrincipale, c);
        } catch (const Errore& errore) {
            const GuastoTransitorio g = TipoGuasto(errore);
            if (g == GuastoTransitorio::Nessuno)
                throw;
            // nothing was written: the transaction rolled back
            AvvisoGuasto(g, QStringLiteral("il conteggio non è stato salvato.\n"
                                           "Il prodotto e la quantità restano: premere Invio per riprovare"));
            return false;
        }
        TxtIdInvReale->clear();
        DopoConteggio(c, e);

        // The count is stored: its log line goes first, whatever the reload does.
        linea = 9;
        QString descrizioneLog = c.descrizione;
        descrizioneLog.replace(QLatin1Char('\''), QStringLiteral("''"));
        QString erroreLog;
        const bool logScritto = m_modulo.LogSalvaRiga(
            QStringLiteral("Salva"), e.nuovaRiga ? QVariant() : QVariant(e.chiave), descrizioneLog,
            c.barcode, c.codInterno, e.totale, e.nuovaRiga ? QVariant() : QVariant(c.quantita),
            &erroreLog);

        linea = e.nuovaRiga ? 6 : 7;
        int riga;
        if (m_ricaricaCompleta || e.riga.size() != 1) {
            {
                const auto attesa = PuntatoreOccupato();
                CaricaDati();
            }
            AzzeraRicerca();
            // by its key: the server need not list a new row last
            riga = m_inventario->RigaDiChiave(e.chiave);
        } else {
            // The saved row, as stored, goes into the list at once; the rest of
            // the table (other stations' counts) follows off this thread.
            ClearForm(QString());
            m_inventario->TogliSpunte();
            riga = m_inventario->Applica(e.riga);
            double statistico, reale;
            m_inventario->Somme(statistico, reale);
            MostraTotali(statistico, reale);
            AzzeraRicerca();
            RichiediAggiornamento();
        }
        if (riga >= 0) {
            // a line the filter hides keeps its highlight for when it shows
            if (const QModelIndex i = IndiceLista(riga); i.isValid()) {
                lvwProdotti->selectionModel()->setCurrentIndex(
                    i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                lvwProdotti->scrollTo(i);
            }
            m_inventario->Evidenzia(riga);
        }
        QCoreApplication::processEvents();
        if (e.nuovaRiga)
            ClearForm(QString());
        if (!logScritto) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                            QStringLiteral("Il conteggio è stato salvato, ma la riga del registro "
                                           "LOGSalvaRiga.Dat non è stata scritta:\n%1")
                                .arg(erroreLog),
                            QMessageBox::Ok, this);
            box.exec();
        }
    } catch (const Errore& e) {
        m_modulo.Segnala(e, linea, Etichetta);
    }
    return true;
}
