#include "ui/modifica/frm_modifica_dati.h"

#include "core/connessione.h"
#include "core/errore.h"
#include "core/segnalatore.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "core/numeri.h"
#include "core/tabelle.h"
#include "ui/comune/campi.h"
#include "ui/comune/sfondo.h"
#include "dati/modifica_prodotto.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QColor GialloChiaro(255, 255, 128);   // field being typed into
const QColor Bianco(255, 255, 255);
const QColor VerdePallido(192, 255, 192);   // lblCodice
const QColor VerdeChiaro(128, 255, 128);    // lblDescrizione
const QString TitoloAttenzione = QStringLiteral("Attenzione!!");
const QString Etichetta = QStringLiteral("(FrmModificaDati - cmdSalva_Click)");
const QString SpiegazioneImporto =
    QStringLiteral("Un importo si scrive con le cifre, il punto tra le migliaia e la virgola prima dei "
                   "decimali (es. 1.234,50).");

// The position (from 1) of the first character that would break a line or a
// column of the program's files, 0 when there is none.
qsizetype CarattereDiControllo(const QString& testo)
{
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo.at(i);
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return i + 1;
    }
    return 0;
}
constexpr const char* ProprietaLimite = "limiteDigitazione";

// The typing limit is a limit on what the operator types, not on what the
// program puts in the field: a price shown as "12.345,00 €" or a long stored
// barcode must come in whole, or saving would write a cut value. So the
// field's maxLength never drops below the length of its current text.
void LimitaDigitazione(QLineEdit* campo, int limite)
{
    campo->setProperty(ProprietaLimite, limite);
    campo->setMaxLength(limite);
    QObject::connect(campo, &QLineEdit::textChanged, campo, [campo, limite](const QString& t) {
        campo->setMaxLength(std::max(limite, int(t.size())));
    });
}

void ImpostaTesto(QLineEdit* campo, const QString& testo)
{
    const QVariant limite = campo->property(ProprietaLimite);
    if (limite.isValid())
        campo->setMaxLength(std::max(limite.toInt(), int(testo.size())));
    campo->setText(testo);
}

QLabel* Didascalia(const QString& nome, const QString& testo, QWidget* parent)
{
    auto* l = new QLabel(testo, parent);
    l->setObjectName(nome);
    return l;
}

QLineEdit* Campo(const QString& nome, QWidget* parent)
{
    auto* c = new QLineEdit(parent);
    c->setObjectName(nome);
    return c;
}

}   // namespace

FrmModificaDati::FrmModificaDati(ConnessionePrincipale& principale, SegnalatoreErrori& segnalatore,
                                 const DatiModificaProdotto& dati,
                                 std::function<void()> pulisciRicerca, QWidget* parent)
    : QDialog(parent), m_principale(principale), m_segnalatore(segnalatore), m_dati(dati), m_pulisciRicerca(std::move(pulisciRicerca))
{
    CostruisciFinestra();
    Form_Load();
}

FrmModificaDati::~FrmModificaDati() = default;

