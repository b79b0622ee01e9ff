#include "inventory/frm_inventario.h"

#include "core/file_testo.h"
#include "core/modulo.h"
#include "core/numeri.h"
#include "core/recordset.h"
#include "inventory/lista_inventario.h"
#include "inventory/lista_modello.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScopedValueRollback>

#include <array>

// The listing file: every counted row as a fixed-width line.

namespace {

enum class Tipo { Testo, Numero, Data };

struct CampoListato {
    const char* intestazione;
    int larghezza;
    Tipo tipo;
};

// Header, width and kind of the seventeen fields, in the order of the query.
constexpr std::array<CampoListato, 17> Campi{{
    {"IdInventarioReale", 18, Tipo::Numero},
    {"Descprodotto", 180, Tipo::Testo},
    {"Barcode", 40, Tipo::Testo},
    {"PrezzoPubblico", 40, Tipo::Numero},
    {"PrezzoAcquisto", 40, Tipo::Numero},
    {"IVA", 40, Tipo::Numero},
    {"IdCategoria", 40, Tipo::Numero},
    {"Categoria", 40, Tipo::Testo},
    {"UM", 40, Tipo::Testo},
    {"modifica", 40, Tipo::Numero},
    {"Modificato", 40, Tipo::Numero},
    {"GiacenzaReale", 20, Tipo::Numero},
    {"GiacenzaStatistica", 40, Tipo::Numero},
    {"DataModifica", 40, Tipo::Data},
    {"IDProdottoTarvino", 20, Tipo::Numero},
    {"IDProdottoEliminato", 20, Tipo::Numero},
    {"CodInterno", 40, Tipo::Testo},
}};

// A number's default text; a driver that hands a decimal over as text
// ("12.50") gets it read first.
QString TestoCampoNumero(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        return ok ? TestoNumero(d) : v.toString();
    }
    return TestoValore(v);
}

QString TestoCampo(const RigaLetta& r, int colonna, Tipo tipo)
{
    if (r.IsNull(colonna))
        return {};
    switch (tipo) {
    case Tipo::Testo:
        return r.Testo(colonna);
    case Tipo::Numero:
        return TestoCampoNumero(r.Valore(colonna));
    case Tipo::Data: {
        qint64 giorno;
        qint32 ora;
        ListaInventario::LeggiData(r, colonna, giorno, ora);
        return TestoDataInventario(giorno, ora);
    }
    }
    return {};
}

void AggiungiRiga(QByteArray& blocco, const QString& riga)
{
    blocco += InCp1252(riga);
    blocco += "\r\n";
}

// Appends the block in one write, after an empty line when the file was
// there already; a write that fails leaves the file as it was.
void AccodaBlocco(const QString& percorso, const QByteArray& blocco)
{
    const bool esisteva = QFileInfo::exists(percorso);
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Errore(NumeroErrore::File,
                     QStringLiteral("Impossibile aprire il file %1: %2").arg(percorso, f.errorString()));
    const qint64 prima = f.size();
    const QByteArray dati = esisteva ? QByteArray("\r\n") + blocco : blocco;
    if (f.write(dati) != dati.size() || !f.flush()) {
        const QString errore = f.errorString();
        f.resize(prima);
        throw Errore(NumeroErrore::File, QStringLiteral("Impossibile scrivere il file %1: %2").arg(percorso, errore));
    }
    f.close();
}

} // namespace

void FrmInventario::MnuFileInvTab_Click()
{
    CreaFileInventarioTab();
}

