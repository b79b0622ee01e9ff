#pragma once
// The availability test of a database, off the user-interface thread.
#include <QString>

class Connessione;

/// Tries to open the database on a worker of its own, with a login time-out of
/// `timeoutSecondi` (no longer than the wait), while this thread keeps
/// processing its events; the wait ends as soon as the attempt is over, and at
/// `attesaMassimaMs` at the latest. True when it opened. `descrizioneErrore`
/// receives the driver's description of a failure. An attempt still under way
/// when the wait gives up ends on its worker, which goes with it.
bool ProvaConnessione(const QString& stringa, const QString& cartella, int timeoutSecondi,
                      int attesaMassimaMs, QString* descrizioneErrore = nullptr);

/// The availability test, then `conn` opened on this thread (login time-out
/// `timeoutSecondi`) once the database has answered it: a server that does
/// not answer never holds this thread. `conn` is left as it was when the test
/// fails. True when `conn` is now open.
bool ApriProvando(Connessione& conn, const QString& stringa, const QString& cartella, int timeoutSecondi,
                  int attesaMassimaMs);
