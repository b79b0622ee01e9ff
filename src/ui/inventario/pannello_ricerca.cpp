/*
 * Holds the two search fields and the result list, and brings the rows found by a background
 * worker into that list. CercaDescrizione, ElencoCompleto and ContinuaElenco start the worker; its
 * results are collected by RicercaFinita when the queued signal arrives, or by a caller that
 * waits, and both ways lead to MostraRicerca. m_ricercaInCorso says whether a result is still
 * wanted, so a late signal is ignored once the list has been emptied. Rows are first queued in
 * ModelloRisultati and become visible when published. Results are appended, so the list has to be
 * emptied before a new search.
 */
#include "ui/inventario/pannello_ricerca.h"

#include "ui/comune/sfondo.h"
#include "ui/comune/geometria_twips.h"
#include "ui/inventario/risultati_modello.h"
#include "lavori/ricerca_descrizione.h"
#include "core/errore.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

PannelloRicerca::PannelloRicerca(QWidget* area) : QGroupBox(QStringLiteral("RICERCA PRODOTTO"), area)
{
    setObjectName(QStringLiteral("Frame3"));
    Twips::Imposta(this, QRect(0, 360, 12375, 1695));
    // Copied before the group box turns bold: the fonts of the labels and search fields are built
    // from this one, not from the title's.
    const QFont base = font();
    QFont grassetto = base;
    grassetto.setBold(true);
    setFont(grassetto);
    const double scala = Twips::Scala();
    // Coordinates are relative to the group box: txtCodice at top 600 stands at 360 + 600 = 960 in
    // the area.
    auto posa = [](QWidget* w, const char* nome, int l, int t, int lar, int alt) {
        w->setObjectName(QString::fromLatin1(nome));
        Twips::Imposta(w, QRect(l, t, lar, alt));
    };
    auto etichetta = [&](const char* nome, const QString& testo, int l, int t, int lar, int alt) {
        auto* e = new QLabel(testo, this);
        posa(e, nome, l, t, lar, alt);
        return e;
    };
    auto campo = [&](const char* nome, int l, int t, int lar, int alt) {
        auto* c = new QLineEdit(this);
        posa(c, nome, l, t, lar, alt);
        return c;
    };

    Label11 = etichetta("Label11", QStringLiteral("Cod.Prodotto / Barcode [F1]"), 480, 360, 2775, 255);
    Label11->setFont(base);
    txtCodice = campo("txtCodice", 480, 600, 2775, 465);
    CheckTipoRicerca = new QCheckBox(QStringLiteral("*"), this);
    posa(CheckTipoRicerca, "CheckTipoRicerca", 3480, 600, 495, 495);
    Label4 = etichetta("Label4", QStringLiteral("Nome Prodotto [F2]"), 3960, 360, 2055, 255);
    Label4->setFont(base);
    txtNome = campo("txtNome", 3960, 600, 8175, 465);
    QFont campoRicerca = base;
    campoRicerca.setPointSizeF(12 * scala);
    txtCodice->setFont(campoRicerca);
    txtNome->setFont(campoRicerca);

    ListProdotti = new QListView(this);
    posa(ListProdotti, "ListProdotti", 120, 1200, 12015, 390);
    QFont fisso(QStringLiteral("Courier New"));
    // If Courier New is not installed, the hint and the fixed pitch make Qt look for another
    // monospaced font.
    fisso.setStyleHint(QFont::TypeWriter);
    fisso.setFixedPitch(true);
    fisso.setBold(true);
    fisso.setPointSizeF(14.25 * scala);
    ListProdotti->setFont(fisso);
    // The view measures one row and uses its size for the rest, which matters with long lists.
    ListProdotti->setUniformItemSizes(true);
    ListProdotti->setSelectionMode(QAbstractItemView::SingleSelection);
    ListProdotti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListProdotti->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no dots and no horizontal scroll bar, a long row is simply cut at the edge.
    ListProdotti->setTextElideMode(Qt::ElideNone);
    ListProdotti->setWordWrap(false);
    // the result rows follow the arrows of the search fields
    ListProdotti->setFocusPolicy(Qt::NoFocus);
    m_risultati = new ModelloRisultati(this);
    ListProdotti->setModel(m_risultati);
    lblNonSalvato = etichetta("lblNonSalvato", QString(), 120, 1200, 12015, 390);
    // A label does not paint its Window colour by itself; without this the red would not appear
    // and the list would show through.
    lblNonSalvato->setAutoFillBackground(true);
    // Left to itself QLabel guesses the format, and a text containing tags would be drawn as
    // markup.
    lblNonSalvato->setTextFormat(Qt::PlainText);
    {
        QPalette p = lblNonSalvato->palette();
        p.setColor(QPalette::Window, QColor(255, 0, 0));
        p.setColor(QPalette::WindowText, Qt::white);
        lblNonSalvato->setPalette(p);
        QFont f = campoRicerca;
        f.setBold(true);
        lblNonSalvato->setFont(f);
    }
    lblNonSalvato->hide();

    connect(txtNome, &QLineEdit::textChanged, this, &PannelloRicerca::NomeCambiato);
    connect(CheckTipoRicerca, &QCheckBox::toggled, this, &PannelloRicerca::TipoRicercaCambiato);
    // Must follow setModel, which gives the view a new selection model; connections made to the
    // earlier one would not report these rows.
    connect(ListProdotti->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PannelloRicerca::RigaCambiata);
    // a mouse click makes the row current before it selects it
    connect(ListProdotti->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PannelloRicerca::RigaCambiata);
    for (QLineEdit* c : {txtCodice, txtNome})
        c->installEventFilter(this);
    // Slots run in the order they were connected, so RigaScelta goes out before objects that
    // connect to RigaCambiata later hear of the change.
    connect(this, &PannelloRicerca::RigaCambiata, this, &PannelloRicerca::RigaListaCambiata);

    m_ricerca = std::make_unique<RicercaDescrizione>();
    // queued: a caller waiting for a result (Prendi) takes it first
    connect(m_ricerca.get(), &RicercaDescrizione::Pronta, this, &PannelloRicerca::RicercaFinita,
            Qt::QueuedConnection);
}

