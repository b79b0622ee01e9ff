// Product detail: the load of the selected result row, ClearForm, ClearDettaglio.
#include "inventory/frm_inventario.h"

#include "core/modulo.h"
#include "core/numeri.h"
#include "core/recordset.h"
#include "inventory/risultati_modello.h"
#include "inventory/conteggio.h"

#include <QLineEdit>
#include <QListView>

namespace {

QString Testo(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

/// A numeric column as a number or, when the client hands it over as text
/// (a decimal through ODBC), that text read with its decimal point; any other
/// text is left for FormattaNumero to judge.
QVariant Numerico(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        const double n = v.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(n) : QVariant(v.toString().trimmed());
    }
    return v.toDouble();
}

QString TestoPrezzo(const QVariant& v)
{
    return FormattaNumero(Numerico(v), 2) + QStringLiteral(" €");
}

/// The default number text with its decimals (12,5); Null and non-numbers show 0.
QString TestoQuantita(const QVariant& v)
{
    const QVariant n = Numerico(v);
    if (n.typeId() == QMetaType::Double)
        return TestoNumero(n.toDouble());
    return TestoNumero(NumeroIniziale(n.toString() + QLatin1Char(' ')));
}

} // namespace

void FrmInventario::SegnaNonTrovato(bool nonTrovato)
{
    // The text is the placeholder, not the field's text: nothing that reads
    // the description can take it for one.
    QPalette p = txtDescrizione1->palette();
    p.setColor(QPalette::Base, nonTrovato ? QColor(255, 0, 0) : palette().color(QPalette::Base));
    p.setColor(QPalette::PlaceholderText, Qt::white);
    txtDescrizione1->setPalette(p);
    txtDescrizione1->setPlaceholderText(nonTrovato ? QStringLiteral("Prodotto non trovato") : QString());
}

