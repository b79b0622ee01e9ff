#include "ui/configurazione/form_configurazione.h"

#include "core/codici_errore.h"
#include "core/piattaforma.h"
#include "core/connessione.h"
#include "lavori/prova_connessione.h"
#include "core/errore.h"
#include "lavori/connessione_principale.h"
#include "core/parametri.h"
#include "core/segnalatore.h"
#include "core/piattaforma.h"
#include "ui/comune/puntatore_occupato.h"
#include "core/stringa_connessione.h"
#include "core/tabelle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>

#include <utility>

namespace {

const QString ChiaveStringa = QStringLiteral("StrConnPrincipale");
const QString ChiaveServer = QStringLiteral("StrConnPrincipaleServer");
const QString ChiaveUtente = QStringLiteral("StrConnPrincipaleUtente");
const QString ChiavePassword = QStringLiteral("StrConnPrincipalePassword");
const QString ChiaveDatabase = QStringLiteral("StrConnPrincipaleDatabase");
const QString ChiaveIndirizzi = QStringLiteral("IndirizziRicercaServer");

constexpr int TimeoutProvaSecondi = 5;
// The driver gives up after its own 5 s; the wait leaves it room to say why.
constexpr int AttesaProvaMs = 6000;

QPixmap Immagine(bool riuscito)
{
    const qreal lato = 40;
    QPixmap p{static_cast<int>(lato), static_cast<int>(lato)};
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(riuscito ? QColor(0x2e, 0x9d, 0x3a) : QColor(0xd3, 0x2f, 0x2f));
    g.drawEllipse(QRectF(2, 2, lato - 4, lato - 4));
    QPen tratto(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    g.setPen(tratto);
    g.setBrush(Qt::NoBrush);
    if (riuscito) {
        QPainterPath v;
        v.moveTo(11, 21);
        v.lineTo(18, 28);
        v.lineTo(30, 13);
        g.drawPath(v);
    } else {
        g.drawLine(QPointF(13, 13), QPointF(27, 27));
        g.drawLine(QPointF(27, 13), QPointF(13, 27));
    }
    return p;
}

bool ChiavePasswordOleDb(const QString& chiave)
{
    return chiave.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
        || chiave.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

// The characters that are a password value for certain. What a string that
// cannot be read hides is only a guess, and is shown again once it reads.
QList<bool> PosizioniMascherate(const QString& s)
{
    QList<bool> m(s.size(), false);
    qsizetype certe = 0;
    const auto posizioni = PosizioniPassword(s, &certe);
    for (qsizetype p = 0; p < certe; ++p)
        for (qsizetype k = posizioni[p].first; k < posizioni[p].second; ++k)
            m[k] = true;
    return m;
}

}   // namespace

FormConfigurazione::FormConfigurazione(Piattaforma& piattaforma, Parametri& parametri,
                                       ConnessionePrincipale& principale, SegnalatoreErrori& segnalatore,
                                       QWidget* proprietario)
    : QDialog(proprietario), m_piattaforma(piattaforma), m_parametri(parametri), m_principale(principale),
      m_segnalatore(segnalatore)
{
    provaConnessione = [this](const QString& stringa, QString* errore) {
        const QString cartella = m_piattaforma.CartellaProgramma();
        if (!ProvaConnessione(stringa, cartella, TimeoutProvaSecondi, AttesaProvaMs, errore))
            return false;
        // A database that answers but is not the program's (a new empty file, the
        // wrong catalogue) is said now, not with an error at the next start.
        Connessione prova;
        prova.AttesaApertura = TimeoutProvaSecondi;
        prova.AttesaComando = TimeoutProvaSecondi;
        prova.Apri(stringa, cartella);
        const QStringList mancanti = TabelleMancanti(prova);
        if (mancanti.isEmpty())
            return true;
        if (errore)
            *errore = mancanti.size() == 3
                ? QStringLiteral("Il database non contiene le tabelle del programma (Prodotti, ProdottiC, "
                                 "InventarioReale): controllare il nome del database o del file.")
                : QStringLiteral("Nel database mancano le tabelle %1: controllare che sia il database "
                                 "del programma (InventarioReale si crea con docs/sql/sqlserver.sql).")
                      .arg(mancanti.join(QStringLiteral(", ")));
        return false;
    };
    CostruisciFinestra();
    m_maschera = QChar(char16_t(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, txtPassword)));
    if (m_maschera.isNull() || m_maschera.isSpace())
        m_maschera = QLatin1Char('*');
}

FormConfigurazione::~FormConfigurazione() = default;

void FormConfigurazione::Apri(Piattaforma& piattaforma, Parametri& parametri, ConnessionePrincipale& principale,
                              SegnalatoreErrori& segnalatore, QWidget* proprietario)
{
    // What it stores is used by the next test of the connection; the
    // indicator is left as it is.
    try {
        FormConfigurazione dialogo(piattaforma, parametri, principale, segnalatore, proprietario);
        dialogo.exec();
        proprietario->setEnabled(true);
    } catch (const Errore& e) {
        segnalatore.Segnala(e, 0, QStringLiteral("(ConfFTP_Click)"));
    } catch (const std::exception& e) {
        segnalatore.Segnala(Errore(NumeroErrore::Generico, QString::fromLocal8Bit(e.what())), 0,
                            QStringLiteral("(ConfFTP_Click)"));
    }
}

void FormConfigurazione::CostruisciFinestra()
{
    setObjectName(QStringLiteral("FormConfigurazione"));
    setWindowTitle(QStringLiteral("Configurazione della Connessione SQL "));
    setAutoFillBackground(true);
    QPalette sfondo = palette();
    sfondo.setColor(QPalette::Window, Qt::white);
    setPalette(sfondo);

    auto etichetta = [this](const char* nome, const QString& testo) {
        auto* l = new QLabel(testo, this);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    auto campo = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setMinimumWidth(330);
        return e;
    };

    Label10 = etichetta("Label10", QStringLiteral("Configurazione del DATABASE dei Travasi"));
    QFont titolo = Label10->font();
    titolo.setBold(true);
    titolo.setPointSizeF(titolo.pointSizeF() * 1.4);
    Label10->setFont(titolo);
    Label10->setAlignment(Qt::AlignCenter);

    Label1 = etichetta("Label1", QStringLiteral("SERVER"));
    Label2 = etichetta("Label2", QStringLiteral("UTENTE"));
    Label3 = etichetta("Label3", QStringLiteral("PASSWORD"));
    Label4 = etichetta("Label4", QStringLiteral("DATABASE"));
    Label5 = etichetta("Label5", QStringLiteral("STRINGA DI CONNESSIONE"));

    ComboServer = new QComboBox(this);
    ComboServer->setObjectName(QStringLiteral("ComboServer"));
    ComboServer->setEditable(true);
    // The list only offers names: typing neither completes nor adds to it.
    ComboServer->setInsertPolicy(QComboBox::NoInsert);
    ComboServer->setCompleter(nullptr);
    ComboServer->setMinimumWidth(330);
    txtUtente = campo("txtUtente");
    txtPassword = campo("txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtDatabase = campo("txtDatabase");

    txtStringa = new QPlainTextEdit(this);
    txtStringa->setObjectName(QStringLiteral("txtStringa"));
    txtStringa->setTabChangesFocus(true);
    // Undo would replay the masked text over the real one.
    txtStringa->setUndoRedoEnabled(false);
    txtStringa->setFixedHeight(txtStringa->fontMetrics().lineSpacing() * 4 + 12);

    cmdDBSalva = new QPushButton(QStringLiteral(" TESTA e SALVA"), this);
    cmdDBSalva->setObjectName(QStringLiteral("cmdDBSalva"));
    CmdEsci = new QPushButton(QStringLiteral("&ESCI"), this);
    CmdEsci->setObjectName(QStringLiteral("CmdEsci"));
    // Enter in a field must not start a test or close the dialog.
    cmdDBSalva->setAutoDefault(false);
    CmdEsci->setAutoDefault(false);

    ImageSi = new QLabel(this);
    ImageSi->setObjectName(QStringLiteral("ImageSi"));
    ImageSi->setPixmap(Immagine(true));
    imageNo = new QLabel(this);
    imageNo->setObjectName(QStringLiteral("imageNo"));
    imageNo->setPixmap(Immagine(false));
    for (QLabel* l : {ImageSi, imageNo}) {
        l->setFixedSize(40, 40);
        l->hide();
    }

    auto* griglia = new QGridLayout(this);
    griglia->setContentsMargins(18, 14, 18, 14);
    griglia->setHorizontalSpacing(12);
    griglia->setVerticalSpacing(8);
    griglia->addWidget(Label10, 0, 0, 1, 2);
    griglia->addWidget(Label1, 1, 0);
    griglia->addWidget(ComboServer, 1, 1);
    griglia->addWidget(Label2, 2, 0);
    griglia->addWidget(txtUtente, 2, 1);
    griglia->addWidget(Label3, 3, 0);
    griglia->addWidget(txtPassword, 3, 1);
    griglia->addWidget(Label4, 4, 0);
    griglia->addWidget(txtDatabase, 4, 1);
    griglia->addWidget(Label5, 5, 0, 1, 2);
    griglia->addWidget(txtStringa, 6, 0, 1, 2);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->setSpacing(12);
    for (QPushButton* b : {cmdDBSalva, CmdEsci})
        b->setMinimumWidth(b->sizeHint().width() + 24);
    pulsanti->addWidget(ImageSi);
    pulsanti->addWidget(imageNo);
    pulsanti->addStretch(1);
    pulsanti->addWidget(cmdDBSalva);
    pulsanti->addWidget(CmdEsci);
    griglia->addLayout(pulsanti, 7, 0, 1, 2);
    // Keeps the pictures' place when both are hidden.
    griglia->setRowMinimumHeight(7, 40);
    griglia->setSizeConstraint(QLayout::SetFixedSize);

    connect(ComboServer, &QComboBox::editTextChanged, this, [this] { Ricomponi(); });
    for (QLineEdit* e : {txtUtente, txtPassword, txtDatabase})
        connect(e, &QLineEdit::textChanged, this, [this] { Ricomponi(); });
    connect(txtStringa, &QPlainTextEdit::textChanged, this, [this] { txtStringa_Change(); });
    connect(cmdDBSalva, &QPushButton::clicked, this, [this] { cmdDBSalva_Click(); });
    connect(CmdEsci, &QPushButton::clicked, this, [this] { CmdEsci_Click(); });
}

// --- loading -----------------------------------------------------------------------

void FormConfigurazione::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // QDialog centres itself over its owner; the loading runs once the dialog is
    // on the screen, so that it keeps painting during the server search.
    if (!std::exchange(m_caricamentoAvviato, true))
        QTimer::singleShot(0, this, [this] { Form_Load(); });
}

void FormConfigurazione::Form_Load()
{
    m_occupato = true;
    setEnabled(false);
    short passo = 1;
    try {
        ComboServer->clear();
        ComboServer->setEditText(QString());
        txtUtente->clear();
        txtPassword->clear();
        txtDatabase->clear();
        ImpostaStringa(QString());
        ImageSi->hide();
        imageNo->hide();

        passo = 1025;
        bool trovati = false;
        try {
            if (clientPresente && !clientPresente())
                throw Errore(NumeroErrore::Generico, QStringLiteral("client SQL Server assente"));
            PuntatoreOccupato occupato;
            ricerca.Cerca(IndirizziRicerca(), [this](const QString& nome) { AggiungiServer(nome); });
            trovati = true;
        } catch (const Errore&) {
            trovati = false;
        }
        if (!trovati)
            QMessageBox(QMessageBox::Information, QStringLiteral("Librerie MS SQL Mancanti!"),
                        QStringLiteral("Su questo PC non sono Installate le librerie Client di MS SQL!"
                                       "\r\n\r\n"
                                       "Il Programma funziona ugualmente però non riesce a trovare "
                                       "i Server Disponibili in Automatico!"),
                        QMessageBox::Ok, this)
                .exec();

        passo = 1026;
        ComboServer->setEditText(m_parametri.Leggi(ChiaveServer));
        txtUtente->setText(m_parametri.Leggi(ChiaveUtente));
        txtPassword->setText(m_parametri.Leggi(ChiavePassword));
        txtDatabase->setText(m_parametri.Leggi(ChiaveDatabase));
        // What is stored, composed or typed by hand, is what the operator sees.
        ImpostaStringa(m_parametri.Leggi(ChiaveStringa));
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, passo);
    } catch (const std::exception& e) {
        m_segnalatore.Segnala(Errore(NumeroErrore::Generico, QString::fromLocal8Bit(e.what())), passo);
    }
    setEnabled(true);
    m_occupato = false;
    m_caricato = true;
}

