/*
 * Checks that the platform's temporary folder was created and reads its files whole, as raw bytes.
 */
#include "support/piattaforma_prova.h"

#include <QFile>
#include <QtTest>

PiattaformaProva::PiattaformaProva()
{
    QVERIFY2(m_cartella.isValid(), "temporary folder");
}

QByteArray PiattaformaProva::Leggi(const QString& nome) const
{
    QFile f(Percorso(nome));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
