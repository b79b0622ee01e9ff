/*
 * Checks number formatting and parsing against tables of inputs and expected results, and the
 * marking of a text field. A table test is a pair: the _data function fills the rows, then Qt Test
 * calls the function of the same name once per row, where QFETCH takes each cell by column name
 * and type. Formatted text has a dot between thousands and a comma before decimals. Formatted
 * results are also fed back to the reader, so a change to one side that the other does not follow
 * fails here.
 */
#include "core/codici_errore.h"
#include "core/errore.h"
#include "core/numeri.h"
#include "ui/comune/campi.h"

#include <QLineEdit>
#include <QtTest>

#include <cmath>

// Qt Test finds the tests through the private slots, so a new one must be declared here to run.
// The _data suffix ties a table to its test by name alone.
class TstNumeri : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formattaTesto_data();
    void formattaTesto();
    void formattaNumero_data();
    void formattaNumero();
    void formattaRifiuta_data();
    void formattaRifiuta();
    void formattaSiRilegge();
    void testoNumero_data();
    void testoNumero();
    void testoValore();
    void numeroIniziale_data();
    void numeroIniziale();
    void leggiNumero_data();
    void leggiNumero();
    void evidenziaCampo();
};

void TstNumeri::formattaTesto_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("decimali");
    QTest::addColumn<QString>("atteso");
    // Empty text, blanks and a lone comma count as zero here, whereas LeggiNumero rejects empty
    // text.
    QTest::newRow("vuoto") << "" << 2 << "0,00";
    QTest::newRow("solo spazi") << "   " << 2 << "0,00";
    QTest::newRow("virgola") << "," << 2 << "0,00";
    QTest::newRow("zero") << "0" << 2 << "0,00";
    // The comma is written even with no decimals, so zero gives "0," and 2,5 gives "2,".
    QTest::newRow("zero senza decimali") << "0" << 0 << "0,";
    QTest::newRow("0,00 per la via lunga") << "0,00" << 2 << "0,00";
    QTest::newRow("00") << "00" << 2 << "0,00";
    // An exact half goes to the even digit: 0,125 keeps the 2 and gives 0,12, while 0,375 moves
    // the odd 7 up and gives 0,38. Anything past the half, such as 0,1251, goes up.
    QTest::newRow("metà pari giù") << "0,125" << 2 << "0,12";
    QTest::newRow("metà dispari su") << "0,375" << 2 << "0,38";
    QTest::newRow("1,005 come scritto") << "1,005" << 2 << "1,00";
    // The rounding must work on the digits as written. As a double 1.015 lies just below the half
    // and would give 1,01; as text it is an exact half after an odd 1, so it gives 1,02.
    QTest::newRow("1,015 come scritto") << "1,015" << 2 << "1,02";
    QTest::newRow("oltre la metà") << "0,1251" << 2 << "0,13";
    QTest::newRow("2,5 a pari") << "2,5" << 0 << "2,";
    QTest::newRow("3,5 a pari") << "3,5" << 0 << "4,";
    QTest::newRow("1234,7 senza decimali") << "1234,7" << 0 << "1.235,";
    // The half after an odd 9 rounds up and the carry runs through all the nines, so the number
    // gains a digit and a second thousands dot. Grouping must therefore follow rounding.
    QTest::newRow("riporto fino in testa") << "999999,995" << 2 << "1.000.000,00";
    QTest::newRow("raggruppato") << "1.234,5" << 2 << "1.234,50";
    QTest::newRow("non raggruppato") << "1234,5" << 2 << "1.234,50";
    QTest::newRow("propria uscita") << "1.234,50" << 2 << "1.234,50";
    QTest::newRow("negativo") << "-12,5" << 2 << "-12,50";
    QTest::newRow("segno più") << "+7" << 2 << "7,00";
    QTest::newRow("piccolo a zero") << "0,004" << 2 << "0,00";
    // The sign is dropped once rounding leaves only zeros; "-0,00" must not appear.
    QTest::newRow("negativo a zero senza segno") << "-0,004" << 2 << "0,00";
    QTest::newRow("spazi intorno") << "  5  " << 2 << "5,00";
    QTest::newRow("solo decimali") << ",5" << 2 << "0,50";
    QTest::newRow("zeri in testa") << "007,1" << 1 << "7,1";
    QTest::newRow("tanti decimali") << "1,5" << 4 << "1,5000";
    QTest::newRow("lungo") << "1234567,891" << 2 << "1.234.567,89";
}

