/*
 * Lets the operator settle the journal's doubtful counts one by one. Aggiorna fills the table from
 * the journal and stores each entry's id in its cells; VoceScelta takes the id back from the
 * current row, and Applica and Scarta pass it to RipresaGiornale. Both ask for confirmation first
 * and read the list again once the attempt is over, whether it succeeded or threw. Outcomes and
 * errors appear in lblEsito, not in message boxes. The journal must be open before the dialog is
 * built, since the constructor already reads it.
 */
#include "ui/inventario/frm_da_verificare.h"

#include "core/errore.h"
#include "core/file_testo.h"
#include "core/numeri.h"
#include "dati/conteggio.h"
#include "lavori/ripresa_giornale.h"
#include "dati/giornale.h"
#include "dati/prodotto.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

FrmDaVerificare::FrmDaVerificare(RipresaGiornale& ripresa, QWidget* parent) : QDialog(parent), m_ripresa(ripresa)
{
    setObjectName(QStringLiteral("frmDaVerificare"));
    setWindowTitle(QStringLiteral("Conteggi da verificare"));
    lstDaVerificare = new QTableWidget(0, 5, this);
    lstDaVerificare->setObjectName(QStringLiteral("lstDaVerificare"));
    lstDaVerificare->setHorizontalHeaderLabels({QStringLiteral("Contato il"), QStringLiteral("Codice"),
                                                QStringLiteral("Descrizione"), QStringLiteral("Quantità"),
                                                QStringLiteral("Motivo")});
    lstDaVerificare->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstDaVerificare->setSelectionMode(QAbstractItemView::SingleSelection);
    lstDaVerificare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstDaVerificare->horizontalHeader()->setStretchLastSection(true);
    lstDaVerificare->verticalHeader()->hide();
    auto* etichetta = new QLabel(QStringLiteral("Codice o barcode del prodotto a cui applicarlo:"), this);
    txtCodiceProdotto = new QLineEdit(this);
    txtCodiceProdotto->setObjectName(QStringLiteral("txtCodiceProdotto"));
    lblEsito = new QLabel(this);
    lblEsito->setObjectName(QStringLiteral("lblEsito"));
    lblEsito->setWordWrap(true);
    cmdApplica = new QPushButton(QStringLiteral("Applica al prodotto"), this);
    cmdApplica->setObjectName(QStringLiteral("cmdApplica"));
    cmdScarta = new QPushButton(QStringLiteral("Scarta"), this);
    cmdScarta->setObjectName(QStringLiteral("cmdScarta"));
    cmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));

    auto* codice = new QHBoxLayout;
    codice->addWidget(etichetta);
    codice->addWidget(txtCodiceProdotto, 1);
    codice->addWidget(cmdApplica);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cmdScarta);
    pulsanti->addStretch(1);
    pulsanti->addWidget(cmdChiudi);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lstDaVerificare, 1);
    l->addLayout(codice);
    l->addWidget(lblEsito);
    l->addLayout(pulsanti);
    resize(820, 360);

    connect(cmdApplica, &QPushButton::clicked, this, &FrmDaVerificare::Applica);
    connect(txtCodiceProdotto, &QLineEdit::returnPressed, this, &FrmDaVerificare::Applica);
    connect(cmdScarta, &QPushButton::clicked, this, &FrmDaVerificare::Scarta);
    connect(cmdChiudi, &QPushButton::clicked, this, &QDialog::accept);
    Aggiorna();
}

// Rebuilds the table whole and puts the selection back on the first line, whichever was chosen
// before. If the journal cannot be read, voci stays empty: the old lines go and both buttons are
// disabled, while the label gives the error. Otherwise the label is left alone, so the outcome
// written by Applica or Scarta remains visible after their refresh.
void FrmDaVerificare::Aggiorna()
{
    QList<VoceGiornale> voci;
    try {
        voci = m_ripresa.giornale()->DaVerificare();
    } catch (const Errore& e) {
        lblEsito->setText(e.Descrizione());
    }
    lstDaVerificare->setRowCount(int(voci.size()));
    for (int r = 0; r < voci.size(); ++r) {
        const VoceGiornale& v = voci[r];
        // The code as it was read comes first; the barcode of the count stands in when none was
        // kept.
        const QString codice = v.codiceLetto.isEmpty() ? v.conteggio.barcode : v.codiceLetto;
        // The order of these texts must follow the header labels set in the constructor.
        const QStringList testi{TestoData(v.scritta) + QLatin1Char(' ') + TestoOra(v.scritta), codice,
                                v.conteggio.descrizione, TestoNumero(v.conteggio.quantita), v.motivo};
        for (int c = 0; c < testi.size(); ++c) {
            auto* cella = new QTableWidgetItem(testi[c]);
            cella->setData(Qt::UserRole, v.id);
            // The table takes ownership of the cell and deletes the one it replaces.
            lstDaVerificare->setItem(r, c, cella);
        }
    }
    lstDaVerificare->resizeColumnsToContents();
    if (!voci.isEmpty())
        lstDaVerificare->selectRow(0);
    cmdApplica->setEnabled(!voci.isEmpty());
    cmdScarta->setEnabled(!voci.isEmpty());
}

