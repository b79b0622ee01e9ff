#include "core/parametri.h"

#include "core/codici_errore.h"
#include "core/piattaforma.h"
#include "core/errore.h"
#include "core/file_completo.h"
#include "core/file_testo.h"
#include "core/piattaforma.h"
#include "core/protezione.h"
#include "core/segnalatore.h"
#include "core/sistema_operativo.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>


namespace {

// K = 3. Scrambled, only 7 (BEL) becomes LF and only LF itself becomes CR;
// codes 0..2 come from the mirrored 253..255. A line of term.ini ends at LF,
// so no value holds one, and a stored line can never contain the pair CR LF:
// lines are split at that pair, and a lone LF inside a line (from a BEL) is
// kept. So every code but the two line ends comes back unchanged. With any
// other K a CR comes from a code a value may hold: from 13 - K (TAB for K = 4,
// FF, VT or another control code) up to K = 10, from 0..2 for K = 11..13, and
// above that the mirroring sends "ò" (242) to CR and "õ" (245) to LF.
constexpr int K = 3;

const QString NomeFile = QStringLiteral("term.ini");
const QString NomeTemp = QStringLiteral("termTemp.ini");
// Held by a writer from its reading to its rename (the program, the tool, two
// tools): the second writer waits, then reads what the first wrote.
const QString NomeBlocco = QStringLiteral("term.ini.lock");
const QByteArray FineRiga = "\r\n";

QByteArray Codifica(QByteArray b)
{
    for (char& c : b) {
        const int v = uchar(c);
        c = char(v <= 255 - K ? v + K : 255 - v);
    }
    return b;
}

QByteArray Decodifica(QByteArray b)
{
    for (char& c : b) {
        const int v = uchar(c);
        c = char(v >= K ? v - K : 255 - v);
    }
    return b;
}

// Spaces only, at both ends, as the program has always trimmed.
QString TogliSpazi(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char(' '))
        ++a;
    while (b > a && s[b - 1] == QLatin1Char(' '))
        --b;
    return s.mid(a, b - a);
}

QString ChiaveRicerca(const QString& chiave) { return (TogliSpazi(chiave) + QLatin1Char('=')).toUpper(); }

bool Protetta(const QString& chiave)
{
    const QString c = TogliSpazi(chiave);
    return c.compare(QLatin1String("StrConnPrincipale"), Qt::CaseInsensitive) == 0
        || c.compare(QLatin1String("StrConnPrincipalePassword"), Qt::CaseInsensitive) == 0;
}

bool Corrisponde(const QString& logica, const QString& ricerca)
{
    return logica.left(ricerca.size()).toUpper() == ricerca;
}

[[noreturn]] void ErroreFile(const QString& cosa, const QString& percorso, const QString& dettaglio)
{
    throw Errore(NumeroErrore::File, QStringLiteral("%1 %2: %3").arg(cosa, percorso, dettaglio));
}

// The stored lines (still scrambled), split at CR LF; a missing file is
// created empty.
QList<QByteArray> LeggiRighe(const QString& percorso)
{
    QFile f(percorso);
    if (!QFileInfo::exists(percorso)) {
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(percorso))
            ErroreFile(QStringLiteral("Impossibile creare il file"), percorso, f.errorString());
        f.close();
    }
    if (!f.open(QIODevice::ReadOnly))
        ErroreFile(QStringLiteral("Impossibile aprire il file"), percorso, f.errorString());
    const QByteArray dati = f.readAll();
    if (f.error() != QFileDevice::NoError)
        ErroreFile(QStringLiteral("Impossibile leggere il file"), percorso, f.errorString());
    QList<QByteArray> righe;
    qsizetype da = 0;
    while (da < dati.size()) {
        const qsizetype a = dati.indexOf(FineRiga, da);
        if (a < 0) {
            righe << dati.mid(da);   // a last line without its line end
            break;
        }
        righe << dati.mid(da, a - da);
        da = a + FineRiga.size();
    }
    return righe;
}

