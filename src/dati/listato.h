#pragma once
// The listing's rows as fixed-width lines, without the window.
#include <QByteArray>
#include <QString>

#include <functional>

class Connessione;

/// The header line, one field per column of InventarioReale, without its line end.
QString IntestazioneListato();

/// Every row of InventarioReale in IDInventarioReale order, each as one CP1252
/// line ending in CR LF, handed on as it is read (valid only inside the call).
void LeggiRigheListato(Connessione& conn, const std::function<void(const QByteArray&)>& perRiga);