QStringList FormConfigurazione::IndirizziRicerca()
{
    QStringList indirizzi;
    for (const QString& voce : m_parametri.Leggi(ChiaveIndirizzi).split(QLatin1Char(';')))
        if (!voce.trimmed().isEmpty())
            indirizzi << voce.trimmed();
    if (indirizzi.isEmpty())
        indirizzi = m_piattaforma.IndirizziRicercaPredefiniti();
    return indirizzi;
}

void FormConfigurazione::AggiungiServer(const QString& nome)
{
    // Adding to the list leaves the server field as it is.
    const QString testo = ComboServer->currentText();
    const QSignalBlocker blocco(ComboServer);
    ComboServer->addItem(nome);
    ComboServer->setCurrentIndex(-1);
    ComboServer->setEditText(testo);
}

// --- the connection string ---------------------------------------------------------

QString FormConfigurazione::StringaComposta() const
{
    return QStringLiteral("Provider=SQLOLEDB;Data Source=") + ValoreOleDb(ComboServer->currentText().trimmed())
        + QStringLiteral(";UID=") + ValoreOleDb(txtUtente->text().trimmed())
        + QStringLiteral(";PWD=") + ValoreOleDb(txtPassword->text().trimmed())
        + QStringLiteral(";DATABASE=") + ValoreOleDb(txtDatabase->text().trimmed());
}

