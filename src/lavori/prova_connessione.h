#pragma once
// The connection test and the open, each off the window's thread.
#include <QString>

class Connessione;

/// The availability test and the open in one login: `conn` is opened off the
/// user-interface thread, on a connection of its own with a login time-out of
/// `timeoutSecondi`, while the user interface keeps processing events, and takes
/// that connection over as soon as it is open. The wait ends at `attesaMassimaMs`
/// at the latest; an attempt still under way then is closed by its own thread
/// when it ends, and `conn` is left as it was. True when `conn` is now open.
bool ApriProvando(Connessione& conn, const QString& stringa, const QString& cartella, int timeoutSecondi,
                  int attesaMassimaMs);

/// Opens a test connection off the user-interface thread and waits for it while
/// the user interface keeps processing events; the wait ends as soon as the
/// attempt is over, and at `attesaMassimaMs` at the latest. True when it opened.
/// `descrizioneErrore` receives the driver's description of a failure.
bool ProvaConnessione(const QString& stringa, const QString& cartella, int timeoutSecondi,
                      int attesaMassimaMs, QString* descrizioneErrore = nullptr);
