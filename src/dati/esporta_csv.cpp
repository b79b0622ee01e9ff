#include "dati/esporta_csv.h"

#include "core/errore.h"
#include "core/numeri.h"
#include "ui/inventario/lista_modello.h"

#include <QSaveFile>

#include <cmath>

namespace EsportaCsv {

QString CampoTesto(const QString& testo)
{
    QString t = testo;
    if (!t.isEmpty()) {
        const QChar c = t.front();
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-')
            || c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            t.prepend(QLatin1Char('\''));
    }
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))
        || t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

QString CampoNumero(double valore, int decimali, int minimi)
{
    QString t = QString::number(valore, 'f', qMax(decimali, 0));
    // -0,00 reads as a negative amount of nothing
    if (t.startsWith(QLatin1Char('-')) && std::fabs(t.toDouble()) == 0)
        t.remove(0, 1);
    if (minimi >= 0 && minimi < decimali) {
        qsizetype fine = t.size();
        const qsizetype punto = t.indexOf(QLatin1Char('.'));
        while (fine > punto + 1 + minimi && t.at(fine - 1) == QLatin1Char('0'))
            --fine;
        if (fine == punto + 1)
            --fine;   // no decimals left: no comma either
        t.truncate(fine);
    }
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QString CampoQuantita(double valore) { return CampoNumero(valore, 3, 0); }

QString CampoPrezzo(double valore) { return CampoNumero(valore, 4, 2); }

QByteArray Testo(const RigheInventario& r)
{
    QString testo;
    testo.reserve(r.size() * 160 + 512);
    auto riga = [&](const QStringList& campi) {
        testo += campi.join(QLatin1Char(';'));
        testo += QStringLiteral("\r\n");
    };
    riga({QStringLiteral("ID"), QStringLiteral("CodInterno"), QStringLiteral("Barcode"),
          QStringLiteral("Descrizione"), QStringLiteral("Data Inv."), QStringLiteral("Prezzo acquisto"),
          QStringLiteral("Qta Tarvino"), QStringLiteral("Qta Reale"), QStringLiteral("Qta Differenza"),
          QStringLiteral("Valore Tarvino"), QStringLiteral("Valore Reale"),
          QStringLiteral("Valore Differenza")});
    double totMag = 0, totReale = 0;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const double prezzo = r.prezzoAcquisto[i];
        const double libro = r.giacenzaStatistica[i];
        const double contato = r.giacenzaReale[i];
        // the same sums as the window's totals
        totMag += prezzo * libro;
        totReale += prezzo * contato;
        riga({QString::number(r.id[i]),
              CampoTesto(r.Testo(i, RigheInventario::TestoCodInterno).toString()),
              CampoTesto(r.Testo(i, RigheInventario::TestoBarcode).toString()),
              CampoTesto(r.Testo(i, RigheInventario::TestoDescrizione).toString()),
              TestoDataInventario(r.giorno[i], r.ora[i]), CampoPrezzo(prezzo), CampoQuantita(libro),
              CampoQuantita(contato), CampoQuantita(libro - contato), CampoNumero(prezzo * libro, 2),
              CampoNumero(prezzo * contato, 2), CampoNumero(prezzo * libro - prezzo * contato, 2)});
    }
    testo += QStringLiteral("\r\n");
    riga({QStringLiteral("TOT MAG"), CampoNumero(totMag, 2)});
    riga({QStringLiteral("TOT REALE"), CampoNumero(totReale, 2)});
    riga({QStringLiteral("TOT DIFF."), CampoNumero(totMag - totReale, 2)});
    return QByteArray("\xEF\xBB\xBF") + testo.toUtf8();
}

void ScriviFile(const QString& percorso, const QByteArray& dati)
{
    QSaveFile f(percorso);
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !f.commit())
        throw Errore(NumeroErrore::File,
                     QStringLiteral("Impossibile scrivere il file %1: %2").arg(percorso, f.errorString()));
}

}   // namespace EsportaCsv
