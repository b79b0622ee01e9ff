/*
 * Fails the running test when its temporary folder could not be made, and reads files back whole.
 */
#include "support/cartella_prova.h"

#include <QFile>
#include <QtTest>

CartellaProva::CartellaProva()
{
    QVERIFY2(m_cartella.isValid(), "temporary folder");
}

QByteArray CartellaProva::Leggi(const QString& nome) const
{
    QFile f(Percorso(nome));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