PannelloRicerca::~PannelloRicerca()
{
    m_ricerca.reset();   // the worker stops before the panel it reports to goes
    // the list's rows go with the panel's children: no pick from them then
    disconnect(ListProdotti->selectionModel(), nullptr, this, nullptr);
}

QLineEdit* PannelloRicerca::CampoLinea(Campo c) const { return c == Campo::Codice ? txtCodice : txtNome; }

QString PannelloRicerca::Testo(Campo c) const { return CampoLinea(c)->text(); }

void PannelloRicerca::ImpostaTesto(Campo c, const QString& testo) { CampoLinea(c)->setText(testo); }

void PannelloRicerca::Svuota(Campo c) { CampoLinea(c)->clear(); }

void PannelloRicerca::Fuoco(Campo c, Qt::FocusReason motivo, bool seleziona)
{
    CampoLinea(c)->setFocus(motivo);
    // Needed when the field already has the focus: no FocusIn comes then, so eventFilter does not
    // select the text.
    if (seleziona)
        CampoLinea(c)->selectAll();
}

bool PannelloRicerca::Attivo(Campo c) const { return CampoLinea(c)->isEnabled(); }

void PannelloRicerca::AttivaCampi(bool attivi)
{
    txtCodice->setEnabled(attivi);
    txtNome->setEnabled(attivi);
}

void PannelloRicerca::CursoreInFondo(Campo c) { CampoLinea(c)->setCursorPosition(int(CampoLinea(c)->text().size())); }

std::optional<PannelloRicerca::Campo> PannelloRicerca::CampoDi(const QObject* oggetto) const
{
    if (oggetto == txtCodice)
        return Campo::Codice;
    if (oggetto == txtNome)
        return Campo::Nome;
    return std::nullopt;
}

void PannelloRicerca::FiltraCampi(QObject* filtro)
{
    // Qt calls the filter installed last first, so `filtro` sees events before this panel's own
    // filter; if it consumes a FocusIn or FocusOut, the field's colour does not change.
    for (QLineEdit* c : {txtCodice, txtNome})
        c->installEventFilter(filtro);
}

bool PannelloRicerca::Contiene() const { return CheckTipoRicerca->isChecked(); }

// Falls back on the selection while the current row is not selected. With row 2 selected and row 5
// just made current, this gives 2 and RigaCorrenteSelezionata gives -1.
int PannelloRicerca::RigaSelezionata() const
{
    const QModelIndex c = ListProdotti->selectionModel()->currentIndex();
    if (c.isValid() && ListProdotti->selectionModel()->isSelected(c))
        return c.row();
    const QModelIndexList scelte = ListProdotti->selectionModel()->selectedIndexes();
    return scelte.isEmpty() ? -1 : scelte.first().row();
}

int PannelloRicerca::RigaCorrenteSelezionata() const
{
    const QModelIndex c = ListProdotti->selectionModel()->currentIndex();
    return c.isValid() && ListProdotti->selectionModel()->isSelected(c) ? c.row() : -1;
}