void FormConfigurazione::Ricomponi() { ImpostaStringa(StringaComposta()); }

QString FormConfigurazione::MascheraPassword(const QString& stringa, QChar maschera)
{
    QString r = stringa;
    for (const auto& [inizio, fine] : PosizioniPassword(stringa))
        for (qsizetype k = inizio; k < fine; ++k)
            r[k] = maschera;
    return r;
}

void FormConfigurazione::ImpostaStringa(const QString& reale)
{
    m_stringa = reale;
    m_mostrata = MascheraPassword(reale, m_maschera);
    const QSignalBlocker blocco(txtStringa);
    txtStringa->setPlainText(m_mostrata);
    m_mostrata = txtStringa->toPlainText();
}

// How hand editing of txtStringa combines with the mask.
//
// txtStringa shows the real string with every character of a PWD / Password value
// replaced by one mask character, so the shown text and the real one have the same
// length and every position of one is the same position of the other. An edit by
// hand is applied to the real string at the same place, character by character:
//  - characters typed anywhere, inside a masked value too, are taken as typed
//    (typed into a password they show masked at once);
//  - mask characters that are deleted remove the password characters they stand for;
//  - mask characters left in place keep standing for the real password;
//  - when an edit turns a password value into plain text (its "PWD=" key altered or
//    removed), the characters it hid are forgotten and stay mask characters, so
//    they never come into view: the password is then to be typed again.
// The edit is located by the cursor, which stands right after the typed text or at
// the point of a deletion; undo is off, since it would replay the masked text.
void FormConfigurazione::txtStringa_Change()
{
    const QString mostrata = txtStringa->toPlainText();
    if (mostrata == m_mostrata)
        return;
    if (m_mostrata.size() != m_stringa.size()) {
        // The box changed the text it was given (a character it does not keep):
        // no position to map, the shown text becomes the string.
        m_stringa = mostrata;
        m_mostrata = mostrata;
        return;
    }
    const QString& prima = m_mostrata;
    const QString& reale = m_stringa;
    const qsizetype cursore = txtStringa->textCursor().position();

    auto prefissoComune = [&](qsizetype limite) {
        qsizetype p = 0;
        while (p < limite && prima[p] == mostrata[p])
            ++p;
        return p;
    };
    qsizetype coda = mostrata.size() - cursore;   // unchanged text after the edit
    qsizetype inizio = 0;
    if (cursore >= 0 && coda >= 0 && coda <= prima.size()
        && QStringView(mostrata).right(coda) == QStringView(prima).right(coda)) {
        inizio = prefissoComune(std::min(cursore, prima.size() - coda));
    } else {
        inizio = prefissoComune(std::min(prima.size(), mostrata.size()));
        coda = 0;
        while (coda < std::min(prima.size(), mostrata.size()) - inizio
               && prima[prima.size() - 1 - coda] == mostrata[mostrata.size() - 1 - coda])
            ++coda;
    }
    const qsizetype inserite = mostrata.size() - coda - inizio;
    QString nuova = reale.left(inizio) + mostrata.mid(inizio, inserite) + reale.right(coda);

    // Hidden characters that the edit would bring into view are forgotten.
    const QList<bool> eraMascherato = PosizioniMascherate(reale);
    const QList<bool> mascherato = PosizioniMascherate(nuova);
    for (qsizetype k = 0; k < inizio; ++k)
        if (eraMascherato[k] && !mascherato[k])
            nuova[k] = m_maschera;
    for (qsizetype k = 0; k < coda; ++k) {
        const qsizetype vecchia = reale.size() - coda + k;
        const qsizetype posizione = nuova.size() - coda + k;
        if (eraMascherato[vecchia] && !mascherato[posizione])
            nuova[posizione] = m_maschera;
    }

    m_stringa = nuova;
    m_mostrata = MascheraPassword(nuova, m_maschera);
    if (m_mostrata == mostrata)
        return;
    // Mask what was typed into a password, touching only the characters that differ.
    qsizetype primo = 0;
    while (primo < m_mostrata.size() && m_mostrata[primo] == mostrata[primo])
        ++primo;
    qsizetype ultimo = m_mostrata.size();
    while (ultimo > primo && m_mostrata[ultimo - 1] == mostrata[ultimo - 1])
        --ultimo;
    const QSignalBlocker blocco(txtStringa);
    QTextCursor c(txtStringa->document());
    c.setPosition(int(primo));
    c.setPosition(int(ultimo), QTextCursor::KeepAnchor);
    c.insertText(m_mostrata.mid(primo, ultimo - primo));
    QTextCursor visibile = txtStringa->textCursor();
    visibile.setPosition(int(std::min<qsizetype>(cursore, m_mostrata.size())));
    txtStringa->setTextCursor(visibile);
    m_mostrata = txtStringa->toPlainText();
}

