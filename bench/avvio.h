#pragma once
// The start of the window as a station starts, for the benchmarks of the
// start and of its memory (Linux: the memory is read from /proc).
#include "banco.h"
#include "lavori/lettura_avanzamento.h"
#include "support/servizi_prova.h"
#include "ui/inventario/frm_inventario.h"
#include "core/rapporto_errore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <utility>

inline long StatoKb(const char* campo)
{
    std::ifstream s("/proc/self/status");
    std::string riga;
    const std::string nome = std::string(campo) + ":";
    while (std::getline(s, riga))
        if (riga.rfind(nome, 0) == 0)
            return std::stol(riga.substr(nome.size()));
    return -1;
}

// One start of the window on the database of term.ini in `cartella`, as a
// station starts: Form_Load, the paint, then its background work let end.
inline double UnAvvio(PiattaformaBanco& piattaforma, bool assesta)
{
    QElapsedTimer t;
    t.start();
    ServiziProva m(piattaforma, [](const RapportoErrore& r) {
        std::fprintf(stderr, "errore all'avvio: %s\n", qPrintable(r.descrizione));
        std::exit(1);
    });
    FrmInventario f(m.servizi());
    f.show();
    f.Form_Load();
    QCoreApplication::processEvents();
    f.repaint();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (assesta) {
        QElapsedTimer pausa;
        pausa.start();
        while (pausa.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        auto* lettura = f.findChild<LetturaAvanzamento*>();
        while (lettura && lettura->Occupata() && pausa.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::processEvents();
        const struct mallinfo2 heap = mallinfo2();
        std::printf("%ld %zu\n", StatoKb("VmRSS"), heap.uordblks + heap.hblkhd);
        std::fflush(stdout);
    }
    return ms;
}

// The resident memory (KB) and heap in use (bytes) of a process of its own
// after one start on the database in `cartella`.
inline std::pair<long, double> MemoriaDopoAvvio(const QString& cartella)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--avvio"), cartella});
    p.waitForFinished(120000);
    const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split(' ');
    if (v.size() != 2) {
        std::fprintf(stderr, "avvio in un processo a parte fallito\n");
        std::exit(1);
    }
    return {v[0].toLong(), v[1].toDouble()};
}

/// The least of `giri` starts and of the floor `grezzo` run after each (ms),
/// after a first pair that warms the caches: the machine is shared.
inline std::pair<double, double> MinimiAvvio(PiattaformaBanco& p, int giri, const std::function<void()>& grezzo)
{
    double avvio = 1e99, floor = 1e99;
    for (int i = 0; i <= giri; ++i) {
        const double ms = UnAvvio(p, false);
        QElapsedTimer t;
        t.start();
        grezzo();
        if (i) {
            avvio = std::min(avvio, ms);
            floor = std::min(floor, double(t.nsecsElapsed()) / 1e6);
        }
    }
    return {avvio, floor};
}

/// The process started by MemoriaDopoAvvio: `--avvio CARTELLA` among the
/// arguments makes one start and prints its memory; false without them.
inline bool FiglioDiAvvio(int argc, char* argv[])
{
    if (argc < 3 || std::string(argv[1]) != "--avvio")
        return false;
    PiattaformaBanco piattaforma(QString::fromLocal8Bit(argv[2]));
    UnAvvio(piattaforma, true);
    return true;
}