void PannelloRicerca::SelezionaRiga(int riga)
{
    // The selection signals are handled before this returns, so a row not loaded yet has already
    // caused RigaScelta by then.
    ListProdotti->selectionModel()->setCurrentIndex(m_risultati->index(riga, 0), QItemSelectionModel::ClearAndSelect);
}

void PannelloRicerca::MostraRisultati(bool mostra) { ListProdotti->setVisible(mostra); }

// Heights in twips; position and width are kept. Up to one row gives the starting 1695 and 390.
// Five rows give 1695 + 1000 = 2695 and 390 + 775 = 1165; two rows of a description search give
// 2195 and 800. From thirty rows on they stay at 7695 and 5040.
void PannelloRicerca::DimensionaLista(int righe, bool ricercaDescrizione)
{
    QRect pannello = Twips::Geometria(this);
    QRect lista = Twips::Geometria(ListProdotti);
    int altezzaPannello = 1695;
    int altezzaLista = 390;
    if (righe > 1) {
        const int m = qMin(righe, 30);
        altezzaPannello += 200 * m;
        altezzaLista += 155 * m;
        if (ricercaDescrizione && righe == 2) {
            altezzaPannello += 100;
            altezzaLista += 100;
        }
    }
    pannello.setHeight(altezzaPannello);
    lista.setHeight(altezzaLista);
    Twips::Imposta(this, pannello);
    Twips::Imposta(ListProdotti, lista);
}

void PannelloRicerca::MostraNonSalvato(const QString& testo)
{
    lblNonSalvato->setText(testo);
    lblNonSalvato->show();
    // Puts the bar above the list, which shares its top left corner.
    lblNonSalvato->raise();
}

void PannelloRicerca::NascondiNonSalvato() { lblNonSalvato->hide(); }

QList<QWidget*> PannelloRicerca::GiroTab() const { return {txtCodice, CheckTipoRicerca, txtNome}; }

bool PannelloRicerca::eventFilter(QObject* oggetto, QEvent* evento)
{
    // the field the operator is in stands out, its text selected for the next scan
    if (evento->type() == QEvent::FocusIn) {
        if (const std::optional<Campo> c = CampoDi(oggetto)) {
            CampoLinea(*c)->selectAll();
            Sfondo(CampoLinea(*c), QColor(255, 255, 128));
        }
    } else if (evento->type() == QEvent::FocusOut) {
        if (const std::optional<Campo> c = CampoDi(oggetto))
            Sfondo(CampoLinea(*c), Qt::white);
    }
    // The event goes on to the field, which still handles its focus as usual.
    return QGroupBox::eventFilter(oggetto, evento);
}

namespace {

constexpr int RigheDescrizione = 50;

}   // namespace

void PannelloRicerca::PreparaRicerca(const Collegamento& database) { m_ricerca->Prepara(database); }

void PannelloRicerca::SvuotaRisultati()
{
    if (m_ricercaInCorso) {   // whatever empties the list overtakes it
        // Cancelling is not enough: a signal may already be queued, and RicercaFinita drops it
        // because the flag below is false.
        m_ricerca->Annulla();
        m_ricercaInCorso = false;
        m_elencoInCorso = false;
    }
    m_risultati->Svuota();
    // Otherwise, if row 0 had been loaded, row 0 of the next results would pass for the same row
    // and not be reported. m_conteggio is left to AzzeraConteggio.
    m_rigaCaricata = -1;
}

void PannelloRicerca::ChiudiRicerca()
{
    Q_EMIT RicercaChiusa();
    m_risultati->Pubblica();   // rows read before an error stay in the list
    MostraRisultati(true);
}

// One pick can raise RigaCambiata twice, and between the two the current row and the selection
// disagree. With row 2 loaded, a click on row 5 first gives -1, which is stored without a signal,
// then 5, which emits RigaScelta. A repeat of the same row is ignored.
void PannelloRicerca::RigaListaCambiata()
{
    const int riga = RigaCorrenteSelezionata();
    if (riga == m_rigaCaricata)
        return;
    m_rigaCaricata = riga;
    if (riga >= 0)
        Q_EMIT RigaScelta(riga);
}

void PannelloRicerca::CercaDescrizione(const Collegamento& database)
{
    const QString d = Testo(Campo::Nome).trimmed();
    // For "latte" the pattern is "latte%", or "%latte%" when the box is checked. A blank field
    // gives "%" or "%%", so the row limit is what bounds the result.
    const QString modello = Contiene() ? QLatin1Char('%') + d + QLatin1Char('%') : d + QLatin1Char('%');
    // The query runs on the worker's connection, so the next keystroke never
    // waits for it; the closing steps come with its rows.
    m_ricerca->Avvia(database, modello, RigheDescrizione);
    m_ricercaInCorso = true;
}