void FrmModificaDati::CostruisciFinestra()
{
    setObjectName(QStringLiteral("FrmModificaDati"));
    setWindowTitle(QStringLiteral(" "));
    setModal(true);

    QFont grande = font();
    grande.setPointSize(26);
    grande.setBold(true);
    QFont enorme = font();
    enorme.setPointSize(36);

    Label1 = Didascalia(QStringLiteral("Label1"), QStringLiteral("Codice Prodotto"), this);
    lblCodice = Didascalia(QStringLiteral("lblCodice"), {}, this);
    Label2 = Didascalia(QStringLiteral("Label2"), QStringLiteral("Descrizione"), this);
    lblDescrizione = Didascalia(QStringLiteral("lblDescrizione"), {}, this);
    Label3 = Didascalia(QStringLiteral("Label3"), QStringLiteral("Barcode Fornitore"), this);
    for (QLabel* l : {lblCodice, lblDescrizione}) {
        l->setFont(grande);
        l->setAutoFillBackground(true);
        // a description such as "<B> PANNELLO" is text, not markup
        l->setTextFormat(Qt::PlainText);
        // a long description must not widen the fixed window
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        l->setMinimumHeight(l->fontMetrics().height() + 8);
    }
    Sfondo(lblCodice, VerdePallido, {QPalette::Window});
    Sfondo(lblDescrizione, VerdeChiaro, {QPalette::Window});

    txtBarcodeForn = Campo(QStringLiteral("txtBarcodeForn"), this);
    txtBarcodeForn->setFont(enorme);
    Sfondo(txtBarcodeForn, Qt::red, {QPalette::Text});
    LimitaDigitazione(txtBarcodeForn, 20);

    Frame2 = new QGroupBox(QStringLiteral("DETTAGLIO PRODOTTO"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Label4 = Didascalia(QStringLiteral("Label4"), QStringLiteral("Codice"), Frame2);
    TxtDetCodiceLoro = Campo(QStringLiteral("TxtDetCodiceLoro"), Frame2);
    TxtDetCodiceLoro->setReadOnly(true);
    Label5 = Didascalia(QStringLiteral("Label5"), QStringLiteral("Descrizione"), Frame2);
    txtDescrizione1 = Campo(QStringLiteral("txtDescrizione1"), Frame2);
    Label6 = Didascalia(QStringLiteral("Label6"), QStringLiteral("Prezzo Ven.1"), Frame2);
    txtPrVe1 = Campo(QStringLiteral("txtPrVe1"), Frame2);
    LimitaDigitazione(txtPrVe1, 8);
    Label7 = Didascalia(QStringLiteral("Label7"), QStringLiteral("Prezzo Acq 1"), Frame2);
    txtPrAcq1 = Campo(QStringLiteral("txtPrAcq1"), Frame2);
    LimitaDigitazione(txtPrAcq1, 8);
    Label8 = Didascalia(QStringLiteral("Label8"), QStringLiteral("BarCode"), Frame2);
    txtBarcodeForn2 = Campo(QStringLiteral("txtBarcodeForn2"), Frame2);
    txtBarcodeForn2->setReadOnly(true);

    cmdSalva = new QPushButton(QStringLiteral("&Salva Dati"), this);
    cmdSalva->setObjectName(QStringLiteral("cmdSalva"));
    cmdSalva->setToolTip(QStringLiteral("Modifica Dati"));
    CmdEsci = new QPushButton(QStringLiteral("&ESCI"), this);
    CmdEsci->setObjectName(QStringLiteral("CmdEsci"));
    // Enter in a field must not reach a default button: each button answers
    // Enter only when it has the focus (eventFilter).
    for (QPushButton* b : {cmdSalva, CmdEsci}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumHeight(48);
        b->installEventFilter(this);
    }
    connect(cmdSalva, &QPushButton::clicked, this, &FrmModificaDati::cmdSalva_Click);
    connect(CmdEsci, &QPushButton::clicked, this, &FrmModificaDati::CmdEsci_Click);

    auto* griglia = new QGridLayout(Frame2);
    griglia->addWidget(Label4, 0, 0);
    griglia->addWidget(TxtDetCodiceLoro, 0, 1);
    griglia->addWidget(Label5, 1, 0);
    griglia->addWidget(txtDescrizione1, 1, 1);
    griglia->addWidget(Label6, 2, 0);
    griglia->addWidget(txtPrVe1, 2, 1);
    griglia->addWidget(Label7, 3, 0);
    griglia->addWidget(txtPrAcq1, 3, 1);
    griglia->addWidget(Label8, 4, 0);
    griglia->addWidget(txtBarcodeForn2, 4, 1);
    griglia->setColumnStretch(1, 1);

    auto* alto = new QGridLayout;
    alto->addWidget(Label1, 0, 0);
    alto->addWidget(lblCodice, 0, 1);
    alto->addWidget(Label2, 1, 0);
    alto->addWidget(lblDescrizione, 1, 1);
    alto->addWidget(Label3, 2, 0);
    alto->addWidget(txtBarcodeForn, 2, 1);
    alto->setColumnStretch(1, 1);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(cmdSalva);
    pulsanti->addWidget(CmdEsci);

    auto* tutto = new QVBoxLayout(this);
    tutto->addLayout(alto);
    tutto->addWidget(Frame2);
    tutto->addLayout(pulsanti);

    // Tab visits the fields that can be changed, as they stand from the top,
    // then the buttons; the two read-only ones take the mouse only.
    for (QLineEdit* c : {TxtDetCodiceLoro, txtBarcodeForn2})
        c->setFocusPolicy(Qt::ClickFocus);
    setTabOrder(txtBarcodeForn, txtDescrizione1);
    setTabOrder(txtDescrizione1, txtPrVe1);
    setTabOrder(txtPrVe1, txtPrAcq1);
    setTabOrder(txtPrAcq1, cmdSalva);
    setTabOrder(cmdSalva, CmdEsci);

    for (QLineEdit* c : {txtBarcodeForn, txtDescrizione1, txtPrVe1, txtPrAcq1, TxtDetCodiceLoro,
                         txtBarcodeForn2})
        c->installEventFilter(this);

    setFixedSize(760, 480);
}

void FrmModificaDati::Form_Load()
{
    lblCodice->setText(m_dati.codice);
    lblDescrizione->setText(m_dati.descrizione);
    ImpostaTesto(txtBarcodeForn, m_dati.barcode);
    TxtDetCodiceLoro->setText(m_dati.codice);
    txtDescrizione1->setText(m_dati.descrizione);
    ImpostaTesto(txtPrVe1, m_dati.prezzoVendita);
    ImpostaTesto(txtPrAcq1, m_dati.prezzoAcquisto);
    txtBarcodeForn2->setText(m_dati.barcode);
}

void FrmModificaDati::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (!m_attivato) {
        m_attivato = true;
        Form_Activate();
    }
}

void FrmModificaDati::Form_Activate() { txtBarcodeForn->setFocus(Qt::OtherFocusReason); }

bool FrmModificaDati::eventFilter(QObject* oggetto, QEvent* evento)
{
    // buttons: Enter presses the focused one
    if (auto* b = qobject_cast<QPushButton*>(oggetto)) {
        if (evento->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if (TastoInvio(k->key()) && !k->isAutoRepeat()) {
                b->click();
                return true;
            }
        }
        return QDialog::eventFilter(oggetto, evento);
    }

    auto* campo = qobject_cast<QLineEdit*>(oggetto);
    if (!campo)
        return QDialog::eventFilter(oggetto, evento);
    const bool prezzo = campo == txtPrVe1 || campo == txtPrAcq1;
    const bool evidenziato = prezzo || campo == txtBarcodeForn || campo == txtDescrizione1;

    switch (evento->type()) {
    case QEvent::FocusIn:
        if (evidenziato)
            Campo_GotFocus(campo, static_cast<QFocusEvent*>(evento)->reason() == Qt::MouseFocusReason);
        break;
    case QEvent::FocusOut: {
        // a menu or a message box coming up is not leaving the field
        const Qt::FocusReason r = static_cast<QFocusEvent*>(evento)->reason();
        if (r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason)
            break;
        if (evidenziato)
            Campo_LostFocus(campo);
        if (prezzo)
            Prezzo_LostFocus(campo);
        break;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (TastoInvio(k->key())) {
            if (!k->isAutoRepeat())
                m_invioPremutoIn = campo;
            return true;   // Enter acts on release, and never on a button
        }
        if (prezzo && TastoDecimaleTastierino(*k)) {
            // the keypad's key is the decimal comma, whatever the layout gives
            const QString t = campo->text();
            if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char(',')))
                campo->insert(QStringLiteral(","));
            return true;
        }
        if (prezzo && Prezzo_KeyPress(campo, k))
            return true;
        break;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->isAutoRepeat())
            break;
        // An Enter whose press closed a message box comes back released in
        // the field the focus returned to: only the field that saw the
        // press moves on.
        if (TastoInvio(k->key()) && std::exchange(m_invioPremutoIn, nullptr) != campo)
            break;
        Campo_KeyUp(campo, k->key());
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(oggetto, evento);
}