void TstNumeri::formattaTesto()
{
    QFETCH(QString, testo);
    QFETCH(int, decimali);
    QFETCH(QString, atteso);
    QCOMPARE(FormattaNumero(testo, decimali), atteso);
}

void TstNumeri::formattaNumero_data()
{
    QTest::addColumn<QVariant>("valore");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("zero") << QVariant(0.0) << "0,00";
    QTest::newRow("intero zero") << QVariant(0) << "0,00";
    QTest::newRow("cinque") << QVariant(5.0) << "5,00";
    QTest::newRow("lungo") << QVariant(1234567.891) << "1.234.567,89";
    QTest::newRow("negativo") << QVariant(-12.5) << "-12,50";
    QTest::newRow("piccolo") << QVariant(0.004) << "0,00";
    QTest::newRow("piccolo negativo") << QVariant(-0.004) << "0,00";
    // 1.005 is 1.00499999999999989... in binary: the text "1,005" rounds to even
    QTest::newRow("1.005") << QVariant(1.005) << "1,00";
    QTest::newRow("0.125") << QVariant(0.125) << "0,12";
    // In binary 2.675 is slightly less than the half, yet 2,68 is expected: the double is taken by
    // its short decimal form, and the half after the odd 7 goes up.
    QTest::newRow("2.675") << QVariant(2.675) << "2,68";
    QTest::newRow("differenza di somme") << QVariant(0.1 + 0.2) << "0,30";
    // This integer is beyond 2^53, so a detour through double would change its last digits to 680.
    QTest::newRow("grande intero") << QVariant(qint64(123456789012345678)) << "123.456.789.012.345.678,00";
    QTest::newRow("1e20") << QVariant(1e20) << "100.000.000.000.000.000.000,00";
}

void TstNumeri::formattaNumero()
{
    QFETCH(QVariant, valore);
    QFETCH(QString, atteso);
    QCOMPARE(FormattaNumero(valore, 2), atteso);
    // the number is the one the text reads back as, to the bit and the sign
    const std::optional<double> letto = LeggiNumero(QString(atteso).remove(QLatin1Char('.')));
    QVERIFY(letto);
    // The comparison is exact because QCOMPARE on doubles allows a small tolerance. The sign bit
    // is checked apart since 0.0 == -0.0 holds: -0.004 shows as "0,00", so its value must be plain
    // zero, not minus zero.
    const double v = ValoreFormattato(valore, 2);
    QVERIFY2(v == *letto && std::signbit(v) == std::signbit(*letto), qPrintable(QString::number(v, 'g', 17)));
}

void TstNumeri::formattaRifiuta_data()
{
    QTest::addColumn<QVariant>("valore");
    QTest::addColumn<int>("numero");
    QTest::newRow("lettere") << QVariant(QStringLiteral("abc")) << NumeroErrore::Conversione;
    QTest::newRow("due virgole") << QVariant(QStringLiteral("1,2,3")) << NumeroErrore::Conversione;
    QTest::newRow("punto decimale") << QVariant(QStringLiteral("1.5")) << NumeroErrore::Conversione;
    QTest::newRow("gruppo corto") << QVariant(QStringLiteral("1.23")) << NumeroErrore::Conversione;
    QTest::newRow("gruppo lungo") << QVariant(QStringLiteral("1.2345")) << NumeroErrore::Conversione;
    QTest::newRow("solo segno") << QVariant(QStringLiteral("-")) << NumeroErrore::Conversione;
    QTest::newRow("euro") << QVariant(QStringLiteral("1,50 €")) << NumeroErrore::Conversione;
    // A 1 with 400 zeros is well formed but exceeds the double range, about 1.8e308, so the error
    // is Overflow and not Conversione.
    QTest::newRow("troppo grande") << QVariant(QStringLiteral("1") + QString(400, QLatin1Char('0')))
                                   << NumeroErrore::Overflow;
    QTest::newRow("infinito") << QVariant(HUGE_VAL) << NumeroErrore::Overflow;
}