void PannelloRicerca::ElencoCompleto(const Collegamento& database, const QString& sql,
                                     const QVariantList& parametri)
{
    m_ricerca->Elenco(database, sql, parametri, {}, PrimaSchermata);
    m_ricercaInCorso = true;
    m_elencoInCorso = true;
    // Waits for the first result alone. If that is not the end of the list, the flags stay set and
    // the rest comes through RicercaFinita.
    if (std::optional<RicercaDescrizione::Esito> esito = m_ricerca->Prendi(true)) {
        if (esito->errore) {   // as a failure of the window's own read
            // Cleared before the throw, so that the search counts as over and its queued signal is
            // ignored.
            m_ricercaInCorso = false;
            m_elencoInCorso = false;
            // The rows read before the error are queued here but not shown; ChiudiRicerca
            // publishes them.
            for (BloccoRisultati& b : esito->blocchi)
                m_risultati->AccodaBlocco(std::move(b));
            throw Errore(esito->numero, esito->descrizione);
        }
        MostraRicerca(*esito);
    }
}

// Returns without waiting, unlike ElencoCompleto. `primi` is moved to the worker; should the first
// rows turn out different, the result comes with daCapo set and MostraRicerca starts the list
// again.
void PannelloRicerca::ContinuaElenco(const Collegamento& database, const QString& sql,
                                     const QVariantList& parametri, std::vector<qint64> primi)
{
    m_ricerca->Elenco(database, sql, parametri, std::move(primi));
    m_ricercaInCorso = true;
    m_elencoInCorso = true;
}

void PannelloRicerca::RicercaFinita()
{
    if (!m_ricercaInCorso)
        return;   // emptied or overtaken meanwhile
    // Comes back empty when a waiting caller took the result before this signal was delivered;
    // nothing is left to do then.
    if (std::optional<RicercaDescrizione::Esito> esito = m_ricerca->Prendi(false))
        MostraRicerca(*esito);
}

void PannelloRicerca::AttendiRicerca()
{
    // A long list comes in several results, and MostraRicerca clears the flag at the last one or
    // at an error. The loop also ends if the worker has nothing to give. Errors are reported by
    // ErroreRicerca, not thrown.
    while (m_ricercaInCorso) {
        if (std::optional<RicercaDescrizione::Esito> esito = m_ricerca->Prendi(true))
            MostraRicerca(*esito);
        else
            break;
    }
}

// Takes a result by one of two paths: a long list can call this many times and ends at `fine` or
// at an error, while a description search comes whole in one call and goes through the closing
// steps.
void PannelloRicerca::MostraRicerca(EsitoRicerca& esito)
{
    if (esito.elenco) {
        // a long code search list: its rows join the list as they come
        if (esito.daCapo) {   // the database gave other first rows this time
            m_risultati->Svuota();
            m_rigaCaricata = -1;
            m_conteggio = 0;
        }
        for (BloccoRisultati& b : esito.blocchi) {
            // Counted before the move, which may leave the block empty.
            m_conteggio += int(b.Righe());
            m_risultati->AccodaBlocco(std::move(b));
        }
        // The view lays every row out again at each insertion: the rows are
        // shown when they double the list, and at the end.
        const bool finito = esito.fine || esito.errore;
        // With an empty list the first block is published at once, as the threshold is 0; with
        // 1000 rows shown, Accodate() must reach 2000. The number of layouts so grows far more
        // slowly than the number of blocks.
        if (finito || m_risultati->Accodate() >= 2 * m_risultati->rowCount())
            m_risultati->Pubblica();
        if (!finito)
            return;
        // Cleared before the error goes out, so a listener already finds the search finished.
        m_ricercaInCorso = false;
        m_elencoInCorso = false;
        if (esito.errore)
            Q_EMIT ErroreRicerca(Errore(esito.numero, esito.descrizione, esito.tipo), esito.linea);
        return;
    }
    m_ricercaInCorso = false;
    // 50 from Prodotti, then what is left of 50 (at least one) from ProdottiC:
    // the worker's database stopped at the limit.
    for (const RicercaDescrizione::Riga& r : esito.righe)
        m_risultati->Accoda(r.codice, r.descrizione, r.id, r.tabella, r.marcata);
    // Replaces the count, where the list path above adds to it block by block.
    m_conteggio = int(esito.righe.size());
    // On an error the panel keeps its height; the rows that did come are still published below.
    if (esito.errore)
        Q_EMIT ErroreRicerca(Errore(esito.numero, esito.descrizione, esito.tipo), esito.linea);
    else
        DimensionaLista(m_conteggio, true);
    // Runs after an error too, so RicercaChiusa always follows a description search's result.
    ChiudiRicerca();
}