void FrmInventario::CreaFileInventarioTab()
{
    if (m_esportazioneInCorso)
        return;
    const QScopedValueRollback inCorso(m_esportazioneInCorso, true);
    short linea = 1;
    try {
        Piattaforma& p = m_modulo.piattaforma();
        const QDateTime adesso = p.Adesso();
        const QString nome = QStringLiteral("Inventario_") + Modulo::TestoData(adesso).remove(QLatin1Char('/'))
            + QLatin1Char('_') + Modulo::TestoOra(adesso).remove(QLatin1Char(':')) + QStringLiteral(".Dat");
        const QString percorso = m_modulo.PercorsoFile(nome);

        // The block is made whole in memory and written at the end, so that a
        // failure halfway leaves no half listing in the file.
        linea = 3;
        QByteArray blocco;
        const QDateTime titolo = p.Adesso();
        AggiungiRiga(blocco, QStringLiteral("Inventario del Data: ") + Modulo::TestoData(titolo)
                                 + QStringLiteral(" - Ora") + Modulo::TestoOra(titolo) + QLatin1Char('|'));
        QString intestazione;
        for (const CampoListato& c : Campi)
            intestazione += CampoFisso(QString::fromUtf8(c.intestazione), c.larghezza);
        AggiungiRiga(blocco, intestazione);

        linea = 4;
        if (m_modulo.ConnPrincipale.State() != StatoConnessione::Aperta) {
            AccodaBlocco(percorso, blocco);
            m_modulo.ConnessioneAperta(this);
            return;
        }

        linea = 5;
        const int stima = qMax(1, m_inventario->rowCount());
        blocco.reserve(blocco.size() + qsizetype(stima + 8) * 757);
        QProgressDialog progresso(QStringLiteral("Creazione del file inventario..."), QString(), 0, stima, this);
        progresso.setWindowTitle(QStringLiteral("Contamerce"));
        progresso.setWindowModality(Qt::WindowModal);
        progresso.setMinimumDuration(400);
        progresso.setAutoClose(false);
        progresso.setAutoReset(false);

        static const QStringList nomiCampi{
            QStringLiteral("IDInventarioReale"), QStringLiteral("DescProdotto"),   QStringLiteral("Barcode"),
            QStringLiteral("PrezzoPubblico"),    QStringLiteral("PrezzoAcquisto"), QStringLiteral("IVA"),
            QStringLiteral("IDCategoria"),       QStringLiteral("Categoria"),      QStringLiteral("UM"),
            QStringLiteral("Modifica"),          QStringLiteral("Modificato"),     QStringLiteral("GiacenzaReale"),
            QStringLiteral("GiacenzaStatistica"), QStringLiteral("DataModifica"),  QStringLiteral("IDProdottoTarvino"),
            QStringLiteral("IDProdottoEliminato"), QStringLiteral("CodInterno")};
        QStringList nomi;
        ListaInventario::Colonne colonne;
        int scritte = 0;
        QString riga;
        LeggiRighe(
            m_modulo.ConnPrincipale,
            QStringLiteral("SELECT IDInventarioReale, DescProdotto, Barcode, PrezzoPubblico, PrezzoAcquisto, "
                           "IVA, IDCategoria, Categoria, UM, Modifica, Modificato, "
                           "GiacenzaReale,GiacenzaStatistica , DataModifica, IDProdottoTarvino, "
                           "IDProdottoEliminato, CodInterno FROM   InventarioReale ORDER BY IDInventarioReale"),
            {},
            [&](const RigaLetta& r) {
                if (colonne.isEmpty())
                    colonne = ListaInventario::TrovaColonne(nomi, nomiCampi);
                riga.clear();
                for (size_t i = 0; i < Campi.size(); ++i)
                    riga += CampoFisso(TestoCampo(r, colonne[int(i)], Campi[i].tipo), Campi[i].larghezza);
                AggiungiRiga(blocco, riga);
                // the window modal progress keeps the window painting, and
                // no other handler can start a statement meanwhile
                if (++scritte % 500 == 0) {
                    if (scritte > progresso.maximum())
                        progresso.setMaximum(scritte);
                    progresso.setValue(scritte);
                }
            },
            &nomi);
        progresso.close();

        linea = 7;
        AggiungiRiga(blocco, QString());
        AggiungiRiga(blocco, QString());
        AggiungiRiga(blocco, QStringLiteral("       Totale Inventario: ") + FormattaNumero(TxtTotReale->text(), 2));
        for (int i = 0; i < 3; ++i)
            AggiungiRiga(blocco, QString());

        linea = 8;
        AccodaBlocco(percorso, blocco);
        blocco = QByteArray();

        linea = 9;
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Contamerce"),
                        QStringLiteral("OK File Inventario Completato"), QMessageBox::Ok, this);
        box.exec();
        linea = 10;
        p.ApriDocumento(percorso);
    } catch (const Errore& e) {
        m_modulo.Segnala(e, linea, QStringLiteral(" (Inventario) "));
    }
}