void FrmModificaDati::Campo_GotFocus(QLineEdit* campo, bool perMouse)
{
    campo->selectAll();
    Sfondo(campo, GialloChiaro, {QPalette::Base});
    // the click that gave the focus would drop the selection: select again after it
    if (perMouse)
        QTimer::singleShot(0, campo, [campo] {
            if (campo->hasFocus())
                campo->selectAll();
        });
}

void FrmModificaDati::Campo_LostFocus(QLineEdit* campo) { Sfondo(campo, Bianco, {QPalette::Base}); }

bool FrmModificaDati::Prezzo_KeyPress(QLineEdit* campo, const QKeyEvent* tasto)
{
    if (tasto->key() == Qt::Key_Backspace)
        return false;
    // a paste would bring in what the keys may not
    if (tasto->matches(QKeySequence::Paste))
        return true;
    const QString t = tasto->text();
    if (t.isEmpty() || t.at(0).category() == QChar::Other_Control)
        return false;   // arrows, Delete, Tab, shortcuts: not characters
    // The Italian form: points between the thousands, then one comma before
    // the decimals ("1.234,50"); a point alone is the decimal point.
    const QString testo = campo->text();
    const bool virgola = testo.contains(QLatin1Char(','));
    bool ammesso = false;
    if (t.size() == 1) {
        const QChar c = t.at(0);
        if (c == QLatin1Char(','))
            ammesso = !virgola;
        else if (c == QLatin1Char('.'))
            ammesso = !virgola;
        else
            ammesso = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    if (ammesso)
        return false;
    // Refused in silence, "1e3" would become 13: the operator is told.
    QApplication::beep();
    QMessageBox::warning(this, TitoloAttenzione,
                         NomePrezzo(campo) + QStringLiteral(": «%1» non va in un importo.\n").arg(t)
                             + SpiegazioneImporto);
    return true;
}

QString FrmModificaDati::NomePrezzo(const QLineEdit* campo) const
{
    return campo == txtPrVe1 ? Label6->text() : Label7->text();
}

void FrmModificaDati::Prezzo_LostFocus(QLineEdit* campo)
{
    // A point typed alone is a decimal point. In a text that holds a comma
    // ("1.234,50"), or more than one point, the points group the thousands.
    QString testo = campo->text();
    if (!testo.contains(QLatin1Char(',')) && testo.count(QLatin1Char('.')) == 1)
        testo.replace(QLatin1Char('.'), QLatin1Char(','));
    if (!testo.trimmed().isEmpty() && LeggiNumero(testo).has_value()) {
        try {
            testo = FormattaNumero(testo, 2);
        } catch (const Errore&) {
            // left as typed: the save tells the operator
        }
    }
    if (testo != campo->text())
        ImpostaTesto(campo, testo);
}

void FrmModificaDati::Campo_KeyUp(QLineEdit* campo, int tasto)
{
    if (!TastoInvio(tasto))
        return;
    if (campo == txtBarcodeForn)
        txtDescrizione1->setFocus(Qt::OtherFocusReason);
    else if (campo == txtDescrizione1)
        txtPrVe1->setFocus(Qt::OtherFocusReason);
    else if (campo == txtPrVe1)
        txtPrAcq1->setFocus(Qt::OtherFocusReason);
}

void FrmModificaDati::cmdSalva_Click()
{
    short passo = 1;
    try {
        // Alt+S clicks without taking the focus: a price still being typed
        // is read as leaving its field reads it, as with a click ("1.500"
        // typed is 1,50, not 1.500).
        if (QWidget* f = focusWidget(); f == txtPrVe1 || f == txtPrAcq1)
            Prezzo_LostFocus(static_cast<QLineEdit*>(f));

        // 1. the prices without the euro sign
        for (QLineEdit* c : {txtPrVe1, txtPrAcq1}) {
            QString t = c->text();
            t.remove(QChar(0x20AC));
            ImpostaTesto(c, t);
        }

        // 3. the product's table
        passo = 3;
        const QString tabella = NomeTabella(m_dati.tabella);

        // 4. connection
        passo = 4;
        if (!ConnessioneAperta(m_principale, this))
            return;

        // 5. the id is the selected row's, as the result list holds it (idScelto)
        passo = 5;

        // Nothing is written unless both prices read in the program's form.
        // An emptied field is not taken for zero (one Backspace on the
        // selected price would wipe it), nor a price below zero.
        double prezzi[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            QLineEdit* campo = i == 0 ? txtPrVe1 : txtPrAcq1;
            const QString t = campo->text().trimmed();
            const std::optional<double> v = t.isEmpty() ? std::nullopt : LeggiNumero(t);
            QString perche;
            if (t.isEmpty())
                perche = QStringLiteral("Il prezzo è vuoto: per un prezzo zero scrivere 0.");
            else if (!v)
                perche = QStringLiteral("\"%1\" non è un importo. ").arg(t) + SpiegazioneImporto;
            else if (*v < 0)
                perche = QStringLiteral("Un prezzo non può essere negativo.");
            if (!perche.isEmpty()) {
                QMessageBox::critical(this, TitoloAttenzione,
                                      NomePrezzo(campo) + QStringLiteral(" non Valido!!\n") + perche);
                campo->setFocus(Qt::OtherFocusReason);
                return;
            }
            // stored as the field shows it once left: two decimals
            prezzi[i] = ValoreFormattato(t, 2);
        }

        // A line break or a control character in a text would reach the
        // logs and the listing of every count of the product.
        for (QLineEdit* campo : {txtDescrizione1, txtBarcodeForn}) {
            if (const qsizetype pos = CarattereDiControllo(campo->text().trimmed())) {
                QMessageBox::critical(this, TitoloAttenzione,
                                      (campo == txtDescrizione1 ? QStringLiteral("Descrizione non Valida!!\n")
                                                                : QStringLiteral("Barcode non Valido!!\n"))
                                          + QStringLiteral("Il testo contiene un a capo o un carattere di "
                                                           "controllo (carattere %1): toglierlo e salvare di nuovo.")
                                                .arg(pos));
                campo->setFocus(Qt::OtherFocusReason);
                return;
            }
        }

        Connessione& conn = m_principale.connessione();
        // a text wider than its column would end in the server's error: said
        // here, before anything is written (the widths are the server's own)
        const std::pair<QLineEdit*, const char*> testi[] = {{txtDescrizione1, "Descrizione"},
                                                            {txtBarcodeForn, "Barcode"}};
        for (const auto& [campo, colonna] : testi) {
            const int massimo = conn.LarghezzaColonna(tabella, QLatin1String(colonna));
            const qsizetype lunghezza = campo->text().trimmed().size();
            if (massimo > 0 && lunghezza > massimo) {
                QMessageBox::critical(this, TitoloAttenzione,
                                      QStringLiteral("%1 troppo lungo!!\nIl database ne tiene al massimo %2 "
                                                     "caratteri, il testo ne ha %3.")
                                          .arg(campo == txtDescrizione1 ? QStringLiteral("Testo della descrizione")
                                                                        : QStringLiteral("Barcode"))
                                          .arg(massimo)
                                          .arg(lunghezza));
                campo->setFocus(Qt::OtherFocusReason);
                return;
            }
        }

        // 6-7. locking read of the row, then the four columns, in one transaction
        passo = 6;
        const QVariant chiave = qlonglong(m_dati.idScelto);
        const CorrezioneProdotto correzione{txtBarcodeForn->text().trimmed(), prezzi[0], prezzi[1],
                                            txtDescrizione1->text().trimmed()};
        const bool trovato = CorreggiProdotto(conn, m_dati.tabella, chiave, correzione, [&] { passo = 7; });
        if (!trovato)
            QMessageBox::critical(this, TitoloAttenzione, QStringLiteral("Prodotto non Trovato !!!"));

        // 8.
        passo = 8;
        CmdEsci_Click();
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, passo, Etichetta);
    }
}

void FrmModificaDati::CmdEsci_Click()
{
    if (m_pulisciRicerca)
        m_pulisciRicerca();
    QDialog::done(QDialog::Rejected);
}

void FrmModificaDati::reject() { CmdEsci_Click(); }
