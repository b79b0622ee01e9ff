#include "inventory/frm_inventario.h"

#include "core/connessione.h"
#include "core/errore.h"
#include "core/file_completo.h"
#include "core/file_testo.h"
#include "core/modulo.h"
#include "core/numeri.h"
#include "inventory/listato.h"
#include "inventory/lista_modello.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScopedValueRollback>

// The listing file: every counted row as a fixed-width line.

namespace {

void AggiungiRiga(FileCompleto& file, const QString& riga)
{
    file.Scrivi(InCp1252(riga));
    file.Scrivi("\r\n", 2);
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

        // The block streams into a file of its own that takes the listing's name
        // only when complete: a failure halfway (a full disk, a failed query)
        // leaves the listing as it was, missing or with the earlier blocks of
        // the same second.
        linea = 2;
        FileCompleto file(percorso, true);
        linea = 3;
        if (file.Esisteva())
            file.Scrivi("\r\n", 2);
        const QDateTime titolo = p.Adesso();
        AggiungiRiga(file, QStringLiteral("Inventario del Data: ") + Modulo::TestoData(titolo)
                               + QStringLiteral(" - Ora") + Modulo::TestoOra(titolo) + QLatin1Char('|'));
        AggiungiRiga(file, IntestazioneListato());

        linea = 4;
        if (m_modulo.ConnPrincipale.State() != StatoConnessione::Aperta) {
            file.Conferma();
            m_modulo.ConnessioneAperta(this);
            return;
        }

        linea = 5;
        const int stima = qMax(1, m_inventario->rowCount());
        QProgressDialog progresso(QStringLiteral("Creazione del file inventario..."), QString(), 0, stima, this);
        progresso.setWindowTitle(QStringLiteral("Contamerce"));
        progresso.setWindowModality(Qt::WindowModal);
        progresso.setMinimumDuration(400);
        progresso.setAutoClose(false);
        progresso.setAutoReset(false);

        int scritte = 0;
        LeggiRigheListato(m_modulo.ConnPrincipale, [&](const QByteArray& riga) {
            file.Scrivi(riga);
            // the window modal progress keeps the window painting, and
            // no other handler can start a statement meanwhile
            if (++scritte % 500 == 0) {
                if (scritte > progresso.maximum())
                    progresso.setMaximum(scritte);
                progresso.setValue(scritte);
            }
        });
        progresso.close();

        linea = 7;
        AggiungiRiga(file, QString());
        AggiungiRiga(file, QString());
        AggiungiRiga(file, QStringLiteral("       Totale Inventario: ") + FormattaNumero(TxtTotReale->text(), 2));
        for (int i = 0; i < 3; ++i)
            AggiungiRiga(file, QString());

        linea = 8;
        file.Conferma();

        linea = 9;
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Contamerce"),
                        QStringLiteral("OK File Inventario Completato"), QMessageBox::Ok, this);
        // Where it is, for a desktop that has no program to open it with.
        box.setInformativeText(QStringLiteral("Il file è in:\n") + QDir::toNativeSeparators(percorso));
        box.exec();
        linea = 10;
        p.ApriDocumento(percorso);
    } catch (const Errore& e) {
        m_modulo.Segnala(e, linea, QStringLiteral(" (Inventario) "));
    }
}