void TstNumeri::formattaRifiuta()
{
    QFETCH(QVariant, valore);
    QFETCH(int, numero);
    // Only Errore is caught, so another exception type also fails the test. Reaching QFAIL means
    // the value was accepted, and the message shows what it gave.
    try {
        const QString r = FormattaNumero(valore, 2);
        QFAIL(qPrintable(QStringLiteral("no failure, gave ") + r));
    } catch (const Errore& e) {
        QCOMPARE(e.Numero(), numero);
        QVERIFY(!e.Descrizione().isEmpty());
    }
}

void TstNumeri::formattaSiRilegge()
{
    // the display form reads back as the same number (Part of saving a price)
    for (const char* t : {"1234567,891", "-0,5", "12", "999,999"}) {
        const QString f = FormattaNumero(QString::fromLatin1(t), 2);
        // Formatting its own output must change nothing: "999,999" becomes "1.000,00", and that
        // text must come back the same, its dot read as a thousands mark.
        QCOMPARE(FormattaNumero(f, 2), f);
        QVERIFY(LeggiNumero(f).has_value());
    }
}

void TstNumeri::testoNumero_data()
{
    QTest::addColumn<double>("valore");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("intero") << 3.0 << "3";
    QTest::newRow("mezzo") << 12.5 << "12,5";
    QTest::newRow("negativo") << -0.25 << "-0,25";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("meno zero") << -0.0 << "0";
    // Text keeps at most 15 significant digits, which hides binary noise: 0.1 + 0.2 is
    // 0.30000000000000004 and gives "0,3".
    QTest::newRow("15 cifre") << 0.1 + 0.2 << "0,3";
    QTest::newRow("quantità per prezzo") << 3 * 1.1 << "3,3";
    QTest::newRow("id grande") << 123456789012345.0 << "123456789012345";
    QTest::newRow("oltre 15 cifre") << 1234567890123456789.0 << "1234567890123460000";
    QTest::newRow("intero negativo") << -7.0 << "-7";
    QTest::newRow("15 nove") << 999999999999999.0 << "999999999999999";
    // The 16th digit is rounded away and a zero holds its place, so the last digits 3456 become
    // 3460. Whole numbers up to 15 digits come through intact.
    QTest::newRow("16 cifre, arrotondato a 15") << 1234567890123456.0 << "1234567890123460";
    QTest::newRow("piccolo") << 0.0001 << "0,0001";
    QTest::newRow("errore di database") << -2147467259.0 << "-2147467259";
    QTest::newRow("esponente") << 1.5e25 << "1,5E+25";
}

void TstNumeri::testoNumero()
{
    QFETCH(double, valore);
    QFETCH(QString, atteso);
    QCOMPARE(TestoNumero(valore), atteso);
    const std::optional<double> letto = LeggiNumero(atteso);
    const double v = ValoreTestoNumero(valore);
    // LeggiNumero takes no exponent, so "1,5E+25" yields no value and the row falls to the other
    // branch. For the rest, the value must equal what its own text reads back as.
    if (letto)
        QVERIFY2(v == *letto && std::signbit(v) == std::signbit(*letto), qPrintable(QString::number(v, 'g', 17)));
    else
        QCOMPARE(v, valore);   // the exponent form, which holds 15 digits already
}

void TstNumeri::testoValore()
{
    QCOMPARE(TestoValore(QVariant()), QString());
    // A null that carries a type gives empty text as well, not "0".
    QCOMPARE(TestoValore(QVariant(QMetaType(QMetaType::Double))), QString());
    QCOMPARE(TestoValore(QStringLiteral(" 1.5 x ")), QStringLiteral(" 1.5 x "));
    QCOMPARE(TestoValore(2.5), QStringLiteral("2,5"));
    // A 64-bit integer keeps all its 19 digits; the 15-digit limit applies to doubles only.
    QCOMPARE(TestoValore(qint64(1234567890123456789)), QStringLiteral("1234567890123456789"));
    QCOMPARE(TestoValore(12), QStringLiteral("12"));
}