void FrmInventario::ListProdotti_Click()
{
    short linea = 1;
    try {
        SegnaNonTrovato(false);
        for (QLineEdit* c : {TxtBarcode, txtDescrizione1, TxtDetCodiceLoro, txtPrVe1, txtQta,
                             TxtIdProdotto, TxtIdInvReale, txtPrezAcquisto})
            c->clear();
        txtQtaReale->setText(QStringLiteral("0"));
        bool trovato = false;

        linea = 2;
        if (!m_modulo.ConnessioneAperta(this)) {
            setEnabled(true);
            return;
        }

        // The id rides at the end of the row text; the row also remembers the
        // table it was listed from, and the id is looked up there only, so that
        // an id present in both tables loads the product the operator picked.
        linea = 3;
        const int riga = RigaSelezionata();
        QString testoRiga;
        if (riga >= 0)
            testoRiga = m_risultati->TestoRiga(riga);
        const double id = NumeroIniziale(testoRiga.right(20) + QLatin1Char(' '));
        const qint64 idIntero = qint64(id);
        const bool soloProdotti = riga >= 0 && m_risultati->TabellaRiga(riga) == ModelloRisultati::Tabella::Prodotti;
        const bool soloEliminati = riga >= 0 && m_risultati->TabellaRiga(riga) == ModelloRisultati::Tabella::ProdottiC;

        auto riempi = [&](const RecordSet& rs, bool daProdotti) {
            TxtDetCodiceLoro->setText(Testo(rs.Campo(QStringLiteral("CodInterno"))).trimmed());
            txtDescrizione1->setText(Testo(rs.Campo(QStringLiteral("Descrizione"))).trimmed());
            TxtBarcode->setText(Testo(rs.Campo(QStringLiteral("Barcode"))));
            txtPrVe1->setText(TestoPrezzo(rs.Campo(QStringLiteral("PrezzoPubblico"))));
            txtPrezAcquisto->setText(TestoPrezzo(rs.Campo(QStringLiteral("PrezzoAcquisto"))));
            txtQta->setText(TestoQuantita(rs.Campo(QStringLiteral("Giacenza"))));
            const QString idTesto = TestoQuantita(rs.Campo(QStringLiteral("IDProdotto")));
            TxtIdProdotto->setText(daProdotti ? idTesto : QStringLiteral("0"));
            txtProdeliminto->setText(daProdotti ? QStringLiteral("0") : idTesto);
            for (QLineEdit* c : {TxtDetCodiceLoro, txtDescrizione1, TxtBarcode})
                c->setCursorPosition(0);   // a long text shows its beginning
            m_modulo.ProdottoDaProdotti = daProdotti;
            m_modulo.IdTarvinoScelto = daProdotti ? id : 0;
            m_modulo.IdEliminatoScelto = daProdotti ? 0 : id;
            trovato = true;
        };

        linea = 4;
        if (!soloEliminati) {
            RecordSet rs(m_modulo.ConnPrincipale,
                         QStringLiteral("SELECT * FROM Prodotti WHERE IDProdotto = ?"), {idIntero});
            if (!rs.Eof())
                riempi(rs, true);
        }

        linea = 5;
        if (!trovato && !soloProdotti) {
            if (!m_modulo.ConnessioneAperta(this)) {
                setEnabled(true);
                return;
            }
            RecordSet rs(m_modulo.ConnPrincipale,
                         QStringLiteral("SELECT * FROM ProdottiC WHERE IDProdotto = ?"), {idIntero});
            if (!rs.Eof())
                riempi(rs, false);
        }

        linea = 6;
        if (trovato) {
            txtQtaReale->setText(QStringLiteral("0"));
            if (!m_modulo.ConnessioneAperta(this)) {
                setEnabled(true);
                return;
            }
            const QString sql = m_modulo.ProdottoDaProdotti
                ? QStringLiteral("SELECT * FROM InventarioReale WHERE IDProdottoTarvino = ?")
                : QStringLiteral("SELECT * FROM InventarioReale WHERE IdProdottoEliminato = ?");
            const QString chiave =
                m_modulo.ProdottoDaProdotti ? TxtIdProdotto->text() : txtProdeliminto->text();
            RecordSet rs(m_modulo.ConnPrincipale, sql, {qint64(NumeroIniziale(chiave))});
            if (!rs.Eof())
                txtQtaReale->setText(TestoQuantita(rs.Campo(QStringLiteral("GiacenzaReale"))));
        }
    } catch (const Errore& e) {
        const GuastoTransitorio g = TipoGuasto(e);
        if (g == GuastoTransitorio::Nessuno) {
            m_modulo.Segnala(e, linea);
        } else {
            // half a detail must not take a count
            SvuotaCampiDettaglio(QString());
            m_modulo.IdTarvinoScelto = 0;
            m_modulo.IdEliminatoScelto = 0;
            AvvisoGuasto(g, QStringLiteral("il prodotto non è stato caricato"));
        }
    }
    linea = 7;
    setEnabled(true);
}

void FrmInventario::SvuotaCampiDettaglio(const QString& conserva)
{
    SegnaNonTrovato(false);
    for (QLineEdit* c : {TxtIdProdotto, txtDescrizione1, txtPrVe1, txtQta, txtQtaReale,
                         TxtDetCodiceLoro, txtProdeliminto, TxtIdInvReale, txtPrezAcquisto})
        c->clear();
    if (conserva.isEmpty())
        TxtBarcode->clear();
}

void FrmInventario::ClearForm(const QString& conserva)
{
    try {
        SvuotaCampiDettaglio(conserva);
        txtNome->clear();   // runs the description search, which empties the panel
    } catch (const Errore& e) {
        m_modulo.Segnala(e, 0, QStringLiteral("(frmInventarioReale - ClearForm)"));
    }
}

void FrmInventario::ClearDettaglio(const QString& conserva)
{
    try {
        SvuotaCampiDettaglio(conserva);
    } catch (const Errore& e) {
        m_modulo.Segnala(e, 0, QStringLiteral("(frmInventarioReale - ClearDettaglio)"));
    }
}
