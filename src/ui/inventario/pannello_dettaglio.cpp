/*
 * Fills a column of read-only fields whenever the session signals another product. The constructor
 * makes the label and field pairs, cuts the widget's mask to their rectangles and connects the
 * signal. From then on MostraSessione picks one of three ways: clear everything, copy the texts of
 * a picked line from the list model, or format the loaded product and add its counted quantity.
 * The fields also serve as storage, as the Testo functions return the text on display, formatting
 * included.
 */
#include "ui/inventario/pannello_dettaglio.h"

#include "core/numeri.h"
#include "core/tabelle.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "ui/comune/sfondo.h"
#include "ui/comune/geometria_twips.h"
#include "ui/inventario/lista_modello.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegion>

// Session and list are kept by reference and must outlive the panel. Nothing is shown until the
// first ProdottoCambiato.
PannelloDettaglio::PannelloDettaglio(QWidget* area, const SessioneConteggio& sessione,
                                     const ModelloInventario& lista)
    : QWidget(area), m_sessione(sessione), m_lista(lista)
{
    setObjectName(QStringLiteral("pannelloDettaglio"));
    setGeometry(area->rect());
    const QColor blu(0, 0, 192);
    QFont grassetto = font();
    grassetto.setBold(true);
    // Makes one label and field pair and stores both in the members passed by reference. `top` is
    // the field's upper edge and the label sits right on it: for 2520 the label covers 2265 to
    // 2520.
    auto voce = [&](const char* nomeEtichetta, const QString& testo, QLabel*& e, const char* nomeCampo,
                    QLineEdit*& c, int top) {
        e = new QLabel(testo, this);
        e->setObjectName(QString::fromLatin1(nomeEtichetta));
        Twips::Imposta(e, QRect(12600, top - 255, 2415, 255));
        e->setFont(grassetto);
        Sfondo(e, blu, {QPalette::Text, QPalette::WindowText, QPalette::ButtonText});
        c = new QLineEdit(this);
        c->setObjectName(QString::fromLatin1(nomeCampo));
        Twips::Imposta(c, QRect(12600, top, 2415, 285));
        c->setReadOnly(true);
        c->setFont(grassetto);
        // the mouse only: the fields are no stop of the keyboard's round
        c->setFocusPolicy(Qt::ClickFocus);
        // a long text shows its beginning, and whole under the mouse
        connect(c, &QLineEdit::textChanged, c, [c](const QString& t) {
            // setText leaves the cursor at the end, which would scroll a long text to its tail.
            c->setCursorPosition(0);
            // Clearing the field empties the tooltip too, as `t` is then empty.
            c->setToolTip(t);
        });
    };
    voce("Barcode", QStringLiteral("Barcode"), Barcode, "TxtBarcode", TxtBarcode, 2520);
    voce("Label13", QStringLiteral("CodInterno"), Label13, "TxtDetCodiceLoro", TxtDetCodiceLoro, 3000);
    voce("Label14", QStringLiteral("Descrizione"), Label14, "txtDescrizione1", txtDescrizione1, 3480);
    voce("Label34", QStringLiteral("Qta Tarvino"), Label34, "txtQta", txtQta, 3960);
    voce("Label6", QStringLiteral("Qta Reale"), Label6, "txtQtaReale", txtQtaReale, 4440);
    voce("Label25", QStringLiteral("Prezzo Pubblico"), Label25, "txtPrVe1", txtPrVe1, 4920);
    voce("Label9", QStringLiteral("Prezzo Acquisto"), Label9, "txtPrezAcquisto", txtPrezAcquisto, 5520);
    voce("Label5", QStringLiteral("IdProdTarvino"), Label5, "TxtIdProdotto", TxtIdProdotto, 6000);
    voce("Label7", QStringLiteral("IdprodElim"), Label7, "txtProdeliminto", txtProdeliminto, 6480);
    // The colours come after the voce() calls, which create the fields.
    Sfondo(txtQtaReale, QColor(192, 255, 192));
    for (QLineEdit* prezzo : {txtPrVe1, txtPrezAcquisto}) {
        Sfondo(prezzo, QColor(255, 255, 192));
        // The roles named here are those of the text, so the red goes to the digits and the yellow
        // above stays.
        Sfondo(prezzo, QColor(255, 0, 0), {QPalette::Text, QPalette::WindowText, QPalette::ButtonText});
    }
    // the controls under the rest of the area take their clicks
    QRegion campi;
    // Direct children only, because their geometry is in the panel's own coordinates, as a mask
    // needs. Labels are included: a mask clips painting as well as clicks, and a label left out
    // would not be seen.
    for (const QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        campi += w->geometry();
    // The mask is set once, from the children made so far; a field added after this point stays
    // outside it.
    setMask(campi);
    // hidden, over the product's buttons: outside the mask
    TxtIdInvReale = new QLineEdit(this);
    TxtIdInvReale->setObjectName(QStringLiteral("TxtIdInvReale"));
    Twips::Imposta(TxtIdInvReale, QRect(12600, 6960, 735, 375));
    TxtIdInvReale->setReadOnly(true);
    // Never shown: it holds the key of the picked line for TestoChiaveRiga.
    TxtIdInvReale->hide();

    connect(&m_sessione, &SessioneConteggio::ProdottoCambiato, this, &PannelloDettaglio::MostraSessione);
}

// Runs at each product change and replaces what the fields held, so anything set through
// ImpostaContato or SegnaNonTrovato lasts only until the next signal.
void PannelloDettaglio::MostraSessione()
{
    // Taken off first, on every path; a caller that wants the mark has to set it after the
    // session's signal.
    SegnaNonTrovato(false);
    const ProdottoCaricato* p = m_sessione.Prodotto();
    if (!p) {
        Svuota();
        return;
    }
    // A picked line wins over the loaded product: its fields repeat the list's texts, counted
    // quantity included.
    if (const std::optional<RigaContataScelta>& r = m_sessione.RigaScelta()) {
        // Looked up by key, since line numbers shift when rows are put in or replaced.
        const int riga = m_lista.RigaDiChiave(r->chiave);
        MostraRiga(riga);
        TxtIdInvReale->setText(m_lista.Testo(riga, ModelloInventario::ID));
        return;
    }
    Mostra(*p);
    // No line is picked here, so the key of an earlier one must not stay behind.
    TxtIdInvReale->clear();
    // Null and non-numbers show 0, as no counted row does
    const std::optional<QVariant>& contato = m_sessione.GiacenzaContata();
    // Mostra leaves this field alone, so it is set here. A missing quantity becomes a null
    // QVariant and is read as 0.
    ImpostaContato(TestoNumero(QuantitaLetta(contato.value_or(QVariant()))));
}

// Writes neither the counted quantity nor the hidden key; MostraSessione sees to both.
void PannelloDettaglio::Mostra(const ProdottoCaricato& p)
{
    TxtDetCodiceLoro->setText(p.codInterno);
    txtDescrizione1->setText(p.descrizione);
    TxtBarcode->setText(p.barcode);
    // the numbers are rounded as these texts show them already
    txtPrVe1->setText(FormattaNumero(p.prezzoPubblico, 2) + QStringLiteral(" €"));
    txtPrezAcquisto->setText(FormattaNumero(p.prezzoAcquisto, 2) + QStringLiteral(" €"));
    txtQta->setText(TestoNumero(p.giacenza));
    const QString id = QString::number(p.id);
    // One id serves two fields, chosen by table: id 57 from Prodotti shows 57 and 0, from the
    // other table 0 and 57.
    const bool daProdotti = p.tabella == Tabella::Prodotti;
    TxtIdProdotto->setText(daProdotti ? id : QStringLiteral("0"));
    txtProdeliminto->setText(daProdotti ? QStringLiteral("0") : id);
    // Needed beside the textChanged handler: setting the same text again moves the cursor to the
    // end without emitting that signal.
    for (QLineEdit* c : {TxtDetCodiceLoro, txtDescrizione1, TxtBarcode})
        c->setCursorPosition(0);   // a long text shows its beginning
}

// Takes the texts ready-made from the model, so prices and quantities look as they do in the list.
// The hidden key is left to the caller.
void PannelloDettaglio::MostraRiga(int riga)
{
    const auto cella = [&](int colonna) { return m_lista.Testo(riga, colonna); };
    QString descrizione = cella(ModelloInventario::Descrizione);
    // Doubled apostrophes become single ones: "dell''olio" is shown as "dell'olio".
    descrizione.replace(QStringLiteral("''"), QStringLiteral("'"));
    txtDescrizione1->setText(descrizione);
    txtQtaReale->setText(cella(ModelloInventario::QtaReale));
    txtQta->setText(cella(ModelloInventario::QtaTarvino));
    txtPrVe1->setText(cella(ModelloInventario::PrezzoP));
    TxtDetCodiceLoro->setText(cella(ModelloInventario::CodInterno));
    TxtBarcode->setText(cella(ModelloInventario::Barcode));
    TxtIdProdotto->setText(cella(ModelloInventario::IdTarvino));
    txtProdeliminto->setText(cella(ModelloInventario::IdEliminato));
    txtPrezAcquisto->setText(cella(ModelloInventario::PrezzoAcq));
}

void PannelloDettaglio::ImpostaContato(const QString& testo) { txtQtaReale->setText(testo); }

// Empties texts only: the session keeps its product, and the red "not found" mark needs
// SegnaNonTrovato(false).
void PannelloDettaglio::Svuota(bool conservaBarcode)
{
    for (QLineEdit* c : {TxtIdProdotto, txtDescrizione1, txtPrVe1, txtQta, txtQtaReale, TxtDetCodiceLoro,
                         txtProdeliminto, txtPrezAcquisto, TxtIdInvReale})
        c->clear();
    if (!conservaBarcode)
        TxtBarcode->clear();
}

void PannelloDettaglio::SegnaNonTrovato(bool nonTrovato)
{
    // The text is the placeholder, not the field's text: nothing that reads
    // the description can take it for one.
    QPalette p = txtDescrizione1->palette();
    // The normal colour is read from the panel's own palette, so no earlier colour has to be
    // remembered.
    p.setColor(QPalette::Base, nonTrovato ? QColor(255, 0, 0) : palette().color(QPalette::Base));
    p.setColor(QPalette::PlaceholderText, Qt::white);
    txtDescrizione1->setPalette(p);
    // A placeholder shows only while the field is empty, so the message needs a cleared
    // description to be seen.
    txtDescrizione1->setPlaceholderText(nonTrovato ? QStringLiteral("Prodotto non trovato") : QString());
}

// Mostra and MostraRiga go on writing the hidden field, so showing it again needs no reload.
void PannelloDettaglio::NascondiGiacenza(bool nascondi)
{
    Label34->setVisible(!nascondi);
    txtQta->setVisible(!nascondi);
}

QString PannelloDettaglio::TestoCodice() const { return TxtDetCodiceLoro->text(); }
QString PannelloDettaglio::TestoDescrizione() const { return txtDescrizione1->text(); }
QString PannelloDettaglio::TestoBarcode() const { return TxtBarcode->text(); }
// The price as displayed, not a number: after a product load it ends in " €", and a caller that
// calculates must parse it.
QString PannelloDettaglio::TestoPrezzoPubblico() const { return txtPrVe1->text(); }
QString PannelloDettaglio::TestoPrezzoAcquisto() const { return txtPrezAcquisto->text(); }
// Empty after a plain product load as well as after Svuota.
QString PannelloDettaglio::TestoChiaveRiga() const { return TxtIdInvReale->text(); }