// The new content is completed in termTemp.ini, put on the disk and then in
// place with one replacing rename, so that term.ini is never half written.
void Riscrivi(const QString& percorso, const QString& temporaneo, const QByteArray& dati)
{
    namespace Os = SistemaOperativo;
    Os::Maniglia m = Os::Nessuno;
    QString creato;
    if (const int e = Os::CreaTemporaneo(percorso, temporaneo, m, creato))
        ErroreFile(QStringLiteral("Impossibile creare il file"), temporaneo, FileCompleto::Causa(e));
    int e = Os::Scrivi(m, dati.constData(), dati.size());
    if (!e)
        e = Os::SuDisco(m);
    if (const int c = Os::Chiudi(m); !e)
        e = c;
    if (e) {
        QFile::remove(temporaneo);
        ErroreFile(QStringLiteral("Impossibile scrivere il file"), temporaneo, FileCompleto::Causa(e));
    }
    if (const int r = Os::Sostituisci(temporaneo, percorso)) {
        QFile::remove(temporaneo);
        ErroreFile(QStringLiteral("Impossibile sostituire il file"), percorso, FileCompleto::Causa(r));
    }
}

}   // namespace

QString CodificaRiga(const QString& riga) { return DaCp1252(Codifica(InCp1252(riga))); }

QString DecodificaRiga(const QString& riga) { return DaCp1252(Decodifica(InCp1252(riga))); }

QString Parametri::Leggi(const QString& chiave)
{
    const QString ricerca = ChiaveRicerca(chiave);
    QString risultato;
    try {
        for (const QByteArray& r : LeggiRighe(m_piattaforma.PercorsoFile(NomeFile))) {
            const QString logica = DaCp1252(Decodifica(r));
            if (Corrisponde(logica, ricerca)) {
                risultato = logica.mid(ricerca.size());
                break;
            }
        }
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, 0, QStringLiteral(" (LeggiParametro) "));
        return risultato;
    }
    if (Protetta(chiave))
        risultato = Protezione(m_piattaforma.CartellaChiaveUtente()).Sproteggi(risultato);
    return risultato;
}

bool Parametri::Scrivi(const QString& chiave, const QString& valore)
{
    const QString ricerca = ChiaveRicerca(chiave);
    try {
        QString v = TogliSpazi(valore);
        if (Protetta(chiave))
            v = Protezione(m_piattaforma.CartellaChiaveUtente()).Proteggi(v);
        const QByteArray nuova = Codifica(InCp1252(ricerca + v)) + FineRiga;

        const QString percorso = m_piattaforma.PercorsoFile(NomeFile);
        QLockFile blocco(m_piattaforma.PercorsoFile(NomeBlocco));
        // A holder that died leaves its lock: QLockFile sees that its process is
        // gone; one that hangs is taken over after a minute.
        blocco.setStaleLockTime(60000);
        if (!blocco.tryLock(AttesaBloccoMs)) {
            if (blocco.error() == QLockFile::LockFailedError)
                ErroreFile(QStringLiteral("Impossibile scrivere il file"), percorso,
                           QStringLiteral("lo sta scrivendo un altro programma da più di %1 secondi; "
                                          "la chiave %2 non è stata scritta")
                               .arg(AttesaBloccoMs / 1000.0, 0, 'g', 3)
                               .arg(TogliSpazi(chiave)));
            ErroreFile(QStringLiteral("Impossibile scrivere il file"), percorso,
                       QStringLiteral("impossibile creare il file di blocco %1; la chiave %2 non è stata scritta")
                           .arg(NomeBlocco, TogliSpazi(chiave)));
        }
        QByteArray dati;
        bool trovata = false;
        for (const QByteArray& r : LeggiRighe(percorso)) {
            // every matching line is replaced; the others keep their bytes
            if (Corrisponde(DaCp1252(Decodifica(r)), ricerca)) {
                dati += nuova;
                trovata = true;
            } else {
                dati += r + FineRiga;
            }
        }
        if (!trovata)
            dati += nuova;   // a new key goes to the end
        Riscrivi(percorso, m_piattaforma.PercorsoFile(NomeTemp), dati);
        return true;
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, 0, QStringLiteral(" (ScriviParametro) "));
        return false;
    }
}
