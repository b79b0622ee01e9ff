/*
 * Shows a fatal error in a red modal dialog and, when the operator presses its button, logs it and
 * ends the process. The dialog is constructed first, filled through Mostra and then run by its
 * caller. The widgets are the only store of the report: RigaDati reads the values back from them,
 * so the log gets what is on display at that moment. Header and data lines take their widths from
 * one table, so both must keep its column order. Meanwhile a timer flashes the title.
 */
#include "ui/comune/frm_errore.h"

#include "core/piattaforma.h"
#include "core/file_testo.h"
#include "core/numeri.h"
#include "core/piattaforma.h"
#include "core/rapporto_errore.h"
#include "core/segnalatore.h"
#include "core/versione.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor Giallo(255, 255, 0);
const QColor Arancio(255, 128, 0);

// Builds a white label owned by `padre`. `didascalia` separates the two kinds in the grid: a
// caption holds its width, a value takes whatever the layout leaves it.
QLabel* Etichetta(QWidget* padre, const char* nome, const QString& testo, bool grassetto,
                  bool didascalia = false)
{
    auto* l = new QLabel(testo, padre);
    l->setObjectName(QLatin1String(nome));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    if (grassetto) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // Long values must not widen the fixed-size dialog; a caption keeps the
    // width of its text, or the values' column squeezes it to nothing.
    l->setSizePolicy(didascalia ? QSizePolicy::Minimum : QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

// Widths of LogErrori.TXT: Data, Ora, Form Attivo, Oggetto Attivo, Linea,
// Versione, Descrizione Errore, Numero.
constexpr int Larghezze[8] = {10, 8, 20, 20, 6, 10, 200, 10};

// A line break inside a value would split the record: the log keeps one line
// per error.
QString Campo(const QString& valore)
{
    // Trimming comes first, so that breaks at the ends vanish instead of turning into spaces. The
    // pair \r\n is replaced before the single characters: "a\r\nb" becomes "a b", while the other
    // order would leave two spaces.
    QString v = valore.trimmed();
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

}   // namespace

// Builds the whole dialog with its value fields empty; they stay so until Mostra is called. The
// child widgets and the timer have the dialog as parent, which deletes them.
FrmErrore::FrmErrore(Piattaforma& piattaforma, QWidget* parent) : QDialog(parent), m_piattaforma(piattaforma)
{
    setObjectName(QStringLiteral("FrmErrore"));
    setWindowTitle(QStringLiteral("Errore!!"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette sfondo = palette();
    sfondo.setColor(QPalette::Window, Qt::red);
    setPalette(sfondo);
    // Takes away the "?" button that a dialog's title bar can carry.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(QStringLiteral("Attenzione"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont grande = Label1->font();
    grande.setPointSize(30);
    grande.setBold(true);
    Label1->setFont(grande);
    Label1->setAlignment(Qt::AlignCenter);
    QPalette p1 = Label1->palette();
    p1.setColor(QPalette::WindowText, Giallo);
    Label1->setPalette(p1);

    Label2 = Etichetta(this, "Label2", QStringLiteral("L'applicazione ha generato un errore irreversibile"), true);
    Label2->setAlignment(Qt::AlignCenter);
    Label3 = Etichetta(this, "Label3", QStringLiteral("Numero Errore:"), false, true);
    lblNumero = Etichetta(this, "lblNumero", {}, true);
    Label4 = Etichetta(this, "Label4", QStringLiteral("Linea Errore:"), false, true);
    lblLinea = Etichetta(this, "lblLinea", {}, true);
    Label6 = Etichetta(this, "Label6", QStringLiteral("Descrizione Errore:"), false, true);
    txtDescrizione = new QPlainTextEdit(this);
    txtDescrizione->setObjectName(QStringLiteral("txtDescrizione"));
    txtDescrizione->setReadOnly(true);
    Label7 = Etichetta(this, "Label7", QStringLiteral("Programma Versione:"), false, true);
    lblVersione = Etichetta(this, "lblVersione", {}, true);
    Label5 = Etichetta(this, "Label5", QStringLiteral("Form Attivo:"), false, true);
    lblForm = Etichetta(this, "lblForm", {}, true);
    Label8 = Etichetta(this, "Label8", QStringLiteral("Oggetto Attivo:"), false, true);
    lblOggetto = Etichetta(this, "lblOggetto", {}, true);
    CmdEsci = new QPushButton(QStringLiteral("&ESCI"), this);
    CmdEsci->setObjectName(QStringLiteral("CmdEsci"));
    // Qt makes the push buttons of a dialog auto-default; left so, a stray Enter could press this
    // one and end the program.
    CmdEsci->setAutoDefault(false);
    CmdEsci->setMinimumHeight(40);

    auto* griglia = new QGridLayout;
    // The column of the values takes all the spare width.
    griglia->setColumnStretch(1, 1);
    int r = 0;
    // The row number grows only in the second call, so caption and value share a row: the five
    // pairs fill rows 0 to 4 and the description goes in row 5.
    for (auto [caption, valore] : {std::pair{Label3, lblNumero}, {Label4, lblLinea}, {Label7, lblVersione}, {Label5, lblForm}, {Label8, lblOggetto}})
        griglia->addWidget(caption, r, 0), griglia->addWidget(valore, r++, 1);
    griglia->addWidget(Label6, r, 0, Qt::AlignTop);
    griglia->addWidget(txtDescrizione, r, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addSpacing(10);
    layout->addLayout(griglia, 1);
    layout->addWidget(CmdEsci);
    setFixedSize(600, 440);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &FrmErrore::Timer1_Timer);
    Timer1->start();
    connect(CmdEsci, &QPushButton::clicked, this, &FrmErrore::CmdEsci_Click);

    // centred on the screen, not on the owner
    if (QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

// The title's own palette holds the state, with no separate flag: yellow turns orange, any other
// colour turns yellow. At 500 ms a step, the full cycle takes one second.
void FrmErrore::Timer1_Timer()
{
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::WindowText) == Giallo ? Arancio : Giallo);
    Label1->setPalette(p);
}

QString FrmErrore::RigaIntestazione()
{
    // Same order as Larghezze and as the values in RigaDati: index 4, for instance, is "Linea"
    // with width 6. A column added or moved must change in all three places.
    const QString titoli[8] = {QStringLiteral("Data"), QStringLiteral("Ora"), QStringLiteral("Form Attivo"),
                               QStringLiteral("Oggetto Attivo"), QStringLiteral("Linea"), QStringLiteral("Versione"),
                               QStringLiteral("Descrizione Errore"), QStringLiteral("Numero")};
    QString riga;
    for (int i = 0; i < 8; ++i)
        riga += CampoFisso(titoli[i], Larghezze[i]);
    return riga;
}

QString FrmErrore::RigaDati() const
{
    // The clock is read once for both columns; two readings around midnight could pair the old
    // date with the new time.
    const QDateTime adesso = m_piattaforma.Adesso();
    // The texts read from the widgets pass through Campo, since a description may span several
    // lines; date and time are formatted here and need no such care.
    const QString valori[8] = {TestoData(adesso), TestoOra(adesso), Campo(lblForm->text()),
                               Campo(lblOggetto->text()), Campo(lblLinea->text()), Campo(lblVersione->text()),
                               Campo(txtDescrizione->toPlainText()), Campo(lblNumero->text())};
    QString riga;
    for (int i = 0; i < 8; ++i)
        riga += CampoFisso(valori[i], Larghezze[i]);
    return riga;
}

void FrmErrore::CmdEsci_Click()
{
    // Disabled before anything is written, so that a second click cannot append the report again.
    setEnabled(false);
    // Logging may fail (read-only folder, locked file): the program ends all the same.
    try {
        const QString percorso = m_piattaforma.PercorsoFile(QStringLiteral("LogErrori.TXT"));
        // Looked up before the append: the titles go in only when the file is not there yet, ahead
        // of the first report and in the same call.
        const bool esisteva = QFileInfo::exists(percorso);
        QStringList righe;
        if (!esisteva)
            righe << RigaIntestazione();
        righe << RigaDati();
        AppendiRighe(percorso, righe);
    } catch (...) {
    }
    m_piattaforma.TerminaProcesso();
    // Only a test's platform comes back here.
    accept();
}

// To be called before the dialog is run. The description keeps its line breaks on display and
// loses them only in the log. The version comes from the running program, not from the report.
void FrmErrore::Mostra(const RapportoErrore& r)
{
    lblNumero->setText(TestoNumero(r.numero));
    lblLinea->setText(QString::number(r.linea));
    lblForm->setText(r.formAttivo);
    lblOggetto->setText(r.oggettoAttivo);
    txtDescrizione->setPlainText(r.descrizione);
    lblVersione->setText(QString::fromLatin1(TestoVersione()));
}