void TstNumeri::numeroIniziale_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<double>("atteso");
    QTest::newRow("vuoto") << "" << 0.0;
    QTest::newRow("lettere") << "abc" << 0.0;
    QTest::newRow("intero") << "42" << 42.0;
    // This reader takes the leading number and stops at the first character that does not fit. Its
    // decimal mark is the dot, so the comma ends "12,5 " at 12.
    QTest::newRow("virgola ferma") << "12,5 " << 12.0;
    QTest::newRow("punto decimale") << "12.5" << 12.5;
    QTest::newRow("un solo punto") << "1.2.3" << 1.2;
    // Blanks are skipped even between digits, which is why "1 2 3" is 123.
    QTest::newRow("spazi ovunque") << "   1 2 3 " << 123.0;
    QTest::newRow("id a fine riga") << "               4711 " << 4711.0;
    // An E without digits after it is no exponent: reading stops and 17 stands.
    QTest::newRow("Eli. ferma") << "      17Eli." << 17.0;
    QTest::newRow("negativo") << " -3" << -3.0;
    QTest::newRow("esponente") << "1.5E3" << 1500.0;
    QTest::newRow("esponente D") << "2d2" << 200.0;
    QTest::newRow("E senza cifre") << "7E" << 7.0;
    QTest::newRow("punto iniziale") << ".5" << 0.5;
    // An exponent beyond the double range gives 0 instead of infinity or an error.
    QTest::newRow("troppo grande") << "1E999" << 0.0;
}

void TstNumeri::numeroIniziale()
{
    QFETCH(QString, testo);
    QFETCH(double, atteso);
    QCOMPARE(NumeroIniziale(testo), atteso);
}

void TstNumeri::leggiNumero_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<double>("atteso");
    QTest::newRow("migliaia") << "1.000" << true << 1000.0;
    // LeggiNumero must accept the whole text or give nothing. Dots are valid only before groups of
    // exactly three digits, so "1.000,5" is 1000.5 while "1.5" is refused rather than read as 15.
    QTest::newRow("migliaia e decimali") << "1.000,5" << true << 1000.5;
    QTest::newRow("milioni") << "1.234.567" << true << 1234567.0;
    QTest::newRow("punto decimale no") << "1.5" << false << 0.0;
    // a dot groups thousands only after a first group that does not start with 0
    QTest::newRow("zero punto no") << "0.750" << false << 0.0;
    QTest::newRow("meno zero punto no") << "-0.750" << false << 0.0;
    QTest::newRow("zero iniziale no") << "012.345" << false << 0.0;
    QTest::newRow("due decimali col punto no") << "2.50" << false << 0.0;
    QTest::newRow("decine di migliaia") << "12.345" << true << 12345.0;
    QTest::newRow("zero virgola") << "0,750" << true << 0.75;
    QTest::newRow("virgola") << "2,5" << true << 2.5;
    QTest::newRow("negativo") << "-3" << true << -3.0;
    QTest::newRow("spazi ai lati") << " 7 " << true << 7.0;
    // A trailing comma must be accepted, as formatting with no decimals produces it.
    QTest::newRow("virgola finale") << "5," << true << 5.0;
    QTest::newRow("vuoto") << "" << false << 0.0;
    QTest::newRow("lettere") << "3a" << false << 0.0;
    QTest::newRow("spazio dentro") << "1 000" << false << 0.0;
    QTest::newRow("gruppo iniziale lungo") << "1000.000" << false << 0.0;
    QTest::newRow("due virgole") << "1,2,3" << false << 0.0;
    QTest::newRow("esponente no") << "1E3" << false << 0.0;
}

void TstNumeri::leggiNumero()
{
    QFETCH(QString, testo);
    QFETCH(bool, valido);
    QFETCH(double, atteso);
    const std::optional<double> v = LeggiNumero(testo);
    // Validity is compared first: when both sides have no value, the optional must not be
    // dereferenced.
    QCOMPARE(v.has_value(), valido);
    if (valido)
        QCOMPARE(*v, atteso);
}

void TstNumeri::evidenziaCampo()
{
    QLineEdit campo;
    campo.setText(QStringLiteral("1"));
    // With the cursor after the 1 and nothing selected, typing 3 would give "13". The result "3"
    // below thus proves that marking selects the text, so typing replaces it.
    campo.setCursorPosition(1);
    EvidenziaCampo(&campo);
    QCOMPARE(campo.palette().color(QPalette::Base), QColor(255, 128, 0));
    QCOMPARE(campo.selectedText(), QStringLiteral("1"));
    QTest::keyClick(&campo, Qt::Key_3);
    QCOMPARE(campo.text(), QStringLiteral("3"));
    EvidenziaCampo(nullptr);   // nothing to mark: no failure
}

// The moc output is included below because a class with Q_OBJECT defined in a .cpp file needs it
// in the same translation unit.
QTEST_MAIN(TstNumeri)
#include "tst_numeri.moc"