qint64 FrmDaVerificare::VoceScelta() const
{
    // With no current row currentRow() is -1 and item() gives null, which becomes 0. An entry
    // whose id was 0 could therefore not be chosen.
    const QTableWidgetItem* i = lstDaVerificare->item(lstDaVerificare->currentRow(), 0);
    return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

// Goes from the typed code to one product, then to the confirmation, and only then to the journal.
// A missing choice, an unusable code, a vanished entry or a refusal returns early, leaving the
// list and its selection as they were.
void FrmDaVerificare::Applica()
{
    const qint64 voce = VoceScelta();
    const QString codice = txtCodiceProdotto->text().trimmed();
    if (voce == 0)
        return;
    if (codice.isEmpty()) {
        lblEsito->setText(QStringLiteral("Scrivere il codice o il barcode del prodotto."));
        txtCodiceProdotto->setFocus();
        return;
    }
    Connessione& conn = m_ripresa.connessione();
    try {
        const QList<ProdottoDelCodice> trovati = ProdottiDelCodice(conn, codice);
        // Only a code that leads to exactly one product is accepted. The size test also guards
        // trovati[0]: past the check on p the list is known to hold one element. A single match
        // that LeggiProdotto cannot read gives an empty p too, and is reported like a code not
        // found.
        const std::optional<ProdottoLetto> p =
            trovati.size() == 1 ? LeggiProdotto(conn, trovati[0].id, trovati[0].tabella) : std::nullopt;
        if (!p) {
            lblEsito->setText(trovati.size() > 1 ? QStringLiteral("Più prodotti hanno il codice %1: scriverne uno "
                                                                  "che sia di un solo prodotto.")
                                                       .arg(codice)
                                                 : QStringLiteral("Nessun prodotto ha il codice %1.").arg(codice));
            txtCodiceProdotto->setFocus();
            txtCodiceProdotto->selectAll();
            return;
        }
        const ProdottoCaricato prodotto = ProdottoDelDettaglio(*p, trovati[0].id, trovati[0].tabella);
        // Taken from the journal again, not from the table's text, so the question shows the
        // quantity the entry holds now; an entry no longer there ends the attempt.
        const std::optional<VoceGiornale> v = m_ripresa.giornale()->Voce(voce);
        if (!v)
            return;
        QMessageBox conferma(QMessageBox::Question, QStringLiteral("Contamerce"),
                             QStringLiteral("Applicare la quantità %1 a \"%2\" (codice %3)?")
                                 .arg(TestoNumero(v->conteggio.quantita), prodotto.descrizione, prodotto.codInterno),
                             QMessageBox::Yes | QMessageBox::No, this);
        if (conferma.exec() != QMessageBox::Yes)
            return;
        // False is not an error here: the count stays waiting, and the label says so. An exception
        // skips the clear below, so the typed code remains for another try.
        const bool applicata = m_ripresa.ApplicaVoceAProdotto(voce, prodotto);
        lblEsito->setText(applicata ? QStringLiteral("Conteggio applicato a \"%1\".").arg(prodotto.descrizione)
                                    : QStringLiteral("Il conteggio è in attesa: va nel database appena risponde."));
        txtCodiceProdotto->clear();
    } catch (const Errore& e) {
        // An error that TipoGuasto does not class as transient is worded as Perso; its own
        // description follows in either case.
        lblEsito->setText(MessaggioGuasto(TipoGuasto(e) == GuastoTransitorio::Nessuno ? GuastoTransitorio::Perso
                                                                                      : TipoGuasto(e),
                                          QStringLiteral("il prodotto non è stato cercato"))
                          + QLatin1Char(' ') + e.Descrizione());
    }
    Aggiorna();
}

void FrmDaVerificare::Scarta()
{
    const qint64 voce = VoceScelta();
    if (voce == 0)
        return;
    QMessageBox conferma(QMessageBox::Question, QStringLiteral("Contamerce"),
                         QStringLiteral("Scartare il conteggio scelto? Non andrà nel database; il registro "
                                        "LOGSalvaRiga.Dat ne tiene nota."),
                         QMessageBox::Yes | QMessageBox::No, this);
    // No is the default button, so an Enter pressed out of habit does not discard the count.
    conferma.setDefaultButton(QMessageBox::No);
    if (conferma.exec() != QMessageBox::Yes)
        return;
    try {
        // When Scarta returns false the label keeps its earlier text; the refresh below still
        // shows what the journal holds.
        if (m_ripresa.Scarta(voce))
            lblEsito->setText(QStringLiteral("Conteggio scartato."));
    } catch (const Errore& e) {
        lblEsito->setText(e.Descrizione());
    }
    Aggiorna();
}
