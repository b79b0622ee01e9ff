// Product detail: the load of the selected result row, ClearForm, ClearDettaglio.
#include "ui/inventario/frm_inventario.h"
#include "core/piattaforma.h"

#include "core/errore.h"
#include "ui/comune/modulo.h"
#include "core/numeri.h"
#include "dati/conteggio.h"
#include "dati/giornale.h"
#include "ui/inventario/lista_modello.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "ui/inventario/risultati_modello.h"
#include "ui/inventario/vista_conteggi.h"

#include <QLineEdit>
#include <QListView>
#include <QTimer>

namespace {

/// The default number text with its decimals (12,5); Null and non-numbers show 0.
QString TestoQuantita(const QVariant& v) { return TestoNumero(QuantitaLetta(v)); }

}   // namespace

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
        m_sessione->Svuota();
        txtQtaReale->setText(QStringLiteral("0"));

        linea = 2;
        if (!m_modulo.ConnessioneAperta(this)) {
            setEnabled(true);
            return;
        }

        // the product of the table the row was listed from, with its counted
        // total, in one round trip
        linea = 3;
        const int riga = RigaSelezionata();
        const qint64 id = riga >= 0 ? m_risultati->Id(riga) : 0;
        const std::optional<Tabella> tabella =
            riga >= 0 ? std::optional<Tabella>(m_risultati->TabellaRiga(riga)) : std::nullopt;
        linea = 4;
        Tabella letta = Tabella::Prodotti;
        bool trovato = false;
        try {
            trovato = m_sessione->Carica(id, tabella, &letta);
        } catch (const Errore&) {
            linea = letta == Tabella::Prodotti ? 4 : 5;
            throw;
        }

        linea = 6;
        if (trovato) {
            MostraProdotto(*m_sessione->Prodotto());
            const std::optional<QVariant>& contato = m_sessione->GiacenzaContata();
            txtQtaReale->setText(contato ? TestoQuantita(*contato) : QStringLiteral("0"));
        }
    } catch (const Errore& e) {
        const GuastoTransitorio g = TipoGuasto(e);
        if (g == GuastoTransitorio::Nessuno) {
            m_modulo.Segnala(e, linea);
        } else {
            // half a detail must not take a count (the session has let go of it)
            SvuotaCampiDettaglio(QString());
            AvvisoGuasto(g, QStringLiteral("il prodotto non è stato caricato"), &e);
        }
    }
    linea = 7;
    setEnabled(true);
}

void FrmInventario::MostraProdotto(const ProdottoCaricato& p)
{
    TxtDetCodiceLoro->setText(p.codInterno);
    txtDescrizione1->setText(p.descrizione);
    TxtBarcode->setText(p.barcode);
    // the numbers are rounded as these texts show them already
    txtPrVe1->setText(FormattaNumero(p.prezzoPubblico, 2) + QStringLiteral(" €"));
    txtPrezAcquisto->setText(FormattaNumero(p.prezzoAcquisto, 2) + QStringLiteral(" €"));
    txtQta->setText(TestoNumero(p.giacenza));
    const QString id = QString::number(p.id);
    const bool daProdotti = p.tabella == Tabella::Prodotti;
    TxtIdProdotto->setText(daProdotti ? id : QStringLiteral("0"));
    txtProdeliminto->setText(daProdotti ? QStringLiteral("0") : id);
    for (QLineEdit* c : {TxtDetCodiceLoro, txtDescrizione1, TxtBarcode})
        c->setCursorPosition(0);   // a long text shows its beginning
    if (m_sessione->Prodotto() != &p)
        m_sessione->Imposta(p);
    m_codiceDaVerificare.clear();
    // kept for the scans made while the database is away
    if (m_giornale && !m_dalGiornale) {
        try {
            m_giornale->Ricorda(p, m_modulo.piattaforma().Adesso());
        } catch (const Errore&) {
            // a copy for later only: the count goes on without it
        }
    }
    // in the time the quantity takes to type
    m_preparaSalto->start();
}

void FrmInventario::PreparaSalto()
{
    const ProdottoCaricato* p = m_sessione->Prodotto();
    if (!p)
        return;
    // the row the save adds to, as it looks it up: the product's id in its
    // table and none in the other one
    const RigheInventario& x = m_inventario->righe();
    const bool daProdotti = p->tabella == Tabella::Prodotti;
    const QVector<qint32>& proprio = daProdotti ? x.idTarvino : x.idEliminato;
    const QVector<qint32>& altro = daProdotti ? x.idEliminato : x.idTarvino;
    for (qsizetype r = 0; r < proprio.size(); ++r) {
        if (proprio[r] == p->id && altro[r] == 0) {
            lvwProdotti->PreparaSalto(IndiceLista(int(r)));
            return;
        }
    }
}

void FrmInventario::SvuotaCampiDettaglio(const QString& conserva)
{
    SegnaNonTrovato(false);
    m_sessione->Svuota();
    m_codiceDaVerificare.clear();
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
