#pragma once
#include <QString>

/// The five values of an error report, as the error dialog shows them.
struct RapportoErrore {
    // A double, as the reporter takes it: every error's number is whole
    // (Errore::Numero), and the dialog shows any it is given, a fraction too.
    double numero = 0;
    short linea = 0;
    QString descrizione;
    QString formAttivo;
    QString oggettoAttivo;
};
