/*
 * Gives the windows their common services: paths in the program's folder, date and time texts,
 * error reporting and the saved-row log. A caught Errore goes to Segnala, which notes the active
 * window and the focused control and passes it to MostraErrore, unless it is a lost connection met
 * in a windowed program. MostraErrore picks one outlet: the SuErrore hook, the standard error or
 * the modal dialog. LogSalvaRiga joins this path when writing fails and its caller gave no place
 * for the error text.
 */
#include "ui/comune/modulo.h"

#include "core/piattaforma.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/file_testo.h"
#include "ui/comune/frm_errore.h"
#include "core/numeri.h"
#include "core/versione.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <cstdio>

// ConnPrincipale is a reference to the object m_connPrincipale owns. Members are initialised in
// order of declaration, so the owner must stay declared before the reference.
Modulo::Modulo(Piattaforma& piattaforma)
    : m_connPrincipale(std::make_unique<Connessione>()), ConnPrincipale(*m_connPrincipale),
      m_piattaforma(piattaforma)
{
}

Modulo::~Modulo() = default;

QString Modulo::PercorsoFile(const QString& nome) const
{
    return QDir(m_piattaforma.CartellaProgramma()).filePath(nome);
}

QString Modulo::Versione() { return QString::fromLatin1(TestoVersione()); }

// In Qt's formats MM is the month and mm the minutes, as in TestoOra; swapping the case gives
// wrong text without an error.
QString Modulo::TestoData(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy")); }

QString Modulo::TestoOra(const QDateTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// ---------------------------------------------------------------------------
// Error reporting

void Modulo::MostraErrore(double numero, short linea, const QString& descrizione,
                          const QString& formAttivo, const QString& oggettoAttivo)
{
    // A hook, when set, takes the report whole: neither dialog nor standard error follows.
    if (SuErrore) {
        SuErrore(RapportoErrore{numero, linea, descrizione, formAttivo, oggettoAttivo});
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // no window system: the report goes to the standard error
        std::fprintf(stderr, "Errore %s (linea %d): %s\n", qPrintable(TestoNumero(numero)), int(linea),
                     descrizione.toLocal8Bit().constData());
        return;
    }
    // The dialog lives only while it is shown; its owner may go away meanwhile.
    QPointer<QWidget> owner = QApplication::activeWindow();
    FrmErrore frm(*this, owner);
    frm.Mostra(RapportoErrore{numero, linea, descrizione, formAttivo, oggettoAttivo});
    // a busy pointer set by the failing handler must not hide the dialog's button
    const bool occupato = QApplication::overrideCursor() != nullptr;
    // Pushed only over an existing override and popped under the same condition, so that the
    // handler's busy pointer is back afterwards and the cursor stack stays balanced.
    if (occupato)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    frm.exec();
    if (occupato)
        QApplication::restoreOverrideCursor();
}

void Modulo::Segnala(const Errore& e, short linea, const QString& etichetta)
{
    // Read before any message opens, since a dialog would itself become the active window. Both
    // stay empty without a QApplication or when nothing is active.
    QString form, oggetto;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (QWidget* w = QApplication::activeWindow())
            form = w->objectName();
        if (QWidget* w = QApplication::focusWidget())
            oggetto = w->objectName();
    }
    // Without a QApplication no message box can be shown, so a lost connection then goes on to
    // MostraErrore like the others.
    if (e.Tipo() == TipoErrore::ConnessionePersa
        && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Not an irreversible error: the next action reopens the connection.
        MessaggioNonConnesso(QApplication::activeWindow());
        return;
    }
    MostraErrore(e.Numero(), linea, e.Descrizione() + etichetta, form, oggetto);
}

// ---------------------------------------------------------------------------
// Saved-row log

bool Modulo::LogSalvaRiga(const QString& operazione, const QVariant& idInventario,
                          const QVariant& descrizione, qint64 idTarvino, qint64 idEliminato, const QVariant& barcode,
                          const QVariant& codProd, const QVariant& qtaReale,
                          const QVariant& qtaSparata, QString* errore)
{
    try {
        const QString percorso = PercorsoFile(QStringLiteral("LOGSalvaRiga.Dat"));
        QStringList righe;
        // The titles are written only with the first row of a new file, in the same append.
        if (!QFileInfo::exists(percorso)) {
            righe << CampoFisso(QStringLiteral("Log"), 14) + CampoFisso(QStringLiteral("Data"), 14)
                    + CampoFisso(QStringLiteral("Ora"), 12) + CampoFisso(QStringLiteral("IdInventario"), 12)
                    + CampoFisso(QStringLiteral("Descrizione"), 200)
                    + CampoFisso(QStringLiteral("IdProdTarvino"), 20) + CampoFisso(QStringLiteral("IdProdC"), 20)
                    + CampoFisso(QStringLiteral("Barcode"), 40) + CampoFisso(QStringLiteral("CodProd"), 40)
                    + CampoFisso(QStringLiteral("QtàReale"), 20) + CampoFisso(QStringLiteral("QtàSparata"), 20);
        }
        // Read once, so that date and time belong to the same instant.
        const QDateTime adesso = m_piattaforma.Adesso();
        righe << CampoFisso(operazione, 12) + CampoFisso(TestoData(adesso), 12)
                + CampoFisso(TestoOra(adesso), 10) + CampoFisso(TestoValore(idInventario), 18)
                + CampoFisso(TestoValore(descrizione), 180) + CampoFisso(QString::number(idTarvino), 20)
                + CampoFisso(QString::number(idEliminato), 20) + CampoFisso(TestoValore(barcode), 40)
                + CampoFisso(TestoValore(codProd), 40) + CampoFisso(TestoValore(qtaReale), 20)
                + CampoFisso(TestoValore(qtaSparata), 20);
        AppendiRighe(percorso, righe);
    } catch (const Errore& e) {
        // With `errore` given, the caller gets the text and decides what to show; without it the
        // error is reported here. Either way the result is false.
        if (errore)
            *errore = e.Descrizione();
        else
            Segnala(e, 0, QStringLiteral(" (LOG) "));
        return false;
    }
    return true;
}
