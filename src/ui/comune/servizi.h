#pragma once

class ConnessionePrincipale;
class LogSalvaRiga;
class Parametri;
class Piattaforma;
class SegnalatoreErrori;

/// The services a station's main window works with, each built once by main()
/// (a test: by its support) and outliving the window. Only references: the
/// window's dialogs are given the few of them they use.
struct Servizi {
    Piattaforma& piattaforma;
    Parametri& parametri;
    ConnessionePrincipale& principale;
    LogSalvaRiga& log;
    SegnalatoreErrori& segnalatore;
};