// --- test and save -----------------------------------------------------------------

void FormConfigurazione::cmdDBSalva_Click()
{
    short passo = 1;
    m_occupato = true;
    PuntatoreOccupato occupato;
    setEnabled(false);
    auto chiusura = [&] {
        occupato.Normale();
        setEnabled(true);
        m_occupato = false;
    };
    try {
        const QString stringa = m_stringa.trimmed();

        passo = 1025;
        QString errore;
        bool riuscita = false;
        try {
            riuscita = provaConnessione && provaConnessione(stringa, &errore);
        } catch (const Errore& e) {
            errore = e.Descrizione();
        }
        if (!riuscita) {
            chiusura();
            // The driver's description never carries the password; the values of
            // this string are taken out all the same.
            QStringList segreti;
            for (const auto& [inizio, fine] : PosizioniPassword(stringa))
                segreti << stringa.mid(inizio, fine - inizio);
            try {
                for (const auto& [chiave, valore] : CoppieOleDb(stringa))
                    if (ChiavePasswordOleDb(chiave))
                        segreti << valore;
            } catch (const Errore&) {
                // not in the OLE DB form: the raw values above are enough
            }
            segreti.removeIf([](const QString& s) { return s.size() < 3; });
            QMessageBox(QMessageBox::Critical, QStringLiteral("Impossibile Connettere il Database Principale!! "),
                        NascondiSegreti(errore, segreti), QMessageBox::Ok, this)
                .exec();
            ImageSi->hide();
            imageNo->show();
            return;
        }

        passo = 1026;
        m_principale.StringaConnessione = stringa;
        const bool composta = stringa == StringaComposta();
        const QList<QPair<QString, QString>> chiavi{
            {ChiaveStringa, stringa},
            {ChiaveServer, composta ? ComboServer->currentText().trimmed() : QString()},
            {ChiaveUtente, composta ? txtUtente->text().trimmed() : QString()},
            {ChiavePassword, composta ? txtPassword->text().trimmed() : QString()},
            {ChiaveDatabase, composta ? txtDatabase->text().trimmed() : QString()},
        };
        for (const auto& [chiave, valore] : chiavi)
            if (!m_parametri.Scrivi(chiave, valore)) {
                chiusura();   // reported already; no success to show
                return;
            }

        ImageSi->show();
        imageNo->hide();
        occupato.Normale();
        QMessageBox(QMessageBox::Information, QStringLiteral("Database OK"),
                    QStringLiteral("Database Principale Collegato Correttamente!!"), QMessageBox::Ok, this)
            .exec();
    } catch (const Errore& e) {
        occupato.Normale();
        m_segnalatore.Segnala(e, passo);
    } catch (const std::exception& e) {
        occupato.Normale();
        m_segnalatore.Segnala(Errore(NumeroErrore::Generico, QString::fromLocal8Bit(e.what())), passo);
    }
    chiusura();
}

// --- exit ----------------------------------------------------------------------------

void FormConfigurazione::CmdEsci_Click()
{
    if (QWidget* proprietario = parentWidget())
        proprietario->setEnabled(true);
    accept();
}

void FormConfigurazione::closeEvent(QCloseEvent* evento)
{
    // Loading and testing run their own event loops: the dialog stays until they end.
    if (m_occupato) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void FormConfigurazione::reject()
{
    if (!m_occupato)
        QDialog::reject();
}
